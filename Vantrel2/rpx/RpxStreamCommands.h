#pragma once

#include "RpxThrottledCommand.h"

#include <initializer_list>

namespace Korvane {

// The client's own stream settings: sample rates and the per-transceiver start flags. These
// commands act on the client object's own state, so their texts reach this client alone; a set
// answers itself through the state's change signal.

class RpxStreamRateCommand : public RpxThrottledCommand
{
    Q_OBJECT

public:
    bool parse(QStringList& entries) override;

public slots:
    void announce() override;

protected:
    using Get = uint (RpxTrxState::*)() const;
    using Set = void (RpxTrxState::*)(uint);
    RpxStreamRateCommand(const char* keyword, std::initializer_list<uint> rates, Get get, Set set,
                         RpxParserAbstract* parser, RpxTrxState* state, QObject* parent);

private:
    const char* m_keyword;
    QVector<uint> m_rates;
    Get m_get;
    Set m_set;
};

class RpxCommandIqSampleRate : public RpxStreamRateCommand
{
    Q_OBJECT
public:
    RpxCommandIqSampleRate(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);
};

class RpxCommandAudioSampleRate : public RpxStreamRateCommand
{
    Q_OBJECT
public:
    RpxCommandAudioSampleRate(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);
};

// "iq_start", "iq_stop", "audio_start", "audio_stop": each reports the transceivers whose flag
// has the value it names.
class RpxStreamFlagCommand : public RpxThrottledCommand
{
    Q_OBJECT

public:
    bool parse(QStringList& entries) override;
    // The text of trx when its flag is the one reported; every such transceiver for -1.
    void sendStatus(int trx);

public slots:
    void announce() override { sendStatus(-1); }

protected:
    using Get = bool (RpxTrxState::*)(uint) const;
    using Set = void (RpxTrxState::*)(uint, bool);
    using Changed = void (RpxTrxState::*)(uint, bool);
    RpxStreamFlagCommand(const char* keyword, bool reported, Get get, Set set, Changed changed,
                         RpxParserAbstract* parser, RpxTrxState* state, QObject* parent);

private:
    const char* m_keyword;
    bool m_reported;
    Get m_get;
    Set m_set;
};

class RpxCommandIqStart : public RpxStreamFlagCommand
{
    Q_OBJECT
public:
    RpxCommandIqStart(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);
};

class RpxCommandIqStop : public RpxStreamFlagCommand
{
    Q_OBJECT
public:
    RpxCommandIqStop(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);
};

class RpxCommandAudioStart : public RpxStreamFlagCommand
{
    Q_OBJECT
public:
    RpxCommandAudioStart(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);
};

class RpxCommandAudioStop : public RpxStreamFlagCommand
{
    Q_OBJECT
public:
    RpxCommandAudioStop(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);
};

} // namespace Korvane
