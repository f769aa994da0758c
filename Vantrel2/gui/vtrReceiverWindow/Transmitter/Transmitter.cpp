// The transmitter window: its plots and dials in the form's places, the controls wired to their
// handlers and handed once to the manager, and the form's small slots.
#include "Transmitter.h"
#include "TransmitterForm.h"

#include "CheckedConnect.h"
#include "DeviceManagerAbstract.h"
#include "KorvaneDial.h"
#include "SignalAnalyzerGui.h"
#include "TxGuiProfileControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSpinBox>
#include <QWidgetAction>
#include <QtGlobal>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

using namespace txform;

namespace {

// The look every curve plot shares: grey background, white axes and labels, dotted grids.
QCustomPlot* makePlot(const char* name, QWidget* parent)
{
    auto* plot = new QCustomPlot(parent);
    plot->setObjectName(QLatin1String(name));
    // No legend is shown: its items would only be laid out on every replot.
    plot->setAutoAddPlottableToLegend(false);
    plot->setBackground(QBrush(QColor(80, 80, 80)));
    const QPen white(Qt::white, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    for (QCPAxis* axis : {plot->xAxis, plot->yAxis}) {
        axis->setBasePen(white);
        axis->setTickPen(white);
        axis->setSubTickPen(white);
        axis->setTickLabelColor(Qt::white);
        axis->grid()->setPen(QPen(QColor(140, 140, 140), 1, Qt::DotLine));
        axis->grid()->setSubGridPen(QPen(QColor(80, 80, 80), 1, Qt::DotLine));
        axis->grid()->setSubGridVisible(true);
        axis->grid()->setZeroLinePen(Qt::NoPen);
    }
    return plot;
}

// A plot of one curve, drawn yellow.
QCustomPlot* makeCurvePlot(const char* name, QWidget* parent, QSize size, QCPRange x, QCPRange y)
{
    QCustomPlot* plot = makePlot(name, parent);
    plot->setFixedSize(size);
    plot->xAxis->setRange(x);
    plot->yAxis->setRange(y);
    plot->addGraph()->setPen(QPen(Qt::yellow, 2));
    return plot;
}

// A logarithmic frequency axis labelled 20 .. 20k.
void useFrequencyAxis(QCustomPlot* plot, double upper)
{
    static const std::pair<double, const char*> ticks[] = {{20, "20"},    {50, "50"},   {100, "100"}, {200, "200"},
                                                           {500, "500"},  {1000, "1k"}, {2000, "2k"}, {5000, "5k"},
                                                           {10000, "10k"}, {20000, "20k"}};
    // A text ticker puts ticks only at the positions listed, so the labels stay 20, 50, 100 and so
    // on with no automatic ticks between them; on the axis that runs to 24000 the last label is
    // still 20k.
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    for (const auto& t : ticks)
        ticker->addTick(t.first, QLatin1String(t.second));
    plot->xAxis->setScaleType(QCPAxis::stLogarithmic);
    plot->xAxis->setTicker(ticker);
    // A logarithmic axis cannot reach zero, so it begins at 20, which is also the lowest frequency
    // in the grid that initView builds.
    plot->xAxis->setRange(20, upper);
    plot->yAxis->setRange(-20, 20);
}

// A graph whose line goes to the painter as separate segments in one call: a wide pen is then
// rasterised segment by segment instead of outlined as one path, at a fraction of the cost.
class SegmentGraph : public QCPGraph
{
public:
    using QCPGraph::QCPGraph;

protected:
    void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override
    {
        if (painter->pen().style() == Qt::NoPen || painter->pen().color().alpha() == 0)
            return;
        applyDefaultAntialiasingHint(painter);
        // Rebuilt from scratch on each draw; the vector is a member so that its memory can be
        // reused from one replot to the next, and mutable because the drawing method is const.
        m_segments.clear();
        for (int i = 1; i < lines.size(); ++i) {
            const QPointF& a = lines[i - 1];
            const QPointF& b = lines[i];
            // A NaN coordinate marks a gap: points 1, 2, NaN, 4, 5 give the segments 1-2 and 4-5
            // and nothing across the hole. An empty line or a single point gives no segment at
            // all.
            if (!qIsNaN(a.x()) && !qIsNaN(a.y()) && !qIsNaN(b.x()) && !qIsNaN(b.y()))
                m_segments.append(QLineF(a, b));
        }
        painter->drawLines(m_segments.constData(), m_segments.size());
    }

private:
    mutable QVector<QLineF> m_segments;
};

// Band or filter curves filled faintly down to 0 dB, then their total drawn in white.
void addResponseGraphs(QCustomPlot* plot, std::initializer_list<QColor> colours, QColor total)
{
    // Graph numbers follow the order of the colours, with the total added last: ten colours make
    // graphs 0 to 9 and total 10, five make 0 to 4 and total 5. Later graphs are drawn on top, so
    // the total stays visible over the fills.
    for (const QColor& c : colours) {
        QCPGraph* graph = plot->addGraph();
        graph->setPen(QPen(c, 1));
        QColor fill = c;
        fill.setAlpha(30);
        graph->setBrush(QBrush(fill));
        // The faint fill shows no edge: drawn without antialiasing, at a fraction of the cost.
        graph->setAntialiasedFill(false);
    }
    // The constructor registers the graph with the plot that the axes belong to, and that plot
    // then owns and deletes it, so no addGraph call is needed. The total gets no brush, only its
    // line.
    auto* sum = new SegmentGraph(plot->xAxis, plot->yAxis);
    sum->setPen(QPen(total, 2));
}

} // namespace

Transmitter::Transmitter(DeviceManagerAbstract* manager, unsigned int trx, QWidget* parent)
    : QWidget(parent), m_trx(trx), m_manager(manager)
{
    ui.setupUi(this);
    // The profile names go in before any signal is connected: filling an empty combo box moves its
    // index from -1 to 0, and after connectControls that move would run onEqualizerProfile or
    // onTxProcProfile as if the operator had picked a profile.
    ui.cbEqProfile->addItems(txEqualizerProfiles().txEqualizerProfileNames());
    ui.cbProcProfile->addItems(txProcProfiles().txProcProfileNames());
    // A null manager ends construction here with std::bad_alloc, before initView and
    // connectControls use the pointer. The destructor does not run in that case, and the analyzer
    // it deletes does not exist yet.
    if (!m_manager)
        qBadAlloc();
    ui.tabWidget->setCurrentIndex(0);
    initView();

    // Each curve is updated once by hand, because the signals wired below fire only when a control
    // changes. initView must have run, as it creates the plots and the frequency grid. The
    // arguments 0 and false select the int and bool overloads.
    updateNoiseGate(0);
    updateCompressor(0);
    updateClipper(false);
    updateFilters(false);
    updateEqualizer(false);
    updatePreProcCurve();

    // Connecting comes before pushing so that what the manager announces in answer to the pushed
    // values already reaches this window's slots.
    connectControls();
    pushControls();

    CHECKED_CONNECT(&m_equalizerReplotTimer, SIGNAL(timeout()), this, SLOT(replotEqualizer()));
    // The signal and reverb pages leave the tab widget; their controls stay wired.
    ui.tab_9->hide();
    // The second index is counted after this removal: with 9 tabs index 8 goes first, then 8 - 4 =
    // index 4. Both count from the end, so adding or moving a tab in the form changes which page
    // goes. removeTab does not delete the page, so the ui pointers to its controls stay valid.
    ui.tabWidget->removeTab(ui.tabWidget->count() - 1);
    ui.tab_10->hide();
    ui.tabWidget->removeTab(ui.tabWidget->count() - 4);
    CHECKED_CONNECT(&m_micProfileTimer, SIGNAL(timeout()), this, SLOT(onUpdateMicProfile()));
    // The timers start last, when the plots, lists and connections exist. 35 ms gives about 28
    // equalizer ticks a second, 500 ms gives two ticks a second for the microphone profile.
    m_equalizerReplotTimer.start(35);
    m_micProfileTimer.start(500);
}

Transmitter::~Transmitter()
{
    // The analyzer was created without a parent, so no widget deletes it. The menu's check box is
    // still alive here, since its action is a child that the base class deletes later, so a signal
    // sent to the box still has a receiver.
    delete m_analyzer;
}

QMenu* Transmitter::menu() const
{
    return m_profileControl->menu();
}

int Transmitter::indexOfItemText(const QComboBox* combo, const QString& text)
{
    // Exact, case-sensitive comparison; with duplicate texts the first index wins, and an empty
    // box or an unknown text gives -1, which a QComboBox takes as no selection.
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == text)
            return i;
    return -1;
}

void Transmitter::initView()
{
    m_profileControl = new TxGuiProfileControl(this);
    m_profileControl->init();
    m_profileControl->setList(txProcProfiles().txProcProfileNames());

    // Only the window with trx 0 gets the analyzer and its menu entry. In other windows the box is
    // not created, which is why setHideAnalyzer tests the pointer.
    if (m_trx == 0) {
        m_showAnalyzerBox = new QCheckBox(tr("Show analyzer"));
        m_showAnalyzerAction = new QWidgetAction(this);
        m_showAnalyzerAction->setDefaultWidget(m_showAnalyzerBox);
        m_analyzer = new SignalAnalyzerGui;
        m_analyzer->hide();
        QCheckBox* box = m_showAnalyzerBox;
        connect(box, &QCheckBox::toggled, this, &Transmitter::showAnalizer);
        // The box and the analyzer window follow each other. Ticking the box runs showAnalizer,
        // and the showed and closed signals set the box in turn; setChecked emits toggled only on
        // a real change, so the circle ends. The box is the context object, so these two
        // connections end with it.
        connect(m_analyzer, &SignalAnalyzerGui::closed, box, [box] { box->setChecked(false); });
        connect(m_analyzer, &SignalAnalyzerGui::showed, box, [box] { box->setChecked(true); });
        menu()->addSeparator();
        menu()->addAction(m_showAnalyzerAction);
    }

    currentMic = -1;
    micProfileModified = false;

    // The form's plain dials give way to dials dragged with a pinned pointer.
    auto replace = [this](QDial* Form::*member, int row, int column) {
        // The member pointer names one dial of the form, so the same steps serve the frequency and
        // the quality dials. The replacement is written back to that member at the end, and code
        // that uses ui later gets the new dial.
        QDial* old = ui.*member;
        const QString name = old->objectName();
        auto* dial = new KorvaneDial(ui.tabTransmitterEqualizer);
        dial->setObjectName(name);
        // The range must come before the value: a fresh dial runs from 0 to 99, so setting 300
        // first would store 99.
        dial->setRange(old->minimum(), old->maximum());
        dial->setPageStep(old->pageStep());
        dial->setValue(old->value());
        dial->setOrientation(old->orientation());
        dial->setNotchesVisible(old->notchesVisible());
        dial->setWrapping(old->wrapping());
        dial->setMaximumSize(40, 40);
        // Leaving its parent takes the old dial out of the grid as well, so the cell is free when
        // the new dial is added.
        old->setParent(nullptr);
        delete old;
        ui.gridLayout_8->addWidget(dial, row, column);
        ui.*member = dial;
    };
    // Frequency dials stand in row 4 with band 0 in column 2, so band 9 lands in column 11. This
    // has to run before the control lists, the event filter and the connections are set up, or
    // they would hold the deleted dials.
    for (int band = 0; band < Bands; ++band)
        replace(BandFreq[band], 4, band + 2);
    // The first and last bands have no quality dial, hence the loop from 1 to Bands - 2;
    // pushControls matches it with bands 2 to 9 in one-based numbers.
    for (int band = 1; band < Bands - 1; ++band)
        replace(BandQuality[band], 6, band + 2);

    // m_gainSliders and m_qualityDials tell eventFilter which reset applies. Together with the
    // frequency dials they make up m_equalizerControls, the list that connectControls wires to
    // updateEqualizer. The overall gain slider is in it beside the band sliders.
    m_gainSliders << ui.slParametricEqGain;
    for (int band = 0; band < Bands; ++band)
        m_gainSliders << ui.*BandGain[band];
    for (int band = 1; band < Bands - 1; ++band)
        m_qualityDials << ui.*BandQuality[band];
    for (QSlider* slider : qAsConst(m_gainSliders))
        m_equalizerControls << slider;
    for (int band = 0; band < Bands; ++band)
        m_equalizerControls << ui.*BandFreq[band];
    for (QDial* dial : qAsConst(m_qualityDials))
        m_equalizerControls << dial;
    for (QWidget* control : qAsConst(m_equalizerControls))
        control->installEventFilter(this);

    // The curve plots in the form's places.
    m_preProcPlot = makeCurvePlot("preProcPlot", this, {270, 270}, {-1.1, 1.1}, {-1.1, 1.1});
    ui.pLayoutPreProcGraphics->addWidget(m_preProcPlot);
    ui.pLayoutPreProcGraphics->addStretch();
    m_noiseGatePlot = makeCurvePlot("noiseGatePlot", this, {220, 180}, {-80, 5}, {-80, 5});
    ui.pLayNoisegate->addWidget(m_noiseGatePlot);
    ui.pLayNoisegate->addStretch();
    m_compressorPlot = makeCurvePlot("compressorPlot", this, {220, 180}, {-80, 5}, {-80, 5});
    ui.pLayComp->addWidget(m_compressorPlot);
    ui.pLayComp->addStretch();
    m_clipperSignalPlot = makeCurvePlot("clipperSignalPlot", this, {300, 180}, {0, 100}, {-1.2, 1.2});
    ui.pLayClipperPlotter->addWidget(m_clipperSignalPlot);
    m_clipperCurvePlot = makeCurvePlot("clipperCurvePlot", this, {220, 180}, {-20, 5}, {-20, 5});
    ui.pLayClipperPlotter->addWidget(m_clipperCurvePlot);
    m_equalizerPlot = makePlot("equalizerPlot", this);
    m_equalizerPlot->setFixedWidth(450);
    m_equalizerPlot->setMinimumHeight(200);
    useFrequencyAxis(m_equalizerPlot, 20000);
    addResponseGraphs(m_equalizerPlot,
                      {QColor(2, 71, 254), QColor(3, 145, 206), QColor(102, 176, 50), QColor(208, 234, 43),
                       QColor(254, 254, 51), QColor(250, 188, 2), QColor(251, 153, 2), QColor(253, 83, 8),
                       QColor(167, 25, 75), QColor(134, 1, 175)},
                      QColor(250, 250, 250));
    ui.vlParametricEq->addWidget(m_equalizerPlot);
    m_filtersPlot = makePlot("filtersPlot", this);
    m_filtersPlot->setFixedSize(450, 200);
    useFrequencyAxis(m_filtersPlot, 24000);
    addResponseGraphs(m_filtersPlot,
                      {QColor(3, 145, 206), QColor(102, 176, 50), QColor(254, 254, 51), QColor(251, 153, 2),
                       QColor(253, 83, 8)},
                      QColor(240, 240, 240));
    ui.layoutFiltersGraph->addWidget(m_filtersPlot);

    // Points at which the filter and equalizer responses are computed.
    m_frequencyGrid.clear();
    // 160 + 180 + 198 + 38 = 576 points, reserved at once. The four runs are 20 to 99.5 in steps
    // of 0.5, 100 to 995 in steps of 5, 100 to 9950 in steps of 50 and 1000 to 19500 in steps of
    // 500: the steps are finest at the low end, where the logarithmic axis spreads them widest.
    m_frequencyGrid.reserve(576);
    for (int i = 0; i < 160; ++i)
        m_frequencyGrid.push_back(20.0 + 0.5 * i);
    for (int i = 0; i < 180; ++i)
        m_frequencyGrid.push_back(100.0 + 5.0 * i);
    // This run overlaps the one before from 100 to 950 and the next from 1000 to 9500, so the
    // appended order is not ascending and some frequencies, such as 150 and 1500, appear twice.
    // The sort below puts them in order but keeps both copies.
    for (int i = 0; i < 198; ++i)
        m_frequencyGrid.push_back(100.0 + 50.0 * i);
    for (int i = 0; i < 38; ++i)
        m_frequencyGrid.push_back(1000.0 + 500.0 * i);
    // The plots take their points in frequency order; the cosines at each point are kept.
    std::vector<double> sorted = m_frequencyGrid;
    // Only the copy is sorted; m_frequencyGrid keeps the order in which it was built. Index i of
    // m_gridKeys, m_gridCosW and m_gridCos2W then refers to the same frequency.
    std::stable_sort(sorted.begin(), sorted.end());
    m_gridKeys = QVector<double>(sorted.begin(), sorted.end());
    m_gridCosW.resize(sorted.size());
    m_gridCos2W.resize(sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i) {
        // Angle per sample at a rate of 48000: 12000 gives w = pi/2, so cos w is 0 and cos 2w is
        // -1; 1000 gives about 0.1309, with cosines 0.9914 and 0.9659. The magnitude of a
        // second-order filter depends on frequency only through these two cosines, so keeping them
        // spares trigonometric calls at each point.
        const double w = 2.0 * M_PI * sorted[i] / 48000.0;
        m_gridCosW[i] = std::cos(w);
        m_gridCos2W[i] = std::cos(2.0 * w);
    }
    // The responses have one value per grid point and start at 0, a flat curve; their length must
    // stay equal to that of m_gridKeys.
    for (QVector<double>& r : m_responses)
        r = QVector<double>(m_gridKeys.size(), 0.0);
    m_responseSum = QVector<double>(m_gridKeys.size(), 0.0);

    // The manager's signal buffer and the window's two analyzer arrays get the same length, so
    // change the three together. This runs in each window, also where trx is not 0 and there is no
    // analyzer.
    m_manager->txSignalBuffer().resize(32768);
    m_analyzerSignal.resize(32768);
    m_analyzerSpectrum.resize(32768);

    // The clipper's type, knee and output gain have no effect: only enable and threshold show.
    for (QWidget* w : {static_cast<QWidget*>(ui.label_9), static_cast<QWidget*>(ui.cbClipperType),
                       static_cast<QWidget*>(ui.label_17), static_cast<QWidget*>(ui.sbClipperKnee),
                       static_cast<QWidget*>(ui.label_44), static_cast<QWidget*>(ui.sbClipperOutGain),
                       static_cast<QWidget*>(ui.pbClipperDefault)})
        w->hide();
}

namespace {
// A slot's string form built at run time (the form SLOT() gives).
QByteArray slot(const QByteArray& signature)
{
    // SLOT(x) puts a code digit before the signature text, and QObject::connect needs that digit
    // to tell a slot from a signal. slot("onFilter1Type(int)") thus yields the digit and then
    // onFilter1Type(int). The name is checked only at run time, so a slot renamed in the class
    // must be renamed in these strings too.
    return QByteArray::number(QSLOT_CODE) + signature;
}
} // namespace

void Transmitter::connectControls()
{
    // Qt calls the slots of one signal in the order of their connections, so the order of the
    // groups in this method matters: a control's curve update comes first, then its handler, then,
    // for the equalizer and AGC check boxes, a signal of this window.
    CHECKED_CONNECT(m_profileControl, SIGNAL(profileChanged(QString)), this, SLOT(onProcProfileSelect(QString)));
    CHECKED_CONNECT(m_profileControl, SIGNAL(profileAdded(QString)), this, SLOT(onProcProfileAdd(QString)));
    CHECKED_CONNECT(m_profileControl, SIGNAL(profileRemoved(QString)), this, SLOT(onProcProfileRemove(QString)));
    CHECKED_CONNECT(m_profileControl, SIGNAL(profileUpdated(QString)), this, SLOT(onProcProfileUpdate(QString)));
    // Curve updates run before the setters of the same controls.
    CHECKED_CONNECT(ui.sbNoiseGateRatio, SIGNAL(valueChanged(double)), this, SLOT(updateNoiseGate(double)));
    // The update slots are overloaded because a string connection needs a slot whose argument type
    // matches the signal's; whole-number and fractional spin boxes can so share one update.
    CHECKED_CONNECT(ui.sbNoiseGateThreshold, SIGNAL(valueChanged(int)), this, SLOT(updateNoiseGate(int)));
    CHECKED_CONNECT(ui.sbCompressorRatio, SIGNAL(valueChanged(double)), this, SLOT(updateCompressor(double)));
    CHECKED_CONNECT(ui.sbCompressorThreshold, SIGNAL(valueChanged(int)), this, SLOT(updateCompressor(int)));
    CHECKED_CONNECT(ui.sbCompressorKnee, SIGNAL(valueChanged(int)), this, SLOT(updateCompressor(int)));
    CHECKED_CONNECT(ui.sbCompressorAttack, SIGNAL(valueChanged(int)), this, SLOT(updateCompressor(int)));
    CHECKED_CONNECT(ui.sbCompressorRelease, SIGNAL(valueChanged(int)), this, SLOT(updateCompressor(int)));
    CHECKED_CONNECT(ui.cbCompressorType, SIGNAL(currentIndexChanged(int)), this, SLOT(updateCompressor(int)));
    CHECKED_CONNECT(ui.chbClipperEnable, SIGNAL(toggled(bool)), this, SLOT(updateClipper(bool)));
    CHECKED_CONNECT(ui.sbClipperThreshold, SIGNAL(valueChanged(int)), this, SLOT(updateClipper(int)));
    for (int f = 0; f < Filters; ++f) {
        CHECKED_CONNECT(ui.*FilterEnable[f], SIGNAL(toggled(bool)), this, SLOT(updateFilters(bool)));
        CHECKED_CONNECT(ui.*FilterType[f], SIGNAL(currentIndexChanged(int)), this, SLOT(updateFilters(int)));
        CHECKED_CONNECT(ui.*FilterFreq[f], SIGNAL(valueChanged(int)), this, SLOT(updateFilters(int)));
        CHECKED_CONNECT(ui.*FilterGain[f], SIGNAL(valueChanged(double)), this, SLOT(updateFilters(double)));
        CHECKED_CONNECT(ui.*FilterQuality[f], SIGNAL(valueChanged(double)), this, SLOT(updateFilters(double)));
    }
    // The list mixes sliders and dials as plain QWidget pointers. That works because a string
    // connection looks up valueChanged(int) on the real object at run time; a control without that
    // signal would compile here and fail when connected.
    for (QWidget* control : qAsConst(m_equalizerControls))
        CHECKED_CONNECT(control, SIGNAL(valueChanged(int)), this, SLOT(updateEqualizer(int)));

    // Table index 0 belongs to the slots numbered 1: f = 2 connects to onFilter3Enable,
    // onFilter3Type and so on. The byte array from slot() is a temporary, so its constData()
    // pointer is good only inside the one connect expression.
    for (int f = 0; f < Filters; ++f) {
        const QByteArray n = QByteArray::number(f + 1);
        CHECKED_CONNECT(ui.*FilterEnable[f], SIGNAL(toggled(bool)), this, slot("onFilter" + n + "Enable(bool)").constData());
        CHECKED_CONNECT(ui.*FilterType[f], SIGNAL(currentIndexChanged(int)), this, slot("onFilter" + n + "Type(int)").constData());
        CHECKED_CONNECT(ui.*FilterFreq[f], SIGNAL(valueChanged(int)), this, slot("onFilter" + n + "Freq(int)").constData());
        CHECKED_CONNECT(ui.*FilterGain[f], SIGNAL(valueChanged(double)), this, slot("onFilter" + n + "Gain(double)").constData());
        CHECKED_CONNECT(ui.*FilterQuality[f], SIGNAL(valueChanged(double)), this,
                        slot("onFilter" + n + "Quality(double)").constData());
    }

    CHECKED_CONNECT(ui.chbEqEnable, SIGNAL(toggled(bool)), this, SLOT(onEqualizerEnable(bool)));
    CHECKED_CONNECT(ui.chbEqEnable, SIGNAL(toggled(bool)), this, SIGNAL(equalizerEnableChanged(bool)));
    CHECKED_CONNECT(ui.slParametricEqGain, SIGNAL(valueChanged(int)), this, SLOT(onEqualizerGain(int)));
    for (int band = 0; band < Bands; ++band)
        CHECKED_CONNECT(ui.*BandGain[band], SIGNAL(valueChanged(int)), this,
                        slot("onEqualizerGainBand" + QByteArray::number(band + 1) + "(int)").constData());
    for (int band = 0; band < Bands; ++band)
        CHECKED_CONNECT(ui.*BandFreq[band], SIGNAL(valueChanged(int)), this,
                        slot("onEqualizerFreqBand" + QByteArray::number(band + 1) + "(int)").constData());
    for (int band = 1; band < Bands - 1; ++band)
        CHECKED_CONNECT(ui.*BandQuality[band], SIGNAL(valueChanged(int)), this,
                        slot("onEqualizerQualityBand" + QByteArray::number(band + 1) + "(int)").constData());

    CHECKED_CONNECT(ui.chbDcBlockEnable, SIGNAL(toggled(bool)), this, SLOT(onDcBlockEnable(bool)));
    CHECKED_CONNECT(ui.sbDcBlockTau, SIGNAL(valueChanged(int)), this, SLOT(onDcBlockTau(int)));
    CHECKED_CONNECT(ui.chbNoiseGateEnable, SIGNAL(toggled(bool)), this, SLOT(onNoiseGateEnable(bool)));
    CHECKED_CONNECT(ui.sbNoiseGateRatio, SIGNAL(valueChanged(double)), this, SLOT(onNoiseGateRatio(double)));
    CHECKED_CONNECT(ui.sbNoiseGateThreshold, SIGNAL(valueChanged(int)), this, SLOT(onNoiseGateThreshold(int)));
    CHECKED_CONNECT(ui.sbNoiseGateAttack, SIGNAL(valueChanged(int)), this, SLOT(onNoiseGateAttack(int)));
    CHECKED_CONNECT(ui.sbNoiseGateRelease, SIGNAL(valueChanged(int)), this, SLOT(onNoiseGateRelease(int)));
    CHECKED_CONNECT(ui.chbCompressorEnable, SIGNAL(toggled(bool)), this, SLOT(onCompressorEnable(bool)));
    CHECKED_CONNECT(ui.sbCompressorRatio, SIGNAL(valueChanged(double)), this, SLOT(onCompressorRatio(double)));
    CHECKED_CONNECT(ui.sbCompressorThreshold, SIGNAL(valueChanged(int)), this, SLOT(onCompressorThreshold(int)));
    CHECKED_CONNECT(ui.sbCompressorAttack, SIGNAL(valueChanged(int)), this, SLOT(onCompressorAttack(int)));
    CHECKED_CONNECT(ui.sbCompressorRelease, SIGNAL(valueChanged(int)), this, SLOT(onCompressorRelease(int)));
    CHECKED_CONNECT(ui.sbCompressorKnee, SIGNAL(valueChanged(int)), this, SLOT(onCompressorKnee(int)));
    CHECKED_CONNECT(ui.cbCompressorType, SIGNAL(currentIndexChanged(int)), this, SLOT(onCompressorType(int)));
    CHECKED_CONNECT(ui.chbAgcEnable, SIGNAL(toggled(bool)), this, SLOT(onAgcEnable(bool)));
    CHECKED_CONNECT(ui.sbAgcAttack, SIGNAL(valueChanged(double)), this, SLOT(onAgcAttack(double)));
    CHECKED_CONNECT(ui.sbAgcRelease, SIGNAL(valueChanged(int)), this, SLOT(onAgcRelease(int)));
    CHECKED_CONNECT(ui.sbAgcHangTime, SIGNAL(valueChanged(int)), this, SLOT(onAgcHangTime(int)));
    CHECKED_CONNECT(ui.sbAgcMaxAmplitude, SIGNAL(valueChanged(int)), this, SLOT(onAgcMaxAmplitude(int)));
    CHECKED_CONNECT(ui.chbLimiterEnable, SIGNAL(toggled(bool)), this, SLOT(onLimiterEnable(bool)));
    CHECKED_CONNECT(ui.sbLimiterAttack, SIGNAL(valueChanged(double)), this, SLOT(onLimiterAttack(double)));
    CHECKED_CONNECT(ui.sbLimiterRelease, SIGNAL(valueChanged(int)), this, SLOT(onLimiterRelease(int)));
    CHECKED_CONNECT(ui.sbLimiterHangTime, SIGNAL(valueChanged(int)), this, SLOT(onLimiterHangTime(int)));
    CHECKED_CONNECT(ui.sbLimiterInputBoost, SIGNAL(valueChanged(int)), this, SLOT(onLimiterInputBoost(int)));
    CHECKED_CONNECT(ui.sbLimiterMaxAmplitude, SIGNAL(valueChanged(int)), this, SLOT(onLimiterMaxAmplitude(int)));
    CHECKED_CONNECT(ui.chbClipperEnable, SIGNAL(toggled(bool)), this, SLOT(onClipperEnable(bool)));
    CHECKED_CONNECT(ui.sbClipperThreshold, SIGNAL(valueChanged(int)), this, SLOT(onClipperThreshold(int)));

    // The way back: what the manager announces here goes to slots of this window. Several of the
    // signals carry uint, which a string connection will not match with a control's setValue(int),
    // so such values need a slot in between.
    CHECKED_CONNECT(m_manager, SIGNAL(txDcBlockEnableChanged(bool)), this, SLOT(onDcBlockEnable2(bool)));
    CHECKED_CONNECT(m_manager, SIGNAL(txDcBlockTauChanged(uint)), this, SLOT(onDcBlockTau2(uint)));
    CHECKED_CONNECT(m_manager, SIGNAL(txNoiseGateEnableChanged(bool)), this, SLOT(onNoiseGateEnable2(bool)));
    CHECKED_CONNECT(m_manager, SIGNAL(txNoiseGateRatioChanged(double)), this, SLOT(onNoiseGateRatio2(double)));
    CHECKED_CONNECT(m_manager, SIGNAL(txNoiseGateThresholdChanged(int)), this, SLOT(onNoiseGateThreshold2(int)));
    CHECKED_CONNECT(m_manager, SIGNAL(txNoiseGateAttackChanged(uint)), this, SLOT(onNoiseGateAttack2(uint)));
    CHECKED_CONNECT(m_manager, SIGNAL(txNoiseGateReleaseChanged(uint)), this, SLOT(onNoiseGateRelease2(uint)));
    CHECKED_CONNECT(m_manager, SIGNAL(txCompressorEnableChanged(bool)), this, SLOT(onCompressorEnable2(bool)));
    CHECKED_CONNECT(m_manager, SIGNAL(txCompressorRatioChanged(double)), this, SLOT(onCompressorRatio2(double)));
    CHECKED_CONNECT(m_manager, SIGNAL(txCompressorThresholdChanged(int)), this, SLOT(onCompressorThreshold2(int)));
    CHECKED_CONNECT(m_manager, SIGNAL(txCompressorAttackChanged(uint)), this, SLOT(onCompressorAttack2(uint)));
    CHECKED_CONNECT(m_manager, SIGNAL(txCompressorReleaseChanged(uint)), this, SLOT(onCompressorRelease2(uint)));
    CHECKED_CONNECT(m_manager, SIGNAL(txCompressorTypeChanged(uint)), this, SLOT(onCompressorType2(uint)));
    CHECKED_CONNECT(m_manager, SIGNAL(txCompressorKneeChanged(uint)), this, SLOT(onCompressorKnee2(uint)));
    CHECKED_CONNECT(m_manager, SIGNAL(txAgcEnableChanged(bool)), this, SLOT(onAgcEnable2(bool)));
    CHECKED_CONNECT(m_manager, SIGNAL(txAgcAttackChanged(double)), this, SLOT(onAgcAttack2(double)));
    CHECKED_CONNECT(m_manager, SIGNAL(txAgcReleaseChanged(uint)), this, SLOT(onAgcRelease2(uint)));
    CHECKED_CONNECT(m_manager, SIGNAL(txAgcHangTimeChanged(uint)), this, SLOT(onAgcHangTime2(uint)));
    CHECKED_CONNECT(m_manager, SIGNAL(txAgcMaxAmplitudeChanged(int)), this, SLOT(onAgcMaxAmplitude2(int)));
    CHECKED_CONNECT(m_manager, SIGNAL(txLimiterEnableChanged(bool)), this, SLOT(onLimiterEnable2(bool)));
    CHECKED_CONNECT(m_manager, SIGNAL(txLimiterAttackChanged(double)), this, SLOT(onLimiterAttack2(double)));
    CHECKED_CONNECT(m_manager, SIGNAL(txLimiterReleaseChanged(uint)), this, SLOT(onLimiterRelease2(uint)));
    CHECKED_CONNECT(m_manager, SIGNAL(txLimiterHangTimeChanged(uint)), this, SLOT(onLimiterHangTime2(uint)));
    CHECKED_CONNECT(m_manager, SIGNAL(txLimiterInputBoostChanged(int)), this, SLOT(onLimiterInputBoost2(int)));
    CHECKED_CONNECT(m_manager, SIGNAL(txLimiterMaxAmplitudeChanged(int)), this, SLOT(onLimiterMaxAmplitude2(int)));
    CHECKED_CONNECT(m_manager, SIGNAL(txClipperEnableChanged(bool)), this, SLOT(onClipperEnable2(bool)));
    CHECKED_CONNECT(m_manager, SIGNAL(txClipperTypeChanged(uint)), this, SLOT(onClipperType2(uint)));
    CHECKED_CONNECT(m_manager, SIGNAL(txClipperKneeChanged(double)), this, SLOT(onClipperKnee2(double)));
    CHECKED_CONNECT(m_manager, SIGNAL(txClipperThresholdChanged(int)), this, SLOT(onClipperThreshold2(int)));
    CHECKED_CONNECT(m_manager, SIGNAL(txClipperOutGainChanged(double)), this, SLOT(onClipperOutGain2(double)));
    CHECKED_CONNECT(m_manager, SIGNAL(txFilterEnableChanged(uint,bool)), this, SLOT(onFilterEnable(uint,bool)));
    CHECKED_CONNECT(m_manager, SIGNAL(txFilterTypeChanged(uint,uint)), this, SLOT(onFilterType(uint,uint)));
    CHECKED_CONNECT(m_manager, SIGNAL(txFilterFreqChanged(uint,double)), this, SLOT(onFilterFreq(uint,double)));
    CHECKED_CONNECT(m_manager, SIGNAL(txFilterQualityChanged(uint,double)), this, SLOT(onFilterQuality(uint,double)));
    CHECKED_CONNECT(m_manager, SIGNAL(txFilterGainChanged(uint,double)), this, SLOT(onFilterGain(uint,double)));

    CHECKED_CONNECT(ui.pbDcDefault, SIGNAL(clicked()), this, SLOT(onDcBlockDefault()));
    CHECKED_CONNECT(ui.pbNiseGateDefault, SIGNAL(clicked()), this, SLOT(onNoiseGateDefault()));
    CHECKED_CONNECT(ui.pbCompressorDefault, SIGNAL(clicked()), this, SLOT(onCompressorDefault()));
    CHECKED_CONNECT(ui.pbClipperDefault, SIGNAL(clicked()), this, SLOT(onClipperDefault()));
    CHECKED_CONNECT(ui.pbAgcDefault, SIGNAL(clicked()), this, SLOT(onAgcDefault()));
    CHECKED_CONNECT(ui.pbLimiterDefault, SIGNAL(clicked()), this, SLOT(onLimiterDefault()));
    CHECKED_CONNECT(ui.pbTxEqualizerDefault, SIGNAL(clicked()), this, SLOT(onEqualizerDefault()));
    CHECKED_CONNECT(ui.dsbReverbEnable, SIGNAL(toggled(bool)), this, SLOT(onReverbEnable(bool)));
    CHECKED_CONNECT(ui.dsbReverbMix, SIGNAL(valueChanged(double)), this, SLOT(onReverbMix(double)));
    CHECKED_CONNECT(ui.dsbReverbDelay, SIGNAL(valueChanged(double)), this, SLOT(onReverbPreDelay(double)));
    CHECKED_CONNECT(ui.dsbReverbEarlyMix, SIGNAL(valueChanged(double)), this, SLOT(onReverbEarlyMix(double)));
    CHECKED_CONNECT(ui.dsbReverbRoomSize, SIGNAL(valueChanged(double)), this, SLOT(onReverbRoomSize(double)));
    CHECKED_CONNECT(ui.dsbReverbDensity, SIGNAL(valueChanged(double)), this, SLOT(onReverbDensity(double)));
    CHECKED_CONNECT(ui.dsbReverbFreqBand, SIGNAL(valueChanged(double)), this, SLOT(onReverbFreqBand(double)));
    CHECKED_CONNECT(ui.dsbReverbFreqDump, SIGNAL(valueChanged(double)), this, SLOT(onReverbFreqDump(double)));
    CHECKED_CONNECT(ui.dsbReverbDecay, SIGNAL(valueChanged(double)), this, SLOT(onReverbDecay(double)));
    CHECKED_CONNECT(ui.dsbReverbGain, SIGNAL(valueChanged(double)), this, SLOT(onReverbGain(double)));
    CHECKED_CONNECT(ui.chbRotatorEnable, SIGNAL(toggled(bool)), this, SLOT(onRotatorEnable(bool)));
    CHECKED_CONNECT(ui.sbRotatorFreq, SIGNAL(valueChanged(int)), this, SLOT(onRotatorFreq(int)));
    CHECKED_CONNECT(ui.sbRotatorTaps, SIGNAL(valueChanged(int)), this, SLOT(onRotatorTaps(int)));

    // These signals carry the types the controls accept, so they go straight to setChecked,
    // setValue or setCurrentIndex. The control then emits its own change signal only if the value
    // differs from the one it had, which ends the loop between manager and control. A box that
    // rounds calls the handler with its own result: 0.126 in a box with two decimals comes back as
    // 0.13.
    CHECKED_CONNECT(m_manager, SIGNAL(txReverbEnableChanged(bool)), ui.dsbReverbEnable, SLOT(setChecked(bool)));
    CHECKED_CONNECT(m_manager, SIGNAL(txReverbMixChanged(double)), ui.dsbReverbMix, SLOT(setValue(double)));
    CHECKED_CONNECT(m_manager, SIGNAL(txReverbPreDelayChanged(double)), ui.dsbReverbDelay, SLOT(setValue(double)));
    CHECKED_CONNECT(m_manager, SIGNAL(txReverbEarlyMixChanged(double)), ui.dsbReverbEarlyMix, SLOT(setValue(double)));
    CHECKED_CONNECT(m_manager, SIGNAL(txReverbRoomSizeChanged(double)), ui.dsbReverbRoomSize, SLOT(setValue(double)));
    CHECKED_CONNECT(m_manager, SIGNAL(txReverbDensityChanged(double)), ui.dsbReverbDensity, SLOT(setValue(double)));
    CHECKED_CONNECT(m_manager, SIGNAL(txReverbFreqBandChanged(double)), ui.dsbReverbFreqBand, SLOT(setValue(double)));
    CHECKED_CONNECT(m_manager, SIGNAL(txReverbFreqDumpChanged(double)), ui.dsbReverbFreqDump, SLOT(setValue(double)));
    CHECKED_CONNECT(m_manager, SIGNAL(txReverbDecayChanged(double)), ui.dsbReverbDecay, SLOT(setValue(double)));
    CHECKED_CONNECT(m_manager, SIGNAL(txReverbGainChanged(double)), ui.dsbReverbGain, SLOT(setValue(double)));
    CHECKED_CONNECT(m_manager, SIGNAL(txRotatorEnableChanged(bool)), ui.chbRotatorEnable, SLOT(setChecked(bool)));
    CHECKED_CONNECT(m_manager, SIGNAL(txRotatorTapsChanged(int)), ui.sbRotatorTaps, SLOT(setValue(int)));
    CHECKED_CONNECT(m_manager, SIGNAL(txRotatorFreqChanged(int)), ui.sbRotatorFreq, SLOT(setValue(int)));
    CHECKED_CONNECT(m_manager, SIGNAL(txPreProcEnableChanged(bool)), ui.chbPreProcEnable, SLOT(setChecked(bool)));
    CHECKED_CONNECT(m_manager, SIGNAL(txPreProcAttackChanged(int)), ui.sbPreProcAttack, SLOT(setValue(int)));
    CHECKED_CONNECT(m_manager, SIGNAL(txPreProcReleaseChanged(int)), ui.sbPreProcRelease, SLOT(setValue(int)));
    CHECKED_CONNECT(m_manager, SIGNAL(txPreProcBoostChanged(int)), ui.sbPreProcBoost, SLOT(setValue(int)));
    CHECKED_CONNECT(m_manager, SIGNAL(txPreProcModeChanged(int)), ui.cbPreProcType, SLOT(setCurrentIndex(int)));

    CHECKED_CONNECT(m_manager, SIGNAL(txEqualizerEnableChanged(bool)), this, SLOT(onEqualizerEnable2(bool)));
    CHECKED_CONNECT(m_manager, SIGNAL(txEqualizerGainChanged(double)), this, SLOT(onEqualizerGain2(double)));
    CHECKED_CONNECT(m_manager, SIGNAL(txEqualizerBandGainChanged(uint,double)), this, SLOT(onEqualizerBandGain2(uint,double)));
    CHECKED_CONNECT(m_manager, SIGNAL(txEqualizerBandFreqChanged(uint,double)), this, SLOT(onEqualizerBandFreq2(uint,double)));
    CHECKED_CONNECT(m_manager, SIGNAL(txEqualizerBandQualityChanged(uint,double)), this, SLOT(onEqualizerBandQuality2(uint,double)));
    // currentIndexChanged also fires when code moves the index, not just on the operator's choice,
    // so a later change to the index of either profile box reaches its handler unless signals are
    // blocked.
    CHECKED_CONNECT(ui.cbEqProfile, SIGNAL(currentIndexChanged(int)), this, SLOT(onEqualizerProfile(int)));
    CHECKED_CONNECT(m_manager, SIGNAL(txEqualizerProfileChanged(int)), this, SLOT(onEqualizerProfile2(int)));
    CHECKED_CONNECT(ui.pbEqRemove, SIGNAL(clicked()), this, SLOT(onEqualizerDelete()));
    CHECKED_CONNECT(ui.pbEqReplace, SIGNAL(clicked()), this, SLOT(onEqualizerReplace()));
    CHECKED_CONNECT(ui.chbAgcEnable, SIGNAL(toggled(bool)), this, SIGNAL(agcEnableChanged(bool)));
    CHECKED_CONNECT(ui.cbProcProfile, SIGNAL(currentIndexChanged(int)), this, SLOT(onTxProcProfile(int)));
    CHECKED_CONNECT(m_manager, SIGNAL(txProcProfileChanged(int)), this, SLOT(onTxProcProfile2(int)));
    CHECKED_CONNECT(ui.pbProcProfileRemove, SIGNAL(clicked()), this, SLOT(onTxProcDelete()));
    CHECKED_CONNECT(ui.pbProcProfileReplace, SIGNAL(clicked()), this, SLOT(onTxProcReplace()));
    CHECKED_CONNECT(ui.pbImport, SIGNAL(clicked()), this, SLOT(onReadProfileFromFile()));
    CHECKED_CONNECT(ui.pbExport, SIGNAL(clicked()), this, SLOT(onWriteProfileToFile()));
    CHECKED_CONNECT(ui.chbPreProcEnable, SIGNAL(toggled(bool)), this, SLOT(onPreProcEnable(bool)));
    CHECKED_CONNECT(ui.cbPreProcType, SIGNAL(currentIndexChanged(int)), this, SLOT(onPreProcMode(int)));
    CHECKED_CONNECT(ui.sbPreProcAttack, SIGNAL(valueChanged(int)), this, SLOT(onPreProcAttack(int)));
    CHECKED_CONNECT(ui.sbPreProcRelease, SIGNAL(valueChanged(int)), this, SLOT(onPreProcRelease(int)));
    CHECKED_CONNECT(ui.sbPreProcBoost, SIGNAL(valueChanged(int)), this, SLOT(onPreProcBoost(int)));

    connect(ui.pbRotatordefault, &QPushButton::clicked, this, &Transmitter::onRotatorDefault);
    connect(ui.pbPreProcDefault, &QPushButton::clicked, this, &Transmitter::onPreprocDefault);
    // A profile named by the manager becomes the current one; the window is the context, so the
    // connection ends with the window.
    connect(m_manager, &DeviceManagerAbstract::txProfileChanged, this,
            [this](const QString& name) { onProcProfileSelect(name); });
}

// The controls' values handed once to the manager, which announces only what differs.
void Transmitter::pushControls()
{
    // The handlers are called directly since a control that still has its form value emits no
    // signal. Going through the handlers, not the manager, keeps form values and later edits on
    // one path. The connections already exist, so the manager's answers can arrive while this
    // method is still running.
    onDcBlockEnable(ui.chbDcBlockEnable->isChecked());
    onDcBlockTau(ui.sbDcBlockTau->value());
    onNoiseGateEnable(ui.chbNoiseGateEnable->isChecked());
    onNoiseGateRatio(ui.sbNoiseGateRatio->value());
    onNoiseGateThreshold(ui.sbNoiseGateThreshold->value());
    onNoiseGateAttack(ui.sbNoiseGateAttack->value());
    onNoiseGateRelease(ui.sbNoiseGateRelease->value());
    onCompressorEnable(ui.chbCompressorEnable->isChecked());
    onCompressorRatio(ui.sbCompressorRatio->value());
    onCompressorThreshold(ui.sbCompressorThreshold->value());
    onCompressorAttack(ui.sbCompressorAttack->value());
    onCompressorRelease(ui.sbCompressorRelease->value());
    onCompressorType(ui.cbCompressorType->currentIndex());
    onCompressorKnee(ui.sbCompressorKnee->value());
    onAgcEnable(ui.chbAgcEnable->isChecked());
    onAgcAttack(ui.sbAgcAttack->value());
    onAgcRelease(ui.sbAgcRelease->value());
    onAgcHangTime(ui.sbAgcHangTime->value());
    onAgcMaxAmplitude(ui.sbAgcMaxAmplitude->value());
    onLimiterEnable(ui.chbLimiterEnable->isChecked());
    onLimiterAttack(ui.sbLimiterAttack->value());
    onLimiterRelease(ui.sbLimiterRelease->value());
    onLimiterHangTime(ui.sbLimiterHangTime->value());
    onLimiterInputBoost(ui.sbLimiterInputBoost->value());
    onLimiterMaxAmplitude(ui.sbLimiterMaxAmplitude->value());
    onClipperEnable(ui.chbClipperEnable->isChecked());
    onEqualizerEnable(ui.chbEqEnable->isChecked());
    onEqualizerGain(ui.slParametricEqGain->value());
    onEqualizerGainBand1(ui.slParametricEqBand_1->value());
    onEqualizerGainBand2(ui.slParametricEqBand_2->value());
    onEqualizerGainBand3(ui.slParametricEqBand_3->value());
    onEqualizerGainBand4(ui.slParametricEqBand_4->value());
    onEqualizerGainBand5(ui.slParametricEqBand_5->value());
    onEqualizerGainBand6(ui.slParametricEqBand_6->value());
    onEqualizerGainBand7(ui.slParametricEqBand_7->value());
    onEqualizerGainBand8(ui.slParametricEqBand_8->value());
    onEqualizerGainBand9(ui.slParametricEqBand_9->value());
    onEqualizerGainBand10(ui.slParametricEqBand_10->value());
    onEqualizerFreqBand1(ui.slParametricEqFreq_1->value());
    onEqualizerFreqBand2(ui.slParametricEqFreq_2->value());
    onEqualizerFreqBand3(ui.slParametricEqFreq_3->value());
    onEqualizerFreqBand4(ui.slParametricEqFreq_4->value());
    onEqualizerFreqBand5(ui.slParametricEqFreq_5->value());
    onEqualizerFreqBand6(ui.slParametricEqFreq_6->value());
    onEqualizerFreqBand7(ui.slParametricEqFreq_7->value());
    onEqualizerFreqBand8(ui.slParametricEqFreq_8->value());
    onEqualizerFreqBand9(ui.slParametricEqFreq_9->value());
    onEqualizerFreqBand10(ui.slParametricEqFreq_10->value());
    // Quality covers bands 2 to 9 only, as in the loops that replace and connect the dials.
    onEqualizerQualityBand2(ui.slParametricEqQuality_2->value());
    onEqualizerQualityBand3(ui.slParametricEqQuality_3->value());
    onEqualizerQualityBand4(ui.slParametricEqQuality_4->value());
    onEqualizerQualityBand5(ui.slParametricEqQuality_5->value());
    onEqualizerQualityBand6(ui.slParametricEqQuality_6->value());
    onEqualizerQualityBand7(ui.slParametricEqQuality_7->value());
    onEqualizerQualityBand8(ui.slParametricEqQuality_8->value());
    onEqualizerQualityBand9(ui.slParametricEqQuality_9->value());
    onPreProcEnable(ui.chbPreProcEnable->isChecked());
    onPreProcAttack(ui.sbPreProcAttack->value());
    onPreProcRelease(ui.sbPreProcRelease->value());
    onPreProcBoost(ui.sbPreProcBoost->value());
    onPreProcMode(ui.cbPreProcType->currentIndex());
}

bool Transmitter::eventFilter(QObject* watched, QEvent* event)
{
    // The type test comes first because the cast to QMouseEvent holds only for mouse events.
    // Releases of other buttons pass through untouched.
    if (event->type() != QEvent::MouseButtonRelease
        || static_cast<QMouseEvent*>(event)->button() != Qt::RightButton)
        return false;
    for (QSlider* slider : qAsConst(m_gainSliders))
        if (slider == watched) {
            // setValue emits valueChanged, so the reset reaches the curve update and the handler
            // just as a drag to 0 would; on a slider already at 0 nothing is emitted.
            slider->setValue(0);
            return false;
        }
    for (QDial* dial : qAsConst(m_qualityDials))
        if (dial == watched) {
            // Returning false after this matters for the dials: a press hides the pointer in
            // KorvaneDial, and its mouseReleaseEvent shows it again. Swallowing the event here
            // would leave the pointer hidden over the dial. That release handler does not touch
            // the value, so the reset stands.
            dial->setValue(ResetQualityDial);
            return false;
        }
    // Frequency dials differ in that each band has its own reset position, taken from
    // ResetFreqDial by band index.
    for (int band = 0; band < Bands; ++band)
        if (ui.*BandFreq[band] == watched) {
            (ui.*BandFreq[band])->setValue(ResetFreqDial[band]);
            return false;
        }
    return false;
}

void Transmitter::setHideAnalyzer()
{
    // The box exists only for trx 0; elsewhere the call does nothing. Unticking it goes through
    // toggled to showAnalizer; when it is already unticked nothing happens.
    if (m_showAnalyzerBox)
        m_showAnalyzerBox->setChecked(false);
}

void Transmitter::setEqualizerEnable(bool value)
{
    // The state is set on the check box, not on the manager, so the box, onEqualizerEnable and
    // equalizerEnableChanged stay in step. Setting the state it already has emits nothing, so a
    // caller that answers equalizerEnableChanged with this method does not start an endless loop.
    ui.chbEqEnable->setChecked(value);
}

void Transmitter::updateTabText()
{
    // A different text and back makes the tab bar and the boxes size themselves again.
    for (int i = 0; i < ui.tabWidget->count(); ++i) {
        const QString text = ui.tabWidget->tabText(i);
        ui.tabWidget->setTabText(i, QString());
        ui.tabWidget->setTabText(i, text);
    }
    for (QComboBox* combo : {ui.cbFilterType_1, ui.cbFilterType_2, ui.cbFilterType_3, ui.cbFilterType_4,
                             ui.cbFilterType_5, ui.cbEqProfile, ui.cbClipperType, ui.cbCompressorType,
                             ui.cbProcProfile})
        for (int i = 0; i < combo->count(); ++i) {
            // Only the item's text changes, not the current index, so currentIndexChanged is not
            // emitted and neither the type nor the profile handlers run while the texts are
            // swapped.
            const QString text = combo->itemText(i);
            combo->setItemText(i, QStringLiteral("  "));
            combo->setItemText(i, text);
        }
    for (int f = 0; f < Filters; ++f) {
        // Each type box takes its width from the first filter's frequency box, so they line up: 61
        // pixels give int(61 + 30.5) = 91. It is a minimum, so the layout can still make a box
        // wider.
        const int w = ui.sbFilterFreq_1->width();
        (ui.*FilterType[f])->setMinimumWidth(int(w + 0.5 * w));
    }
}

void Transmitter::on4K(bool)
{
    // The flag is ignored: the texts are set anew on a switch in either direction.
    updateTabText();
}

void Transmitter::setAgcEnable(bool value)
{
    // Like setEqualizerEnable, this goes through the box, so onAgcEnable and agcEnableChanged
    // follow on a real change only.
    ui.chbAgcEnable->setChecked(value);
}

void Transmitter::onRenderAudioSignal() {}
