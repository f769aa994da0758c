#pragma once

#include "DeviceFunctionsAbstract.h"
#include "Modulation.h"
#include "ScalePanoramaAbstract.h"
#include "SpectrumView.h"
#include "Station.h"

#include <QBasicTimer>
#include <QColor>
#include <QRectF>
#include <QCursor>
#include <QElapsedTimer>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QOpenGLFunctions>
#include "DirectGlWidget.h"
#include "WaterfallLines.h"
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <memory>
#include <utility>
#include <vector>

class DbmToRgb;
class Manager;
class ManagerLoader;
class OGLText2;
class OutlineGlyphText;
class PanoramaOptions;
class QFontMetrics;
class QOpenGLExtraFunctions;
class QOpenGLFunctions_1_5;
class QOpenGLTexture;
class QSettings;
class Spot;
class vtrCommand;
class vtrOptions;

// The spectrum and waterfall display of one receiver window, with the VFO, filter, RIT/XIT, notch,
// band and spot overlays. Frequencies inside are 64-bit tenths of a hertz (filter edges, limits,
// RIT and XIT 32-bit); the centre is held negated (ddsPos) and VFO A as an offset from it, VFO B
// absolute. Slots and signals take and give hertz. Setters only mark the widget for the 18 ms
// repaint tick; a 10 ms publisher reports changed tuning. GUI thread only.
class Panorama : public DirectGlWidget, protected QOpenGLFunctions, public ScalePanoramaAbstract
{
    Q_OBJECT

    friend class PanoramaPeer;
    friend class PanoramaDrawPeer;

public:
    // Starts drawing the glyph atlases of the text roles, normal or large, in the background,
    // for the panoramas built next: their first frame then only uploads them. GUI thread.
    static void prepareTextRenderers(bool large = false);

    // A role's text renderers: the one in use and the two it is chosen from.
    template <typename T>
    struct TextRole
    {
        T* active = nullptr;
        std::unique_ptr<T> normal;
        std::unique_ptr<T> large;
        void reset()
        {
            active = nullptr;
            normal.reset();
            large.reset();
        }
    };

    // One VFO with its filters, RIT/XIT and drawing state.
    struct VfoRecord
    {
        TextRole<OutlineGlyphText> text;
        qint64 reportedPos = 0;
        qint64 reportedLow = 500;
        qint64 reportedHigh = 30000;
        qint64 pos = 0;
        qint64 posBase = 0;
        qint64 posDelta = 0;
        float lineAlpha = 0.0f;
        float edgeAlpha = 0.0f;
        float filterAlpha = 100.0f;
        float txFilterAlpha = 30.0f / 255.0f;
        float warnAlpha = 0.0f;
        float ritAlpha = 60.0f;
        QColor filterColor = Qt::green;
        QColor bandFilterColor = QColor(200, 200, 200, 100);
        QColor txFilterColor = Qt::red;
        QColor bandTxFilterColor = Qt::red;
        QColor filterEdgeColor = Qt::white;
        QColor ritColor = QColor(255, 255, 255, 60);
        qint32 rit = 0;
        qint32 ritBase = 0;
        qint32 ritDelta = 0;
        qint32 xit = 0;
        qint32 xitBase = 0;
        qint32 xitDelta = 0;
        qint32 filterLimitLow = -240000;
        qint32 filterLimitHigh = 240000;
        qint32 filterLow = 500;
        qint32 filterLowBase = 500;
        qint32 filterLowDelta = 0;
        qint32 filterHigh = 30000;
        qint32 filterHighBase = 30000;
        qint32 filterHighDelta = 0;
        qint32 digOffsetLow = 0;
        qint32 digOffsetHigh = 0;
        qint32 txFilterLow = 500;
        qint32 txFilterLowBase = 500;
        qint32 txFilterLowDelta = 0;
        qint32 txFilterHigh = 30000;
        qint32 txFilterHighBase = 30000;
        qint32 txFilterHighDelta = 0;
        qint32 reportedRit = 0;
        qint32 reportedXit = 0;
        bool reportedRitOn = false;
        bool reportedXitOn = false;
        bool filterOnWaterfall = false;
        bool filterText = true;
        bool filterLocked = false;
        bool filterSymmetric = false;
        bool xitEnabled = false;
        bool carriesTx = false;
        bool ritEnabled = false;
        bool visible = false;
    };

    struct NotchFilterItem
    {
        qint64 frequency = 0;
        qint64 width = 20;
        QColor color;
        QColor edgeColor;
        bool enabled = false;
        bool selected = false;
    };

    struct BroadcastBand
    {
        qint64 low = 0;  // Hz
        qint64 high = 0; // Hz
        QString name;
    };

    // A spot drawn on the panorama, for picking (filled by the spot pass).
    struct SpotRect
    {
        QRect rect;
        QString call;
        quint64 frequency = 0;
    };

    // Floats aligned for vector code, allocated once.
    class AlignedFloats
    {
    public:
        explicit AlignedFloats(std::size_t count);
        float* data() { return m_data.get(); }
        const float* data() const { return m_data.get(); }
        float& operator[](std::size_t i) { return m_data.get()[i]; }
        float operator[](std::size_t i) const { return m_data.get()[i]; }
        std::size_t size() const { return m_count; }

    private:
        struct Free
        {
            void operator()(void* p) const { std::free(p); }
        };
        std::unique_ptr<float, Free> m_data;
        std::size_t m_count;
    };

    static constexpr int maxBins = 8192;
    static constexpr int vectorReserve = 16384;
    static constexpr int wfTextureSize = 512;
    static constexpr int wfTexturesPerSet = 16;
    static constexpr int traceVertexBytes = 294912;
    static constexpr int repaintPeriodMs = 18;
    static constexpr int alphaPeriodMs = 20;
    static constexpr int freqPeriodMs = 10;
    static constexpr int spotPeriodMs = 1000;
    static constexpr float emptyLevel = -160.0f;

    static const std::array<qint64, 21> tuningSteps;
    static const std::array<qint64, 19> freqGridSteps;
    static const std::array<uint, 8> levelGridSteps;

    Panorama(vtrCommand* command, vtrOptions* options, quint32 trx, ManagerLoader* managerLoader,
             QWidget* parent = nullptr);
    ~Panorama() override;

    static QStringList stepNames();

    void setDeviceFunctions(DeviceFunctionsAbstract* functions);
    void setBandList(const QList<DeviceFunctionsAbstract::AmatureBand>& bands);
    void changeCursor(const QCursor& cursor);

    void updateLevelGrid();
    void updateFreqGrid();
    void snapDdsPos();
    void updateVisibleSpots();

    // Spectrum intake.
    void setRxSpectrum(const SpectrumView& view);
    void setTxSpectrum(const SpectrumView& view);

    void setSampleRate(double hertz);
    void setFreqRange(double low, double high);
    void setPanOffset(float value);
    void setPanScale(float value);
    void applyPanOffset(float value);
    void applyPanScale(float value);
    void setZoomPos(qint64 pos);
    void setZoomScale(float value);
    void restoreZoomPos();
    void jumpZoomPos(qint64 pos);
    void restoreBandZoom();
    void setRitValue(int channel, double value);
    void setXitValue(int channel, double value);
    void setSmeterValue(unsigned channel, double dBm);
    // Both channels' readings set to 'dBm' at once, without smoothing (a radio gone quiet).
    void resetSmeter(double dBm);
    void syncOptionsIndex();

    void writeSettings(QSettings* settings);
    void readSettings(QSettings* settings);

    // ScalePanoramaAbstract.
    double centerFreq() const override;
    double filterAFreq() const override;
    double span() const override;
    bool spectState() const override;

    // Plain reads and writes of the display state for the receiver window: no repaint, no signals.
    float zoomScaleValue() const { return zoomScale; }
    bool zoomScaleGlideForced() const { return zoomScaleGlideForce; }
    void forceZoomScaleGlide() { zoomScaleGlideForce = true; }
    int selectedNotchIndex() const { return selectedNotch; }
    bool wfmStereoShown() const { return wfmStereo; }
    void setWfmStereoShown(bool state) { wfmStereo = state; }
    bool dragging() const { return dragMode != 0; }
    // Whether receive filter edges (hertz from the carrier) leave a passband once each is limited
    // to this mode's filter limits.
    bool formsPassband(int low, int high) const;
    int heightPixels() const { return heightPx; }
    // The least height that shows the frequency strip and 120 px of spectrum above the quarter
    // the waterfall keeps.
    int leastHeight() const { return (scaleBarHeight + 120) * 4 / 3 + 1; }
    // The least spectrum above the frequency strip: 60 px, or what the VFO A read-out needs for its
    // frequency, S reading and S bar with its labels.
    int leastSpectrumHeight() const;
    // While the panorama shares the window's height with another receiver's: the least spectrum,
    // the strip and a few rows of waterfall, which gives up its room before the spectrum does.
    static constexpr int leastWaterfallHeight = 12;
    int leastSharedHeight() const { return leastSpectrumHeight() + scaleBarHeight + leastWaterfallHeight; }
    // Takes the shared or the whole least height as its minimum height, now and whenever its
    // texts change size from then on.
    void setHeightShared(bool shared);
    float levelOffsetValue() const { return dbmOffset; }
    float levelRangeValue() const { return scaleOffset; }
    qint64 dividerPos() const { return rulePos; }
    void placeLevelOffset(float value)
    {
        dbmOffset = dbmOffsetBase = dbmOffsetTarget = value;
        dbmOffsetDelta = 0.0f;
    }
    void placeLevelRange(float value)
    {
        scaleOffset = scaleOffsetBase = scaleOffsetTarget = value;
        scaleOffsetDelta = 0.0f;
    }
    void placeDivider(qint64 base, qint64 pos)
    {
        ruleFollowsHeight = false;
        rulePosBase = base;
        rulePosDelta = 0;
        rulePos = pos;
    }
    void placeZoomPos(qint64 pos)
    {
        zoomPos = zoomPosBase = zoomPosTarget = pos;
        zoomPosDelta = 0;
    }
    void placeZoomScale(float value)
    {
        zoomScale = zoomScaleBase = value;
        zoomScaleDelta = 0.0f;
    }

    // Read and written by the receiver and main windows.
    vtrCommand* command;
    quint32 trx;
    int mode = 0;
    bool spect = false;
    qint64 minFreq = 0;
    qint64 maxFreq = 1600000000;
    qint64 sampleRate = 480000;
    qint64 txSpan = 480000;
    qint64 ddsPosBase = -18000000;
    qint64 ddsPosDelta = 0;
    qint64 ddsPos = -18000000;
    qint64 zoomPos = 0;
    float wfStep = 1.0f;
    bool wfSuspended = false;
    // A frame asked of the redraw tick. Asking wakes the ticks when they sleep; reads as a bool.
    class FrameRequest
    {
    public:
        FrameRequest(Panorama* owner, bool asked) : m_owner(owner), m_asked(asked) {}
        FrameRequest& operator=(bool asked);
        operator bool() const { return m_asked; }

    private:
        Panorama* m_owner;
        bool m_asked;
    };
    FrameRequest needsRepaint{this, true};
    // A new spectrum or waterfall row to show: painted by the redraw tick at most 25 times a
    // second, or sooner with a frame asked for anything else. Each tick adds its period to a
    // credit that each frame spends framePeriodMs of, so frames come two or three ticks apart,
    // 40 ms on average.
    FrameRequest spectrumFrameDue{this, false};
    static constexpr int framePeriodMs = 40;
    static constexpr int frameCreditLimitMs = framePeriodMs + repaintPeriodMs - 1;
    // The redraw, highlight and publisher ticks run while something moves. After a second of
    // ticks that changed nothing they sleep, and a slow look-out tick runs the same steps; a
    // frame request, input on the panorama, a spectrum or a step of the look-out that finds
    // something to do wakes them.
    void wakeTicks();
    bool ticksAsleep() const { return ticksSleeping; }
    static constexpr int idleLookoutMs = 100;
    VfoRecord vfoA;
    VfoRecord vfoB;
    QList<Station> memoryStations;
    QList<Station> eibiStations;

signals:
    void changedSkimmerFreq(uint receiver, double freq);
    void panOffsetChanged(float value);
    void panScaleChanged(float value);
    void zoomPosChanged(qlonglong pos);
    void zoomScaleChanged(float scale);
    void modeChanged(int index);
    void changedVfoA(double freq);
    void changedVfoB(double freq);
    void changedCenterFreq(double freq);
    void changedFilterA(double freq);
    void changedBandFilterA(double low, double high);
    void changedTxFilter(int id);
    void changedRitValue(int freq);
    void changedXitValue(int freq);
    void resetRit();
    void resetXit();
    void notchFilterChanged(size_t index, bool enable, double frequency, double width);

public slots:
    void setAutoHideCursor();
    void onDisconnectSignals();
    void onConnectSignals();
    void setBigMode();
    void setLittleMode();
    void setTxAvalible(bool state);
    void updateGrids();
    void setModeValue(Modulation value);
    void setEnableNotchFilters(bool state);
    void onNideDisabledNF(bool state);
    void restart();
    void setSelectNF(int index);
    void selectNextNF();
    void removeSelectedNF();
    void onTuneNf(int freq);
    void onChangeNfFrequency(int steps);
    void onChangeNfWidth(int steps);
    void setNotchFilterEnable(size_t id, bool enable);
    void setNotchFilterFrequency(size_t id, double Hz);
    void setNotchFilterWidth(size_t id, double Hz);
    bool avalibleTuneNF();
    void updateTextures();
    void updateTexturesTimeout();
    void setVisibleRxTxSwitcher(bool state);
    void rpxIgnoreReset();
    void setVfoA(double value, bool state);
    void setVfoA(double value);
    void setVfoB(double value);
    void setTxFilter(int id);
    void setCenterFreq(double value, bool stopMove) override;
    void setCenterFreq(double value);
    void setFilterAFreq(double value, bool stopMove) override;
    void setFilterAFreq(double value);
    void setBandFilterAFreq(double low, double high, bool isEmitState);
    void setBandFilterAFreq(double low, double high);
    void setSimmetricVaribleFilterA(bool state);
    void setFilterALimits(double low, double high);
    void setLockFilterA(bool state);
    void setVisibleFilterA(bool state);
    void setRoundFreq(int channel, int step);
    void setLockTrxFilter(bool state);
    void setVisibleFilterB(bool state);
    void setStepFreqIndex(int index);
    void stopMoveFreq();
    void setSpect(bool state);
    void setLockDDS(bool state);
    void setLockFilter(bool state);
    double FilteA();
    void FilterAFreq(double& l, double& h);
    void setEnableFilterWF(bool state);
    void setEnableFilterText(bool state);
    void setTxEnable(bool state);
    void zoomChangeStep(int value);
    void setEiBiEnabled(bool state);
    void setDigOffset(int digl, int digu);
    void findMaximum(int id);
    int indexExtremum();
    void onTimeout();
    void on4K(bool state);
    void setBackgroundType(int type);
    void setBackgroundFillColor(QColor color);
    void setBackgroundGradientColor(QColor top, QColor bottom);
    void setBackgroundImage(QImage image);
    void setBackgroundBrightnes(int value);
    void onUpdate(bool state);
    void setRenderBands(bool state);
    void setSmeterAvalible(bool state);
    void changedFilterAColor(QColor color);
    void changedBandFilterAColor(QColor color);
    void changedFilterARitColor(QColor color);
    void changedFilterAXitColor(QColor color);
    void changedBandFilterAXitColor(QColor color);
    void changedFilterBColor(QColor color);
    void changedBandFilterBColor(QColor color);
    void changedFilterTxBColor(QColor color);
    void changedBandFilterTxBColor(QColor color);
    void changedTransparencyFilterA(int value);
    void changedTransparencyFilterARit(int value);
    void changedTransparencyFilterB(int value);
    void changedTransparencyFilterTxB(int value);
    void changedTransparencyFilterAXit(int value);
    void updateWfStep();
    void setWfRate(int value);
    void updateAlpha();
    void updateFreq();
    void updateSubWaterfall();
    void setRemeberState(bool state);
    void setRemeberZoomState(bool state);
    void setSpectrMode(int value);
    void setOptLineColor(QColor color);
    void setOptFillColor(QColor color);
    void setOptFillTransparent(int value);
    void setOptSpectrColorTop(QColor color);
    void setOptSpectrColorBottom(QColor color);
    void setStopWfFlag(bool state);
    void setWfLevelMode(int value);
    void setWfOffsetTop(int value);
    void setWfOffsetBottom(int value);
    void setWfRenderMode(int value);
    void setWfMonohromeColor(QColor color);
    void setColorGrid(QColor color);
    void setTxBandFilter(uint tranceiver, int low, int high);
    void onSpotServer();

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    // The sizes and the divider for a view of w x h pixels (no GL calls).
    void setViewSize(int w, int h);
    void paintGL() override;

private:
    // Sends the window update that waits, if any: what is marked for repaint is painted now.
    void flushWindowUpdate();
    Manager* manager() const;
    void markMoveStart();
    void makeConnections();
    void applyTextSize(bool large);
    void buildTextRenderers();
    int gridLineHeight() const;
    // Followers of the RPX state (changes made by its clients).
    void followDdsFreq(uint trx, double freq);
    void followIfFreq(uint trx, uint channel, double freq);
    void followRxFilter(uint trx, int low, int high);
    std::pair<qint64, qint64> limitedFilter(int low, int high) const;
    // A filter followed from the RPX state goes to the radio at the next tick but not back to the
    // state, which holds the client's edges: the edges it left on VFO A (tenths of a hertz) until
    // then, and whether such a filter is being published now.
    bool rpxFilterFollowed = false;
    qint64 rpxFollowedLow = 0;
    qint64 rpxFollowedHigh = 0;
    bool rpxFilterQuiet = false;
    void zoomFollowsVfoA();
    // Spot ageing, once a second.
    void ageSpots();
    // The spot pass, its label renderer and the pixel frame the passes share.
    void drawSpots();
    // The spot under the pointer: hoverSpotCall and hoverSpotFreq.
    void updateSpotHover();
    bool spotInView(const Spot& spot) const;
    double spotX(const Spot& spot) const;
    bool spotHovered(double x) const;
    void buildStationText();
    void pushPixelFrame();
    double pixelX(qint64 freq) const;
    void autoWaterfallRange();
    void askFrame();
    void setRit(qint32 value, bool xit);
    // x rounded to a multiple of step: the remainder keeps the sign of x, so a negative x is cut
    // toward zero and a positive one rounded to the nearest multiple.
    static qint64 roundToStep(qint64 x, qint64 step);
    // Mouse: the tuning step, drag distance D and click offset c(x) in 0.1 Hz, the centre clamp
    // (on the delta), the RIT/XIT limit, the drags and the fling speed of a right-button flick.
    qint64 tuningStep() const;
    qint64 dragDistance() const;
    qint64 clickOffset(int x) const;
    void clampCentreDelta();
    qint64 limitOffset(qint64 value, bool xit) const;
    QRect rxTxTagBox(bool filterB) const;
    bool vfoAOverlayShown() const;
    bool clickToTune();
    static int rightCode(int name);
    void dragFilterEdge(VfoRecord& v, VfoRecord& other, bool high);
    void dragSymmetricEdge(bool high);
    void dragOffset(bool xit);
    static qint64 flingSpeed(qint64 startPos, qint64 endPos, double startMs, double endMs, float zoom);
    static int wheelSteps(const QPoint& angleDelta);
    // The cursor for the object under the mouse (or the dragged one) and its setting on the widget.
    QCursor cursorForObject(int o) const;
    void updateMouseCursor();

    // Collaborators.
    vtrOptions* options;
    PanoramaOptions* page;
    ManagerLoader* managerLoader;
    DeviceFunctionsAbstract* deviceFunctions = nullptr;

    // Geometry and layout.
    int widthPx;
    int heightPx;
    int scaleBarHeight = 20;
    int levelLabelWidth = 45;
    qint64 rulePosBase;
    qint64 rulePosDelta = 0;
    qint64 rulePos;
    // No divider stored or dragged yet: it stays at half the height.
    bool ruleFollowsHeight = true;
    // Its minimum height kept to a least height (setHeightShared), and which one.
    bool leastHeightKept = false;
    bool heightShared = false;
    QPoint pressPos;
    QPoint mousePos;
    int dragMode = 0;
    int cursorMode = 1;
    bool bigMode = false;
    bool display4K = false;

    // Frequency state.
    qint64 ddsPosPrev = -18000000;
    qint64 savedRxDdsPos = 0;
    int stepIndex = 0;
    uint freqGridStep = 50000;
    qint64 flingVelocity = 0;
    qint64 moveStartPos = 0;
    qint64 moveEndPos = 1000000000;
    double moveStartTime = 0.0;
    double moveEndTime = 1.0;
    // Milliseconds of the clock seam at the last move start.
    qint64 moveTimer;
    bool lockDds = false;
    bool lockTrxFilter = false;
    bool lockFilter = false;
    bool spectPrev = false;
    int modeValue = 0;
    bool txEnabled = false;
    bool txAvailable = true;
    bool rxTxSwitcherVisible = true;

    // Levels.
    float dbmOffsetBase = 140.0f;
    float dbmOffsetDelta = 0.0f;
    float dbmOffset = 140.0f;
    float dbmOffsetTarget = 140.0f;
    float scaleOffsetBase = 80.0f;
    float scaleOffsetDelta = 0.0f;
    float scaleOffset = 80.0f;
    float scaleOffsetTarget = 80.0f;
    float dbmOffsetTxBase = 140.0f;
    float dbmOffsetTxDelta = 0.0f;
    float dbmOffsetTx = 140.0f;
    float scaleOffsetTxBase = 80.0f;
    float scaleOffsetTxDelta = 0.0f;
    float scaleOffsetTx = 80.0f;
    float savedRxDbmOffset = 140.0f;
    float savedRxScaleOffset = 80.0f;
    uint levelGridStep = 10;

    // Zoom.
    qint64 zoomPosBase = 0;
    qint64 zoomPosDelta = 0;
    qint64 zoomPosTarget = 0;
    float zoomScaleBase = 1.0f;
    float zoomScaleDelta = 0.0f;
    float zoomScale = 1.0f;
    float zoomScaleTarget = 1.0f;
    bool zoomPosChangedPending = false;
    qint64 savedSampleRate = 0;
    bool saveStateInBand = true;

    // S-meter text.
    bool smeterVisible = true;
    std::array<double, 2> smeterDbm{{-120.0, -120.0}};
    std::array<double, 2> smeterSmoothed{{-80.0, -80.0}};
    // When each channel's last reading came (monotonic ms, -1 before the first).
    std::array<qint64, 2> smeterReadingMs{{-1, -1}};
    std::array<QString, 2> smeterText;

    // Appearance.
    int backgroundType = 0;
    QColor backgroundFillColor{20, 20, 20};
    QColor backgroundGradientTop{20, 20, 20};
    QColor backgroundGradientBottom{70, 20, 20};
    float backgroundBrightness = 0.5f;
    QImage backgroundImageDefault;
    QImage backgroundImage;
    bool backgroundImageChanged = false;
    QColor gridColor{255, 255, 255, 35};
    int spectrMode = 0;
    QColor spectrLineColor = Qt::green;
    QColor spectrFillColor{0, 200, 40, 50};
    QColor spectrColorTop{8, 255, 123};
    QColor spectrColorBottom{8, 62, 22};
    int wfLevelMode = 1;
    int wfOffsetTop = 0;
    int wfOffsetBottom = -6;
    float wfTopLevel = -60.0f;
    float wfBottomLevel = -140.0f;
    int wfRenderMode = 0;
    QColor wfMonohromeColor{3, 111, 161};
    bool stopWfInTx = false;
    bool renderBands = true;
    bool eiBiEnabled = false;
    bool cursorVisible = true;
    QColor stripColorTop{56, 56, 56};
    QColor stripColorBottom{48, 48, 48};
    QColor crosshairColor = Qt::white;
    float levelScaleAlpha = 0.1f;
    float wfPeakLevel = 100.0f;
    float wfFloorLevel = -200.0f;
    float wfRowHeight = 1.1f;
    bool clickTunesA = true;

    // Owned objects.
    std::unique_ptr<DbmToRgb> dbmToRgb;
    TextRole<OutlineGlyphText> gridText;
    TextRole<OutlineGlyphText> cursorText;
    TextRole<OutlineGlyphText> eibiText;
    TextRole<OutlineGlyphText> stereoText;
    TextRole<OutlineGlyphText> rxLabelText;
    TextRole<OutlineGlyphText> txLabelText;
    TextRole<OutlineGlyphText> bandText;
    TextRole<OutlineGlyphText> broadcastBandText;
    TextRole<OutlineGlyphText> smeterScaleText;
    TextRole<OutlineGlyphText> smeterOverText;
    TextRole<OGLText2> stationText;
    std::array<QFont, 2> stationFonts; // normal, large
    QOpenGLTexture* backgroundTexture = nullptr;
    QOpenGLTexture* zoomCursorTexture = nullptr;
    QFont labelFont;
    QFont scratchFont;
    std::unique_ptr<QFontMetrics> labelMetrics;
    int freqLabelWidth = 0;
    QList<QMetaObject::Connection> signalConnections;
    QList<DeviceFunctionsAbstract::AmatureBand> bandList;
    QList<BroadcastBand> broadcastBands;
    std::list<Spot> allSpots;
    std::list<Spot> visibleSpots;
    std::vector<NotchFilterItem> notchFilters;
    std::vector<bool> notchChanged;
    int selectedNotch = -1;
    bool notchFiltersEnabled = false;
    QOpenGLFunctions_1_5* gl = nullptr;
    QOpenGLExtraFunctions* glx = nullptr; // framebuffer blits, where the context has them
    QCursor lastCursor;

    // The waterfall's pixel lines (drawWaterfallLines), the row being built when they were last
    // brought up to date (-1: to be filled anew) and what they were laid out for: zoom centre and
    // scale, span, textures, bins, row height.
    WaterfallLines wfLines;
    int wfLinesRow = -1;
    bool wfAreaCleared = true; // this frame's clear reached the waterfall's area
    std::array<double, 6> wfLinesView{};
    std::vector<WaterfallLines::Strip> wfStrips;

    // Timers.
    // Something for the publisher to send (the conditions updateFreq tests).
    bool publisherPending() const;
    void sleepTicks();
    QBasicTimer repaintTimer;
    QBasicTimer lookoutTimer;
    bool ticksSleeping = false;
    bool preciseRepaint = false; // restart() asked for a precise redraw tick
    int quietTicks = 0;
    quint64 framesAtLastTick = 0;
    QTimer* alphaTimer = nullptr;
    QTimer* freqTimer = nullptr;
    QTimer* spotTimer = nullptr;
    QTimer* hideCursorTimer = nullptr;

    // Spectrum and waterfall storage.
    int binCount = 4096;
    AlignedFloats rxSpectrum{maxBins};
    AlignedFloats wfSpectrum{maxBins};
    AlignedFloats tracePoints{maxBins};
    int tracePointCount = 0;
    AlignedFloats traceVertices{traceVertexBytes / sizeof(float)};
    std::vector<float> traceRects;     // x, y, z of the fill's rectangles, four corners each
    std::vector<float> traceTriangles; // and of the triangles on them
    std::vector<float> lastRxTrace;
    std::vector<float> lastRxWf;
    std::vector<float> halfTrace;
    std::vector<float> halfWf;
    std::vector<float> squares;
    std::vector<float> txTrace;
    std::vector<float> txWf;
    float noiseLevel = -80.0f;
    float noiseFloor = -80.0f;
    std::array<std::uint8_t, wfTexturesPerSet * wfTextureSize * 3> wfRowRgb{};
    // Rows completed since the last frame, with their final colours, for the next frame to upload.
    // The waterfall stands while they are all taken (no frames painted: hidden or stalled).
    static constexpr int wfPendingCapacity = 8;
    std::vector<std::uint8_t> wfPendingRgb;
    std::array<int, wfPendingCapacity> wfPendingRows{};
    int wfPendingCount = 0;
    void completeWaterfallRow();
    // Called with the converter locked: the colours of 'pixels' bins as RGB bytes.
    void takeWaterfallColors(std::uint8_t* out, int pixels);
    void uploadWaterfallRow(int row, const std::uint8_t* rgb, int textures);
    std::array<std::array<unsigned, wfTexturesPerSet>, 2> wfTextureIds{};
    int wfLevelHoldFrames = 30;

    // Mouse (input and picking).
    int hoverObject = 0;
    int activeObject = 0;
    QPoint pressGlobalPos;
    qint64 notchPressValue = 0;
    bool levelGlideAllowed = true;
    bool zoomGlideAllowed = true;
    bool zoomPosGlideNotify = false;
    QCursor widgetCursor;
    bool mouseInside = false;
    double hoverMemoryFreq = 0.0;
    QString hoverMemoryName;
    quint64 hoverSpotFreq = 0;
    QString hoverSpotCall;
    double hoverBroadcastFreq = 0.0;

    // Redraw tick and animations.
    bool framePainted = false;
    quint64 framesAsked = 0; // frames the redraw tick has asked Qt for
    int frameCreditMs = frameCreditLimitMs;
    float wfRowPos = 0.0f;
    int wfRowLimit = 1023;
    int wfRow = 0;
    bool zoomScaleGlideForce = false;

    // Rendering frame.
    bool glReady = false;
    bool largeText = false;

    // Spots, intake, trace.
    QVector<SpotRect> spotRects;
    // A placed spot label for the frame's draw passes: its box, its column and its colour.
    struct SpotLabel
    {
        QRectF rect;
        double x = 0.0;
        QColor color;
        const Spot* spot = nullptr;
    };
    std::vector<SpotLabel> spotLabelBuffer;
    // Label widths by callsign in spotWidthFont, so a frame does not lay out text again.
    QHash<QString, int> spotWidths;
    QFont spotWidthFont;
    bool wfRowStarted = false;
    int freshSpectrumFrames = 0;
    bool wfmStereo = false;

    // ---- Drawing: the passes and the plain geometry they draw ----
public:
    // A level line: its level (dBm), its y in pixels and whether its label fits.
    struct LevelMark
    {
        int level = 0;
        double y = 0.0;
        bool labelled = false;
    };
    // A frequency line: pixel x, the frequency in 0.1 Hz and the label's text and x.
    struct FreqMark
    {
        int x = 0;
        qint64 frequency = 0;
        QString label;
        int labelX = 0;
    };
    // A band bracket: its edges as offsets minus zoomPos (frequency frame) and its label's x.
    struct BandMark
    {
        double xLow = 0.0;
        double xHigh = 0.0;
        int labelX = 0;
        bool broadcast = false;
        int index = 0;
    };
    // A station point and whether it is under the mouse.
    struct StationMark
    {
        double x = 0.0;
        bool hovered = false;
        int index = 0;
    };
    // One quad of a waterfall column: texture set, screen rows and texture t at its top and bottom.
    struct WfQuad
    {
        int set = 0;
        float rowTop = 0.0f;
        float rowBottom = 0.0f;
        float tTop = 0.0f;
        float tBottom = 0.0f;
    };
    // The picture's placement: scale, shift and the quad drawn after the shift.
    struct PicturePlacement
    {
        double scale = 1.0;
        double shiftX = 0.0;
        double shiftY = 0.0;
        int quadWidth = 0;
        int quadHeight = 0;
    };

private:
    double pixelXOf(double offset) const;
    // Row textures across the span the bins fill (0: no waterfall).
    int waterfallTextures() const { return std::min(binCount / wfTextureSize, wfTexturesPerSet); }
    // Rows at the bottom the waterfall's lines will be copied over, 0 when they are not used.
    int waterfallLinesHeight() const;
    double spectrumBottom() const;
    int reduceTrace();
    void layOutTraceStretches(int n, double binsPerPoint);
    int fillTraceVertices();
    // The fill between the lowest top and the tops of k points, per stretch between two points:
    // a rectangle up to the lower top and a triangle on it up to the higher one (a software
    // rasteriser fills rectangles without edge tests, and small triangles with few). A run of
    // equal tops is one rectangle.
    void fillTracePieces(int k);
    void levelMarks(std::vector<LevelMark>& out) const;
    void freqMarks(std::vector<FreqMark>& out) const;
    void bandMarks(std::vector<BandMark>& out) const;
    int bandLabelX(qint64 lowHz, qint64 highHz, int textWidth) const;
    bool bandInSpan(qint64 lowHz, qint64 highHz) const;
    void stationMarks(const QList<Station>& stations, std::vector<StationMark>& out) const;
    bool stationHoverAllowed() const;
    void updateStationHover(bool memory);
    static int waterfallQuads(int wfRow, std::array<WfQuad, 3>& out);
    std::pair<float, float> waterfallLevels() const;
    PicturePlacement picturePlacement() const;
    void notchMarkerXs(std::vector<int>& out) const;
    int textWidthOf(const TextRole<OutlineGlyphText>& role, const QString& text) const;
    int lineHeightOf(const TextRole<OutlineGlyphText>& role) const;

    void rebuildBackgroundTexture();
    void drawBackground();
    void drawWaterfall();
    void drawWaterfallTextures(int textures);
    // The waterfall as pixel lines copied into the frame (WaterfallLines), brought up to date with
    // the rows completed since the last frame; a new view (size, span, zoom, row height) fills
    // them anew from the textures. Returns false where the context has no framebuffer blits: the
    // textures are drawn.
    bool drawWaterfallLines(int textures);
    // Draws the rows of the strips from the row textures into the lines' framebuffer.
    void drawWaterfallStrips(int textures, const std::vector<WaterfallLines::Strip>& strips, bool anew);
    void drawNotchFilters();
    void drawSpectrum();
    void drawLevelGrid();
    void drawFreqStrip();
    void drawFreqGrid();
    void drawBandMarks();
    void drawEibiStations();
    void drawMemoryStations();
    void drawStations(bool memory);
    void releaseGl();
    int pickObjectAt(QPoint pos);
    void drawVfoAOverlay();
    void drawVfoBOverlay();
    void drawHoverFeedback();

    // The overlays' texts, placed without GL (widths from the renderers, or the label font before
    // they exist): the VFO blocks, the cursor readout and the zoom handle's label.
    struct OverlayText
    {
        const TextRole<OutlineGlyphText>* role = nullptr;
        int x = 0;
        int y = 0; // bottom of the text's box
        int z = 0;
        QString text;
        bool replaceSeparators = false;
    };
    struct OverlayLayout
    {
        std::vector<OverlayText> texts;
        int tag = -1; // index of the RX/TX tag in texts, -1 when none is drawn
        bool bar = false;
        int barX = 0;
        int barY = 0;
        void clear()
        {
            texts.clear();
            tag = -1;
            bar = false;
        }
    };
    void vfoALayout(OverlayLayout& out) const;
    // VFO B's read-out beside its line, and moved past VFO A's where the two would meet (near an
    // edge both can end on the same side of their lines).
    void vfoBLayout(OverlayLayout& out) const;
    void vfoBLayoutBeside(OverlayLayout& out) const;
    // What a read-out's texts and S bar cover.
    QRect overlayBox(const OverlayLayout& layout) const;
    mutable OverlayLayout overlayScratch;
    void hoverLayout(OverlayLayout& out) const;
    QString vfoAFreqText() const;
    QString vfoBFreqText() const;
    QString vfoBEdgeText(bool high) const;
    // The offset (0.1 Hz) under the mouse, the frequency (Hz) and the level (dBm) the readout shows.
    qint64 mouseOffset() const;
    qint64 cursorFreqHz() const;
    double cursorLevel() const;
    QColor crossColor() const;
    QStringList notchReadout(int name) const;
    int smeterBarLength(int channel) const;
    void drawSmeterBar(int channel, int x, int y, float z);
    void drawOverlayTexts(const OverlayLayout& layout);
    void beginOverlayText();
    void endOverlayText();
    OverlayLayout overlayLayout;
    void setFrequencyFrame();

    QMetaObject::Connection contextGoneConnection;
    std::vector<LevelMark> levelMarkBuffer;
    std::vector<FreqMark> freqMarkBuffer;
    std::vector<BandMark> bandMarkBuffer;
    std::vector<StationMark> stationMarkBuffer;
    std::vector<int> notchMarkerBuffer;
    std::array<double, 4> traceLayout{}; // what the trace vertices' x and z were laid out for
    // The fill's lowest top: the strip stands on it, one quad fills the rest down to the edge.
    float traceFloor = 0.0f;
    // The trace's stretches: point k takes bins traceStarts[k] .. traceStarts[k + 1] - 1; the inner
    // points' stretches are traceWindow or up to twice as long. Laid out when bins or step change.
    std::vector<int> traceStarts = std::vector<int>(maxBins + 1);
    int traceStretchCount = 0;
    int traceWindow = 0;
    std::array<double, 2> traceStretchLayout{};
    AlignedFloats traceMaxA{maxBins};
    AlignedFloats traceMaxB{maxBins};
};
