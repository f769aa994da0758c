#pragma once

#include <QLineEdit>
#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

namespace vtr {

// Every modal question and message box of the system goes through the current prompt service.
// Production shows the real dialogs; tests install one that answers from a script.
class PromptService
{
public:
    enum class Kind { Question, Information, Warning, Critical };

    virtual ~PromptService() = default;

    virtual QMessageBox::StandardButton message(QWidget* parent, Kind kind, const QString& title,
                                                const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton) = 0;

    // Text input; false when cancelled. 'text' holds the initial text and receives the answer.
    virtual bool getText(QWidget* parent, const QString& title, const QString& label,
                         QLineEdit::EchoMode echo, QString* text) = 0;

    // Choice from a list; false when cancelled. 'item' receives the chosen entry.
    virtual bool getItem(QWidget* parent, const QString& title, const QString& label,
                         const QStringList& items, int current, bool editable, QString* item) = 0;

    // A question in a box of the caller's own look: no icon, 'styleSheet' applied, 'parent' as
    // parent. Services other than the real dialogs answer it as a plain question.
    virtual QMessageBox::StandardButton styledQuestion(QWidget* parent, const QString& title,
                                                       const QString& text,
                                                       QMessageBox::StandardButtons buttons,
                                                       QMessageBox::StandardButton defaultButton,
                                                       const QString& styleSheet);

    QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons
                                         = QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::StandardButton defaultButton
                                         = QMessageBox::NoButton);
    QMessageBox::StandardButton information(QWidget* parent, const QString& title, const QString& text);
    QMessageBox::StandardButton warning(QWidget* parent, const QString& title, const QString& text);
    QMessageBox::StandardButton critical(QWidget* parent, const QString& title, const QString& text);
};

// The real dialogs.
class DialogPromptService : public PromptService
{
public:
    QMessageBox::StandardButton message(QWidget* parent, Kind kind, const QString& title,
                                        const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    bool getText(QWidget* parent, const QString& title, const QString& label,
                 QLineEdit::EchoMode echo, QString* text) override;
    bool getItem(QWidget* parent, const QString& title, const QString& label,
                 const QStringList& items, int current, bool editable, QString* item) override;
    QMessageBox::StandardButton styledQuestion(QWidget* parent, const QString& title,
                                               const QString& text,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton,
                                               const QString& styleSheet) override;
};

// The process-wide prompt service (the real dialogs unless one was installed).
PromptService& prompts();
// Installs 'service' (not owned); nullptr restores the real dialogs.
void setPromptService(PromptService* service);

} // namespace vtr
