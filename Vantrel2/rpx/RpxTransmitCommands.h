#pragma once

#include "RpxThrottledCommand.h"

namespace Korvane {

// modulation, trx and tune: what a transceiver does.

class RpxCommandModulation : public RpxThrottledCommand
{
    Q_OBJECT

public:
    using RpxThrottledCommand::RpxThrottledCommand;
    bool parse(QStringList& entries) override;

signals:
    void valueChanged(uint trx, QString mode);

public slots:
    void announce() override { currentStatus(); }
    void currentStatus(int trx = -1);
};

// trx and tune make their ten throttles (50 ms, each with "off" pending, so a new client switches
// every transceiver off once) and their connections themselves.
class RpxCommandSwitch : public RpxThrottledCommand
{
    Q_OBJECT

public:
    static constexpr uint throttleCount = 10;
    static constexpr uint switchPeriod = 50;

    bool parse(QStringList& entries) override;

public slots:
    void announce() override { currentStatus(); }
    void currentStatus(int trx = -1, bool state = false);

protected:
    RpxCommandSwitch(const char* keyword, int maxParts, RpxParserAbstract* parser, RpxTrxState* state,
                     QObject* parent);
    // The value at a tick: x on (1) or off (0), y the transmit source.
    virtual void apply(uint trx, QPoint value) = 0;
    virtual bool read(uint trx) const = 0;
    void makeThrottles();

private:
    const char* m_keyword;
    int m_maxParts;
};

class RpxCommandTrx : public RpxCommandSwitch
{
    Q_OBJECT

public:
    RpxCommandTrx(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);

signals:
    void trxChanged(uint trx, bool state);

protected:
    void apply(uint trx, QPoint value) override;
    bool read(uint trx) const override;
};

class RpxCommandTune : public RpxCommandSwitch
{
    Q_OBJECT

public:
    RpxCommandTune(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);

signals:
    void tuneChanged(uint trx, bool state);

protected:
    void apply(uint trx, QPoint value) override;
    bool read(uint trx) const override;
};

} // namespace Korvane
