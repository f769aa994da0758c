#pragma once

#include "ui_DeviceMenuMarlet2.h"

#include <QString>
#include <QStringView>
#include <QWidget>

// Index into the radio's sample-rate table, 0 to 3.
using SampleRateId = int;

// The radio box of the host's device menu: serial, address, the sample-rate choice and four
// radio switches. A passive view: the options page sets it and follows its signals. Every setter
// acts, and signals, only on a real change, so a pair of mirrored controls comes to rest.
class DeviceMenuMarlet2 : public QWidget, public Ui::DeviceMenuMarlet2
{
    Q_OBJECT

public:
    explicit DeviceMenuMarlet2(QWidget *parent = nullptr);
    ~DeviceMenuMarlet2() override;

    QString serial() const { return m_serial; }
    QString address() const { return m_address; }
    SampleRateId sampleRate() const { return m_sampleRate; }
    bool lpf() const { return m_lpf; }
    bool lpfAuto() const { return m_lpfAuto; }
    bool vhfLna() const { return m_vhfLna; }
    bool pll() const { return m_pll; }

public slots:
    void setSerial(QStringView serial);
    void setAddress(QStringView address);
    void setSampleRate(SampleRateId index);
    void setLpf(bool state);
    void setLpfAuto(bool state);
    void setVhfLna(bool state);
    void setPll(bool state);

signals:
    void serialChanged(QStringView serial);
    void addressChanged(QStringView address);
    void sampleRateChanged(SampleRateId index);
    void lpfChanged(bool state);
    void lpfAutoChanged(bool state);
    void vhfLnaChanged(bool state);
    void pllChanged(bool state);
    void discover();
    void info();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setSwitch(bool &stored, bool state, QCheckBox *box, void (DeviceMenuMarlet2::*changed)(bool));

    QString m_serial;
    QString m_address;
    SampleRateId m_sampleRate = 0;
    bool m_lpf = false;
    bool m_lpfAuto = false;
    bool m_vhfLna = false;
    bool m_pll = false;
};
