#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QPushButton;

// Makes a record button blink between two icons while it is checked.
class recIndicator : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultBlinkInterval = 500; // ms

    // 'button' must not be null; 'icon' is shown when idle, 'icon2' alternates with it.
    recIndicator(QPushButton* button, const QIcon& icon, const QIcon& icon2);

    void setBlinkInterval(int ms) { m_blinkInterval = ms; }
    int blinkInterval() const { return m_blinkInterval; }
    bool isBlinking() const { return m_blinkTimer.isActive(); }

public slots:
    void setChacked(bool state);
    void update();

private:
    QPointer<QPushButton> m_button;
    QIcon m_idleIcon;
    QIcon m_blinkIcon;
    QTimer m_blinkTimer;
    int m_blinkInterval = defaultBlinkInterval;
    bool m_phase = true;
};
