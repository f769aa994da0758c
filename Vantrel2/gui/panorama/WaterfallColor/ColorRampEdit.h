#pragma once

#include "ColorRampMarker.h"
#include "RecursiveSpinLock.h"

#include <QImage>
#include <QLinearGradient>
#include <QList>
#include <QPoint>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QSettings;

// Editor of the custom waterfall palette: coloured markers along a horizontal ramp that can be
// dragged, recoloured (double-click), added (double-click on empty ramp) and removed (right
// double-click), plus three presets. The ramp is painted into a 1000-pixel image whose first row
// is the colour table; the waterfall converter reads that table from worker threads while it
// holds lock(), and the editor rewrites it only under the same lock.
class ColorRampEdit : public QWidget
{
    Q_OBJECT

public:
    static constexpr int RampWidth = 1000;
    static constexpr int RampHeight = 10;
    static constexpr int MaxMarkers = 6;
    static constexpr int MinMarkers = 2;
    // Markers read from the settings at most; more are ignored.
    static constexpr int MaxStoredMarkers = 1000;

    ColorRampEdit();
    ~ColorRampEdit() override;

    QStringList modeNames() const { return m_modeNames; }
    int mode() const { return m_mode; }
    const QList<ColorRampMarker>& markers() const { return m_markers; }
    const QList<ColorRampMarker>& userMarkers() const { return m_userMarkers; }
    const QImage& rampImage() const { return m_rampImage; }

    // Read only while holding lock().
    const QVector<QRgb>& colorTable() const { return m_colorTable; }
    void lock() noexcept { m_lock.lock(); }
    void unlock() noexcept { m_lock.unlock(); }

    void writeSettings(QSettings* settings) const;
    void readSettings(QSettings* settings);

public slots:
    void setColorMode(int value);

signals:
    void modeChanged(int value);
    // Emitted first thing in the destructor, while the colour table is still whole.
    void closing();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void sortMarkers();
    // Paints the ramp image from the markers and copies its first row into the colour table.
    void refreshRamp();
    bool hitsHandle(const ColorRampMarker& marker, const QPoint& at) const;
    // Index of the first marker whose committed position lies under x, or -1.
    int markerAtColumn(int x) const;
    void markUserEdit();

    QImage m_rampImage;
    QLinearGradient m_gradient;
    int m_mode = 0;
    QList<ColorRampMarker> m_markers;
    QList<ColorRampMarker> m_userMarkers;
    QPoint m_lastPointer;
    QPoint m_pressPosition;
    int m_grabbed = -1;
    QStringList m_modeNames;
    RecursiveSpinLock m_lock;
    QVector<QRgb> m_colorTable;
};
