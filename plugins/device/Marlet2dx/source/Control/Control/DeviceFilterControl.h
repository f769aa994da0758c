#pragma once

#include <QObject>
#include <QVector>

class FunctionsMarlet2DX;

// Decides whether the radio's receive front end uses its wide low-pass filter in place of a band
// filter: automatically when the band scope is on or the receivers listen on different bands,
// otherwise as the operator chose.
class DeviceFilterControl : public QObject
{
    Q_OBJECT
public:
    explicit DeviceFilterControl(FunctionsMarlet2DX* functions);

    bool decision() const { return m_decision; }
    quint32 receivers() const { return m_receivers; }

signals:
    void lpfEnabled(bool state);

public slots:
    void setReceivers(quint32 value);
    void setBandScopeEnable(bool state);
    void setLpf(bool state);
    void setAutoMode(bool state);
    void setRxFreq(quint32 receiver, quint32 channel, double value);
    void setDownConverter(quint32 receiver, quint32 channel, double value);
    // Decides and announces the decision when it changed or when 'dir' forces it.
    void update(bool dir);
    void update();

private:
    bool decide() const;

    QVector<double> m_rxFreq{1900000.0, 1900000.0};
    QVector<double> m_downConverter{0.0, 0.0};
    bool m_manual = false;
    bool m_automatic = false;
    bool m_bandScope = false;
    bool m_decision = false;
    quint32 m_receivers = 1;
    FunctionsMarlet2DX* m_functions;
};
