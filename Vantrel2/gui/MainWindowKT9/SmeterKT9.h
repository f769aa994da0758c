/*
 * Keeps a needle meter's readings, needle angles, mark flags and picture parts as members of one
 * label widget. Values enter through the public slots and can be read back through const getters,
 * which are valid before any slot has run because the scalar members have initial values. The
 * conversions from a reading to an angle or a picture number are static and need no meter object.
 * The private drawing functions receive their painter as an argument, so several of them can work
 * with the same one.
 */
#pragma once

#include "MeterSmoother.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QVector>

// The needle meter of the KT9-style window: S-meter and squelch needles in receive, power needles
// over the SWR and microphone scales in transmit, and the PA, LOCK, record, play, IQ, tuner and
// VHF LNA marks. It paints into an off-screen pixmap that the label shows; the owner polls
// updateData() and onRender().
class SmeterKT9 : public QLabel
{
    Q_OBJECT
public:
    // The two angles are not mirror images of each other: the sweep between them is 42.8 + 43.7 =
    // 86.5 degrees, and its middle lies at -0.45 rather than at 0.
    static constexpr double minAngle = -43.7;
    static constexpr double maxAngle = 42.8;

    explicit SmeterKT9(QWidget* parent = nullptr);

    // Needle angle in degrees of a level in dBm, and of a power in watts.
    static double levelAngle(double dbm);
    static double powerAngle(double watts);
    // SWR scale picture 0..8 for an SWR; microphone scale picture 0..8 for a level, -1 for none.
    static int swrImageIndex(double swr);
    // The -1 for "none" is not a usable index, so a caller has to test for it before picking a
    // picture from a list.
    static int micImageIndex(double level);

    void setMeterSize(const QSize& size);
    // Returns a reference into the widget, so a caller that needs the picture beyond the widget's
    // lifetime has to take a copy.
    const QPixmap& meterPixmap() const { return m_pixmap; }

    double smeterLevel() const { return m_level; }
    double smoothedLevel() const { return m_smoothed; }
    double sqlLevel() const { return m_sqlLevel; }
    double micLevel() const { return m_mic; }
    double swr() const { return m_swr; }
    double sAngle() const { return m_sAngle; }
    double sqlAngle() const { return m_sqlAngle; }
    double powerAngleShown() const { return m_pwrAngle; }
    double powerAngleAverage() const { return m_rmsAngle; }
    double powerAnglePeak() const { return m_peakAngle; }
    bool trxMode() const { return m_trx; }
    bool vhf() const { return m_vhf; }
    bool vhfLna() const { return m_vhfLna; }
    bool pa() const { return m_pa; }
    bool lock() const { return m_lock; }
    bool rec() const { return m_rec; }
    bool play() const { return m_play; }
    bool recIQ() const { return m_recIQ; }
    bool sql() const { return m_sql; }
    bool warning() const { return m_warning; }
    QString warningText() const { return m_warningText; }
    double warningPhase() const { return m_phase; }
    bool dirty() const { return m_dirty; }
    int atuMode() const { return m_atuMode; }
    bool bothPowerMeters() const { return m_both; }
    // The frame point the needles turn about, in pixmap coordinates.
    QPointF pivot() const;
    static QColor paColour(bool on);
    static QColor lockColour(bool on);
    QFont marksFont() const { return m_marksFont; }

signals:
    // Carries no value; a receiver that needs one has to read it from the getters.
    void sqlValueUpdate();

public slots:
    void setSmeter(double value);
    // Takes a float although swr() returns a double: 1.1 arrives here as roughly 1.10000002, so an
    // exact comparison with a double literal can fail.
    void setSwr(float value);
    void setMic(double value);
    void setSqlLevel(double value);
    void setTrxMode(bool state);
    void setPa(bool state);
    void setLock(bool state);
    void setRec(bool state);
    void setPlay(bool state);
    void setVhf(bool state);
    void setVhfLna(bool state);
    void setRecIQ(bool state);
    void setSql(bool state);
    void setAtoWorking(bool state);
    void setWarning(bool state);
    void setWarningText(const QString& text);
    void setWork(bool state);
    // Standing in the slots section, this getter is registered with the meta-object as well and
    // can be invoked by name.
    bool work() const { return m_work; }
    void showBothPowerMeters(bool state);
    void setAtuMode(int mode);
    void updateData();
    void onRender();
    void onDbm(uint receiver, uint channel, float value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void makeImages();
    // Takes the flag by reference, so one function can serve whichever bool member it is handed.
    void setFlag(bool& flag, bool state);
    // The "class" keyword declares QPainter on the spot, so the functions below can name it
    // without an include; keep this declaration ahead of them.
    void drawReceive(class QPainter& p);
    void drawTransmit(QPainter& p);
    void drawMarks(QPainter& p);
    void drawNeedle(QPainter& p, const QImage& needle, double angle);
    QImage textImage(const QString& text, const QColor& colour) const;
    void drawText(QPainter& p, const QPoint& baseline, const QString& text, const QColor& colour);

    QPixmap m_pixmap;
    MeterSmoother m_filter;
    // The raw and the smoothed level start at the same value, so the two getters agree until a
    // reading arrives.
    double m_level = -140.0;
    double m_smoothed = -140.0;
    double m_sqlLevel = -120.0;
    double m_mic = -40.0;
    // 1.0 is the lowest value a standing wave ratio can have, that of a perfect match.
    double m_swr = 1.0;
    // The five angles start at the lower end of the sweep, so a needle drawn before any reading
    // rests at its stop.
    double m_sAngle = minAngle;
    double m_sqlAngle = minAngle;
    double m_pwrAngle = minAngle;
    double m_rmsAngle = minAngle;
    double m_peakAngle = minAngle;
    bool m_trx = false;
    bool m_vhf = false;
    bool m_vhfLna = false;
    bool m_pa = false;
    bool m_lock = false;
    bool m_rec = false;
    bool m_play = false;
    bool m_recIQ = false;
    bool m_sql = false;
    bool m_atuWorking = false;
    bool m_warning = false;
    bool m_work = false;
    bool m_both = false;
    int m_atuMode = 0;
    QString m_warningText;
    int m_warningHalfWidth = 0;
    int m_warningHalfHeight = 0;
    double m_phase = 0.0;
    // Starts true, so dirty() reports a pending change even before a setter has been called.
    bool m_dirty = true;

    QFont m_marksFont;
    QFont m_warningFont;
    QImage m_rxFace;
    QImage m_sNeedle;
    QImage m_sqlNeedle;
    QImage m_txFace;
    QVector<QImage> m_swrImages;
    QVector<QImage> m_micImages;
    QImage m_peakNeedle;
    QImage m_rmsNeedle;
    QImage m_recOff, m_recOn, m_playOff, m_playOn, m_iqOff, m_iqOn;
    QImage m_warningImage;
    QHash<QString, QImage> m_textCache;
    QHash<QString, int> m_textWidth;
    int m_lineHeight = 0;
};
