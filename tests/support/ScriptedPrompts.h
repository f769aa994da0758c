#pragma once

#include "PromptService.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <mutex>

namespace vtr::test {

// A prompt service that answers from a script. An unscripted prompt fails the running test and
// answers as if cancelled, so no test can hang on a dialog.
class ScriptedPrompts : public PromptService
{
public:
    struct Asked
    {
        Kind kind;
        QString title;
        QString text;
        QString styleSheet; // of a styled question
    };

    // Queue answers, consumed in order by message() and getText()/getItem() respectively.
    void answer(QMessageBox::StandardButton button);
    void answerText(const QString& text, bool ok = true);

    // Everything asked so far, in order.
    std::deque<Asked> asked() const;
    void clear();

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

private:
    mutable std::mutex m_lock;
    std::deque<QMessageBox::StandardButton> m_buttons;
    std::deque<std::pair<QString, bool>> m_texts;
    std::deque<Asked> m_asked;
};

// The scripted prompt service every test process starts with (installed by the test main).
ScriptedPrompts& scriptedPrompts();

} // namespace vtr::test
