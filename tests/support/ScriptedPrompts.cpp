#include "ScriptedPrompts.h"

#include <gtest/gtest.h>

namespace vtr::test {

void ScriptedPrompts::answer(QMessageBox::StandardButton button)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_buttons.push_back(button);
}

void ScriptedPrompts::answerText(const QString& text, bool ok)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_texts.emplace_back(text, ok);
}

std::deque<ScriptedPrompts::Asked> ScriptedPrompts::asked() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_asked;
}

void ScriptedPrompts::clear()
{
    std::lock_guard<std::mutex> g(m_lock);
    m_buttons.clear();
    m_texts.clear();
    m_asked.clear();
}

QMessageBox::StandardButton ScriptedPrompts::message(QWidget*, Kind kind, const QString& title,
                                                     const QString& text,
                                                     QMessageBox::StandardButtons,
                                                     QMessageBox::StandardButton)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_asked.push_back({kind, title, text, QString()});
    if (kind != Kind::Question && m_buttons.empty())
        return QMessageBox::Ok; // plain notices need no script
    if (m_buttons.empty()) {
        ADD_FAILURE() << "unscripted question: " << title.toStdString() << " / " << text.toStdString();
        return QMessageBox::Cancel;
    }
    const auto b = m_buttons.front();
    m_buttons.pop_front();
    return b;
}

QMessageBox::StandardButton ScriptedPrompts::styledQuestion(QWidget* parent, const QString& title,
                                                            const QString& text,
                                                            QMessageBox::StandardButtons buttons,
                                                            QMessageBox::StandardButton defaultButton,
                                                            const QString& styleSheet)
{
    const auto answer = message(parent, Kind::Question, title, text, buttons, defaultButton);
    std::lock_guard<std::mutex> g(m_lock);
    m_asked.back().styleSheet = styleSheet;
    return answer;
}

bool ScriptedPrompts::getText(QWidget*, const QString& title, const QString& label,
                              QLineEdit::EchoMode, QString* text)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_asked.push_back({Kind::Question, title, label, QString()});
    if (m_texts.empty()) {
        ADD_FAILURE() << "unscripted text prompt: " << title.toStdString();
        return false;
    }
    auto [answer, ok] = m_texts.front();
    m_texts.pop_front();
    if (ok && text)
        *text = answer;
    return ok;
}

bool ScriptedPrompts::getItem(QWidget*, const QString& title, const QString& label,
                              const QStringList&, int, bool, QString* item)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_asked.push_back({Kind::Question, title, label, QString()});
    if (m_texts.empty()) {
        ADD_FAILURE() << "unscripted item prompt: " << title.toStdString();
        return false;
    }
    auto [answer, ok] = m_texts.front();
    m_texts.pop_front();
    if (ok && item)
        *item = answer;
    return ok;
}

ScriptedPrompts& scriptedPrompts()
{
    static ScriptedPrompts prompts;
    return prompts;
}

} // namespace vtr::test
