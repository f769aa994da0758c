#pragma once

#include <QColor>
#include <QColorDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

namespace vtr {

// Every modal question, message box and file, folder or colour dialog of the system goes through
// the current prompt service. Production shows the real dialogs; tests install one that answers
// from a script. GUI thread only.
class PromptService
{
public:
    enum class Kind { Question, Information, Warning, Critical };

    // A message box as the caller describes it. The icon follows the kind.
    struct Message
    {
        Kind kind = Kind::Information;
        QWidget* parent = nullptr;
        QString title;
        QString text;
        // Shown below the text; none when empty.
        QString informativeText;
        QMessageBox::StandardButtons buttons = QMessageBox::Ok;
        // NoButton: the box picks its own default.
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        // In pixels; 0 leaves the box at its natural width.
        int minimumWidth = 0;
    };

    virtual ~PromptService() = default;

    // Shows 'box' modally and returns the standard button that closed it.
    virtual QMessageBox::StandardButton messageBox(const Message& box) = 0;

    // Shows 'box' without waiting for it: the call returns at once and the box stays until the
    // operator closes it. Its buttons only close it. While a NoticeHold is in force the notice
    // waits for its release.
    void notice(const Message& box);

    // Text input; false when cancelled. 'text' holds the initial text and receives the answer.
    virtual bool getText(QWidget* parent, const QString& title, const QString& label,
                         QLineEdit::EchoMode echo, QString* text) = 0;

    // Choice from a list; false when cancelled. 'item' receives the chosen entry.
    virtual bool getItem(QWidget* parent, const QString& title, const QString& label,
                         const QStringList& items, int current, bool editable, QString* item) = 0;

    // File, folder and colour choosers with the parameters of their static QFileDialog and
    // QColorDialog namesakes. A cancelled dialog gives an empty path or an invalid colour.
    virtual QString getOpenFileName(QWidget* parent = nullptr, const QString& caption = QString(),
                                    const QString& dir = QString(),
                                    const QString& filter = QString(),
                                    QString* selectedFilter = nullptr,
                                    QFileDialog::Options options = QFileDialog::Options()) = 0;
    virtual QString getSaveFileName(QWidget* parent = nullptr, const QString& caption = QString(),
                                    const QString& dir = QString(),
                                    const QString& filter = QString(),
                                    QString* selectedFilter = nullptr,
                                    QFileDialog::Options options = QFileDialog::Options()) = 0;
    virtual QString getExistingDirectory(QWidget* parent = nullptr,
                                         const QString& caption = QString(),
                                         const QString& dir = QString(),
                                         QFileDialog::Options options = QFileDialog::ShowDirsOnly)
        = 0;
    virtual QColor getColor(const QColor& initial = Qt::white, QWidget* parent = nullptr,
                            const QString& title = QString(),
                            QColorDialog::ColorDialogOptions options
                            = QColorDialog::ColorDialogOptions()) = 0;

    // A question in a box of the caller's own look: no icon, 'styleSheet' applied, 'parent' as
    // parent. Services other than the real dialogs answer it as a plain question.
    virtual QMessageBox::StandardButton styledQuestion(QWidget* parent, const QString& title,
                                                       const QString& text,
                                                       QMessageBox::StandardButtons buttons,
                                                       QMessageBox::StandardButton defaultButton,
                                                       const QString& styleSheet);

    // Short forms of messageBox() without informative text or width.
    QMessageBox::StandardButton message(QWidget* parent, Kind kind, const QString& title,
                                        const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton);
    QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons
                                         = QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::StandardButton defaultButton
                                         = QMessageBox::NoButton);
    QMessageBox::StandardButton information(QWidget* parent, const QString& title,
                                            const QString& text,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                            QMessageBox::StandardButton defaultButton
                                            = QMessageBox::NoButton);
    QMessageBox::StandardButton warning(QWidget* parent, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::StandardButton defaultButton
                                        = QMessageBox::NoButton);
    QMessageBox::StandardButton critical(QWidget* parent, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                         QMessageBox::StandardButton defaultButton
                                         = QMessageBox::NoButton);

protected:
    friend class NoticeHold;
    // How the service shows a notice. Services other than the real dialogs show it as a message
    // box.
    virtual void showNotice(const Message& box);
};

// The real dialogs.
class DialogPromptService : public PromptService
{
public:
    QMessageBox::StandardButton messageBox(const Message& box) override;
    bool getText(QWidget* parent, const QString& title, const QString& label,
                 QLineEdit::EchoMode echo, QString* text) override;
    bool getItem(QWidget* parent, const QString& title, const QString& label,
                 const QStringList& items, int current, bool editable, QString* item) override;
    QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                            const QString& filter, QString* selectedFilter,
                            QFileDialog::Options options) override;
    QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                            const QString& filter, QString* selectedFilter,
                            QFileDialog::Options options) override;
    QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir,
                                 QFileDialog::Options options) override;
    QColor getColor(const QColor& initial, QWidget* parent, const QString& title,
                    QColorDialog::ColorDialogOptions options) override;
    QMessageBox::StandardButton styledQuestion(QWidget* parent, const QString& title,
                                               const QString& text,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton,
                                               const QString& styleSheet) override;

protected:
    // A notice like one still open (same title and text) is not shown a second time.
    void showNotice(const Message& box) override;
};

// While the program builds its main window, notices (a device that does not open, a settings file
// put aside) wait for it: those given while a hold is in force are kept until release(), which
// shows them in the order given, over 'window' where they named no parent or one not on screen.
// Notices still kept when the hold ends unreleased are dropped. One hold at a time; GUI thread
// only.
class NoticeHold
{
public:
    NoticeHold();
    ~NoticeHold();
    NoticeHold(const NoticeHold&) = delete;
    NoticeHold& operator=(const NoticeHold&) = delete;

    void release(QWidget* window);
};

// The process-wide prompt service (the real dialogs unless one was installed).
PromptService& prompts();
// Installs 'service' (not owned); nullptr restores the real dialogs.
void setPromptService(PromptService* service);

} // namespace vtr
