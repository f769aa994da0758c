#pragma once

#include <QObject>

// The production test stand: keying outputs, input lines and the readings it checks against.
// The slot order is a contract between deliverables.
class StendAbstract : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~StendAbstract() override;

public slots:
    virtual void setPTT(bool state) = 0;
    virtual void setMH31PTT(bool state) = 0;
    virtual void setDASH(bool state) = 0;
    virtual void setDOT(bool state) = 0;
    virtual bool extCtrl(uint bit) = 0;
    virtual void setGeneratorFreq(double freq) = 0;
    virtual void setUpit(double value) = 0;
    virtual double Upit() = 0;
    virtual void setIpit(double value) = 0;
    virtual double Ipit() = 0;
    virtual double Swr() = 0;
    virtual void setPwr(double value) = 0;
    virtual double Pwr() = 0;
    virtual void setAtt(bool state) = 0;
    virtual void setUpitIpitMode(bool enable) = 0;
};
