// Draws the external meter's face and overlay pictures into the folder given as the argument. The
// scale marks sit where the meter's own angle arithmetic puts the needle, on arcs around the
// needles' pivot (169, 250), so a needle always points at the mark of its value.
#include "ExtMeterScale.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdio>

namespace {

// Must equal the fixed size set in ExtMeter, which draws these pictures unscaled at its origin.
constexpr int Width = 350, Height = 160;
// The same integer expression as in ExtMeter::needle; if one moves without the other, the needles
// no longer point at the marks.
const QPointF pivot(Width / 2 - 6, 250);
// Both radii are below the needle's length of 220, so a needle crosses both scales.
constexpr double sArc = 200, powerArc = 178;
// Used both to cut the holes in the face and to place the overlays, which keeps the two aligned.
const QRectF swrWindow(6, 6, 76, 22), micWindow(268, 6, 76, 22);

const QColor scaleWhite(228, 228, 228), scaleRed(236, 64, 52), scaleBlue(112, 182, 244);

QPointF onRay(double angle, double radius)
{
    // Zero degrees points straight up and angles grow clockwise; the cosine is subtracted because
    // y grows downwards. Angle 0 at radius 200 gives (169, 50).
    const double a = angle * M_PI / 180.0;
    return {pivot.x() + radius * std::sin(a), pivot.y() - radius * std::cos(a)};
}

void tick(QPainter& p, double angle, double r0, double r1, const QColor& colour, double width)
{
    // Flat caps end the mark exactly at r0 and r1; square or round ones would lengthen it by half
    // the pen width at each end.
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(onRay(angle, r0), onRay(angle, r1));
}

void arc(QPainter& p, double from, double to, double radius, const QColor& colour, double width)
{
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    const QRectF box(pivot.x() - radius, pivot.y() - radius, 2 * radius, 2 * radius);
    // Qt's arcs run counter-clockwise from three o'clock; our angles clockwise from twelve.
    p.drawArc(box, int((90.0 - from) * 16), int(-(to - from) * 16));
}

// Text centred on the ray at 'radius', turned to follow the arc.
void label(QPainter& p, double angle, double radius, const QString& text, const QColor& colour, const QFont& font)
{
    p.save();
    // Moving before turning puts the origin on the ray and makes the text rotate about that point
    // instead of about the picture's corner.
    p.translate(onRay(angle, radius));
    p.rotate(angle);
    p.setFont(font);
    p.setPen(colour);
    const QFontMetricsF m(font);
    // The baseline goes half a capital's height below the point, which centres digits because they
    // have no descenders.
    p.drawText(QPointF(-m.horizontalAdvance(text) / 2, m.capHeight() / 2), text);
    p.restore();
}

QImage transparent()
{
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before anything is drawn.
    image.fill(Qt::transparent);
    return image;
}

QFont font(int pixels, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // Pixel sizes keep the text the same on machines with different screen resolutions.
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void drawSScale(QPainter& p)
{
    const QFont f = font(11, true);
    // Leaves the VHF offset off, so the marks show levels as received on HF; ExtMeter shifts the
    // needle for VHF, not the scale.
    auto angleOf = [](double dbm) { return extmeter::receiveAngle(dbm); };
    arc(p, angleOf(-121), angleOf(-73), sArc, scaleWhite, 2);
    arc(p, angleOf(-73), angleOf(-13), sArc, scaleRed, 3);
    for (int s = 1; s <= 9; ++s) {
        // S1 is -121 dBm and each unit adds 6 dB, so S5 is -97 and S9 is -73, where the red arc
        // begins. The formula puts S1 at about -43.84 degrees, which is limited to the left end,
        // -43.7.
        const double a = angleOf(-121 + 6 * (s - 1));
        const bool major = s % 2 == 1;
        tick(p, a, sArc - 1, sArc + (major ? 11 : 6), scaleWhite, major ? 2 : 1.5);
        if (major)
            label(p, a, sArc + 21, QString::number(s), scaleWhite, f);
    }
    for (int db = 10; db <= 60; db += 10) {
        // Tens of decibels above S9: +60 is -13 dBm, at about 43.94 degrees, just inside the right
        // end of 44.
        const double a = angleOf(-73 + db);
        const bool major = db % 20 == 0;
        tick(p, a, sArc - 1, sArc + (major ? 11 : 6), scaleRed, major ? 2 : 1.5);
        if (major)
            label(p, a, sArc + 21, QStringLiteral("+%1").arg(db), scaleRed, f);
    }
}

void drawPowerScale(QPainter& p)
{
    const QFont f = font(10, true);
    arc(p, extmeter::powerAngle(0), extmeter::powerAngle(200), powerArc, scaleBlue, 2);
    // The inner values are also the points where powerAngle changes formula, so the spacing of the
    // marks changes character at labelled marks. 100 W sits at 32 degrees and 200 W at 44.
    for (double w : {0.0, 5.0, 10.0, 20.0, 50.0, 100.0, 200.0}) {
        const double a = extmeter::powerAngle(w);
        tick(p, a, powerArc + 1, powerArc - 9, scaleBlue, 2);
        label(p, a, powerArc - 18, QString::number(w), scaleBlue, f);
    }
    for (double w : {1.0, 2.0, 3.0, 4.0, 15.0, 30.0, 40.0, 75.0, 150.0})
        tick(p, extmeter::powerAngle(w), powerArc + 1, powerArc - 5, scaleBlue, 1.5);
    // The unit sits 5.5 degrees beyond the last mark, at 49.5, to clear the "200" label.
    label(p, extmeter::powerAngle(200) + 5.5, powerArc - 18, QStringLiteral("W"), scaleBlue, f);
}

QImage face(bool transmitter)
{
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, 0, 0, Height);
    shade.setColorAt(0, QColor(48, 50, 55));
    shade.setColorAt(1, QColor(20, 21, 24));
    // The opaque gradient covers every pixel, so this image needs no clearing first.
    p.fillRect(image.rect(), shade);
    p.setPen(QPen(QColor(86, 88, 94), 1));
    p.setBrush(Qt::NoBrush);
    // Half-pixel offsets centre the one pixel wide pen on the outermost pixels, giving a sharp
    // border.
    p.drawRect(QRectF(0.5, 0.5, Width - 1, Height - 1));
    drawSScale(p);
    if (transmitter) {
        drawPowerScale(p);
        // Windows for the SWR and microphone pictures.
        for (const QRectF& w : {swrWindow, micWindow}) {
            p.setPen(QPen(QColor(96, 98, 104), 1));
            p.drawRect(w.adjusted(-1.5, -1.5, 1.5, 1.5));
            // Clear mode writes transparency into the face. In the normal mode a transparent fill
            // would change nothing and the overlays behind would stay hidden.
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            p.fillRect(w, Qt::transparent);
            // Restored inside the loop, or the second window's frame would erase instead of draw.
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
    }
    return image;
}

// One overlay: its value in the window and a bar of nine segments lit up to its index.
QImage overlay(const QRectF& window, const QString& text, int index, const QColor& colour)
{
    QImage image = transparent();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(window, QColor(10, 12, 14));
    const QFont f = font(11, true);
    p.setFont(f);
    p.setPen(colour);
    const QFontMetricsF m(f);
    p.drawText(QPointF(window.center().x() - m.horizontalAdvance(text) / 2, window.top() + 13), text);
    // A 76 pixel window leaves 72 for nine steps of 8, each holding a 6.5 pixel segment and a gap.
    const double step = (window.width() - 4) / extmeter::overlayCount;
    for (int i = 0; i < extmeter::overlayCount; ++i) {
        const QRectF segment(window.left() + 2 + i * step + 0.5, window.bottom() - 5, step - 1.5, 3);
        // The index itself is lit too, so index 2 lights three segments.
        p.fillRect(segment, i <= index ? colour : QColor(40, 42, 46));
    }
    return image;
}

bool save(const QImage& image, const QString& folder, const QString& name)
{
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (image.save(path))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Fonts and font metrics need a QGuiApplication, so it is created before any drawing.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resource folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    bool ok = save(face(true), folder, QStringLiteral("SMeterBackground"));
    // The save stands before the && so that it still runs after an earlier failure; one bad file
    // does not stop the others from being written, but the exit code becomes 1.
    ok = save(face(false), folder, QStringLiteral("SMeterBackgroundRX")) && ok;

    const QColor green(84, 222, 104), amber(242, 192, 64), red(242, 72, 60);
    // These names, with the prefix added below, must match ExtMeter's picture table, and the order
    // must match the limits in swrOverlayIndex.
    const QStringList swrNames = {"1_5", "2", "2_5", "3", "3_5", "4", "5", "10", "limit"};
    const QStringList swrTexts = {"1.5", "2", "2.5", "3", "3.5", "4", "5", "10", ">10"};
    for (int i = 0; i < extmeter::overlayCount; ++i) {
        // Green for 1.5 and 2, amber from 2.5 to 3.5, red from 4 upwards.
        const QColor c = i < 2 ? green : i < 5 ? amber : red;
        ok = save(overlay(swrWindow, QStringLiteral("SWR ") + swrTexts[i], i, c), folder,
                  QStringLiteral("SMeterSwr_") + swrNames[i])
             && ok;
    }
    const QStringList micNames = {"m30", "m25", "m20", "m15", "m10", "m5", "0", "p5", "p10"};
    const QStringList micTexts = {"-30", "-25", "-20", "-15", "-10", "-5", "0", "+5", "+10"};
    for (int i = 0; i < extmeter::overlayCount; ++i) {
        // Green up to 0 dB, amber for +5 and red for +10.
        const QColor c = i < 7 ? green : i < 8 ? amber : red;
        ok = save(overlay(micWindow, QStringLiteral("MIC %1 dB").arg(micTexts[i]), i, c), folder,
                  QStringLiteral("SMeterMic_") + micNames[i])
             && ok;
    }
    return ok ? 0 : 1;
}
