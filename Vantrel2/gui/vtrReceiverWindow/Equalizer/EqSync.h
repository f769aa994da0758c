#pragma once

#include <QList>
#include <QObject>

// Relays the transmit equalizer's state between receiver windows. Start-up takes the instance
// before the main window and deletes it after; GUI thread only.
class EqSync : public QObject
{
    Q_OBJECT

public:
    // The instance, created on the first call and again after the previous one was deleted.
    static EqSync* instance();
    ~EqSync() override;

    bool sync() const { return m_sync; }

signals:
    void txEqEnable(int tranceiver, bool state);
    void txEqValues(int tranceiver, QList<int> values);

private:
    EqSync() = default;

    bool m_sync = false;
};
