#include "TelnetAuth.h"

QByteArray TelnetAuthNull::authenticate(const QByteArray& sub)
{
    if (sub.size() < 2 || quint8(sub.at(1)) != 1)
        return {};
    m_status = 1;
    // IAC SB AUTHENTICATION IS, type NULL, modifiers 0, IAC SE
    static const char answer[] = {'\xFF', '\xFA', '\x25', '\x00', '\x00', '\x00', '\xFF', '\xF0'};
    return QByteArray(answer, sizeof answer);
}
