/*
 * Declares the commands that switch receivers, transmitters and channels and set the receive
 * filter. Two shared bases hold the parsing and replies for plain on/off words; their subclasses
 * add only a keyword, a getter of the state and, for the unthrottled pair, a signal. Each command
 * answers queries from the state and passes sets on as signals, so whoever creates one must
 * connect its signal to have a set take effect.
 */
#pragma once

#include "RpxThrottledCommand.h"

namespace Korvane {

// Receiver switches and the receive filter of a transceiver.

// rx_enable and tx_enable: applied at once, no throttle.
class RpxCommandEnable : public RpxThrottledCommand
{
    Q_OBJECT

public:
    bool parse(QStringList& entries) override;

public slots:
    void announce() override { currentStatus(); }
    // -1 stands for every transceiver. The second parameter is ignored; it lets a signal carrying
    // index and flag connect straight to this slot.
    void currentStatus(int trx = -1, bool state = false);

protected:
    RpxCommandEnable(const char* keyword, bool (RpxTrxState::*read)(uint) const, RpxParserAbstract* parser,
                     RpxTrxState* state, QObject* parent);
    // Called by parse for a set that passed the checks; an override runs synchronously inside
    // parse.
    virtual void set(uint trx, bool state) = 0;

private:
    // Held as a bare pointer, not copied: the text must outlive the command, which the string
    // literals of the subclasses do.
    const char* m_keyword;
    bool (RpxTrxState::*m_read)(uint) const;
};

class RpxCommandRxEnable : public RpxCommandEnable
{
    Q_OBJECT

public:
    RpxCommandRxEnable(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);

signals:
    void rxEnableChanged(uint trx, bool state);

protected:
    void set(uint trx, bool state) override { emit rxEnableChanged(trx, state); }
};

class RpxCommandTxEnable : public RpxCommandEnable
{
    Q_OBJECT

public:
    RpxCommandTxEnable(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);

signals:
    void txEnableChanged(uint trx, bool state);

protected:
    void set(uint trx, bool state) override { emit txEnableChanged(trx, state); }
};

// rit_enable, xit_enable and split_enable: throttled per transceiver.
class RpxCommandFlag : public RpxThrottledCommand
{
    Q_OBJECT

public:
    bool parse(QStringList& entries) override;
    void currentStatus(int trx);

signals:
    // Emitted at a throttle tick, so the transceiver count may have changed since the entry was
    // checked.
    void valueChanged(uint trx, bool state);

public slots:
    void announce() override { currentStatus(-1); }

protected:
    RpxCommandFlag(const char* keyword, bool (RpxTrxState::*read)(uint) const, RpxParserAbstract* parser,
                   RpxTrxState* state, QObject* parent);

private:
    const char* m_keyword;
    bool (RpxTrxState::*m_read)(uint) const;
};

class RpxCommandRitEnable : public RpxCommandFlag
{
    Q_OBJECT

public:
    RpxCommandRitEnable(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);
};

class RpxCommandXitEnable : public RpxCommandFlag
{
    Q_OBJECT

public:
    RpxCommandXitEnable(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);
};

class RpxCommandSplitEnable : public RpxCommandFlag
{
    Q_OBJECT

public:
    RpxCommandSplitEnable(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);
};

// Switches single receive channels, throttled per pair of transceiver and channel.
class RpxCommandRxChannel : public RpxThrottledCommand
{
    Q_OBJECT

public:
    using RpxThrottledCommand::RpxThrottledCommand;
    bool parse(QStringList& entries) override;
    // Either index may be -1 for all; with both at -1 and two transceivers of two channels, four
    // messages go out, transceiver by transceiver.
    void currentStatus(int trx, int channel);
    QString statusText(uint trx, uint channel) const;

signals:
    void valueChanged(uint trx, uint channel, bool state);

public slots:
    void announce() override { currentStatus(-1, -1); }
};

// Sets and reports the two edges of the receive filter, which travel together through one throttle
// per transceiver.
class RpxCommandRxFilter : public RpxThrottledCommand
{
    Q_OBJECT

public:
    // The notification follows a change of the state after this delay.
    static constexpr int notifyDelayMs = 10;

    using RpxThrottledCommand::RpxThrottledCommand;
    bool parse(QStringList& entries) override;
    void currentStatus(int trx);
    QString statusText(int trx) const;
    // Sends the status of trx notifyDelayMs from now (never after the command is gone).
    void notifyLater(uint trx);

signals:
    // low is not above high here, since parse swaps reversed edges.
    void valueChanged(uint trx, int low, int high);

public slots:
    void announce() override { currentStatus(-1); }
};

} // namespace Korvane
