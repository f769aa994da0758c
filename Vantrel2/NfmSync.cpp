/*
 * Holds the FM settings of the receivers in one array of records, so views read and change the
 * same state. The public setters and getters only name a record field, and for a setter its
 * signal, and pass them to update() or read(). Those two check the receiver number, so the
 * accessors need no check of their own.
 */
#include "NfmSync.h"

#include <QCoreApplication>

namespace {
NfmSync* g_instance = nullptr;
}

NfmSync* NfmSync::instance()
{
    // The application object must exist by the first call; without it the instance has no parent
    // to delete it.
    if (!g_instance)
        g_instance = new NfmSync(QCoreApplication::instance());
    return g_instance;
}

NfmSync::NfmSync(QObject* parent) : QObject(parent) {}

NfmSync::~NfmSync()
{
    // Clearing the pointer lets a later instance() build a new object rather than return the
    // deleted one.
    if (g_instance == this)
        g_instance = nullptr;
}

template <typename T, typename Field, typename Signal>
void NfmSync::update(int receiver, T value, Field Record::*field, Signal signal)
{
    if (!valid(receiver))
        return;
    Field& stored = m_records[std::size_t(receiver)].*field;
    if (stored == Field(value))
        return;
    // Stored before the signal, so a handler that sets the same value again stops at the
    // comparison above and no loop arises.
    stored = Field(value);
    emit(this->*signal)(receiver, value);
}

template <typename Field>
Field NfmSync::read(int receiver, Field Record::*field) const
{
    // An invalid receiver reads as zero or false, not as the record's default: burstToneFreq(10)
    // gives 0, while burstToneFreq(9) starts at 1750.
    return valid(receiver) ? m_records[std::size_t(receiver)].*field : Field();
}

void NfmSync::setBurstTone(int receiver, bool state)
{
    update(receiver, state, &Record::burstTone, &NfmSync::burstToneChanged);
}

bool NfmSync::burstTone(int receiver) const
{
    return read(receiver, &Record::burstTone);
}

void NfmSync::setRptr(int receiver, bool state)
{
    update(receiver, state, &Record::rptr, &NfmSync::rptrChanged);
}

bool NfmSync::rptr(int receiver) const
{
    return read(receiver, &Record::rptr);
}

void NfmSync::setCtcss(int receiver, bool state)
{
    update(receiver, state, &Record::ctcss, &NfmSync::ctcssChanged);
}

bool NfmSync::ctcss(int receiver) const
{
    return read(receiver, &Record::ctcss);
}

void NfmSync::setCtcssMode(int receiver, NfmSync::CtcssTone mode)
{
    update(receiver, mode, &Record::ctcssMode, &NfmSync::ctcssModeChanged);
}

NfmSync::CtcssTone NfmSync::ctcssMode(int receiver) const
{
    // The field is an int, so it is cast back; the 0 of an invalid receiver becomes CtcssRxTx.
    return CtcssTone(read(receiver, &Record::ctcssMode));
}

void NfmSync::setBurstToneFreq(int receiver, int value)
{
    update(receiver, value, &Record::burstToneFreq, &NfmSync::burstToneFreqChanged);
}

int NfmSync::burstToneFreq(int receiver) const
{
    return read(receiver, &Record::burstToneFreq);
}

void NfmSync::setBurstToneTimeout(int receiver, int value)
{
    update(receiver, value, &Record::burstToneTimeout, &NfmSync::burstToneTimeoutChanged);
}

int NfmSync::burstToneTimeout(int receiver) const
{
    return read(receiver, &Record::burstToneTimeout);
}

void NfmSync::setRptrShift(int receiver, int value)
{
    update(receiver, value, &Record::rptrShift, &NfmSync::rptrShiftChanged);
}

int NfmSync::rptrShift(int receiver) const
{
    return read(receiver, &Record::rptrShift);
}

void NfmSync::setCtcssRxId(int receiver, int index)
{
    update(receiver, index, &Record::ctcssRxId, &NfmSync::ctcssRxIdChanged);
}

int NfmSync::ctcssRxId(int receiver) const
{
    return read(receiver, &Record::ctcssRxId);
}

void NfmSync::setCtcssTxId(int receiver, int index)
{
    update(receiver, index, &Record::ctcssTxId, &NfmSync::ctcssTxIdChanged);
}

int NfmSync::ctcssTxId(int receiver) const
{
    return read(receiver, &Record::ctcssTxId);
}

void NfmSync::setCtcssLevel(int receiver, int value)
{
    update(receiver, value, &Record::ctcssLevel, &NfmSync::ctcssLevelChanged);
}

int NfmSync::ctcssTxLevel(int receiver) const
{
    return read(receiver, &Record::ctcssLevel);
}
