/*
 * Routes Qt's messages through a static handler into one list shared by all instances, so a new
 * capture empties what an earlier one collected. Messages of other types are dropped, not passed
 * on.
 */
#pragma once

#include <QMessageLogContext>
#include <QString>
#include <QStringList>

// Collects the Qt messages of one type for as long as it lives.
class MessageCapture
{
public:
    explicit MessageCapture(QtMsgType type) : m_previous(qInstallMessageHandler(&handle))
    {
        s_type = type;
        s_messages.clear();
    }
    // Restores the handler found at construction, so nested captures must end in reverse order.
    ~MessageCapture() { qInstallMessageHandler(m_previous); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    QStringList messages() const { return s_messages; }
    int count(const QString& part) const { return s_messages.filter(part).size(); }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == s_type)
            s_messages << text;
    }

    QtMessageHandler m_previous;
    static inline QtMsgType s_type = QtDebugMsg;
    static inline QStringList s_messages;
};
