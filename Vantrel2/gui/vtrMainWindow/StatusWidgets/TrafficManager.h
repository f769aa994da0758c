#pragma once

#include "TrafficExchangeAbstract.h"

#include <QPointer>
#include <QString>

#include <QLabel>
#include <QWidget>

// The status-bar indicator of the network traffic: an icon for the direction and the rate. One
// per process, created on first use and destroyed at exit. The main window places its widget in
// the status bar, which then owns it; a widget never placed is deleted before the application
// object goes.
class TrafficManager : public TrafficExchangeAbstract
{
    Q_OBJECT

public:
    static TrafficManager* instance();
    ~TrafficManager() override;

    void setVisible(bool visible) override;
    void setTraffic(int received, int sent) override;

    // Null once the window that adopted it is gone.
    QWidget* widget() const { return m_widget; }
    QLabel* iconLabel() const { return m_icon; }
    QLabel* textLabel() const { return m_text; }
    QString iconPath() const { return m_iconPath; }

    // Up to 999 as "<n> kBps", above as "<n/1000, one decimal> MBps".
    static QString rateText(int value);

public slots:
    void set4k(bool state);

private:
    TrafficManager();
    void setIcon(const QString& path);
    static void releaseUnplacedWidget();

    QPointer<QWidget> m_widget;
    QPointer<QLabel> m_icon;
    QPointer<QLabel> m_text;
    QString m_iconPath;
};
