#pragma once

#include "BandStackItem.h"
#include "BandStackParam.h"
#include "DeviceFunctionsAbstract.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QSettings;

// The receiver window's memory of three receive states per band. It stores and announces states;
// the window captures its present state into the current entry and applies announced ones.
class BandStack : public QObject
{
    Q_OBJECT

public:
    BandStack();
    ~BandStack() override;

    // Replaces every band by a fresh one (three entries {0, 0, 0, 0, 1}, entry 0 current); the
    // current band index stays.
    void init(const QList<DeviceFunctionsAbstract::AmatureBand>& bands);
    // The band's default, put into all three entries; its current entry stays.
    void resetBand(const QString& name, double centerFreq, double filterFreq, int modulation);
    void setEntry(int index, const QString& name, double centerFreq, double filterFreq, int modulation);
    // Another band becomes current (announcing its entry number); the current band steps on.
    void selectBand(int band);
    // The band's current entry counted from 1; 1 for an index outside the bands.
    int stackId(int band) const;
    int currentPosition(int band) const { return stackId(band); }
    int indexOf(const QString& name) const;

    int currentBand() const { return m_currentBand; }
    int count() const { return int(m_items.size()); }
    // Null for an index outside the bands.
    BandStackItem* item(int band) const;

    // One group "stack_<name>" per band, beneath the group the caller has opened.
    void writeSettings(QSettings* settings) const;
    void readSettings(QSettings* settings);

signals:
    void state(BandStackParam param);
    void currentId(int index);

public slots:
    void onBandChanged(int band);
    void onSwitchStack();

private:
    BandStackItem* find(const QString& name) const;

    int m_currentBand = 0;
    std::vector<std::unique_ptr<BandStackItem>> m_items;
};
