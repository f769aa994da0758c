#pragma once

#include "RpxThrottledCommand.h"

namespace Korvane {

// Spots, spot clicks, the control panels' receiver and channel, and passed-on PTT.

// "spot:call,mode,Hz,rgb,comment"
class RpxCommandSpot : public RpxParserCommandAbsract
{
    Q_OBJECT
public:
    using RpxParserCommandAbsract::RpxParserCommandAbsract;
    bool parse(QStringList& entries) override;
};

// "spot_delete:call"
class RpxCommandSpotDelete : public RpxParserCommandAbsract
{
    Q_OBJECT
public:
    using RpxParserCommandAbsract::RpxParserCommandAbsract;
    bool parse(QStringList& entries) override;
};

class RpxCommandSpotClear : public RpxParserCommandAbsract
{
    Q_OBJECT
public:
    using RpxParserCommandAbsract::RpxParserCommandAbsract;
    bool parse(QStringList& entries) override;
};

// Sends "clicked_on_spot:call,Hz;" when the operator clicks a spot; takes nothing from clients.
class RpxCommandClickSpot : public RpxThrottledCommand
{
    Q_OBJECT
public:
    RpxCommandClickSpot(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);
    bool parse(QStringList&) override { return false; }
};

// Sends "tx_footswitch:t,true;" / "…,false;" for a passed-on PTT; takes nothing from clients.
class RpxCommandTxTransfer : public RpxThrottledCommand
{
    Q_OBJECT
public:
    RpxCommandTxTransfer(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);
    bool parse(QStringList&) override { return false; }
public slots:
    void send(uint trx, bool state);
};

// "velkor_switch_rx:p,v" / "velkor_switch_rx:p": the receiver (or channel) a panel acts on. A
// value must name a receiver (channel) of the radio.
class RpxVelkorSwitchCommand : public RpxThrottledCommand
{
    Q_OBJECT
public:
    bool parse(QStringList& entries) override;
    void sendStatus(int panel, uint value);
public slots:
    void announce() override;
protected:
    using Get = uint (RpxTrxState::*)(uint) const;
    using Set = void (RpxTrxState::*)(uint, uint);
    using Changed = void (RpxTrxState::*)(uint, uint);
    using Limit = uint (RpxTrxState::*)() const;
    RpxVelkorSwitchCommand(const char* keyword, Get get, Set set, Changed changed, Limit limit,
                           RpxParserAbstract* parser, RpxTrxState* state, QObject* parent);
private:
    const char* m_keyword;
    Get m_get;
    Set m_set;
    Limit m_limit;
};

class RpxCommandVelkorSwitchRx : public RpxVelkorSwitchCommand
{
    Q_OBJECT
public:
    RpxCommandVelkorSwitchRx(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);
};

class RpxCommandVelkorSwitchChannel : public RpxVelkorSwitchCommand
{
    Q_OBJECT
public:
    RpxCommandVelkorSwitchChannel(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);
};

} // namespace Korvane
