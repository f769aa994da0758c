#pragma once

#include "DeviceMenuMarlet2.h"
#include "TransceiverMarlet2.h"
#include "ui_Options.h"

#include <QMenu>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QWidgetAction>

class QSettings;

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

    // The device menu mirrors the page's connection row. The menu and its action have no parent
    // and outlive the page: whoever takes the menu (the host) deletes both; deleting the action
    // deletes the menu widget. Each getter gives null once its object is gone.
    QMenu *deviceMenu() const { return m_deviceMenu; }
    QWidgetAction *deviceMenuAction() const { return m_deviceMenuAction; }
    DeviceMenuMarlet2 *deviceMenuWidget() const { return m_deviceMenuWidget; }

    // The address field, a colon and the command port, as the device menu shows them.
    QString addressText() const;

    // Options settings in the group "Marlet2" of the caller's settings; a profile holds a subset
    // and leaves alone every control whose key it lacks or cannot use.
    void writeSettings(QSettings *settings);
    void readSettings(QSettings *settings);
    void writeProfile(QSettings *settings);
    void readProfile(QSettings *settings);

signals:
    void voxEnableChanged(bool state);
    void voxTimeoutChanged(int ms);
    void voxThreasholdPcChanged(double db);
    void readAtuStatus();
    void atuStateChanged(bool state);

public slots:
    void setCurrent(TransceiverMarlet2 trx);
    void set4k(bool state);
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class KeySet { Full, Profile };
    void write(QSettings *settings, KeySet set);
    void read(QSettings *settings, KeySet set);

    // The host may delete the menu and its action (and with it this widget) before the page.
    QPointer<QMenu> m_deviceMenu;
    QPointer<QWidgetAction> m_deviceMenuAction;
    QPointer<DeviceMenuMarlet2> m_deviceMenuWidget;
};
