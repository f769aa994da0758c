#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace vtr::test {

// Acts on the first modal dialog of type T once the code under test has it up (from inside its
// exec()). Should none of that type come up, or the dialog stay open after the action, within
// 'timeoutMs', whatever is modal then is closed, so a test of a real dialog cannot hang. Create it
// before the call that runs the dialog.
template <typename T>
class ModalAnswer
{
public:
    explicit ModalAnswer(std::function<void(T*)> act, int timeoutMs = 5000)
        : m_act(std::move(act)), m_pollsLeft(timeoutMs / pollMs)
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_poll.start(pollMs);
    }

    // True once the dialog was found and handed to the action.
    bool answered() const { return m_answered; }
    // The dialog acted on; null once it was deleted.
    T* dialog() const { return m_dialog.data(); }

private:
    static constexpr int pollMs = 10;

    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!m_answered) {
            if (auto* dialog = qobject_cast<T*>(modal)) {
                m_dialog = dialog;
                m_answered = true;
                m_act(dialog);
                return;
            }
        } else if (!m_dialog || !m_dialog->isVisible()) {
            m_poll.stop(); // answered and closed
            return;
        }
        if (--m_pollsLeft <= 0) {
            m_poll.stop();
            if (modal)
                modal->close();
        }
    }

    std::function<void(T*)> m_act;
    int m_pollsLeft;
    QTimer m_poll;
    QPointer<T> m_dialog;
    bool m_answered = false;
};

} // namespace vtr::test
