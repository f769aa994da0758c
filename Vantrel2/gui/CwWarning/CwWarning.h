#pragma once

#include <QLabel>
#include <QObject>
#include <QPixmap>
#include <QPointer>

class QTimer;

// The warning icon shown while the PTT switching delays are off (CW, or SSB keyed through
// break-in). It blinks when the warning comes on; once armed, a change is also announced and
// switching on pops up a tooltip at the icon. The host places label(). GUI thread.
class CwWarning : public QObject
{
    Q_OBJECT

public:
    explicit CwWarning(QObject* parent = nullptr);
    ~CwWarning() override;

    QLabel* label() const { return m_label; }
    // Sets the label's tooltip in the language now in force.
    void retranslate();

signals:
    void showDialog(const QString& text);

public slots:
    void setEnable(bool enable);
    // Until armed, changes show the icon only: no showDialog, no tooltip.
    void setArmed(bool value);
    void setVisibleToolTip(bool visible);
    void onTimer();

private:
    bool armed = false;
    bool state = false;
    bool toolTipAllowed = true;
    int blinkCount = 0;
    QPointer<QLabel> m_label; // placed by the host, which may delete it first
    QTimer* timer;
    QPixmap warning;
    QPixmap warning2;
};
