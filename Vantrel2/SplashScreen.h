#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

class QSplashScreen;

// The picture shown while the main window is built, with a "Loading" line that advances on a
// 500 ms timer whenever events are processed. GUI thread only.
//
// The fade-in never blocks: it follows the clock from the events the GUI thread delivers, the
// event loop's and those sent while the main window is built without returning to it.
class SplashScreen : public QObject
{
    Q_OBJECT
public:
    SplashScreen();
    // Hands the widget to deleteLater.
    ~SplashScreen() override;

    // Shows the widget at opacity 0 with the first "Loading" line, starts the timer and returns;
    // the fade-in then takes 600 ms of the process clock (1.2 s of real time at most, should that
    // clock stand still).
    void start();
    // Stops the timers and the fade and hides the widget.
    void finish();
    bool fading() const { return m_fading; }

    QSplashScreen* widget() const { return m_splash; }
    QString status() const { return m_status; }

public slots:
    void addMessage(const QString& message);
    void loading();

protected:
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(const QString& text);
    void stepFade();
    void endFade();

    QSplashScreen* m_splash = nullptr;
    QStringList m_messages;
    QString m_status;
    int m_timerId = 0;

    int m_fadeTimerId = 0;
    bool m_fading = false;
    bool m_inStep = false;
    qint64 m_fadeStarted = 0;
    int m_shownLevel = 0;
    QElapsedTimer m_fadeLimit;
    QElapsedTimer m_sinceStep;
};
