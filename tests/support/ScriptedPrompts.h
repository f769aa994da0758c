#pragma once

#include "PromptService.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <deque>
#include <mutex>

namespace vtr::test {

// A prompt service that answers from a script. A prompt the test did not script fails the running
// test, naming the prompt, and answers as if cancelled, so no test can hang on a dialog. A box
// with the single button Ok needs no script; a notice (which waits for no answer) never does.
class ScriptedPrompts : public PromptService
{
public:
    enum class Dialog { Message, Notice, StyledQuestion, Text, Item, OpenFile, SaveFile, Directory, Color };

    struct Asked
    {
        Kind kind = Kind::Question;
        QString title;         // or the dialog's caption
        QString text;          // or the input dialog's label
        QString styleSheet;    // of a styled question
        Dialog dialog = Dialog::Message;
        QString informativeText;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        int minimumWidth = 0;
        const QWidget* parent = nullptr;
        QString dir;           // start folder or file of a file or folder dialog
        QString filter;        // name filter of a file dialog
        QColor initial;        // of a colour dialog
    };

    // Queue answers, each queue consumed in order by its kind of dialog: message boxes (and
    // styled questions), text and item input, open and save file dialogs, the folder chooser and
    // the colour dialog. An empty path or an invalid colour answers as a cancelled dialog.
    void answer(QMessageBox::StandardButton button);
    void answerText(const QString& text, bool ok = true);
    void answerOpenFile(const QString& path);
    void answerSaveFile(const QString& path);
    void answerDirectory(const QString& path);
    void answerColor(const QColor& color);

    // Everything asked so far, in order.
    std::deque<Asked> asked() const;
    // Forgets the answers not consumed yet and what was asked.
    void clear();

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
    void showNotice(const Message& box) override;

private:
    QMessageBox::StandardButton nextButton(const Asked& asked);
    QString nextPath(std::deque<QString>& queue, const Asked& asked, const char* what);

    mutable std::mutex m_lock;
    std::deque<QMessageBox::StandardButton> m_buttons;
    std::deque<std::pair<QString, bool>> m_texts;
    std::deque<QString> m_openFiles;
    std::deque<QString> m_saveFiles;
    std::deque<QString> m_directories;
    std::deque<QColor> m_colors;
    std::deque<Asked> m_asked;
};

// The scripted prompt service every test process starts with (installed by the test main).
ScriptedPrompts& scriptedPrompts();

} // namespace vtr::test
