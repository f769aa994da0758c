#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QSplashScreen;

// The picture shown while the main window is built, with a "Loading" line that advances on a
// 500 ms timer whenever events are processed. GUI thread only.
class SplashScreen : public QObject
{
    Q_OBJECT
public:
    SplashScreen();
    // Hands the widget to deleteLater.
    ~SplashScreen() override;

    // Shows the widget, fades it in over 600 ms of the process clock without returning to the
    // event loop (1.2 s of real time at most, should that clock stand still), shows the first
    // "Loading" line and starts the timer.
    void start();
    // Stops the timer and hides the widget.
    void finish();

    QSplashScreen* widget() const { return m_splash; }
    QString status() const { return m_status; }

public slots:
    void addMessage(const QString& message);
    void loading();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void show(const QString& text);

    QSplashScreen* m_splash = nullptr;
    QStringList m_messages;
    QString m_status;
    int m_timerId = 0;
};
