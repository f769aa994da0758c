#pragma once

#include "ui_Options.h"

#include <QWidget>

// The radio's options page: the generated form plus the wiring of its controls among themselves.
// The form's controls are the live store of the device options; the other units of the device
// plug-in keep pointers to them (through `ui`) and connect to their signals by name.
class Options : public QWidget
{
    Q_OBJECT

public:
    explicit Options(QWidget *parent = nullptr);
    ~Options() override;

    Ui_Options ui;

signals:
    void voxEnableChanged(bool state);
    void voxTimeoutChanged(int ms);
    void voxThreasholdPcChanged(double db);
    void readAtuStatus();
    void atuStateChanged(bool state);

public slots:
    void setAtuStatus(uint status);

private slots:
    void setDefaultRxAgc();
    void setDefaultNR();
    void setDefaultANF();
    void setDefaultAPF();
    void setDefaultNB1();
    void setDefaultNB2();
    void setDefaultDSE();
    void setDefaultSsbAPF();
    void setDefaultFilter39kHz();

    void changedVoxMic1(double value);
    void changedVoxMic1(int value);
    void changedVoxMic2(double value);
    void changedVoxMic2(int value);
    void changedVoxMicPC(double value);
    void changedVoxMicPC(int value);
};
