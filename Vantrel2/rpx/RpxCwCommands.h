#pragma once

#include "RpxThrottledCommand.h"

namespace Korvane {

// CW through the shared state's sender: texts, messages with a callsign that can still be
// corrected, stop, macro speed and delay. Texts write "^", "~", "*" for ":", ",", ";".

// "cw_macros:t,text"
class RpxCommandCwMakros : public RpxThrottledCommand
{
    Q_OBJECT
public:
    using RpxThrottledCommand::RpxThrottledCommand;
    bool parse(QStringList& entries) override;

    // "^", "~", "*" become ":", ",", ";", in that order.
    static QString unescape(QString text);

protected:
    // Receiver on, transmitter enabled or on, mode cw.
    bool readyForCw(uint trx) const;
    // Switches trx to transmit when nothing transmits; true when this call switched it on.
    bool transmitFor(uint trx) const;
};

// "cw_msg:t,before,call,after" and "cw_msg:call"
class RpxCommandCwMessage : public RpxCommandCwMakros
{
    Q_OBJECT
public:
    using RpxCommandCwMakros::RpxCommandCwMakros;
    bool parse(QStringList& entries) override;
};

class RpxCommandCwMakrosStop : public RpxThrottledCommand
{
    Q_OBJECT
public:
    using RpxThrottledCommand::RpxThrottledCommand;
    bool parse(QStringList& entries) override;
};

// "cw_macros_speed:wpm" (throttled; the state clamps to 1..60) and its query.
class RpxCommandCwMakrosSpeed : public RpxThrottledCommand
{
    Q_OBJECT
public:
    RpxCommandCwMakrosSpeed(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);
    bool parse(QStringList& entries) override;
public slots:
    void announce() override;
};

// "cw_macros_speed_up:n" and "cw_macros_speed_down:n": a step of 1..60, throttled.
class RpxCwSpeedStepCommand : public RpxThrottledCommand
{
    Q_OBJECT
public:
    bool parse(QStringList& entries) override;
protected:
    RpxCwSpeedStepCommand(const char* keyword, int sign, RpxParserAbstract* parser, RpxTrxState* state,
                          QObject* parent);
private:
    const char* m_keyword;
};

class RpxCommandCwMakrosSpeedUp : public RpxCwSpeedStepCommand
{
    Q_OBJECT
public:
    RpxCommandCwMakrosSpeedUp(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);
};

class RpxCommandCwMakrosSpeedDown : public RpxCwSpeedStepCommand
{
    Q_OBJECT
public:
    RpxCommandCwMakrosSpeedDown(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);
};

// "cw_macros_delay:ms" (throttled; the state clamps to 10..1000) and its query.
class RpxCommandCwMakrosDelay : public RpxThrottledCommand
{
    Q_OBJECT
public:
    RpxCommandCwMakrosDelay(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);
    bool parse(QStringList& entries) override;
public slots:
    void announce() override;
};

// Sends "callsign_send:call;" when the sender has keyed a message's callsign; takes nothing
// from clients.
class RpxCommandCwCallsignSend : public RpxParserCommandAbsract
{
    Q_OBJECT
public:
    using RpxParserCommandAbsract::RpxParserCommandAbsract;
    bool parse(QStringList&) override { return false; }
public slots:
    void send(const QString& callsign);
};

} // namespace Korvane
