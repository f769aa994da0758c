#pragma once

#include "DirectGlWidget.h"
#include "ExtMeterScale.h"
#include "MeterSmoother.h"

#include <QBasicTimer>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <array>

class QPainter;
class QPropertyAnimation;
class SMeter;

// An analogue-looking needle meter for a dock of the receiver window: one green needle on the
// S-unit scale while receiving; while transmitting, the power needles, the SWR and microphone
// pictures behind the face's windows, and a red flash on a power-amplifier protection alert.
// Levels are filtered every 16 ms; a 33 ms tick repaints after a change, and on every tick while
// transmitting. While receiving, the filtering stops once the needles have settled with no new
// level, and the repaint tick after a tick without a change; a change starts them again. Drawn
// straight into a native window of its own, as the panorama is, so a frame costs the meter's own
// pixels and not the whole window's. GUI thread only.
class ExtMeter : public DirectGlWidget
{
    Q_OBJECT
    Q_PROPERTY(double pwr READ pwr WRITE setPwr)
    Q_PROPERTY(double protectionOpacity READ protectionOpacity WRITE setProtectionOpacity)

public:
    // 'sMeter' supplies the smoothed microphone level (not owned). The meter is made without a
    // parent; its host puts it into a layout.
    explicit ExtMeter(SMeter* sMeter, QWidget* parent = nullptr);
    ~ExtMeter() override;

    // True shows the receive-only face, false the face with the power scale, at the next paint.
    void setRxMode(bool rxOnly);
    void setLevel(double dbm);
    void setSwr(double swr);
    void setTx(bool tx);
    void setVhf(bool vhf);
    void updateMic();

    double pwr() const { return m_pwr; }
    void setPwr(double angle);
    double protectionOpacity() const { return m_protectionOpacity; }
    void setProtectionOpacity(double value);

    // State read by the host and by tests.
    double receiveAngle() const { return m_receiveAngle; }
    double rmsAngle() const { return m_rmsAngle; }
    double peakAngle() const { return m_peakAngle; }
    double level() const { return m_level; }
    int swrIndex() const { return m_swrIndex; }
    int micIndex() const { return m_micIndex; }
    const MeterSmoother& levelFilter() const { return m_filter; }
    bool isTx() const { return m_tx; }
    bool isDirty() const { return m_dirty; }
    // Whether the filtering and the repaint ticks run.
    bool filtering() const { return m_updateTimer.isActive(); }
    bool repaintTicking() const { return m_repaintTimer.isActive(); }
    bool vhf() const { return m_vhf; }
    bool bothPowerMeters() const { return m_bothPower; }
    QPropertyAnimation* protectionAnimation() const { return m_protectionAnimation; }
    // Frames painted so far.
    int framesDrawn() const { return m_frames; }

public slots:
    void showBothPowerMeters(bool on);
    void onAlarm();
    void setAngle(double angle);
    void onTimeout();
    void updateData();

protected:
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintGL() override;

private:
    // Marks a change for the repaint tick and starts that tick.
    void setDirty();
    // Starts both ticks after an input changed.
    void wakeTicks();

    void needle(QPainter& p, double angle, const QColor& colour) const;

    QPointer<SMeter> m_sMeter;
    QPixmap m_background;
    QPixmap m_protectionBackground;
    std::array<QPixmap, extmeter::overlayCount> m_swrOverlays;
    std::array<QPixmap, extmeter::overlayCount> m_micOverlays;

    double m_receiveAngle = extmeter::leftEnd;
    double m_pwr = extmeter::leftEnd;
    double m_rmsAngle = extmeter::leftEnd;
    double m_peakAngle = extmeter::leftEnd;
    double m_level = -120.0;
    MeterSmoother m_filter; // the level, in single precision
    int m_swrIndex = -1;
    int m_micIndex = -1;
    bool m_tx = false;
    bool m_dirty = true;
    int m_settledSteps = 0;
    bool m_vhf = false;
    bool m_bothPower = false;
    double m_protectionOpacity = 0.0;
    int m_frames = 0;

    QPropertyAnimation* m_protectionAnimation = nullptr;
    QTimer m_updateTimer;
    QBasicTimer m_repaintTimer;
};
