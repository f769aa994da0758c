/*
 * Declares one small command class per keyword, all built on the same base with parse() for
 * incoming entries and announce() for outgoing text. Where parse() just returns false, the entry
 * list is left untouched and the class can only speak. The classes keep no radio values of their
 * own but read them from the shared state; the few members here are connection handles, which the
 * destructors cut.
 */
#pragma once

#include "RpxParser.h"

namespace Korvane {

// The commands that greet a client and tell it what the radio can do: most only speak, in the
// initial burst and (some) on a change of the shared state; start, stop, set_in_focus and
// rx_smeter also take entries.

class RpxCommandProtocol : public RpxParserCommandAbsract
{
    Q_OBJECT

public:
    using RpxParserCommandAbsract::RpxParserCommandAbsract;
    bool parse(QStringList&) override { return false; }

public slots:
    void announce() override;
};

// Its text carries the device name held by the state.
class RpxCommandDevice : public RpxParserCommandAbsract
{
    Q_OBJECT

public:
    using RpxParserCommandAbsract::RpxParserCommandAbsract;
    bool parse(QStringList&) override { return false; }

public slots:
    void announce() override;
};

// Query only: "rx_smeter:trx,channel;" answered to the asker, for indices below their counts.
class RpxCommandRxSmeter : public RpxParserCommandAbsract
{
    Q_OBJECT

public:
    using RpxParserCommandAbsract::RpxParserCommandAbsract;
    bool parse(QStringList& entries) override;
};

// Sends the flag as the word "true" or "false".
class RpxCommandReceiveOnly : public RpxParserCommandAbsract
{
    Q_OBJECT

public:
    using RpxParserCommandAbsract::RpxParserCommandAbsract;
    bool parse(QStringList&) override { return false; }

public slots:
    void announce() override;
};

// The count bounds the transceiver indices a client can use: with 2, they are 0 and 1.
class RpxCommandTrxCount : public RpxParserCommandAbsract
{
    Q_OBJECT

public:
    using RpxParserCommandAbsract::RpxParserCommandAbsract;
    bool parse(QStringList&) override { return false; }

public slots:
    void announce() override;
};

// The count is a single number for the radio, not one per transceiver.
class RpxCommandChannelCount : public RpxParserCommandAbsract
{
    Q_OBJECT

public:
    using RpxParserCommandAbsract::RpxParserCommandAbsract;
    bool parse(QStringList&) override { return false; }

public slots:
    void announce() override;
};

// Sends the lower limit first, then the upper one.
class RpxCommandVfoLimits : public RpxParserCommandAbsract
{
    Q_OBJECT

public:
    using RpxParserCommandAbsract::RpxParserCommandAbsract;
    bool parse(QStringList&) override { return false; }

public slots:
    void announce() override;
};

// The limits are derived from the sample rate, so they have to be sent again when the rate
// changes.
class RpxCommandIfLimits : public RpxParserCommandAbsract
{
    Q_OBJECT

public:
    using RpxParserCommandAbsract::RpxParserCommandAbsract;
    ~RpxCommandIfLimits() override;
    bool parse(QStringList&) override { return false; }

    // Handle of the sample-rate connection, kept so it is cut with the command.
    QMetaObject::Connection rateConnection;

public slots:
    void announce() override;
};

// The names go out as one comma-separated list, taken from a static function of the state.
class RpxCommandModulationsList : public RpxParserCommandAbsract
{
    Q_OBJECT

public:
    using RpxParserCommandAbsract::RpxParserCommandAbsract;
    bool parse(QStringList&) override { return false; }

public slots:
    void announce() override;
};

// Works in both directions: an incoming "start" becomes startChanged(), and announce() sends
// "start;" only while the state is running.
class RpxCommandStart : public RpxParserCommandAbsract
{
    Q_OBJECT

public:
    using RpxParserCommandAbsract::RpxParserCommandAbsract;
    ~RpxCommandStart() override;
    bool parse(QStringList& entries) override;

    // Kept so that the destructor can cut the connection explicitly; the same goes for
    // setConnection.
    QMetaObject::Connection announceConnection;
    QMetaObject::Connection setConnection;

signals:
    // Emitted for a received entry, not for a change of the state.
    void startChanged();

public slots:
    void announce() override;
};

// Mirror of the start command: its announce() is silent while the state is running.
class RpxCommandStop : public RpxParserCommandAbsract
{
    Q_OBJECT

public:
    using RpxParserCommandAbsract::RpxParserCommandAbsract;
    ~RpxCommandStop() override;
    bool parse(QStringList& entries) override;

    // Both handles are cut in the destructor.
    QMetaObject::Connection announceConnection;
    QMetaObject::Connection setConnection;

signals:
    // A request from the client; the state may not have changed yet when it is emitted.
    void stopChanged();

public slots:
    void announce() override;
};

// A constant text without any value from the state.
class RpxCommandReady : public RpxParserCommandAbsract
{
    Q_OBJECT

public:
    using RpxParserCommandAbsract::RpxParserCommandAbsract;
    bool parse(QStringList&) override { return false; }

public slots:
    void announce() override;
};

// Tells the client whether the application has the focus; a client asks for the focus through
// set_in_focus instead.
class RpxCommandAppFocus : public RpxParserCommandAbsract
{
    Q_OBJECT

public:
    using RpxParserCommandAbsract::RpxParserCommandAbsract;
    bool parse(QStringList&) override { return false; }

public slots:
    void announce() override;
};

// Has no announce() of its own, as there is no value to report.
class RpxCommandSetInFocus : public RpxParserCommandAbsract
{
    Q_OBJECT

public:
    using RpxParserCommandAbsract::RpxParserCommandAbsract;
    bool parse(QStringList& entries) override;
};

// The meter reports speak only when a meter update invokes them, never in the burst.
class RpxCommandTxPower : public RpxParserCommandAbsract
{
    Q_OBJECT

public:
    using RpxParserCommandAbsract::RpxParserCommandAbsract;
    bool parse(QStringList&) override { return false; }

public slots:
    void announce() override;
};

// Like the power report, this sends nothing when announce() is called directly.
class RpxCommandTxSwr : public RpxParserCommandAbsract
{
    Q_OBJECT

public:
    using RpxParserCommandAbsract::RpxParserCommandAbsract;
    bool parse(QStringList&) override { return false; }

public slots:
    void announce() override;
};

} // namespace Korvane
