/*
 * Declares one command class per squelch or CTCSS value, all built on the same base. The base
 * works with plain ints and hands an accepted one to pass(), which each class overrides to emit
 * its own typed valueChanged. The constructors connect that signal to the state, so pass() itself
 * never touches the state.
 */
#pragma once

#include "RpxLevelCommands.h"

namespace Korvane {

// Squelch and CTCSS of a transceiver: each command registers itself, follows its value in the
// shared state and hands its throttled sets to the state's setter.

class RpxCommandSqlEnable : public RpxTrxValueCommand
{
    Q_OBJECT

public:
    // Parser and state must both exist: the constructor registers with the one and connects to the
    // other.
    RpxCommandSqlEnable(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);

signals:
    void valueChanged(uint trx, bool state);

protected:
    // Turns the base's int into a flag, with 0 as off and anything else as on.
    void pass(uint trx, int value) override { emit valueChanged(trx, value != 0); }
};

class RpxCommandSqlLevel : public RpxTrxValueCommand
{
    Q_OBJECT

public:
    RpxCommandSqlLevel(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);

signals:
    // The level as the client sent it, without a range check.
    void valueChanged(uint trx, int value);

protected:
    void pass(uint trx, int value) override { emit valueChanged(trx, value); }
};

class RpxCommandCtcssEnable : public RpxTrxValueCommand
{
    Q_OBJECT

public:
    RpxCommandCtcssEnable(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);

signals:
    // 1 on, 0 off.
    void valueChanged(uint trx, int mode);

protected:
    // The int goes out unchanged; the connection made in the constructor turns it into a flag.
    void pass(uint trx, int value) override { emit valueChanged(trx, value); }
};

class RpxCommandCtcssMode : public RpxTrxValueCommand
{
    Q_OBJECT

public:
    RpxCommandCtcssMode(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);

signals:
    // The mode is within 0..2 when it comes from a client.
    void valueChanged(uint trx, int mode);

protected:
    void pass(uint trx, int value) override { emit valueChanged(trx, value); }
};

class RpxCommandCtcssRxTone : public RpxTrxValueCommand
{
    Q_OBJECT

public:
    RpxCommandCtcssRxTone(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);

signals:
    // The tone's index in the tone table.
    void valueChanged(uint trx, int mode);

protected:
    void pass(uint trx, int value) override { emit valueChanged(trx, value); }
};

class RpxCommandCtcssTxTone : public RpxTrxValueCommand
{
    Q_OBJECT

public:
    RpxCommandCtcssTxTone(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);

signals:
    // An index into the tone table, 0..41, as for the receive tone.
    void valueChanged(uint trx, int mode);

protected:
    void pass(uint trx, int value) override { emit valueChanged(trx, value); }
};

class RpxCommandCtcssLevel : public RpxTrxValueCommand
{
    Q_OBJECT

public:
    RpxCommandCtcssLevel(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);

signals:
    // Percent, 10..100.
    void valueChanged(uint trx, int mode);

protected:
    void pass(uint trx, int value) override { emit valueChanged(trx, value); }
};

} // namespace Korvane
