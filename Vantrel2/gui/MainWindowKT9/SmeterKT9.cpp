/*
 * Paints an analogue meter with a receive face, showing signal level and squelch, and a transmit
 * face, showing power, SWR and microphone level. Setters only store clamped values or flags and
 * mark the meter dirty. updateData then turns levels into needle angles and advances the warning
 * pulse, onRender redraws the whole frame into m_pixmap, and paintEvent copies that pixmap to the
 * widget. For a fresh frame updateData has to run before onRender. Faces, needles, bars and marks
 * are drawn ahead into images by makeImages, which setMeterSize calls.
 */
#include "SmeterKT9.h"

#include "PowerMeterProc.h"

#include <QFontMetrics>
#include <QRadialGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// These are pixels and do not scale with the face. The far end of a needle is 50 + 289 = 339 from
// the pivot; on a 240-pixel-high meter the pivot is 360 below the top edge, so the needle stops 21
// short of it.
constexpr int needleWidth = 5;
constexpr int needleLength = 289;
constexpr int needleOffset = 50;
const QColor frameColour(40, 40, 40);
const QColor markOff(30, 30, 30);
const QColor dimOff(38, 38, 38);
const QColor warningColour(255, 19, 0);
const QColor iqOnColour(230, 68, 53);
const QColor atuColour(51, 181, 229);
const QColor lnaColour(255, 235, 59);

QImage blank(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the fill is needed before anything is painted over
    // it.
    image.fill(Qt::transparent);
    return image;
}

// A needle picture: a bright shaft with a darker edge, its tip at the top.
QImage needleImage(const QColor& colour)
{
    QImage image = blank(QSize(needleWidth, needleLength));
    QPainter p(&image);
    p.fillRect(1, 0, needleWidth - 2, needleLength, colour);
    p.fillRect(0, 0, 1, needleLength, colour.darker(160));
    p.fillRect(needleWidth - 1, 0, 1, needleLength, colour.darker(160));
    return image;
}

// Scale marks drawn on a face about the needles' pivot, each at its needle angle in degrees.
void drawArc(QPainter& p, const QPointF& pivot, double radius,
             const QList<QPair<double, QString>>& marks, const QColor& colour, const QColor& hot,
             int hotFrom)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < marks.size(); ++i) {
        const double rad = marks[i].first * M_PI / 180.0;
        // Zero degrees points straight up and positive angles lean right; the cosine is negated
        // because y grows downwards.
        const QPointF dir(std::sin(rad), -std::cos(rad));
        // hotFrom is a position in the list, not an angle, so adding a mark before it means
        // raising the number passed in.
        const QColor c = i >= hotFrom ? hot : colour;
        p.setPen(QPen(c, 2));
        p.drawLine(pivot + dir * radius, pivot + dir * (radius + 10));
        // The label is centred 24 pixels beyond the scale radius, clear of the 10-pixel tick; (20,
        // 8) is half of its 40 by 16 box.
        p.drawText(QRectF(pivot + dir * (radius + 24) - QPointF(20, 8), QSizeF(40, 16)),
                   Qt::AlignCenter, marks[i].second);
    }
    p.restore();
}

} // namespace

QImage SmeterKT9::textImage(const QString& text, const QColor& colour) const
{
    const QFontMetrics fm(m_marksFont);
    // An empty text has zero width, and a zero-width QImage is null and cannot be painted on,
    // hence the minimum of 1.
    QImage image = blank(QSize(std::max(1, fm.horizontalAdvance(text)), fm.height()));
    QPainter p(&image);
    p.setFont(m_marksFont);
    p.setPen(colour);
    p.drawText(QPoint(0, fm.ascent()), text);
    return image;
}

void SmeterKT9::drawText(QPainter& p, const QPoint& baseline, const QString& text,
                         const QColor& colour)
{
    // Mark texts are few and fixed: each is drawn once into an image and reused.
    const QString key = text + QLatin1Char('|') + colour.name(QColor::HexArgb);
    auto it = m_textCache.find(key);
    if (it == m_textCache.end())
        it = m_textCache.insert(key, textImage(text, colour));
    // textImage puts the baseline one ascent below the image's top, so the same ascent is taken
    // off here to land the text on the requested baseline.
    p.drawImage(baseline - QPoint(0, QFontMetrics(m_marksFont).ascent()), *it);
}

SmeterKT9::SmeterKT9(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("SmeterKT9"));
    m_marksFont = QFont(QStringLiteral("Tahoma"));
    m_marksFont.setPixelSize(14);
    m_marksFont.setBold(true);
    m_warningFont = QFont(QStringLiteral("Tahoma"));
    m_warningFont.setPixelSize(28);
    m_warningFont.setBold(true);
    // Comes last because it runs makeImages, which measures m_marksFont.
    setMeterSize(QSize(400, 240));
}

// Maps dBm to a needle angle with a curve up to S9 and a straight line above it. The two nearly
// meet at -73 dBm, 5.14 against 5.12 degrees, so the needle does not visibly jump; a change to one
// piece has to keep that join. The scale marks use this function too, so they stay in step with
// the needle.
double SmeterKT9::levelAngle(double dbm)
{
    const double a = dbm <= -73.0 ? 0.0007 * dbm * dbm + 1.1636 * dbm + 86.3543
                                  : 0.6285 * dbm + 50.9998;
    return std::clamp(a, minAngle, maxAngle);
}

double SmeterKT9::powerAngle(double p)
{
    // Written as a negated test so that NaN, like zero and negative power, rests the needle at
    // minAngle.
    if (!(p > 0.0))
        return minAngle;
    if (p >= 200.0)
        return maxAngle;
    // Each range has its own fitted piece, and neighbours meet closely: at 10 W both sides give
    // -8.1 degrees, at 20 W 5.3 and 5.26. Changing a coefficient means checking both ends of its
    // range.
    double a;
    if (p <= 8.0)
        a = 4.392 * p - 0.1133 * p * p - 43.7912;
    else if (p <= 10.0)
        a = 7.5 * p - 0.2 * p * p - 63.1;
    else if (p <= 20.0)
        a = 0.004 * p * p + 1.22 * p - 20.7;
    else if (p <= 50.0)
        a = 0.6643 * p - 0.0015 * p * p - 7.4304;
    else if (p <= 100.0)
        a = 0.184 * p + 12.7;
    else
        a = 0.0001 * p * p + 0.099 * p + 20.6;
    return std::min(a, maxAngle);
}

// Counts the edges at or below the value, giving 0 to 8 to match the nine bar images. An SWR of
// 1.5 gives 1 and 3.0 gives 4; 7.0 or more gives 8.
int SmeterKT9::swrImageIndex(double swr)
{
    static const double edges[] = {1.3, 1.7, 2.3, 2.7, 3.3, 3.7, 4.3, 7.0};
    int i = 0;
    while (i < 8 && !(swr < edges[i]))
        ++i;
    return i;
}

int SmeterKT9::micImageIndex(double level)
{
    // -1 means no bar at all, so the caller must test for it before indexing the images.
    if (level < -35.0)
        return -1;
    // A value equal to an edge belongs to the step above: -35 gives 0, -30 gives 1, -12 gives 4,
    // and 5 or more gives 8.
    static const double edges[] = {-30, -25, -20, -15, -10, -5, 0, 5};
    int i = 0;
    while (i < 8 && !(level < edges[i]))
        ++i;
    return i;
}

QColor SmeterKT9::paColour(bool on)
{
    return on ? QColor(Qt::red) : markOff;
}

QColor SmeterKT9::lockColour(bool on)
{
    return on ? QColor(255, 117, 0) : markOff;
}

QPointF SmeterKT9::pivot() const
{
    // The pivot lies below the visible picture, at y = 360 for a height of 240, which makes the
    // needles sweep a shallow arc. makeImages repeats this formula for its scale centre, so change
    // both together or the marks drift from the needles.
    return QPointF(m_pixmap.width() / 2.0 + 1.0, 1.5 * m_pixmap.height());
}

void SmeterKT9::setMeterSize(const QSize& size)
{
    // The pixmap has to be replaced before makeImages runs, because that takes its size from
    // m_pixmap.
    m_pixmap = QPixmap(size);
    m_pixmap.fill(Qt::black);
    setFixedSize(size);
    makeImages();
    m_dirty = true;
}

void SmeterKT9::makeImages()
{
    // Cached texts were drawn with the marks font as it was then, so they are dropped whenever the
    // images are rebuilt.
    m_textCache.clear();
    const QFontMetrics fm(m_marksFont);
    m_lineHeight = fm.height();
    // drawMarks looks these widths up by the same strings to align text to the right edge. A
    // string missing here would read as width 0 and start at the edge itself.
    for (const char* t : {"PA", "LOCK", "IQ", "VHF LNA"})
        m_textWidth.insert(QString::fromLatin1(t), fm.horizontalAdvance(QString::fromLatin1(t)));
    const QSize size = m_pixmap.size();
    const QPointF centre(size.width() / 2.0 + 1.0, 1.5 * size.height());
    const double radius = 1.5 * size.height() - 62.0;
    QFont scaleFont(QStringLiteral("Tahoma"));
    scaleFont.setPixelSize(12);

    // Faces are transparent where nothing is drawn, so the warning behind them shows through.
    auto face = [&](const QColor& glow) {
        QImage image = blank(size);
        QPainter p(&image);
        // The glow is a ring round the pivot, strongest at 0.8 of the distance to the top edge:
        // 288 of 360 pixels at a height of 240, close to the scale radius of 298.
        QRadialGradient g(centre, 1.5 * size.height());
        g.setColorAt(0.55, Qt::transparent);
        g.setColorAt(0.8, glow);
        g.setColorAt(1.0, Qt::transparent);
        p.fillRect(image.rect(), g);
        return image;
    };

    m_rxFace = face(QColor(20, 40, 60, 140));
    {
        QPainter p(&m_rxFace);
        p.setFont(scaleFont);
        // S1 to S9 six decibels apart (S9 at -73 dBm), then decibels over S9.
        QList<QPair<double, QString>> marks;
        for (int s = 1; s <= 9; s += 2)
            marks.append({levelAngle(-73.0 - 6.0 * (9 - s)), QString::number(s)});
        for (int over : {20, 40, 60})
            marks.append({levelAngle(-73.0 + over), QStringLiteral("+%1").arg(over)});
        // The five S marks take positions 0 to 4, so 5 makes the three marks over S9 hot.
        drawArc(p, centre, radius, marks, QColor(200, 220, 235), QColor(255, 80, 60), 5);
    }
    m_txFace = face(QColor(60, 36, 20, 140));
    {
        QPainter p(&m_txFace);
        p.setFont(scaleFont);
        QList<QPair<double, QString>> marks;
        for (int watts : {0, 5, 10, 20, 50, 100, 200})
            marks.append({powerAngle(watts), QString::number(watts)});
        // Position 6 is the last mark, so 200 W alone is hot.
        drawArc(p, centre, radius, marks, QColor(235, 220, 200), QColor(255, 80, 60), 6);
    }

    m_sNeedle = needleImage(QColor(240, 240, 240));
    m_sqlNeedle = needleImage(QColor(34, 185, 255));
    m_peakNeedle = needleImage(QColor(255, 87, 34));
    m_rmsNeedle = needleImage(QColor(240, 240, 240));

    // Bar scales: nine steps each, lit from the left.
    const QSize bar(size.width() / 2 - 30, 12);
    auto barImages = [&](const QColor& on, QVector<QImage>& out) {
        // setMeterSize can run again, and without the clear new images would be appended behind
        // the old ones, which the indexes would keep picking.
        out.clear();
        for (int level = 0; level < 9; ++level) {
            QImage image = blank(bar);
            QPainter p(&image);
            // Integer division: a 400-pixel meter has 170-pixel bars and 18-pixel steps, each
            // filled 16 wide to leave a gap of 2.
            const int w = bar.width() / 9;
            // Image 0 already lights one step and image 8 lights all nine; lit steps from the
            // seventh on turn red.
            for (int i = 0; i < 9; ++i)
                p.fillRect(i * w + 1, 0, w - 2, bar.height(),
                           i <= level ? (i >= 6 ? QColor(255, 60, 40) : on) : QColor(45, 45, 45));
            out.append(image);
        }
    };
    barImages(QColor(255, 213, 79), m_swrImages);
    barImages(QColor(51, 255, 104), m_micImages);

    auto dot = [](const QColor& colour, bool filled) {
        QImage image = blank(QSize(25, 25)); // the mark squares, drawn unscaled
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colour, 2));
        p.setBrush(filled ? QBrush(colour) : QBrush(Qt::NoBrush));
        p.drawEllipse(QRectF(3.5, 3.5, 18, 18));
        return image;
    };
    auto triangle = [](const QColor& colour, bool filled) {
        QImage image = blank(QSize(25, 25)); // the mark squares, drawn unscaled
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colour, 2));
        p.setBrush(filled ? QBrush(colour) : QBrush(Qt::NoBrush));
        p.drawPolygon(QPolygonF({QPointF(5, 3.5), QPointF(21.5, 12.5), QPointF(5, 21.5)}));
        return image;
    };
    m_recOff = dot(dimOff, false);
    m_recOn = dot(QColor(230, 68, 53), true);
    m_playOff = triangle(dimOff, false);
    m_playOn = triangle(QColor(51, 255, 104), true);
    m_iqOff = dot(dimOff, false);
    m_iqOn = dot(iqOnColour, true);

    // A plain red sheet over the whole face; onRender varies its opacity to make it pulse.
    m_warningImage = QImage(size, QImage::Format_ARGB32_Premultiplied);
    m_warningImage.fill(QColor(120, 0, 0));
}

void SmeterKT9::setFlag(bool& flag, bool state)
{
    // Only marks the meter dirty; the change shows at the next onRender.
    flag = state;
    m_dirty = true;
}

void SmeterKT9::setSmeter(double value)
{
    // Receive levels are ignored while transmitting, so the last one is kept for the return to
    // receive. NaN is dropped because clamping would not remove it.
    if (m_trx || std::isnan(value))
        return;
    m_level = std::clamp(value, -140.0, 10.0);
    m_dirty = true;
}

void SmeterKT9::setSwr(float value)
{
    if (std::isnan(value))
        return;
    m_swr = std::clamp(double(value), 1.0, 20.0);
    // Above 3.0 the warning starts, while exactly 3.0 clears it. Text and phase are set only as it
    // turns on, so repeated high readings do not restart the pulse. The low branch clears
    // m_warning even if setWarning raised it.
    if (m_swr > 3.0) {
        if (!m_warning) {
            m_warning = true;
            setWarningText(QStringLiteral("HIGH SWR"));
            m_phase = 0.0;
        }
    } else if (m_warning) {
        m_warning = false;
        m_phase = 0.0;
    }
    m_dirty = true;
}

void SmeterKT9::setMic(double value)
{
    if (std::isnan(value))
        return;
    // The lower limit lies under the -35 at which micImageIndex hides the bar, so a quiet input
    // shows none.
    m_mic = std::clamp(value, -40.0, 10.0);
    m_dirty = true;
}

void SmeterKT9::setSqlLevel(double value)
{
    if (std::isnan(value))
        return;
    m_sqlLevel = std::clamp(value, -120.0, -15.0);
    // With m_vhf set the level is shown 20 dB higher, as updateData does for the signal needle;
    // m_sqlLevel keeps the value without the offset. For example, -100 becomes -80, which
    // levelAngle turns into about -2.25 degrees and the last step into -4.75.
    const double shown = std::clamp(m_sqlLevel + (m_vhf ? 20.0 : 0.0), -125.0, -10.0);
    m_sqlAngle = levelAngle(shown) - 2.5;
    m_dirty = true;
}

void SmeterKT9::setTrxMode(bool state)
{
    m_trx = state;
    // Leaving transmit drops a running warning and resets its pulse; entering transmit leaves the
    // warning as it is.
    if (!state) {
        m_warning = false;
        m_phase = 0.0;
    }
    m_dirty = true;
}

void SmeterKT9::setPa(bool state) { setFlag(m_pa, state); }
void SmeterKT9::setLock(bool state) { setFlag(m_lock, state); }

void SmeterKT9::setRec(bool state)
{
    // Recording and playing exclude each other. A request to start one during the other is
    // ignored, not queued, while switching off goes through.
    if (state && m_play)
        return;
    setFlag(m_rec, state);
}

void SmeterKT9::setPlay(bool state)
{
    if (state && m_rec)
        return;
    setFlag(m_play, state);
}

void SmeterKT9::setVhf(bool state)
{
    if (state == m_vhf)
        return;
    setFlag(m_vhf, state);
    // The squelch angle includes the VHF offset but is worked out only in setSqlLevel, so a
    // listener has to send the level again. The flag is stored first, so that such a call uses the
    // new offset.
    emit sqlValueUpdate();
}

void SmeterKT9::setVhfLna(bool state) { setFlag(m_vhfLna, state); }
void SmeterKT9::setRecIQ(bool state) { setFlag(m_recIQ, state); }
void SmeterKT9::setSql(bool state) { setFlag(m_sql, state); }
void SmeterKT9::setAtoWorking(bool state) { setFlag(m_atuWorking, state); }
void SmeterKT9::setWork(bool state) { setFlag(m_work, state); }
void SmeterKT9::showBothPowerMeters(bool state) { setFlag(m_both, state); }

void SmeterKT9::setWarning(bool state)
{
    // Compared before the flag is overwritten, so that repeating the same state does not restart
    // the pulse.
    if (state != m_warning)
        m_phase = 0.0;
    setFlag(m_warning, state);
}

void SmeterKT9::setWarningText(const QString& text)
{
    m_warningText = text;
    const QFontMetrics fm(m_warningFont);
    // Measured once here so that onRender can place the text without measuring it in each frame.
    m_warningHalfWidth = fm.horizontalAdvance(text) / 2;
    m_warningHalfHeight = fm.height() / 2;
    m_dirty = true;
}

void SmeterKT9::setAtuMode(int mode)
{
    m_atuMode = mode;
    m_dirty = true;
}

void SmeterKT9::onDbm(uint receiver, uint channel, float value)
{
    // Only the first channel of the first receiver drives the needle; other readings are dropped.
    if (receiver == 0 && channel == 0)
        setSmeter(value);
}

void SmeterKT9::updateData()
{
    // Every call feeds the filter one sample, even when no new level has arrived, so the calling
    // rate sets how fast the needle settles.
    m_smoothed = m_filter.process(float(m_level));
    m_sAngle = levelAngle(m_smoothed + (m_vhf ? 20.0 : 0.0));
    const PowerMeterProc* power = PowerMeterProc::instance();
    // The greater of held and smoothed power is shown, so the needle never falls below either of
    // them.
    const double peak = std::max(power->peakHold, power->peakSmoothed);
    const double rms = std::max(power->rmsHold, power->rmsSmoothed);
    // peakMode picks the reading for the single needle; the peak and RMS angles are kept as well
    // for the view with both.
    const double shown = power->peakMode ? peak : rms;
    m_pwrAngle = std::max(powerAngle(shown), minAngle);
    m_rmsAngle = powerAngle(rms);
    m_peakAngle = powerAngle(peak);
    if (m_warning && !m_atuWorking) {
        m_phase += 0.08;
        // Opacity is the squared sine of the phase, which repeats every pi, so stepping back by pi
        // causes no jump. At 0.08 a call one pulse takes about 40 calls.
        if (m_phase > M_PI)
            m_phase -= M_PI;
    }
    m_dirty = true;
}

void SmeterKT9::drawNeedle(QPainter& p, const QImage& needle, double angle)
{
    // Expects the painter to be moved to the pivot and turned by 180 degrees already, so that
    // positive y points up the face. Save and restore keep one needle's angle from adding to the
    // next.
    p.save();
    p.rotate(angle);
    p.drawImage(QRectF(0, needleOffset, needleWidth, needleLength), needle);
    p.restore();
}

void SmeterKT9::drawReceive(QPainter& p)
{
    const int w = m_pixmap.width();
    const int h = m_pixmap.height();
    p.drawImage(QRect(0, 0, w, h), m_rxFace);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The move must come before the turn; the other way round, the offset would itself be turned
    // and the pivot would land off the face.
    p.translate(pivot());
    p.rotate(180.0);
    if (m_sql)
        drawNeedle(p, m_sqlNeedle, m_sqlAngle);
    // Drawn after the squelch needle so that the signal stays on top where they cross.
    drawNeedle(p, m_sNeedle, m_sAngle);
    p.restore();
    p.setPen(frameColour);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1, 0, w - 2, h));
}

void SmeterKT9::drawTransmit(QPainter& p)
{
    const int w = m_pixmap.width();
    const int h = m_pixmap.height();
    p.drawImage(QRect(0, 0, w, h), m_txFace);
    // Safe to index directly, since swrImageIndex stays within 0 to 8.
    const QImage& swr = m_swrImages[swrImageIndex(m_swr)];
    p.drawImage(QPoint(20, h - 60), swr);
    const int mic = micImageIndex(m_mic);
    if (mic >= 0)
        p.drawImage(QPoint(w / 2 + 10, h - 60), m_micImages[mic]);
    drawText(p, QPoint(20, h - 66), QStringLiteral("SWR"), QColor(160, 160, 160));
    drawText(p, QPoint(w / 2 + 10, h - 66), QStringLiteral("MIC"), QColor(160, 160, 160));
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(pivot());
    p.rotate(180.0);
    // With both meters on, RMS is drawn over peak; otherwise one needle shows the reading chosen
    // by peakMode.
    if (m_both) {
        drawNeedle(p, m_peakNeedle, m_peakAngle);
        drawNeedle(p, m_rmsNeedle, m_rmsAngle);
    } else {
        drawNeedle(p, m_rmsNeedle, m_pwrAngle);
    }
    p.restore();
    p.setPen(frameColour);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1, 1, w - 2, h - 2));
}

void SmeterKT9::drawMarks(QPainter& p)
{
    const int w = m_pixmap.width();
    const int h = m_pixmap.height();
    const int line = m_lineHeight;
    const QString pa = QStringLiteral("PA");
    const QString lock = QStringLiteral("LOCK");
    drawText(p, QPoint(w - m_textWidth.value(pa), line), pa, paColour(m_pa));
    drawText(p, QPoint(w - m_textWidth.value(lock), 2 * line), lock, lockColour(m_lock));
    // A QRect built from two points includes both corners, so w - 35 to w - 11 is 25 pixels, the
    // size of the mark images, and they are drawn unscaled.
    p.drawImage(QRect(QPoint(w - 35, h - 35), QPoint(w - 11, h - 11)), m_rec ? m_recOn : m_recOff);
    p.drawImage(QRect(QPoint(w - 60, h - 35), QPoint(w - 36, h - 11)),
                m_play ? m_playOn : m_playOff);
    const QRect iq(QPoint(w - 35, h - 70), QPoint(w - 11, h - 46));
    const QString iqText = QStringLiteral("IQ");
    drawText(p, QPoint(iq.left() - m_textWidth.value(iqText) - 2, iq.bottom() - 4), iqText,
             m_recIQ ? iqOnColour : dimOff);
    p.drawImage(iq, m_recIQ ? m_iqOn : m_iqOff);
    // Modes 1 and 2 have their own text; any other number reads as BPS.
    drawText(p, QPoint(10, line),
             m_atuMode == 1   ? QStringLiteral("ATU: TX")
             : m_atuMode == 2 ? QStringLiteral("ATU: RX")
                              : QStringLiteral("ATU: BPS"),
             atuColour);
    const QString lna = QStringLiteral("VHF LNA");
    drawText(p, QPoint(w - m_textWidth.value(lna), 3 * line), lna, m_vhfLna ? lnaColour : dimOff);
}

void SmeterKT9::onRender()
{
    // An empty meter size gives a null pixmap, which cannot be painted on.
    if (m_pixmap.isNull())
        return;
    const int w = m_pixmap.width();
    const int h = m_pixmap.height();
    {
        // The inner block ends the painter before the repaint is requested, so the pixmap is no
        // longer being painted on when it is shown.
        QPainter p(&m_pixmap);
        p.fillRect(0, 0, w, h, Qt::black);
        if (m_warning && !m_atuWorking) {
            const double s = std::sin(m_phase);
            // Only the red sheet fades. Opacity goes back to 1 before the text, or the text, face
            // and marks drawn after it would fade too.
            p.setOpacity(s * s);
            p.drawImage(QRect(0, 0, w, h), m_warningImage);
            p.setOpacity(1.0);
            p.setFont(m_warningFont);
            p.setPen(warningColour);
            p.drawText(QPoint(w / 2 - m_warningHalfWidth, h - m_warningHalfHeight),
                       m_warningText);
        }
        if (m_trx)
            drawTransmit(p);
        else
            drawReceive(p);
        // Drawn last so that the marks stay readable over either face and the needles.
        drawMarks(p);
    }
    // Clears what the setters and updateData raised. The flag is not tested here, so a call always
    // redraws the frame.
    m_dirty = false;
    update();
}

void SmeterKT9::paintEvent(QPaintEvent*)
{
    // The label shows the meter's own pixmap; handing it a copy would make every frame detach.
    QPainter p(this);
    // A repaint request from the window system gets the last rendered frame; no angle or pulse
    // moves here.
    p.drawPixmap(0, 0, m_pixmap);
}
