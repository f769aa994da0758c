/*
 * Emits switch states as short text messages and holds a bounded tail of the incoming bytes;
 * setSpeaker(true), for example, emits 2:1; through bytes.
 */
#include "Parser.h"

#include "Clock.h"

Parser::Parser(QObject* parent) : QObject(parent)
{
    m_received.reserve(receiveLimit);
}

void Parser::setSoundSDR(bool state)
{
    send(0, state);
}

void Parser::setSoundPc(bool state)
{
    send(1, state);
}

void Parser::setSpeaker(bool state)
{
    send(2, state);
}

void Parser::addBytes(const QByteArray& data)
{
    if (data.size() >= receiveLimit) {
        m_received = data.right(receiveLimit);
        return;
    }
    // With 4090 bytes held, 10 new ones overflow by 4, so the 4 oldest go first.
    const int overflow = m_received.size() + data.size() - receiveLimit;
    if (overflow > 0)
        m_received.remove(0, overflow);
    m_received.append(data);
}

void Parser::send(int code, bool state)
{
    m_lastSendMs = vtr::currentClock().monotonicMs();
    QByteArray message = QByteArray::number(code);
    message += ':';
    message += state ? '1' : '0';
    message += ';';
    emit bytes(message);
}
