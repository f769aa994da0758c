/*
 * Plays the user's side of the program's dialogs for tests. Answers are queued beforehand; each
 * prompt records its request and then takes the front entry of the queue that serves its dialog
 * type. When that queue is empty, the prompt adds a non-fatal gtest failure and returns a
 * cancel-like value, so the code under test runs on. One mutex guards the queues and the record.
 * It is not recursive, so the public methods take it and the next... helpers must not.
 */
#include "ScriptedPrompts.h"

#include <gtest/gtest.h>

namespace vtr::test {

namespace {

// The switch has no default case, so a compiler that warns about unhandled enumerators can point
// out a new Kind; the final return covers values outside the enum.
const char* kindName(PromptService::Kind kind)
{
    switch (kind) {
    case PromptService::Kind::Question:
        return "question";
    case PromptService::Kind::Information:
        return "information box";
    case PromptService::Kind::Warning:
        return "warning box";
    case PromptService::Kind::Critical:
        return "critical box";
    }
    return "message box";
}

// gtest's message stream has no operator for QString, hence the conversion to std::string (UTF-8).
std::string quoted(const QString& s)
{
    return '"' + s.toStdString() + '"';
}

// Fills only what all dialogs share. Callers must set the remaining fields before the request is
// recorded, because the record keeps a copy.
ScriptedPrompts::Asked makeAsked(ScriptedPrompts::Dialog dialog, PromptService::Kind kind,
                                 const QString& title, const QString& text, QWidget* parent)
{
    ScriptedPrompts::Asked asked;
    asked.dialog = dialog;
    asked.kind = kind;
    asked.title = title;
    asked.text = text;
    asked.parent = parent;
    return asked;
}

// Clearing the lowest set bit leaves zero only if one bit was set: Ok (0x400) gives 0x400 & 0x3ff
// = 0, while Yes|No (0x14000) leaves 0x10000. Zero passes that test too, so it is ruled out first.
bool isSingleButton(QMessageBox::StandardButtons buttons)
{
    const auto bits = uint(buttons);
    return bits != 0 && (bits & (bits - 1)) == 0;
}

} // namespace

void ScriptedPrompts::answer(QMessageBox::StandardButton button)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_buttons.push_back(button);
}

// Text and item prompts draw from this same queue, so answers must be queued in the order the two
// kinds will appear. With 'ok' false the prompt reports a cancel and the text is not handed over.
void ScriptedPrompts::answerText(const QString& text, bool ok)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_texts.emplace_back(text, ok);
}

void ScriptedPrompts::answerOpenFile(const QString& path)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_openFiles.push_back(path);
}

void ScriptedPrompts::answerSaveFile(const QString& path)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_saveFiles.push_back(path);
}

void ScriptedPrompts::answerDirectory(const QString& path)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_directories.push_back(path);
}

void ScriptedPrompts::answerColor(const QColor& color)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_colors.push_back(color);
}

// Returns a copy, so a test can walk through it while other threads go on prompting.
std::deque<ScriptedPrompts::Asked> ScriptedPrompts::asked() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_asked;
}

// The shared instance lives as long as the process, so answers left over from one test would
// otherwise be consumed by the next one.
void ScriptedPrompts::clear()
{
    std::lock_guard<std::mutex> g(m_lock);
    m_buttons.clear();
    m_texts.clear();
    m_openFiles.clear();
    m_saveFiles.clear();
    m_directories.clear();
    m_colors.clear();
    m_asked.clear();
}

// Called with the lock held.
QMessageBox::StandardButton ScriptedPrompts::nextButton(const Asked& asked)
{
    // A box without buttons gets Ok.
    const QMessageBox::StandardButtons offered = asked.buttons ? asked.buttons : QMessageBox::Ok;
    // Recorded before any check, so an unscripted prompt shows up in asked() as well. The record
    // keeps the buttons as passed, even an empty set; the Ok fallback stays local.
    m_asked.push_back(asked);
    if (m_buttons.empty()) {
        // Reached only with an empty queue: a single-button box does consume a queued answer if
        // there is one, so a Yes meant for a later question would be taken here and fail the check
        // below.
        if (isSingleButton(offered))
            return QMessageBox::StandardButton(uint(offered)); // nothing to choose
        ADD_FAILURE() << "unscripted " << kindName(asked.kind) << ": " << quoted(asked.title)
                      << " / " << quoted(asked.text);
        return QMessageBox::Cancel;
    }
    const auto b = m_buttons.front();
    m_buttons.pop_front();
    // EXPECT does not stop the test, so even a button that was not offered is returned. The number
    // is printed in hex, as Qt's enum is written: Yes shows as 4000.
    EXPECT_TRUE(offered.testFlag(b))
        << "scripted answer " << std::hex << uint(b) << " is not a button of the "
        << kindName(asked.kind) << " " << quoted(asked.text);
    return b;
}

QMessageBox::StandardButton ScriptedPrompts::messageBox(const Message& box)
{
    Asked asked = makeAsked(Dialog::Message, box.kind, box.title, box.text, box.parent);
    asked.informativeText = box.informativeText;
    asked.buttons = box.buttons;
    asked.defaultButton = box.defaultButton;
    asked.minimumWidth = box.minimumWidth;
    // The request is built from the arguments alone, so the lock is needed only from here on.
    std::lock_guard<std::mutex> g(m_lock);
    return nextButton(asked);
}

// Bypasses nextButton, so a notice leaves the queued buttons for the next real question.
void ScriptedPrompts::showNotice(const Message& box)
{
    Asked asked = makeAsked(Dialog::Notice, box.kind, box.title, box.text, box.parent);
    asked.informativeText = box.informativeText;
    asked.buttons = box.buttons;
    std::lock_guard<std::mutex> g(m_lock);
    m_asked.push_back(asked);
}

// Shares the button queue with messageBox, so the answers to both kinds must be queued in the
// order they appear.
QMessageBox::StandardButton ScriptedPrompts::styledQuestion(QWidget* parent, const QString& title,
                                                            const QString& text,
                                                            QMessageBox::StandardButtons buttons,
                                                            QMessageBox::StandardButton defaultButton,
                                                            const QString& styleSheet)
{
    Asked asked = makeAsked(Dialog::StyledQuestion, Kind::Question, title, text, parent);
    asked.styleSheet = styleSheet;
    asked.buttons = buttons;
    asked.defaultButton = defaultButton;
    std::lock_guard<std::mutex> g(m_lock);
    return nextButton(asked);
}

bool ScriptedPrompts::getText(QWidget* parent, const QString& title, const QString& label,
                              QLineEdit::EchoMode, QString* text)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_asked.push_back(makeAsked(Dialog::Text, Kind::Question, title, label, parent));
    if (m_texts.empty()) {
        ADD_FAILURE() << "unscripted text prompt: " << quoted(title) << " / " << quoted(label);
        return false;
    }
    // Plain auto copies the pair; a reference would dangle after pop_front.
    auto [answer, ok] = m_texts.front();
    m_texts.pop_front();
    // On a cancel the caller's string keeps its old value. A null pointer is accepted.
    if (ok && text)
        *text = answer;
    return ok;
}

// The item list is ignored, so a scripted answer is returned even when it is not one of the
// choices.
bool ScriptedPrompts::getItem(QWidget* parent, const QString& title, const QString& label,
                              const QStringList&, int, bool, QString* item)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_asked.push_back(makeAsked(Dialog::Item, Kind::Question, title, label, parent));
    if (m_texts.empty()) {
        ADD_FAILURE() << "unscripted item prompt: " << quoted(title) << " / " << quoted(label);
        return false;
    }
    auto [answer, ok] = m_texts.front();
    m_texts.pop_front();
    if (ok && item)
        *item = answer;
    return ok;
}

// Called with the lock held.
QString ScriptedPrompts::nextPath(std::deque<QString>& queue, const Asked& asked, const char* what)
{
    // 'queue' is one of the members behind the lock, so the caller's lock covers both the record
    // and the queue.
    m_asked.push_back(asked);
    if (queue.empty()) {
        ADD_FAILURE() << "unscripted " << what << ": " << quoted(asked.title) << " in "
                      << quoted(asked.dir);
        return QString();
    }
    const QString path = queue.front();
    queue.pop_front();
    return path;
}

// The selected-filter output is never written, so the caller's variable keeps its value.
QString ScriptedPrompts::getOpenFileName(QWidget* parent, const QString& caption,
                                         const QString& dir, const QString& filter,
                                         QString*, QFileDialog::Options)
{
    Asked asked = makeAsked(Dialog::OpenFile, Kind::Question, caption, QString(), parent);
    asked.dir = dir;
    asked.filter = filter;
    std::lock_guard<std::mutex> g(m_lock);
    return nextPath(m_openFiles, asked, "open-file dialog");
}

QString ScriptedPrompts::getSaveFileName(QWidget* parent, const QString& caption,
                                         const QString& dir, const QString& filter,
                                         QString*, QFileDialog::Options)
{
    Asked asked = makeAsked(Dialog::SaveFile, Kind::Question, caption, QString(), parent);
    asked.dir = dir;
    asked.filter = filter;
    std::lock_guard<std::mutex> g(m_lock);
    return nextPath(m_saveFiles, asked, "save-file dialog");
}

QString ScriptedPrompts::getExistingDirectory(QWidget* parent, const QString& caption,
                                              const QString& dir, QFileDialog::Options)
{
    Asked asked = makeAsked(Dialog::Directory, Kind::Question, caption, QString(), parent);
    asked.dir = dir;
    std::lock_guard<std::mutex> g(m_lock);
    return nextPath(m_directories, asked, "folder chooser");
}

QColor ScriptedPrompts::getColor(const QColor& initial, QWidget* parent, const QString& title,
                                 QColorDialog::ColorDialogOptions)
{
    Asked asked = makeAsked(Dialog::Color, Kind::Question, title, QString(), parent);
    asked.initial = initial;
    std::lock_guard<std::mutex> g(m_lock);
    m_asked.push_back(asked);
    if (m_colors.empty()) {
        // HexArgb puts the alpha value in the message, so colours differing only in transparency
        // can be told apart.
        ADD_FAILURE() << "unscripted colour dialog: " << quoted(title) << " starting at "
                      << initial.name(QColor::HexArgb).toStdString();
        return QColor();
    }
    const QColor color = m_colors.front();
    m_colors.pop_front();
    return color;
}

// A function-local static is built on first use, and C++ makes that initialisation thread-safe.
ScriptedPrompts& scriptedPrompts()
{
    static ScriptedPrompts prompts;
    return prompts;
}

} // namespace vtr::test
