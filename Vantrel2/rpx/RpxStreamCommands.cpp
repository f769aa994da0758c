/*
 * Handles the sample rates and the start and stop switches of the IQ and audio streams. Two
 * general classes hold the logic, and the small ones below only supply a keyword, accessors of the
 * state and, for rates, the permitted values. A set is passed to the state and not answered in
 * parse() itself; the reply comes from the state's change signal. A bare keyword is a query and is
 * answered from the current state.
 */
#include "RpxStreamCommands.h"

#include "RpxTrxState.h"

namespace Korvane {

// Connects no change signal itself; each subclass does that for its own rate. The keyword pointer
// is kept as it is, so it must stay valid as long as the command.
RpxStreamRateCommand::RpxStreamRateCommand(const char* keyword, std::initializer_list<uint> rates, Get get, Set set,
                                           RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxThrottledCommand(parser, state, parent)
    , m_keyword(keyword)
    , m_rates(rates)
    , m_get(get)
    , m_set(set)
{
}

bool RpxStreamRateCommand::parse(QStringList& entries)
{
    return consumeEntries(entries, QLatin1String(m_keyword), 1, 2, [this](const Entry& e) {
        if (e.parts.size() == 1) {
            announce();
            return;
        }
        // The whole value part is the number: "48000,1" is no rate.
        uint rate = 0;
        // A rate must be one of the listed values: for IQ, 96000 is set, while 44100 is dropped
        // without a reply.
        if (toUInt(e.parts[1], rate) && m_rates.contains(rate))
            (state()->*m_set)(rate);
    });
}

void RpxStreamRateCommand::announce()
{
    // Reads the rate from the state at the time of the call, so queries and change signals share
    // this one path.
    emit message(QStringLiteral("%1:%2;").arg(QLatin1String(m_keyword)).arg((state()->*m_get)()));
}

RpxCommandIqSampleRate::RpxCommandIqSampleRate(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxStreamRateCommand("iq_samplerate", {48000, 96000, 192000, 384000}, &RpxTrxState::iqOutSampleRate,
                           &RpxTrxState::setIqOutSampleRate, parser, state, parent)
{
    // announce() takes no arguments, so the new rate comes from the getter.
    connections << connect(state, &RpxTrxState::iqOutSampleRateChanged, this, &RpxStreamRateCommand::announce);
}

RpxCommandAudioSampleRate::RpxCommandAudioSampleRate(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxStreamRateCommand("audio_samplerate", {8000, 12000, 24000, 48000}, &RpxTrxState::audioSampleRate,
                           &RpxTrxState::setAudioSampleRate, parser, state, parent)
{
    // The audio list goes lower than the IQ one: 8000 is valid here but not there, and 192000 the
    // other way round.
    connections << connect(state, &RpxTrxState::audioSampleRateChanged, this, &RpxStreamRateCommand::announce);
}

// A start and a stop command share one flag of the state. The reported value tells them apart: it
// is both what a set writes and the only value this command reports.
RpxStreamFlagCommand::RpxStreamFlagCommand(const char* keyword, bool reported, Get get, Set set, Changed changed,
                                           RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxThrottledCommand(parser, state, parent)
    , m_keyword(keyword)
    , m_reported(reported)
    , m_get(get)
    , m_set(set)
{
    // The own state lives in this thread: a set answers inside its parse. The new flag is
    // read from the state, not taken from the signal.
    connections << connect(state, changed, this, [this](uint trx, bool) { sendStatus(int(trx)); });
}

bool RpxStreamFlagCommand::parse(QStringList& entries)
{
    return consumeEntries(entries, QLatin1String(m_keyword), 1, 2, [this](const Entry& e) {
        if (e.parts.size() == 1) {
            // -1 stands for a query that names no transceiver.
            sendStatus(-1);
            return;
        }
        uint trx = 0;
        if (toUInt(e.parts[1], trx))
            (state()->*m_set)(trx, m_reported); // the state ignores trx beyond its count
    });
}

void RpxStreamFlagCommand::sendStatus(int trx)
{
    eachTrx(trx, [this](uint t) {
        // Both commands of a pair hear each change, and this test lets just one of them speak.
        // When the IQ flag of transceiver 1 turns off, "iq_stop:1;" is sent and the start command
        // stays silent.
        if ((state()->*m_get)(t) == m_reported)
            emit message(QStringLiteral("%1:%2;").arg(QLatin1String(m_keyword)).arg(t));
    });
}

RpxCommandIqStart::RpxCommandIqStart(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxStreamFlagCommand("iq_start", true, &RpxTrxState::iqStart, &RpxTrxState::setIqStart,
                           &RpxTrxState::iqStartChanged, parser, state, parent)
{
}

// Uses the same getter, setter and signal as the start command; only the keyword and the false
// differ, so "iq_stop:0" clears the flag that "iq_start:0" sets.
RpxCommandIqStop::RpxCommandIqStop(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxStreamFlagCommand("iq_stop", false, &RpxTrxState::iqStart, &RpxTrxState::setIqStart,
                           &RpxTrxState::iqStartChanged, parser, state, parent)
{
}

RpxCommandAudioStart::RpxCommandAudioStart(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxStreamFlagCommand("audio_start", true, &RpxTrxState::audioStart, &RpxTrxState::setAudioStart,
                           &RpxTrxState::audioStartChanged, parser, state, parent)
{
}

// Pairs with the audio start command in the same way, on the audio flag.
RpxCommandAudioStop::RpxCommandAudioStop(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxStreamFlagCommand("audio_stop", false, &RpxTrxState::audioStart, &RpxTrxState::setAudioStart,
                           &RpxTrxState::audioStartChanged, parser, state, parent)
{
}

} // namespace Korvane
