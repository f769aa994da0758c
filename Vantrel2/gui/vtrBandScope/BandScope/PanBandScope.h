#pragma once

#include "DeviceFunctionsAbstract.h"

#include <QBasicTimer>
#include <QColor>
#include <QCursor>
#include <QFont>
#include <QList>
#include <QOpenGLFunctions>
#include "DirectGlWidget.h"
#include "LabelPlacement.h"
#include "WaterfallLines.h"
#include <QPoint>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class DbmToRgb;
class OutlineGlyphText;
class PanoramaOptions;
class QOpenGLExtraFunctions;
class QOpenGLFunctions_1_5;
class QOpenGLTexture;
class QSettings;
class WorkerPool;
class vtrCommand;
class vtrOptions;

// A short-wave broadcast band, edges in hertz.
struct BroadcastBand
{
    qint64 lower = 0;
    qint64 upper = 0;
    QString name;
};

// A label renderer in use, with the little- and big-mode renderers it is chosen from (shared by
// every receiver marker).
struct MarkerRenderer
{
    OutlineGlyphText* current = nullptr;
    std::shared_ptr<OutlineGlyphText> little;
    std::shared_ptr<OutlineGlyphText> big;
};

// One receiver as the band scope shows it. Frequencies and filter edges in tenths of a hertz.
struct ReceiverMarker
{
    bool mainEnabled = false;
    bool subEnabled = false;
    qint64 freq0 = 18000000;
    qint64 freq1 = 12000000;
    int filterLow = -30000;
    int filterHigh = -10;
    double smeter0 = -120.0;
    double smeter1 = -120.0;
    QColor color0 = Qt::red;
    QColor color1 = QColor(80, 201, 241, 255);
    QColor filterColor = QColor(255, 255, 255, 65);
    std::array<MarkerRenderer, 3> text;
};

// A value that a mouse drag changes: the drag moves only 'delta', the release folds it into
// 'base'; 'value' is the effective base + delta.
template <typename T>
struct DragValue
{
    T base{};
    T delta{};
    T value{};

    // Base and effective value, no drag delta.
    void set(T v)
    {
        base = v;
        delta = T{};
        value = v;
    }
};

// The wide-band scope: spectrum, waterfall, receiver markers and bands over up to the whole
// band-scope input of the radio, with zoom, pan and click-to-tune. Frequencies, spans, offsets
// and steps are tenths of a hertz (10 is 1 Hz); slots take and signals give hertz. GUI thread
// only; repaint requests set 'dirty', the 22 ms tick turns them into one update(). After a second
// of ticks that changed nothing the tick and the highlight timer sleep and a slow look-out runs the
// same steps; a repaint request, input, or a look-out step that finds something wakes them.
class PanBandScope : public DirectGlWidget, protected QOpenGLFunctions
{
    Q_OBJECT

public:
    static constexpr int MarkerCount = 8;
    static constexpr int MaxBins = 4096;
    static constexpr int BufferSize = 8192;
    static constexpr int VertexBytes = 147456;
    static constexpr int FreqStepCount = 26;
    static constexpr int LevelStepCount = 8;
    static constexpr qint64 DefaultUpperLimit = 1600000000;
    static constexpr double DefaultBandwidth = 80000000.0;
    static constexpr float MaxZoomScale = 8190.0f;
    static constexpr int MaxDecimation = 12;
    static constexpr float RowStep = 0.3f;
    static constexpr qint64 FreqSteps[FreqStepCount] = {
        1,         10,        50,        100,       250,        500,     1000,
        2500,      5000,      10000,     25000,     50000,      100000,  150000,
        250000,    500000,    1000000,   2500000,   5000000,    10000000, 25000000,
        50000000,  100000000, 250000000, 500000000, 1000000000};
    static constexpr int LevelSteps[LevelStepCount] = {1, 2, 5, 10, 20, 25, 50, 100};

    // Pick names of the areas under the pointer.
    enum Area { AreaNone = 0, AreaRuler = 1, AreaLevels = 2, AreaSpectrum = 3, AreaWaterfall = 12,
                AreaZoomHandle = 13 };

    // A null pool means the process-wide one; the options dialog and the device may be null.
    PanBandScope(vtrCommand* command, vtrOptions* options, DeviceFunctionsAbstract* device,
                 QWidget* parent = nullptr, WorkerPool* pool = nullptr);
    ~PanBandScope() override;

    void setDevice(DeviceFunctionsAbstract* device);
    void setZoomValueStep(int step);
    // Puts the zoom scale held (as read from the settings) into effect without changing it.
    void applyZoom();
    void setSpan(double hz);
    void updateScale();
    void updateFreqStep();
    int enabledChannelCount() const;
    int nextEnabledChannel() const;
    qint64 zoneBandwidth(qint64 n) const;
    void applyCursor(const QCursor& cursor);
    void writeSettings(QSettings* settings);
    void readSettings(QSettings* settings);

    // Pixel column of frequency f and the frequency at pixel column x (tenths of a hertz).
    double freqToPixel(qint64 f) const;
    qint64 pixelToFreq(double x) const;
    // Pixel row of a level (dBm) in the level set in effect.
    double levelToPixel(double dbm) const;
    // Length in pixels of a receiver's S-meter bar at a level (dBm).
    static int smeterBarLength(double dbm) { return std::clamp(static_cast<int>((dbm + 127) * 1.1111), 0, 115); }
    // Reduces the current spectrum by maximum to about one point per 1.1 pixels and fills the
    // trace and fill vertices; returns the number of points (at most MaxBins).
    int reduceTrace();
    // Copies the converter's newest colours into the waterfall row buffer under its lock.
    void takeWaterfallRow() { takeWaterfallRow(m_rowPixels.get()); }
    void takeWaterfallRow(std::uint8_t* out);
    // A row the tick completes keeps its colours until the next frame uploads it; the waterfall
    // stands while PendingCapacity rows wait (no frames painted: hidden or stalled).
    void completeWaterfallRow();
    void uploadWaterfallRow(int row, const std::uint8_t* rgb, int columns);
    // Centre frequency, tenths of a hertz.
    qint64 centerFreq() const { return -displayOffset.value; }
    // The display options page of the options dialog; null without one.
    PanoramaOptions* optionsPage() const { return m_page; }
    // The height it opens with, above its minimum height, down to which it gives up room.
    void setPreferredHeight(int height)
    {
        m_preferredHeight = height;
        updateGeometry();
    }
    QSize sizeHint() const override { return {200, m_preferredHeight}; }

    // Model state, read and written by the window and the drawing.
    vtrCommand* command = nullptr;
    vtrOptions* options = nullptr;
    DeviceFunctionsAbstract* device = nullptr;

    double deviceBandwidth = DefaultBandwidth;
    qint64 lowerLimit = 0;
    qint64 upperLimit = DefaultUpperLimit;
    qint64 span = 800000000;
    int spanLabel = 80000000;
    int decimation = 0;
    float zoomScale = 1.0f;
    float zoomDelta = 0.0f;
    float residualZoom = 1.0f;
    DragValue<qint64> zoomPos;
    DragValue<qint64> displayOffset;
    qint64 lastReportedOffset = -400000000;
    qint64 freqGridStep = 1;
    qint64 stepIndex = 0;
    qint64 kineticVelocity = 0;
    qint64 flickStartPos = 0;
    double flickStartTime = 0.0;
    int minLabelWidth = 0;
    QFont labelWidthFont;

    DragValue<float> rxOffset;
    DragValue<float> rxRange;
    DragValue<float> txOffset;
    DragValue<float> txRange;
    int rxLevelStep = 10;
    int txLevelStep = 10;

    int widgetWidth = 1;
    int widgetHeight = 1;
    DragValue<qint64> rulerPos;
    int rulerHeight = 20;
    int levelLabelWidth = 45;

    // A repaint request; setting it wakes the sleeping ticks. Reads as a bool.
    class RepaintRequest
    {
    public:
        RepaintRequest(PanBandScope* owner, bool asked) : m_owner(owner), m_asked(asked) {}
        RepaintRequest& operator=(bool asked);
        operator bool() const { return m_asked; }

    private:
        PanBandScope* m_owner;
        bool m_asked;
    };
    RepaintRequest dirty{this, true};
    // A new spectrum or waterfall row to show: painted at most every PacedFrameTicks ticks (about
    // 23 frames a second), or with the next frame asked through the dirty flag.
    RepaintRequest spectrumDue{this, false};
    static constexpr int PacedFrameTicks = 2;
    int ticksSinceFrame = PacedFrameTicks;
    bool ticksAsleep() const { return m_ticksSleeping; }
    // The frames the ticks have asked for so far.
    quint64 framesAsked() const { return m_updatesAsked; }
    void wakeTicks();
    bool txMode = false;
    bool lockDds = false;
    bool stopWaterfall = false;
    bool is4K = false;
    QColor lineColor = Qt::green;
    QColor fillColor = QColor(0, 200, 40, 50);
    float hoverAlpha = 0.1f;
    int refreshCountdown = 0;
    float rowAccumulator = 0.0f;
    int waterfallRow = 0;
    int rowCount = 255;
    int currentChannel = 0;
    int crosshairStyle = 1;
    QCursor currentCursor;

    QColor rulerTopColor = QColor(68, 68, 68, 68);
    QColor rulerBottomColor = QColor(65, 65, 65, 255);
    QColor backgroundColor = QColor(20, 20, 20, 255);
    QColor gridColor = QColor(255, 255, 255, 35);
    QColor crosshairColor = Qt::white;

    QList<BroadcastBand> broadcastBands;
    QList<DeviceFunctionsAbstract::AmatureBand> amateurBands;
    std::vector<std::unique_ptr<ReceiverMarker>> markers;

    std::unique_ptr<DbmToRgb> converter;
    // Levels of the current spectrum and waterfall row (dBm), BufferSize each.
    std::unique_ptr<float[]> spectrum;
    std::unique_ptr<float[]> waterfallLine;
    // Per-bin taken marks and the reduced trace of the drawing.
    std::unique_ptr<int[]> takenBins;
    std::unique_ptr<float[]> reducedTrace;
    std::unique_ptr<std::uint8_t[]> vertices;
    int binCount = MaxBins;
    int pointCount = 1;
    // The fill's lowest top (pixels down): the strip stands on it, one quad fills the rest down to
    // the ruler.
    float traceFloor = 0.0f;

    // Interaction state of the surface.
    QOpenGLFunctions_1_5* gl = nullptr;
    QOpenGLExtraFunctions* glx = nullptr; // framebuffer blits, where the context has them
    QPoint lastPointer;
    QPoint pressPos;
    QPoint pressGlobalPos;
    int hoverArea = AreaNone;
    int activeArea = AreaNone;
    int dragMode = 0;
    bool pointerInside = false;
    qint64 flickEndPos = 0;
    double flickEndTime = 0.0;
    bool bigMode = false;
    bool renderersBuildable = false;
    QFont labelFont;
    QOpenGLTexture* zoomHandleTexture = nullptr;

signals:
    void changedVfo(uint receiver, uint channel, double value);
    void changedVfoA(double freq);
    void changedVfoB(double freq);
    void changedCenterFreq(double value);
    void changedFilterA(double value);
    void changedBandFilterA(double low, double high);
    void changedTxFilter(int id);
    void changedDecimateFactor(int value);

public slots:
    void setBigMode();
    void setLittleMode();
    void setRxEnabled(uint receiver, bool enable);
    void setSubRxEnabled(uint receiver, bool enable);
    void setReceiverFreq(uint receiver, uint channel, double freq);
    void setReceiverFilter(uint receiver, double low, double high);
    void setSmeter(uint receiver, uint channel, double value);
    void setVfoA(double value);
    void setVfoB(double value);
    void setTxFilter(int id);
    void setCenterFreq(double value, bool stopMove);
    void setCenterFreq(double value);
    void setFilterAFreq(double value, bool stopMove);
    void setFilterAFreq(double value);
    void setBandFilterAFreq(double low, double high, bool isEmitState);
    void setBandFilterAFreq(double low, double high);
    void setSimmetricVaribleFilterA(bool state);
    void setFilterALimits(double low, double high);
    void setLockFilterA(bool state);
    void setLockBandFilterA(bool state);
    void setVisibleFilterA(bool state);
    void setVisibleFilterB(bool state);
    void setStepFreqIndex(int index);
    void stopMoveFreq();
    void setLockDDS(bool state);
    void setLockFilter(bool state);
    void FilterAFreq(double* l, double* h);
    void setTxEnable(bool state);
    void zoomChangeStep(int value);
    void onTimeout();
    void on4K(bool state);
    void updateAlpha();
    void updateFreq();
    void updateEiBi();

private slots:
    QColor levelToRgb(float value);
    void updateSubWaterfall();

public slots:
    void setOptLineColor(QColor color);
    void setOptFillColor(QColor color);
    void setOptFillTransparent(int value);
    void setStopWfFlag(bool state);

protected:
    bool event(QEvent* event) override;
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void drawPickAreas();
    // The selection pass: the area under the pointer into hoverArea.
    void pickArea();
    void drawBackground();
    void drawSpectrum();
    void drawReceivers();
    void drawLevelScale();
    void drawRuler();
    void drawFreqGrid();
    void drawCursorOverlay();
    void drawWaterfall();
    // The frame pixels of a waterfall tile's left and right edges.
    std::pair<GLfloat, GLfloat> tileEdges(int column) const;
    void drawWaterfallTextures(int columns);
    // The waterfall at the frame's own resolution: a ring of pixel lines in a framebuffer object
    // that takes each completed row once (1 or 2 lines, the fraction of 1.27 carried over), and
    // the row being built on its lowest line every frame, and is copied into the frame, in place
    // of sampling the tiles over the whole area every frame. A new view (size, ruler, span,
    // centre, zoom, bins) fills it anew from the tiles. Returns false where the context has no
    // framebuffer blits: the tiles are drawn.
    // The frame's size in lines, its lines per pixel of the mappings and the line the area under
    // the ruler starts on.
    struct WaterfallFrame
    {
        int width;
        int height;
        double ratio;
        int top;
    };
    bool drawWaterfallLines(int columns, const WaterfallFrame& area);
    void drawWaterfallStrips(int columns, bool anew);
    void buildTextRenderers();
    void setSizeMode(bool big, bool force);

    // Zoom steps 6 to 9: exponent, span and the re-centre that keeps the anchor's frequency.
    void applyZoomScale();
    // The display tick shared by onTimeout and the 22 ms timer.
    void tick();
    void reselectChannel();
    // Flick measurement restart of stopMoveFreq, without the repaint.
    void restartFlick();
    double elapsedMs() const;
    // Line height of the grid-label renderer in use; until the renderers exist, the one the
    // little renderer will have (its font's height + 2).
    int gridLabelHeight() const;
    void updateResidualZoom();
    void clampTickOffset();
    // Frees textures and renderers with the context current.
    void releaseGl();
    // Model-view for pixel coordinates: x right, y down, one unit a pixel.
    void pixelSpace();
    void rect(double x0, double y0, double x1, double y1, double depth);
    void drawSmeter(const ReceiverMarker& marker, int x0, int y, double level, double depth,
                    double textDepth);
    QCursor cursorFor(int area) const;
    void foldPan();
    void snapAndClampPan();

    PanoramaOptions* m_page = nullptr;
    int m_preferredHeight = 140;
    // What the last selection pass found the area under the pointer from (the pointer and the pick
    // regions' geometry): it runs again only when one of them changed, or the pointer came in.
    using PickKey = std::array<qint64, 11>;
    PickKey pickKey() const;
    PickKey m_pickedFor{};
    bool m_picked = false;
    QMetaObject::Connection m_contextGone;
    bool m_loggedNoFunctions = false;
    QCursor m_zoomScaleCursor;
    QTimer m_alphaTimer;
    QBasicTimer m_tickTimer;
    QBasicTimer m_lookoutTimer;
    bool m_ticksSleeping = false;
    int m_quietTicks = 0;
    quint64 m_updatesAsked = 0;
    qint64 m_clockOrigin = 0;

    // Text renderers: little and big of each role, and the one in use.
    enum Role { GridLabels, Readouts, BandNames, BroadcastNames, RoleCount };
    std::array<std::shared_ptr<OutlineGlyphText>, RoleCount> m_littleText;
    std::array<std::shared_ptr<OutlineGlyphText>, RoleCount> m_bigText;
    std::array<OutlineGlyphText*, RoleCount> m_text{};

    // Waterfall textures: two banks of 32 tiles of 128 x 128 RGB, and one row of 32 tiles of
    // 128 x 1 with its buffer.
    static constexpr int Tiles = 32;
    static constexpr int TileSize = 128;
    std::array<std::array<unsigned int, Tiles>, 2> m_banks{};
    std::array<unsigned int, Tiles> m_rowTextures{};
    std::unique_ptr<std::uint8_t[]> m_tilePixels;
    std::unique_ptr<std::uint8_t[]> m_rowPixels;
    static constexpr int PendingCapacity = 4;
    std::unique_ptr<std::uint8_t[]> m_pendingPixels;
    std::array<int, PendingCapacity> m_pendingRows{};
    int m_pendingCount = 0;

    // The waterfall's pixel lines (drawWaterfallLines), the ring row being built at their last
    // update (-1: to be filled anew) and what they were laid out for: frame size, widget width,
    // area top, span, centre, zoom anchor and scale, bins.
    // Where this frame's band names and receiver read-outs went, so that none meets another.
    labels::Row m_nameRow;
    labels::Readouts m_readouts;
    std::array<labels::Readouts::Place, MarkerCount> m_readoutPlaces{};
    // A receiver's read-outs as they stand right of their lines: the texts, their widths and rows,
    // the boxes they cover and the height of a row of them.
    struct ReadoutGeometry
    {
        OutlineGlyphText* text = nullptr;
        QString rx, textA, textB;
        int wrx = 0, wa = 0, wb = 0, meterWidth = 0;
        int lh = 0, rowA = 0, y = 0, y0 = 0, pitch = 0;
        std::array<int, 2> lines{};
        std::array<labels::Box, 2> boxes{};
    };
    ReadoutGeometry readoutGeometry(int marker) const;
    // Places every receiver's read-outs for this frame (drawReceivers draws them there).
    void placeReadouts();
    // This frame's frequency grid columns.
    std::vector<float> m_gridColumns;

    WaterfallLines m_lines;
    int m_linesRow = -1;
    std::array<double, 9> m_linesView{};
    std::vector<WaterfallLines::Strip> m_strips;
};
