#pragma once

#include "BandStackParam.h"

#include <QList>
#include <QObject>
#include <QString>

class QSettings;

// The three remembered states of one band and which of them is current.
class BandStackItem : public QObject
{
    Q_OBJECT

public:
    static constexpr int kEntries = 3;

    BandStackItem(quint64 lower, quint64 upper, const QString& name);

    const QString& name() const { return m_name; }
    quint64 lower() const { return m_lower; }
    quint64 upper() const { return m_upper; }
    int current() const { return m_current; }
    const BandStackParam& bandDefault() const { return m_default; }
    void setBandDefault(const BandStackParam& param) { m_default = param; }

    // Always exactly kEntries records; the window overwrites the current one in place.
    QList<BandStackParam>& entries() { return m_entries; }
    const QList<BandStackParam>& entries() const { return m_entries; }

    // Steps to the next entry (after the last: the first) and announces it.
    void next();

    // The keys of the band's group, which the caller has opened.
    void writeSettings(QSettings* settings) const;
    void readSettings(QSettings* settings);

signals:
    void state(BandStackParam param);
    void currentId(int index);

private:
    int m_current = 0;
    BandStackParam m_default;
    quint64 m_lower;
    quint64 m_upper;
    QString m_name;
    QList<BandStackParam> m_entries;
};
