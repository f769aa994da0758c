#pragma once

#include "RpxThrottledCommand.h"

namespace Korvane {

// The three shapes of the level commands, each written once:
// - RpxLevelCommand: one value of the radio ("volume:-20"), applied at the throttle's tick;
// - RpxTrxValueCommand: one value per transceiver ("sql_level:0,-90");
// - RpxChannelValueCommand: one value per transceiver and channel ("rx_volume:0,1,-10").
// Every set names indices below the counts; anything else is consumed and left unanswered.

class RpxLevelCommand : public RpxThrottledCommand
{
    Q_OBJECT

public:
    // Turns the text after the colon into the value; false refuses it.
    using Rule = bool (*)(const QString& text, int& value);
    using Apply = void (*)(RpxTrxState& state, int value);
    using Status = QString (*)(const RpxTrxState& state);

    bool parse(QStringList& entries) override;

public slots:
    void announce() override;

protected:
    RpxLevelCommand(const char* keyword, Rule rule, Apply apply, Status status, RpxParserAbstract* parser,
                    RpxTrxState* state, QObject* parent);
    // Sends the command's text whenever 'signal' of the shared state is raised.
    template <class Signal>
    void follow(Signal signal)
    {
        connections << connect(state(), signal, this, &RpxLevelCommand::announce, Qt::QueuedConnection);
    }

private:
    const char* m_keyword;
    Rule m_rule;
    Status m_status;
};

class RpxTrxValueCommand : public RpxThrottledCommand
{
    Q_OBJECT

public:
    using Rule = bool (*)(const QString& text, int& value);
    // The value part of the status text ("true", "-100").
    using Status = QString (*)(const RpxTrxState& state, uint trx);

    bool parse(QStringList& entries) override;
    // The text of one transceiver, or of every one when trx is negative.
    void currentStatus(int trx);

public slots:
    void announce() override { currentStatus(-1); }

protected:
    RpxTrxValueCommand(const char* keyword, int fieldLimit, Rule rule, Status status, RpxParserAbstract* parser,
                       RpxTrxState* state, QObject* parent);
    // Emits the command's signal with a value its throttle let through.
    virtual void pass(uint trx, int value) = 0;
    template <class Signal>
    void follow(Signal signal)
    {
        connections << connect(state(), signal, this, [this](uint trx) { currentStatus(int(trx)); },
                               Qt::QueuedConnection);
    }

    static bool flagRule(const QString& text, int& value);
    static QString flagWord(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

private:
    const char* m_keyword;
    int m_fieldLimit;
    Rule m_rule;
    Status m_status;
};

class RpxChannelValueCommand : public RpxThrottledCommand
{
    Q_OBJECT

public:
    using Read = int (RpxTrxState::*)(uint trx, uint channel) const;

    bool parse(QStringList& entries) override;
    QString statusText(int trx, int channel) const;

public slots:
    void announce() override { currentStatus(); }
    // The texts of one pair; a negative index selects every transceiver or channel.
    void currentStatus(int trx = -1, int channel = -1);

protected:
    RpxChannelValueCommand(const char* keyword, Read read, RpxParserAbstract* parser, RpxTrxState* state,
                           QObject* parent);
    virtual void pass(uint trx, uint channel, int value) = 0;

private:
    const char* m_keyword;
    Read m_read;
};

// Unindexed ---------------------------------------------------------------------------------------

class RpxCommandVolume : public RpxLevelCommand
{
    Q_OBJECT

public:
    // The client object makes its notification connection.
    RpxCommandVolume(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);
};

class RpxCommandDrive : public RpxLevelCommand
{
    Q_OBJECT

public:
    RpxCommandDrive(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);
};

class RpxCommandTuneDrive : public RpxLevelCommand
{
    Q_OBJECT

public:
    RpxCommandTuneDrive(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);
};

class RpxCommandMute : public RpxLevelCommand
{
    Q_OBJECT

public:
    RpxCommandMute(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);
};

// Per transceiver ---------------------------------------------------------------------------------

class RpxCommandRxMute : public RpxTrxValueCommand
{
    Q_OBJECT

public:
    RpxCommandRxMute(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);

signals:
    // 1 mutes, 0 unmutes.
    void valueChanged(uint trx, int value);

protected:
    void pass(uint trx, int value) override { emit valueChanged(trx, value); }
};

// Per channel -------------------------------------------------------------------------------------

class RpxCommandRxVolume : public RpxChannelValueCommand
{
    Q_OBJECT

public:
    // The client object makes its connections.
    RpxCommandRxVolume(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);

signals:
    void volumeChanged(uint trx, uint channel, int value);

protected:
    void pass(uint trx, uint channel, int value) override { emit volumeChanged(trx, channel, value); }
};

class RpxCommandRxBalance : public RpxChannelValueCommand
{
    Q_OBJECT

public:
    RpxCommandRxBalance(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);

signals:
    void balanceChanged(uint trx, uint channel, int value);

protected:
    void pass(uint trx, uint channel, int value) override { emit balanceChanged(trx, channel, value); }
};

} // namespace Korvane
