#pragma once

#include <QByteArray>

// An authentication handler: receives AUTHENTICATION subnegotiations and answers them.
class TelnetAuth
{
public:
    virtual ~TelnetAuth() = default;
    // The bytes to send back for the subnegotiation 'sub' (option byte first), possibly none.
    virtual QByteArray authenticate(const QByteArray& sub) = 0;

    // 0: nothing decided yet; 1: authentication accepted.
    int status() const { return m_status; }

protected:
    int m_status = 0;
};

// The NULL authentication type: accepts every SEND with type NULL and no modifiers.
class TelnetAuthNull : public TelnetAuth
{
public:
    QByteArray authenticate(const QByteArray& sub) override;
};

namespace SDR {
using TelnetAuth_2 = ::TelnetAuth;
using TelnetAuthNull_2 = ::TelnetAuthNull;
} // namespace SDR
