#pragma once

#include "MeterSmoother.h"
#include "SM_PARAM.h"

#include <QAbstractAnimation>
#include <QBasicTimer>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QPixmap>
#include <QPoint>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <array>
#include <initializer_list>

class QAction;
class QActionGroup;
class QMenu;
class QPropertyAnimation;
class SMeterOptions;

// The level meter of a receiver window: received level with its S-unit reading or the two ADC
// inputs while receiving, microphone level or output power with SWR while transmitting. The
// operator drags the squelch threshold along the dBm scale; ADC overloads and transmit
// protection alarms flash the meter red. Needles are smoothed every 10 ms; repaints happen on a
// 20 ms tick after a change. Both ticks stop while nothing moves: smoothing once the readings have
// settled with no new input (never while transmitting), the repaint tick after a tick without a
// change; a new input or change starts them again. GUI thread only.
class SMeter : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double OverflowOpacity READ overflowOpacity WRITE setOverflowOpacity)
    Q_PROPERTY(double protectionOpacity READ protectionOpacity WRITE setProtectionOpacity)
public:
    enum Kind { KindSMeter = 0, KindAdc = 1, KindMic = 2, KindPower = 3 };
    static constexpr int historySize = 255;

    SMeter(QWidget* = nullptr, bool = false, QWidget* = nullptr);
    ~SMeter() override;

    void setDbm(double level);
    void setAdcLevels(double left, double right);
    void setMicLevel(double level);
    void setSwr(double swr);
    void SetRxType(int type);
    void SetTxType(int type);
    void setMeterType(int range);
    void updateScalePixmap();
    void setScaleFlag(bool vhf);
    void set4K(bool on);

    double overflowOpacity() const { return m_overflowOpacity; }
    void setOverflowOpacity(double value) { m_overflowOpacity = value; }
    double protectionOpacity() const { return m_protectionOpacity; }
    void setProtectionOpacity(double value);

    // State read by the owning window and by tests.
    float rawLevel() const { return m_rawLevel; }
    float displayedLevel() const { return m_level; }
    float lowLimit() const { return m_lowLimit; }
    float highLimit() const { return m_highLimit; }
    float adcLeft() const { return m_adcLeftIn; }
    float adcRight() const { return m_adcRightIn; }
    float micLevel() const { return m_micIn; }
    // The filtered microphone level (never below -30 dB) that the external meter reads.
    float smoothedMicLevel() const { return m_mic; }
    float swr() const { return m_swrIn; }
    int meterKind() const { return m_kind; }
    int rxType() const { return m_rxType; }
    int txType() const { return m_txType; }
    // The power scale chosen by setMeterType.
    int meterType() const { return m_powerRange; }
    bool isDirty() const { return m_dirty; }
    const SM_PARAM& colours() const { return m_colours; }
    SMeterOptions* optionsPage() const { return m_options; }
    QAction* rxAction(int i) const;
    QAction* txAction(int i) const;
    QAction* showOverloadAction() const { return m_showOverloadAction; }
    QAction* showSMeterAction() const { return m_showSMeterAction; }
    // The context menu's entry that holds the transmit meter types.
    QAction* txMenuAction() const { return m_txMenuAction; }
    // Repaints at the next tick.
    void markDirty()
    {
        m_forceRepaint = true;
        setDirty();
    }
    // Whether the smoothing and the repaint ticks run.
    bool smoothing() const { return m_updateTimer.isActive(); }
    bool repaintTicking() const { return m_repaintTimer.isActive(); }
    QPropertyAnimation* overloadAnimation() const { return m_overloadAnimation; }
    QPropertyAnimation* protectionAnimation() const { return m_protectionAnimation; }
    // X of a level in dBm.
    float levelX(float dbm) const;

signals:
    void sql(double level);
    void visibleExtMeterChanged(bool visible);

public slots:
    void SetTx(bool tx);
    void setSqlEnable(bool on);
    void setSqlValue(double level);
    double getSqlValue();
    bool sqlEnable();
    void updatePower();
    void onAdcOverflow();
    void onAlarm();
    void setVisibleExtMeter(bool on);
    void showBothPowerMeters(bool on);
    void setChangeDbmLimits();
    void setColorParam(SM_PARAM param);
    void GetRxType(QAction* action);
    void GetTxType(QAction* action);
    void onTimeout();
    void onStateOverloadChanged(QAbstractAnimation::State newState, QAbstractAnimation::State oldState);
    void onShowOverloadADC(bool on);

protected:
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Marks a change for the repaint tick and starts that tick.
    void setDirty();
    // Starts the smoothing tick (and the repaint tick) after an input changed.
    void wakeTicks();

    void createActions();
    void setGeometryValues();
    void setFonts(int scalePixels, int digitsPixels);
    void rebuildAllScales();
    void buildSMeterScale();
    void buildAdcScale();
    void buildMicScale();
    bool inHitZone(int x) const;
    void setDragCursor();

    void paintRedBackground(QPainter& p, double phase);
    void shadowText(QPainter& p, const QFont& font, QPointF black, QPointF coloured, const QString& text,
                    const QColor& colour);
    void paintSMeterFace(QPainter& p);
    void paintAdcFace(QPainter& p);
    void paintMicFace(QPainter& p);
    void paintPowerFace(QPainter& p);
    void needle(QPainter& p, float x, float y, float w, float h);
    // The box a text covers drawn with its baseline's start at 'baseline', a pixel round.
    static QRect textBox(const QFont& font, QPointF baseline, const QString& text);
    // What is drawn next leaves the readouts' boxes alone: a needle passes behind a readout.
    void clipOutReadouts(QPainter& p, const QRegion& readouts) const;
    // Draws the readings in the digits' font and pen, each at its baseline, and clips them out.
    struct Reading
    {
        QPointF at;
        QString text;
    };
    void drawReadings(QPainter& p, std::initializer_list<Reading> readings) const;
    float powerX(float watts) const;
    // What the face shows, in the units it is drawn in: a tick repaints only when it changes.
    using FaceKey = std::array<qint64, 20>;
    FaceKey faceKey() const;

    float W() const { return float(width() - 10); }

    float m_rawLevel = -140;
    float m_level = -140;
    float m_lowLimit = -140;
    float m_highLimit = -140;
    std::array<float, historySize> m_history{};
    int m_historyPos = 0;
    float m_adcLeftIn = -100, m_adcRightIn = -100;
    float m_adcLeft = -100, m_adcRight = -100;
    float m_micIn = -30, m_mic = -30;
    float m_swrIn = 1, m_swr = 1;
    float m_power = 0;
    MeterSmoother m_levelSmoother, m_adcLeftSmoother, m_adcRightSmoother, m_micSmoother, m_swrSmoother;

    bool m_sqlEnabled = false;
    float m_sqlLevel = -100;
    float m_cursorX = 0;
    float m_dragOffset = 0;
    int m_leftLimit = 0;
    int m_rightLimit = 0;
    int m_mouseMode = 0;
    QPoint m_pressPoint;
    QPoint m_mousePoint;

    bool m_tx = false;
    int m_rxType = 0;
    int m_txType = 0;
    int m_kind = KindSMeter;
    bool m_vhf = false;
    bool m_scaleBuiltAboveS9 = false;
    bool m_4k = false;
    int m_powerRange = 0;
    bool m_bothPower = false;
    bool m_showOverload = true;
    bool m_overloadFlash = false;
    bool m_dirty = false;
    int m_settledSteps = 0;
    bool m_forceRepaint = true;
    FaceKey m_shownFace{};
    double m_overflowOpacity = 0;
    double m_protectionOpacity = 0;
    QPropertyAnimation* m_overloadAnimation = nullptr;
    QPropertyAnimation* m_protectionAnimation = nullptr;
    // Monotonic time (ms) at which the last overload flash ended.
    qint64 m_flashEndMs = 0;
    QTimer m_updateTimer;
    // The needles move in the update timer's 10 ms steps and are shown at most 25 times a second,
    // as the panorama shows its frames: each shown face costs its text and its copy to the screen.
    static constexpr int repaintPeriodMs = 40;
    QBasicTimer m_repaintTimer;
    SM_PARAM m_colours;
    SMeterOptions* m_options = nullptr;

    QAction* m_rxMenuAction = nullptr;
    QAction* m_txMenuAction = nullptr;
    QAction* m_showOverloadAction = nullptr;
    QAction* m_showSMeterAction = nullptr;
    QActionGroup* m_rxGroup = nullptr;
    QActionGroup* m_txGroup = nullptr;
    QMenu* m_rxMenu = nullptr;
    QMenu* m_txMenu = nullptr;

    float m_majorStep = 0;
    float m_sUnitWidth = 0;
    QPixmap m_sScale, m_adcScale, m_powerScale, m_micScale;
    QImage m_redBackground;
    QPen m_pen;
    QFont m_scaleFont, m_digitsFont;
    int m_hs = 0, m_hd = 0;
};
