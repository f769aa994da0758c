#pragma once

#include "RpxThrottledCommand.h"

namespace Korvane {

// vfo, dds, if, rit_offset and xit_offset: a set goes through a throttle per key (100 ms) to the
// shared state; a query or a state change sends the status text.

class RpxCommandVfo : public RpxThrottledCommand
{
    Q_OBJECT

public:
    // Frequencies from here on cannot pass through a double exactly.
    static constexpr qint64 hertzLimit = qint64(1) << 53;

    using RpxThrottledCommand::RpxThrottledCommand;
    bool parse(QStringList& entries) override;
    QString statusText(uint trx, uint channel) const;

signals:
    void vfoChanged(uint trx, uint channel, double value);

public slots:
    void announce() override { currentStatus(); }
    void currentStatus(int trx = -1, int channel = -1);
};

class RpxCommandDds : public RpxThrottledCommand
{
    Q_OBJECT

public:
    using RpxThrottledCommand::RpxThrottledCommand;
    bool parse(QStringList& entries) override;

signals:
    void ddsChanged(uint trx, double value);

public slots:
    void announce() override { currentStatus(); }
    void currentStatus(int trx = -1);
};

class RpxCommandIf : public RpxThrottledCommand
{
    Q_OBJECT

public:
    using RpxThrottledCommand::RpxThrottledCommand;
    bool parse(QStringList& entries) override;
    QString statusText(int trx, int channel) const;

signals:
    void ifChanged(uint trx, uint channel, double value);

public slots:
    void announce() override { currentStatus(); }
    void currentStatus(int trx = -1, int channel = -1);
};

// rit_offset and xit_offset differ in keyword, part count and the state's value.
class RpxCommandOffset : public RpxThrottledCommand
{
    Q_OBJECT

public:
    RpxCommandOffset(const char* keyword, int maxParts, int (RpxTrxState::*read)(uint) const,
                     RpxParserAbstract* parser, RpxTrxState* state, QObject* parent);
    bool parse(QStringList& entries) override;
    void currentStatus(int trx);

signals:
    void valueChanged(uint trx, int value);

public slots:
    void announce() override { currentStatus(-1); }

private:
    const char* m_keyword;
    int m_maxParts;
    int (RpxTrxState::*m_read)(uint) const;
};

class RpxCommandRitOffset : public RpxCommandOffset
{
    Q_OBJECT

public:
    RpxCommandRitOffset(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);
};

class RpxCommandXitOffset : public RpxCommandOffset
{
    Q_OBJECT

public:
    RpxCommandXitOffset(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);
};

} // namespace Korvane
