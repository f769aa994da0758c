#include "Transmitter.h"

#include "CheckedConnect.h"
#include "ConfigDirectory.h"
#include "DeviceManagerAbstract.h"
#include "IniVariants.h"
#include "KorvaneDial.h"
#include "SignalAnalyzerGui.h"
#include "TxGuiProfileControl.h"
#include "PromptService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryFile>
#include <QHash>
#include <QSpinBox>
#include <QWidgetAction>
#include <QtGlobal>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

using Form = Ui_Transmitter;

constexpr int Bands = 10;
constexpr int Filters = 5;
// Frequency dial values of the bands' nominal frequencies (1000 log10 of 60 .. 10000 Hz, cut).
constexpr int ResetFreqDial[Bands] = {1778, 2230, 2491, 2778, 3000, 3301, 3602, 3778, 3903, 4000};
constexpr int ResetQualityDial = 200;

QSlider* Form::* const BandGain[Bands] = {&Form::slParametricEqBand_1, &Form::slParametricEqBand_2, &Form::slParametricEqBand_3,
                                        &Form::slParametricEqBand_4, &Form::slParametricEqBand_5, &Form::slParametricEqBand_6,
                                        &Form::slParametricEqBand_7, &Form::slParametricEqBand_8, &Form::slParametricEqBand_9,
                                        &Form::slParametricEqBand_10};
QDial* Form::* const BandFreq[Bands] = {&Form::slParametricEqFreq_1, &Form::slParametricEqFreq_2, &Form::slParametricEqFreq_3,
                                      &Form::slParametricEqFreq_4, &Form::slParametricEqFreq_5, &Form::slParametricEqFreq_6,
                                      &Form::slParametricEqFreq_7, &Form::slParametricEqFreq_8, &Form::slParametricEqFreq_9,
                                      &Form::slParametricEqFreq_10};
// Bands 2 to 9; bands 1 and 10 have none.
QDial* Form::* const BandQuality[Bands] = {nullptr, &Form::slParametricEqQuality_2, &Form::slParametricEqQuality_3,
                                         &Form::slParametricEqQuality_4, &Form::slParametricEqQuality_5,
                                         &Form::slParametricEqQuality_6, &Form::slParametricEqQuality_7,
                                         &Form::slParametricEqQuality_8, &Form::slParametricEqQuality_9, nullptr};
QLabel* Form::* const BandGainLabel[Bands] = {
    &Form::lbEqualizerBandGain_1, &Form::lbEqualizerBandGain_2, &Form::lbEqualizerBandGain_3, &Form::lbEqualizerBandGain_4,
    &Form::lbEqualizerBandGain_5, &Form::lbEqualizerBandGain_6, &Form::lbEqualizerBandGain_7, &Form::lbEqualizerBandGain_8,
    &Form::lbEqualizerBandGain_9, &Form::lbEqualizerBandGain_10};
QLabel* Form::* const BandFreqLabel[Bands] = {
    &Form::lbEqualizerBandFreq_1, &Form::lbEqualizerBandFreq_2, &Form::lbEqualizerBandFreq_3, &Form::lbEqualizerBandFreq_4,
    &Form::lbEqualizerBandFreq_5, &Form::lbEqualizerBandFreq_6, &Form::lbEqualizerBandFreq_7, &Form::lbEqualizerBandFreq_8,
    &Form::lbEqualizerBandFreq_9, &Form::lbEqualizerBandFreq_10};
QLabel* Form::* const BandQualityLabel[Bands] = {
    nullptr, &Form::lbEqualizerBandQuality_2, &Form::lbEqualizerBandQuality_3, &Form::lbEqualizerBandQuality_4,
    &Form::lbEqualizerBandQuality_5, &Form::lbEqualizerBandQuality_6, &Form::lbEqualizerBandQuality_7,
    &Form::lbEqualizerBandQuality_8, &Form::lbEqualizerBandQuality_9, nullptr};
QCheckBox* Form::* const FilterEnable[Filters] = {&Form::chbEnableFilter_1, &Form::chbEnableFilter_2, &Form::chbEnableFilter_3,
                                                &Form::chbEnableFilter_4, &Form::chbEnableFilter_5};
QComboBox* Form::* const FilterType[Filters] = {&Form::cbFilterType_1, &Form::cbFilterType_2, &Form::cbFilterType_3,
                                              &Form::cbFilterType_4, &Form::cbFilterType_5};
QSpinBox* Form::* const FilterFreq[Filters] = {&Form::sbFilterFreq_1, &Form::sbFilterFreq_2, &Form::sbFilterFreq_3,
                                             &Form::sbFilterFreq_4, &Form::sbFilterFreq_5};
QDoubleSpinBox* Form::* const FilterQuality[Filters] = {&Form::sbFilterQuality_1, &Form::sbFilterQuality_2,
                                                      &Form::sbFilterQuality_3, &Form::sbFilterQuality_4,
                                                      &Form::sbFilterQuality_5};
QDoubleSpinBox* Form::* const FilterGain[Filters] = {&Form::sbFilterGain_1, &Form::sbFilterGain_2, &Form::sbFilterGain_3,
                                                   &Form::sbFilterGain_4, &Form::sbFilterGain_5};

QString gainText(int db)
{
    return QString::number(db) + QStringLiteral("dB");
}

// A band frequency as the label shows it: 170, 4.00K, 20.0K.
QString frequencyText(double hz)
{
    const int b = int(hz);
    if (b < 1000)
        return QString::number(b);
    return QString::number(b / 1000.0, 'f', b < 10000 ? 2 : 1) + QLatin1Char('K');
}

double reverbValue(double v)
{
    return std::clamp(v, 0.01, 1.0);
}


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
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    for (const auto& t : ticks)
        ticker->addTick(t.first, QLatin1String(t.second));
    plot->xAxis->setScaleType(QCPAxis::stLogarithmic);
    plot->xAxis->setTicker(ticker);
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
        m_segments.clear();
        for (int i = 1; i < lines.size(); ++i) {
            const QPointF& a = lines[i - 1];
            const QPointF& b = lines[i];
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
    for (const QColor& c : colours) {
        QCPGraph* graph = plot->addGraph();
        graph->setPen(QPen(c, 1));
        QColor fill = c;
        fill.setAlpha(30);
        graph->setBrush(QBrush(fill));
        // The faint fill shows no edge: drawn without antialiasing, at a fraction of the cost.
        graph->setAntialiasedFill(false);
    }
    auto* sum = new SegmentGraph(plot->xAxis, plot->yAxis);
    sum->setPen(QPen(total, 2));
}

} // namespace

Transmitter::Transmitter(DeviceManagerAbstract* manager, unsigned int trx, QWidget*)
    : QWidget(nullptr), m_trx(trx), m_manager(manager)
{
    ui.setupUi(this);
    ui.cbEqProfile->addItems(txEqualizerProfiles().txEqualizerProfileNames());
    ui.cbProcProfile->addItems(txProcProfiles().txProcProfileNames());
    if (!m_manager)
        qBadAlloc();
    ui.tabWidget->setCurrentIndex(0);
    initView();

    updateNoiseGate(0);
    updateCompressor(0);
    updateClipper(false);
    updateFilters(false);
    updateEqualizer(false);
    updatePreProcCurve();

    connectControls();
    pushControls();

    CHECKED_CONNECT(&m_equalizerReplotTimer, SIGNAL(timeout()), this, SLOT(replotEqualizer()));
    // The signal and reverb pages leave the tab widget; their controls stay wired.
    ui.tab_9->hide();
    ui.tabWidget->removeTab(ui.tabWidget->count() - 1);
    ui.tab_10->hide();
    ui.tabWidget->removeTab(ui.tabWidget->count() - 4);
    CHECKED_CONNECT(&m_micProfileTimer, SIGNAL(timeout()), this, SLOT(onUpdateMicProfile()));
    m_equalizerReplotTimer.start(35);
    m_micProfileTimer.start(500);
}

Transmitter::~Transmitter()
{
    delete m_analyzer;
}

QMenu* Transmitter::menu() const
{
    return m_profileControl->menu();
}

int Transmitter::indexOfItemText(const QComboBox* combo, const QString& text)
{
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

    if (m_trx == 0) {
        m_showAnalyzerBox = new QCheckBox(tr("Show analyzer"));
        m_showAnalyzerAction = new QWidgetAction(this);
        m_showAnalyzerAction->setDefaultWidget(m_showAnalyzerBox);
        m_analyzer = new SignalAnalyzerGui;
        m_analyzer->hide();
        QCheckBox* box = m_showAnalyzerBox;
        connect(box, &QCheckBox::toggled, this, &Transmitter::showAnalizer);
        connect(m_analyzer, &SignalAnalyzerGui::closed, box, [box] { box->setChecked(false); });
        connect(m_analyzer, &SignalAnalyzerGui::showed, box, [box] { box->setChecked(true); });
        menu()->addSeparator();
        menu()->addAction(m_showAnalyzerAction);
    }

    currentMic = -1;
    micProfileModified = false;

    // The form's plain dials give way to dials dragged with a pinned pointer.
    auto replace = [this](QDial* Form::*member, int row, int column) {
        QDial* old = ui.*member;
        const QString name = old->objectName();
        auto* dial = new KorvaneDial(ui.tabTransmitterEqualizer);
        dial->setObjectName(name);
        dial->setRange(old->minimum(), old->maximum());
        dial->setPageStep(old->pageStep());
        dial->setValue(old->value());
        dial->setOrientation(old->orientation());
        dial->setNotchesVisible(old->notchesVisible());
        dial->setWrapping(old->wrapping());
        dial->setMaximumSize(40, 40);
        old->setParent(nullptr);
        delete old;
        ui.gridLayout_8->addWidget(dial, row, column);
        ui.*member = dial;
    };
    for (int band = 0; band < Bands; ++band)
        replace(BandFreq[band], 4, band + 2);
    for (int band = 1; band < Bands - 1; ++band)
        replace(BandQuality[band], 6, band + 2);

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
    m_frequencyGrid.reserve(576);
    for (int i = 0; i < 160; ++i)
        m_frequencyGrid.push_back(20.0 + 0.5 * i);
    for (int i = 0; i < 180; ++i)
        m_frequencyGrid.push_back(100.0 + 5.0 * i);
    for (int i = 0; i < 198; ++i)
        m_frequencyGrid.push_back(100.0 + 50.0 * i);
    for (int i = 0; i < 38; ++i)
        m_frequencyGrid.push_back(1000.0 + 500.0 * i);
    // The plots take their points in frequency order; the cosines at each point are kept.
    std::vector<double> sorted = m_frequencyGrid;
    std::stable_sort(sorted.begin(), sorted.end());
    m_gridKeys = QVector<double>(sorted.begin(), sorted.end());
    m_gridCosW.resize(sorted.size());
    m_gridCos2W.resize(sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i) {
        const double w = 2.0 * M_PI * sorted[i] / 48000.0;
        m_gridCosW[i] = std::cos(w);
        m_gridCos2W[i] = std::cos(2.0 * w);
    }
    for (QVector<double>& r : m_responses)
        r = QVector<double>(m_gridKeys.size(), 0.0);
    m_responseSum = QVector<double>(m_gridKeys.size(), 0.0);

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
    return QByteArray::number(QSLOT_CODE) + signature;
}
} // namespace

void Transmitter::connectControls()
{
    CHECKED_CONNECT(m_profileControl, SIGNAL(profileChanged(QString)), this, SLOT(onProcProfileSelect(QString)));
    CHECKED_CONNECT(m_profileControl, SIGNAL(profileAdded(QString)), this, SLOT(onProcProfileAdd(QString)));
    CHECKED_CONNECT(m_profileControl, SIGNAL(profileRemoved(QString)), this, SLOT(onProcProfileRemove(QString)));
    CHECKED_CONNECT(m_profileControl, SIGNAL(profileUpdated(QString)), this, SLOT(onProcProfileUpdate(QString)));
    // Curve updates run before the setters of the same controls.
    CHECKED_CONNECT(ui.sbNoiseGateRatio, SIGNAL(valueChanged(double)), this, SLOT(updateNoiseGate(double)));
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
    for (QWidget* control : qAsConst(m_equalizerControls))
        CHECKED_CONNECT(control, SIGNAL(valueChanged(int)), this, SLOT(updateEqualizer(int)));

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
    if (event->type() != QEvent::MouseButtonRelease
        || static_cast<QMouseEvent*>(event)->button() != Qt::RightButton)
        return false;
    for (QSlider* slider : qAsConst(m_gainSliders))
        if (slider == watched) {
            slider->setValue(0);
            return false;
        }
    for (QDial* dial : qAsConst(m_qualityDials))
        if (dial == watched) {
            dial->setValue(ResetQualityDial);
            return false;
        }
    for (int band = 0; band < Bands; ++band)
        if (ui.*BandFreq[band] == watched) {
            (ui.*BandFreq[band])->setValue(ResetFreqDial[band]);
            return false;
        }
    return false;
}

void Transmitter::setHideAnalyzer()
{
    if (m_showAnalyzerBox)
        m_showAnalyzerBox->setChecked(false);
}

void Transmitter::setEqualizerEnable(bool value)
{
    ui.chbEqEnable->setChecked(value);
}

TxEqualizerProfile Transmitter::currentEqualizerProfile() const
{
    TxEqualizerProfile p;
    p.name = ui.cbEqProfile->currentText();
    p.enable = ui.chbEqEnable->isChecked();
    p.gain = ui.slParametricEqGain->value();
    for (int band = 0; band < Bands; ++band) {
        p.bandGains[band] = (ui.*BandGain[band])->value();
        p.bandFreqs[band] = std::pow(10.0, (ui.*BandFreq[band])->value() / 1000.0);
        p.bandQualities[band] = BandQuality[band] ? (ui.*BandQuality[band])->value() * 0.01 : 0.0;
    }
    return p;
}

TxProcProfile Transmitter::currentProcProfile() const
{
    TxProcProfile p;
    p.name = ui.cbProcProfile->currentText();
    p.dcBlockEnable = ui.chbDcBlockEnable->isChecked();
    p.dcBlockTau = ui.sbDcBlockTau->value();
    p.noiseGateEnable = ui.chbNoiseGateEnable->isChecked();
    p.noiseGateRatio = ui.sbNoiseGateRatio->value();
    p.noiseGateThreshold = ui.sbNoiseGateThreshold->value();
    p.noiseGateAttack = ui.sbNoiseGateAttack->value();
    p.noiseGateRelease = ui.sbNoiseGateRelease->value();
    p.compressorEnable = ui.chbCompressorEnable->isChecked();
    p.compressorRatio = ui.sbCompressorRatio->value();
    p.compressorThreshold = ui.sbCompressorThreshold->value();
    p.compressorAttack = ui.sbCompressorAttack->value();
    p.compressorRelease = ui.sbCompressorRelease->value();
    p.compressorType = ui.cbCompressorType->currentIndex();
    p.compressorKnee = ui.sbCompressorKnee->value();
    p.limiterEnable = ui.chbLimiterEnable->isChecked();
    p.limiterAttack = ui.sbLimiterAttack->value();
    p.limiterRelease = ui.sbLimiterRelease->value();
    p.limiterHangTime = ui.sbLimiterHangTime->value();
    p.limiterInputBoost = ui.sbLimiterInputBoost->value();
    p.limiterMaxAmplitude = ui.sbLimiterMaxAmplitude->value();
    p.equalizer = currentEqualizerProfile();
    p.agcEnable = ui.chbAgcEnable->isChecked();
    p.agcAttack = ui.sbAgcAttack->value();
    p.agcRelease = ui.sbAgcRelease->value();
    p.agcHangTime = ui.sbAgcHangTime->value();
    p.agcMaxAmplitude = ui.sbAgcMaxAmplitude->value();
    p.clipperEnable = ui.chbClipperEnable->isChecked();
    p.clipperThreshold = ui.sbClipperThreshold->value();
    p.clipperType = ui.cbClipperType->currentIndex();
    p.clipperKnee = ui.sbClipperKnee->value();
    p.clipperOutGain = ui.sbClipperOutGain->value();
    for (int f = 0; f < Filters; ++f) {
        p.filterEnable[f] = (ui.*FilterEnable[f])->isChecked();
        p.filterType[f] = (ui.*FilterType[f])->currentIndex();
        p.filterFreq[f] = (ui.*FilterFreq[f])->value();
        p.filterQuality[f] = (ui.*FilterQuality[f])->value();
        p.filterGain[f] = (ui.*FilterGain[f])->value();
    }
    p.rotatorEnable = ui.chbRotatorEnable->isChecked();
    p.rotatorFreq = ui.sbRotatorFreq->value();
    p.rotatorTaps = ui.sbRotatorTaps->value();
    p.reverbEnable = ui.dsbReverbEnable->isChecked();
    p.reverbMix = ui.dsbReverbMix->value();
    p.reverbDelay = ui.dsbReverbDelay->value();
    p.reverbEarlyMix = ui.dsbReverbEarlyMix->value();
    p.reverbRoomSize = ui.dsbReverbRoomSize->value();
    p.reverbDensity = ui.dsbReverbDensity->value();
    p.reverbBand = ui.dsbReverbFreqBand->value();
    p.reverbDamping = ui.dsbReverbFreqDump->value();
    p.reverbDecay = ui.dsbReverbDecay->value();
    p.reverbGain = ui.dsbReverbGain->value();
    p.preProcEnable = ui.chbPreProcEnable->isChecked();
    p.preProcAttack = ui.sbPreProcAttack->value();
    p.preProcRelease = ui.sbPreProcRelease->value();
    p.preProcBoost = ui.sbPreProcBoost->value();
    p.preProcMode = ui.cbPreProcType->currentIndex();
    return p;
}

// Curve updates: each plot is recomputed from the controls and drawn at once, except the
// equalizer, which is marked and drawn by the 35 ms timer.
namespace {
void setCurve(QCPGraph* graph, const QVector<double>& keys, const QVector<double>& values)
{
    graph->data()->clear();
    graph->setData(keys, values, true);
}
} // namespace

void Transmitter::drawNoiseGate()
{
    m_noiseGateCurve.ratio = std::clamp(ui.sbNoiseGateRatio->value(), 1.0, 15.0);
    m_noiseGateCurve.threshold = std::clamp(double(ui.sbNoiseGateThreshold->value()), -100.0, -10.0);
    QVector<double> x(85), y(85);
    for (int i = 0; i < 85; ++i) {
        x[i] = i - 80;
        y[i] = m_noiseGateCurve.transferCurve(x[i]);
    }
    setCurve(m_noiseGatePlot->graph(0), x, y);
    m_noiseGatePlot->replot(QCustomPlot::rpRefreshHint);
    micProfileModified = true;
}

void Transmitter::drawCompressor()
{
    TxCompressorCurve& c = m_compressorCurve;
    c.ratio = std::clamp(ui.sbCompressorRatio->value(), 1.0, 15.0);
    c.inverseRatio = 1.0 / c.ratio;
    c.updateKnee();
    c.threshold = std::clamp(double(ui.sbCompressorThreshold->value()), -80.0, 0.0);
    c.updateKnee();
    c.type = std::clamp(ui.cbCompressorType->currentIndex(), 0, 1);
    c.knee = std::clamp(double(ui.sbCompressorKnee->value()), 1.0, 40.0);
    c.updateKnee();
    QVector<double> x(85), y(85);
    for (int i = 0; i < 85; ++i) {
        x[i] = i - 80;
        y[i] = c.transferCurve(x[i]);
    }
    setCurve(m_compressorPlot->graph(0), x, y);
    m_compressorPlot->replot(QCustomPlot::rpRefreshHint);
    const bool soft = ui.cbCompressorType->currentIndex() != 0;
    ui.sbCompressorKnee->setVisible(soft);
    ui.label_19->setVisible(soft);
    micProfileModified = true;
}

void Transmitter::drawClipper()
{
    m_clipperCurve.enable = ui.chbClipperEnable->isChecked();
    m_clipperCurve.type = 0;
    m_clipperCurve.knee = 0.1;
    m_clipperCurve.threshold = ui.sbClipperThreshold->value();
    m_clipperCurve.outGain = 0.0;

    const auto sine = m_clipperCurve.clippedSine();
    QVector<double> x(TxClipperCurve::SineSamples), y(TxClipperCurve::SineSamples);
    for (int i = 0; i < TxClipperCurve::SineSamples; ++i) {
        x[i] = i;
        y[i] = sine[size_t(i)];
    }
    setCurve(m_clipperSignalPlot->graph(0), x, y);

    QVector<double> lx(25), ly(25);
    for (int i = 0; i < 25; ++i) {
        lx[i] = i - 20;
        ly[i] = m_clipperCurve.enable ? std::min(lx[i] - m_clipperCurve.threshold, 0.0) + m_clipperCurve.outGain : lx[i];
    }
    setCurve(m_clipperCurvePlot->graph(0), lx, ly);
    m_clipperSignalPlot->replot(QCustomPlot::rpRefreshHint);
    m_clipperCurvePlot->replot(QCustomPlot::rpRefreshHint);
    micProfileModified = true;
}

void Transmitter::computeResponse(QVector<double>& response)
{
    const size_t n = m_gridKeys.size();
    for (size_t i = 0; i < n; ++i)
        response[int(i)] = m_filterCurve.magnitudeDbAt(m_gridCosW[i], m_gridCos2W[i]);
}

void Transmitter::computeFilters()
{
    std::fill(m_responseSum.begin(), m_responseSum.end(), 0.0);
    for (int f = 0; f < Filters; ++f) {
        if (!(ui.*FilterEnable[f])->isChecked())
            continue;
        m_filterCurve.design((ui.*FilterType[f])->currentIndex(), (ui.*FilterFreq[f])->value() / 48000.0,
                             (ui.*FilterQuality[f])->value(), (ui.*FilterGain[f])->value());
        QVector<double>& r = m_responses[f];
        computeResponse(r);
        for (int i = 0; i < r.size(); ++i)
            m_responseSum[i] += r[i];
    }
}

void Transmitter::drawFilters()
{
    computeFilters();
    for (int f = 0; f < Filters; ++f) {
        QCPGraph* graph = m_filtersPlot->graph(f);
        const bool on = (ui.*FilterEnable[f])->isChecked();
        graph->data()->clear();
        if (on)
            graph->setData(m_gridKeys, m_responses[f], true);
        graph->setVisible(on);
    }
    setCurve(m_filtersPlot->graph(Filters), m_gridKeys, m_responseSum);
    m_filtersPlot->replot(QCustomPlot::rpRefreshHint);
    micProfileModified = true;
}

void Transmitter::updateNoiseGate(int) { drawNoiseGate(); }
void Transmitter::updateNoiseGate(double) { drawNoiseGate(); }
void Transmitter::updateCompressor(int) { drawCompressor(); }
void Transmitter::updateCompressor(double) { drawCompressor(); }
void Transmitter::updateClipper(bool) { drawClipper(); }
void Transmitter::updateClipper(int) { drawClipper(); }
void Transmitter::updateClipper(double) { drawClipper(); }
void Transmitter::updateFilters(bool) { drawFilters(); }
void Transmitter::updateFilters(int) { drawFilters(); }
void Transmitter::updateFilters(double) { drawFilters(); }

void Transmitter::updateEqualizer(bool)
{
    micProfileModified = true;
    markEqualizerDirty();
}

void Transmitter::updateEqualizer(int)
{
    micProfileModified = true;
    markEqualizerDirty();
}

void Transmitter::markEqualizerDirty()
{
    equalizerDirty = true;
    if (!m_equalizerReplotTimer.isActive())
        m_equalizerReplotTimer.start(35);
}

void Transmitter::computeEqualizer()
{
    const double gain = ui.slParametricEqGain->value();
    std::fill(m_responseSum.begin(), m_responseSum.end(), gain);
    for (int band = 0; band < Bands; ++band) {
        const double f = std::pow(10.0, (ui.*BandFreq[band])->value() / 1000.0) / 48000.0;
        const double g = (ui.*BandGain[band])->value();
        if (band == 0)
            m_filterCurve.design(BiQuadFilter::LowShelf, f, 0.7, g);
        else if (band == Bands - 1)
            m_filterCurve.design(BiQuadFilter::HighShelf, f, 0.7, g);
        else
            m_filterCurve.design(BiQuadFilter::Peak, f, (ui.*BandQuality[band])->value() / 100.0, g);
        QVector<double>& r = m_responses[band];
        computeResponse(r);
        for (int i = 0; i < r.size(); ++i)
            m_responseSum[i] += r[i];
    }
}

void Transmitter::replotEqualizer()
{
    if (!equalizerDirty) {
        m_equalizerReplotTimer.stop(); // until the next change
        return;
    }
    equalizerDirty = false;
    computeEqualizer();
    for (int band = 0; band < Bands; ++band) {
        QCPGraph* graph = m_equalizerPlot->graph(band);
        setCurve(graph, m_gridKeys, m_responses[band]);
        graph->setVisible((ui.*BandGain[band])->value() != 0);
    }
    setCurve(m_equalizerPlot->graph(Bands), m_gridKeys, m_responseSum);
    double lo = 0.0;
    double hi = 0.0;
    for (double v : qAsConst(m_responseSum)) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    const double m = std::max(std::fabs(lo), std::fabs(hi));
    if (m > 20.0)
        m_equalizerPlot->yAxis->setRange(-m - 2.0, m + 2.0);
    else
        m_equalizerPlot->yAxis->setRange(-20.0, 20.0);
    m_equalizerPlot->replot(QCustomPlot::rpRefreshHint);
}

void Transmitter::updatePreProcCurve()
{
    const int mode = ui.cbPreProcType->currentIndex();
    QVector<double> xs, ys;
    xs.reserve(121);
    ys.reserve(121);
    for (float x = -1.2f; x < 1.2f; x += 0.02f) {
        const double v = x;
        double y = 0.0;
        switch (mode) {
        case 0: y = (1.0 / (1.0 + std::exp(-4.0 * v)) - 0.5) * 2.0; break;
        case 1: y = 1.4 * v / std::sqrt(v * v + 1.0); break;
        case 2: y = 3.0 * v / (std::fabs(v) + 2.0); break;
        case 3: y = (1.0 / (1.0 + std::exp(-2.0 * v)) - 0.5) * 2.3; break;
        case 4: y = (1.0 - std::exp(-(2.0 * v) * (2.0 * v))) * (v < 0.0 ? -1.0 : 1.0); break;
        case 5: y = 0.9 * std::atan(2.0 * v); break;
        default: break;
        }
        xs << v;
        ys << y;
    }
    setCurve(m_preProcPlot->graph(0), xs, ys);
    m_preProcPlot->replot(QCustomPlot::rpRefreshHint);
}

// Forwarding: the manager stores a value only when it differs and then announces it.

void Transmitter::onDcBlockEnable(bool value)
{
    m_manager->setTxDcBlockEnable(value);
    micProfileModified = true;
}

void Transmitter::onDcBlockTau(int value)
{
    m_manager->setTxDcBlockTau(uint(value));
    micProfileModified = true;
}

void Transmitter::onDcBlockDefault()
{
    ui.chbDcBlockEnable->setChecked(true);
    ui.sbDcBlockTau->setValue(10);
}

void Transmitter::onNoiseGateEnable(bool value)
{
    m_manager->setTxNoiseGateEnable(value);
    micProfileModified = true;
}

void Transmitter::onNoiseGateRatio(double value) { m_manager->setTxNoiseGateRatio(value); }
void Transmitter::onNoiseGateThreshold(int value) { m_manager->setTxNoiseGateThreshold(value); }
void Transmitter::onNoiseGateAttack(int value) { m_manager->setTxNoiseGateAttack(uint(value)); }
void Transmitter::onNoiseGateRelease(int value) { m_manager->setTxNoiseGateRelease(uint(value)); }

void Transmitter::onNoiseGateDefault()
{
    ui.sbNoiseGateRatio->setValue(3.0);
    ui.sbNoiseGateThreshold->setValue(-43);
    ui.sbNoiseGateAttack->setValue(10);
    ui.sbNoiseGateRelease->setValue(10);
}

void Transmitter::onCompressorEnable(bool value)
{
    emit compressorEnableChanged(value);
    m_manager->setTxCompressorEnable(value);
    micProfileModified = true;
}

void Transmitter::onCompressorRatio(double value)
{
    emit compressorRatioChanged(value);
    m_manager->setTxCompressorRatio(value);
}

void Transmitter::onCompressorThreshold(int value)
{
    emit compressorThresholdChanged(value);
    m_manager->setTxCompressorThreshold(value);
}

void Transmitter::onCompressorAttack(int value) { m_manager->setTxCompressorAttack(uint(value)); }
void Transmitter::onCompressorRelease(int value) { m_manager->setTxCompressorRelease(uint(value)); }
void Transmitter::onCompressorType(int value) { m_manager->setTxCompressorType(uint(value)); }
void Transmitter::onCompressorKnee(int value) { m_manager->setTxCompressorKnee(uint(value)); }

void Transmitter::onCompressorDefault()
{
    ui.sbCompressorRatio->setValue(3.0);
    ui.sbCompressorThreshold->setValue(-40);
    ui.sbCompressorAttack->setValue(10);
    ui.sbCompressorRelease->setValue(10);
    ui.cbCompressorType->setCurrentIndex(1);
    ui.sbCompressorKnee->setValue(10);
}

void Transmitter::onAgcEnable(bool value)
{
    m_manager->setTxAgcEnable(value);
    micProfileModified = true;
}

void Transmitter::onAgcAttack(double value)
{
    m_manager->setTxAgcAttack(value);
    micProfileModified = true;
}

void Transmitter::onAgcRelease(int value)
{
    m_manager->setTxAgcRelease(uint(value));
    micProfileModified = true;
}

void Transmitter::onAgcHangTime(int value)
{
    m_manager->setTxAgcHangTime(uint(value));
    micProfileModified = true;
}

void Transmitter::onAgcMaxAmplitude(int value)
{
    m_manager->setTxAgcMaxAmplitude(value);
    micProfileModified = true;
}

void Transmitter::onAgcDefault()
{
    ui.chbAgcEnable->setChecked(true);
    ui.sbAgcAttack->setValue(1.0);
    ui.sbAgcRelease->setValue(400);
    ui.sbAgcHangTime->setValue(400);
    ui.sbAgcMaxAmplitude->setValue(0);
}

void Transmitter::onLimiterEnable(bool value)
{
    m_manager->setTxLimiterEnable(value);
    micProfileModified = true;
}

void Transmitter::onLimiterAttack(double value)
{
    m_manager->setTxLimiterAttack(value);
    micProfileModified = true;
}

void Transmitter::onLimiterRelease(int value)
{
    m_manager->setTxLimiterRelease(uint(value));
    micProfileModified = true;
}

void Transmitter::onLimiterHangTime(int value)
{
    m_manager->setTxLimiterHangTime(uint(value));
    micProfileModified = true;
}

void Transmitter::onLimiterInputBoost(int value)
{
    m_manager->setTxLimiterInputBoost(value);
    micProfileModified = true;
}

void Transmitter::onLimiterMaxAmplitude(int value)
{
    m_manager->setTxLimiterMaxAmplitude(value);
    micProfileModified = true;
}

void Transmitter::onLimiterDefault()
{
    ui.chbLimiterEnable->setChecked(false);
    ui.sbLimiterAttack->setValue(1.0);
    ui.sbLimiterRelease->setValue(50);
    ui.sbLimiterHangTime->setValue(100);
    ui.sbLimiterInputBoost->setValue(0);
    ui.sbLimiterMaxAmplitude->setValue(0);
}

void Transmitter::onClipperEnable(bool value)
{
    m_manager->setTxClipperEnable(value);
    if (value)
        m_manager->setTxClipperThreshold(ui.sbClipperThreshold->value());
    micProfileModified = true;
}

void Transmitter::onClipperThreshold(int value) { m_manager->setTxClipperThreshold(value); }
// The clipper's type, knee and output gain are not wired to the processing.
void Transmitter::onClipperType(int) {}
void Transmitter::onClipperKnee(double) {}
void Transmitter::onClipperOutGain(int) {}
void Transmitter::onClipperDefault() {}

void Transmitter::setFilterType(int filter, int index)
{
    m_manager->setTxFilterType(uint(filter), uint(index));
    // Gain for peak and shelves; quality for all but the shelves.
    (ui.*FilterGain[filter])->setEnabled(index > 3);
    (ui.*FilterQuality[filter])->setEnabled(index != 5 && index != 6);
}

void Transmitter::onFilter1Enable(bool value)
{
    m_manager->setTxFilterEnable(0, value);
    micProfileModified = true;
}

void Transmitter::onFilter1Type(int value) { setFilterType(0, value); }
void Transmitter::onFilter1Freq(int value) { m_manager->setTxFilterFreq(0, double(value)); }
void Transmitter::onFilter1Quality(double value) { m_manager->setTxFilterQuality(0, value); }
void Transmitter::onFilter1Gain(double value) { m_manager->setTxFilterGain(0, value); }

void Transmitter::onFilter2Enable(bool value)
{
    m_manager->setTxFilterEnable(1, value);
    micProfileModified = true;
}

void Transmitter::onFilter2Type(int value) { setFilterType(1, value); }
void Transmitter::onFilter2Freq(int value) { m_manager->setTxFilterFreq(1, double(value)); }
void Transmitter::onFilter2Quality(double value) { m_manager->setTxFilterQuality(1, value); }
void Transmitter::onFilter2Gain(double value) { m_manager->setTxFilterGain(1, value); }

void Transmitter::onFilter3Enable(bool value)
{
    m_manager->setTxFilterEnable(2, value);
    micProfileModified = true;
}

void Transmitter::onFilter3Type(int value) { setFilterType(2, value); }
void Transmitter::onFilter3Freq(int value) { m_manager->setTxFilterFreq(2, double(value)); }
void Transmitter::onFilter3Quality(double value) { m_manager->setTxFilterQuality(2, value); }
void Transmitter::onFilter3Gain(double value) { m_manager->setTxFilterGain(2, value); }

void Transmitter::onFilter4Enable(bool value)
{
    m_manager->setTxFilterEnable(3, value);
    micProfileModified = true;
}

void Transmitter::onFilter4Type(int value) { setFilterType(3, value); }
void Transmitter::onFilter4Freq(int value) { m_manager->setTxFilterFreq(3, double(value)); }
void Transmitter::onFilter4Quality(double value) { m_manager->setTxFilterQuality(3, value); }
void Transmitter::onFilter4Gain(double value) { m_manager->setTxFilterGain(3, value); }

void Transmitter::onFilter5Enable(bool value)
{
    m_manager->setTxFilterEnable(4, value);
    micProfileModified = true;
}

void Transmitter::onFilter5Type(int value) { setFilterType(4, value); }
void Transmitter::onFilter5Freq(int value) { m_manager->setTxFilterFreq(4, double(value)); }
void Transmitter::onFilter5Quality(double value) { m_manager->setTxFilterQuality(4, value); }
void Transmitter::onFilter5Gain(double value) { m_manager->setTxFilterGain(4, value); }

void Transmitter::onEqualizerEnable(bool value)
{
    m_manager->setTxEqualizerEnable(value);
    micProfileModified = true;
}

void Transmitter::onEqualizerGain(int value)
{
    m_manager->setTxEqualizerGain(double(value));
    ui.lbEqualizerGain->setText(gainText(value));
}

void Transmitter::setEqualizerFreqBand(int band, int value)
{
    m_manager->setTxEqualizerBandFreq(uint(band), std::round(std::pow(10.0, value / 1000.0)));
    (ui.*BandFreqLabel[band])->setText(frequencyText(m_manager->txEqualizerBandFreq(uint(band))));
}

void Transmitter::setEqualizerQualityBand(int band, int value)
{
    const double quality = value / 100.0;
    m_manager->setTxEqualizerBandQuality(uint(band), quality);
    (ui.*BandQualityLabel[band])->setText(QString::number(quality, 'f', 1));
    // The equalizer of the current microphone's profile follows at once.
    if (currentMic >= 0)
        micProfiles[currentMic].equalizer = currentEqualizerProfile();
}

void Transmitter::onEqualizerGainBand1(int value)
{
    m_manager->setTxEqualizerBandGain(0, double(value));
    ui.lbEqualizerBandGain_1->setText(gainText(value));
}

void Transmitter::onEqualizerGainBand2(int value)
{
    m_manager->setTxEqualizerBandGain(1, double(value));
    ui.lbEqualizerBandGain_2->setText(gainText(value));
}

void Transmitter::onEqualizerGainBand3(int value)
{
    m_manager->setTxEqualizerBandGain(2, double(value));
    ui.lbEqualizerBandGain_3->setText(gainText(value));
}

void Transmitter::onEqualizerGainBand4(int value)
{
    m_manager->setTxEqualizerBandGain(3, double(value));
    ui.lbEqualizerBandGain_4->setText(gainText(value));
}

void Transmitter::onEqualizerGainBand5(int value)
{
    m_manager->setTxEqualizerBandGain(4, double(value));
    ui.lbEqualizerBandGain_5->setText(gainText(value));
}

void Transmitter::onEqualizerGainBand6(int value)
{
    m_manager->setTxEqualizerBandGain(5, double(value));
    ui.lbEqualizerBandGain_6->setText(gainText(value));
}

void Transmitter::onEqualizerGainBand7(int value)
{
    m_manager->setTxEqualizerBandGain(6, double(value));
    ui.lbEqualizerBandGain_7->setText(gainText(value));
}

void Transmitter::onEqualizerGainBand8(int value)
{
    m_manager->setTxEqualizerBandGain(7, double(value));
    ui.lbEqualizerBandGain_8->setText(gainText(value));
}

void Transmitter::onEqualizerGainBand9(int value)
{
    m_manager->setTxEqualizerBandGain(8, double(value));
    ui.lbEqualizerBandGain_9->setText(gainText(value));
}

void Transmitter::onEqualizerGainBand10(int value)
{
    m_manager->setTxEqualizerBandGain(9, double(value));
    ui.lbEqualizerBandGain_10->setText(gainText(value));
}

void Transmitter::onEqualizerFreqBand1(int value) { setEqualizerFreqBand(0, value); }

void Transmitter::onEqualizerFreqBand2(int value) { setEqualizerFreqBand(1, value); }

void Transmitter::onEqualizerFreqBand3(int value) { setEqualizerFreqBand(2, value); }

void Transmitter::onEqualizerFreqBand4(int value) { setEqualizerFreqBand(3, value); }

void Transmitter::onEqualizerFreqBand5(int value) { setEqualizerFreqBand(4, value); }

void Transmitter::onEqualizerFreqBand6(int value) { setEqualizerFreqBand(5, value); }

void Transmitter::onEqualizerFreqBand7(int value) { setEqualizerFreqBand(6, value); }

void Transmitter::onEqualizerFreqBand8(int value) { setEqualizerFreqBand(7, value); }

void Transmitter::onEqualizerFreqBand9(int value) { setEqualizerFreqBand(8, value); }

void Transmitter::onEqualizerFreqBand10(int value) { setEqualizerFreqBand(9, value); }

void Transmitter::onEqualizerQualityBand2(int value) { setEqualizerQualityBand(1, value); }

void Transmitter::onEqualizerQualityBand3(int value) { setEqualizerQualityBand(2, value); }

void Transmitter::onEqualizerQualityBand4(int value) { setEqualizerQualityBand(3, value); }

void Transmitter::onEqualizerQualityBand5(int value) { setEqualizerQualityBand(4, value); }

void Transmitter::onEqualizerQualityBand6(int value) { setEqualizerQualityBand(5, value); }

void Transmitter::onEqualizerQualityBand7(int value) { setEqualizerQualityBand(6, value); }

void Transmitter::onEqualizerQualityBand8(int value) { setEqualizerQualityBand(7, value); }

void Transmitter::onEqualizerQualityBand9(int value) { setEqualizerQualityBand(8, value); }


void Transmitter::onEqualizerDefault()
{
    ui.slParametricEqGain->setValue(0);
    for (int band = 0; band < Bands; ++band)
        (ui.*BandGain[band])->setValue(0);
    for (int band = 0; band < Bands; ++band)
        (ui.*BandFreq[band])->setValue(ResetFreqDial[band]);
    for (QDial* dial : qAsConst(m_qualityDials))
        dial->setValue(ResetQualityDial);
}

// Reverb, rotator and pre-processor: the manager's set-if-changed setters, values limited here.

void Transmitter::onReverbEnable(bool value)
{
    m_manager->setTxReverbEnable(value);
    micProfileModified = true;
}

void Transmitter::onReverbMix(double value)
{
    m_manager->setTxReverbMix(reverbValue(value));
    micProfileModified = true;
}

void Transmitter::onReverbPreDelay(double value)
{
    m_manager->setTxReverbPreDelay(reverbValue(value));
    micProfileModified = true;
}

void Transmitter::onReverbEarlyMix(double value)
{
    m_manager->setTxReverbEarlyMix(reverbValue(value));
    micProfileModified = true;
}

void Transmitter::onReverbRoomSize(double value)
{
    m_manager->setTxReverbRoomSize(reverbValue(value));
    micProfileModified = true;
}

void Transmitter::onReverbDensity(double value)
{
    m_manager->setTxReverbDensity(reverbValue(value));
    micProfileModified = true;
}

void Transmitter::onReverbFreqBand(double value)
{
    m_manager->setTxReverbFreqBand(reverbValue(value));
    micProfileModified = true;
}

void Transmitter::onReverbFreqDump(double value)
{
    m_manager->setTxReverbFreqDump(reverbValue(value));
    micProfileModified = true;
}

void Transmitter::onReverbDecay(double value)
{
    m_manager->setTxReverbDecay(reverbValue(value));
    micProfileModified = true;
}

void Transmitter::onReverbGain(double value)
{
    m_manager->setTxReverbGain(reverbValue(value));
    micProfileModified = true;
}

void Transmitter::onRotatorEnable(bool value)
{
    m_manager->setTxRotatorEnable(value);
    micProfileModified = true;
}

void Transmitter::onRotatorTaps(int value)
{
    m_manager->setTxRotatorTaps(std::clamp(value, 1, 20));
    micProfileModified = true;
}

void Transmitter::onRotatorFreq(int value)
{
    m_manager->setTxRotatorFreq(std::clamp(value, 30, 1000));
    micProfileModified = true;
}

void Transmitter::onRotatorDefault()
{
    ui.sbRotatorFreq->setValue(200);
    ui.sbRotatorTaps->setValue(18);
}

void Transmitter::onPreProcEnable(bool value)
{
    m_manager->setTxPreProcEnable(value);
    micProfileModified = true;
}

void Transmitter::onPreProcAttack(int value)
{
    m_manager->setTxPreProcAttack(value);
    micProfileModified = true;
}

void Transmitter::onPreProcRelease(int value)
{
    m_manager->setTxPreProcRelease(value);
    micProfileModified = true;
}

void Transmitter::onPreProcBoost(int value)
{
    m_manager->setTxPreProcBoost(value);
    micProfileModified = true;
}

void Transmitter::onPreProcMode(int value)
{
    m_manager->setTxPreProcMode(value);
    updatePreProcCurve();
    micProfileModified = true;
}

void Transmitter::onPreprocDefault()
{
    ui.sbPreProcAttack->setValue(10);
    ui.sbPreProcRelease->setValue(10);
    ui.sbPreProcBoost->setValue(0);
    ui.cbPreProcType->setCurrentIndex(1);
}

// Mirrors: the manager's announcements shown in the controls; the controls' own handlers then
// find the manager's value unchanged.

void Transmitter::onDcBlockEnable2(bool value) { ui.chbDcBlockEnable->setChecked(value); }
void Transmitter::onDcBlockTau2(uint value) { ui.sbDcBlockTau->setValue(int(value)); }
void Transmitter::onNoiseGateEnable2(bool value) { ui.chbNoiseGateEnable->setChecked(value); }

void Transmitter::onNoiseGateRatio2(double value)
{
    if (!qFuzzyCompare(value, ui.sbNoiseGateRatio->value()))
        ui.sbNoiseGateRatio->setValue(value);
}

void Transmitter::onNoiseGateThreshold2(int value) { ui.sbNoiseGateThreshold->setValue(value); }
void Transmitter::onNoiseGateAttack2(uint value) { ui.sbNoiseGateAttack->setValue(int(value)); }
void Transmitter::onNoiseGateRelease2(uint value) { ui.sbNoiseGateRelease->setValue(int(value)); }
void Transmitter::onCompressorEnable2(bool value) { ui.chbCompressorEnable->setChecked(value); }

void Transmitter::onCompressorRatio2(double value)
{
    if (!qFuzzyCompare(value, ui.sbCompressorRatio->value()))
        ui.sbCompressorRatio->setValue(value);
}

void Transmitter::onCompressorThreshold2(int value) { ui.sbCompressorThreshold->setValue(value); }
void Transmitter::onCompressorAttack2(uint value) { ui.sbCompressorAttack->setValue(int(value)); }
void Transmitter::onCompressorRelease2(uint value) { ui.sbCompressorRelease->setValue(int(value)); }
void Transmitter::onCompressorType2(uint value) { ui.cbCompressorType->setCurrentIndex(int(value)); }
void Transmitter::onCompressorKnee2(uint value) { ui.sbCompressorKnee->setValue(int(value)); }
void Transmitter::onAgcEnable2(bool value) { ui.chbAgcEnable->setChecked(value); }
void Transmitter::onAgcAttack2(double value) { ui.sbAgcAttack->setValue(value); }
void Transmitter::onAgcRelease2(uint value) { ui.sbAgcRelease->setValue(int(value)); }
void Transmitter::onAgcHangTime2(uint value) { ui.sbAgcHangTime->setValue(int(value)); }
void Transmitter::onAgcMaxAmplitude2(int value) { ui.sbAgcMaxAmplitude->setValue(value); }
void Transmitter::onLimiterEnable2(bool value) { ui.chbLimiterEnable->setChecked(value); }
void Transmitter::onLimiterAttack2(double value) { ui.sbLimiterAttack->setValue(value); }
void Transmitter::onLimiterRelease2(uint value) { ui.sbLimiterRelease->setValue(int(value)); }
void Transmitter::onLimiterHangTime2(uint value) { ui.sbLimiterHangTime->setValue(int(value)); }
void Transmitter::onLimiterInputBoost2(int value) { ui.sbLimiterInputBoost->setValue(value); }
void Transmitter::onLimiterMaxAmplitude2(int value) { ui.sbLimiterMaxAmplitude->setValue(value); }
void Transmitter::onClipperEnable2(bool value) { ui.chbClipperEnable->setChecked(value); }
void Transmitter::onClipperType2(uint) {}
void Transmitter::onClipperKnee2(double) {}
void Transmitter::onClipperThreshold2(int value) { ui.sbClipperThreshold->setValue(value); }
void Transmitter::onClipperOutGain2(double) {}

void Transmitter::onFilterEnable(uint index, bool value)
{
    if (index < Filters)
        (ui.*FilterEnable[index])->setChecked(value);
}

void Transmitter::onFilterType(uint index, uint value)
{
    if (index < Filters)
        (ui.*FilterType[index])->setCurrentIndex(int(value));
}

void Transmitter::onFilterFreq(uint index, double value)
{
    if (index < Filters)
        (ui.*FilterFreq[index])->setValue(int(value));
}

void Transmitter::onFilterQuality(uint index, double value)
{
    if (index < Filters)
        (ui.*FilterQuality[index])->setValue(value);
}

void Transmitter::onFilterGain(uint index, double value)
{
    if (index < Filters)
        (ui.*FilterGain[index])->setValue(value);
}

void Transmitter::onEqualizerEnable2(bool value) { ui.chbEqEnable->setChecked(value); }
void Transmitter::onEqualizerGain2(double value) { ui.slParametricEqGain->setValue(int(value)); }

void Transmitter::onEqualizerBandGain2(uint index, double value)
{
    if (index < Bands)
        (ui.*BandGain[index])->setValue(int(value));
}

void Transmitter::onEqualizerBandFreq2(uint index, double value)
{
    // A frequency that is not positive has no dial position.
    if (index < Bands && value > 0.0)
        (ui.*BandFreq[index])->setValue(int(std::lround(1000.0 * std::log10(value))));
}

void Transmitter::onEqualizerBandQuality2(uint index, double value)
{
    // Rounded: 1.14 * 100 cut toward zero is 113, which the dial would send back as 1.13.
    if (index >= 1 && index <= 8)
        (ui.*BandQuality[index])->setValue(int(std::lround(value * 100.0)));
}

void Transmitter::onUpdateMicProfile()
{
    if (!micProfileModified || currentMic < 0 || !initDone)
        return;
    micProfileModified = false;
    micProfiles[currentMic] = currentProcProfile();
}

// Microphones and tabs

void Transmitter::setCurrentMic(int mic)
{
    if (mic < 0 || !initDone || !ui.chbSavePfofileForEachMic->isChecked() || mic == currentMic)
        return;
    const int old = currentMic;
    currentMic = mic;
    const auto found = micProfiles.constFind(mic);
    if (found != micProfiles.constEnd()) {
        applyProcProfile(*found);
        return;
    }
    // A microphone without a profile starts from the previous one's settings.
    if (old >= 0)
        micProfiles.insert(mic, currentProcProfile());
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
            const QString text = combo->itemText(i);
            combo->setItemText(i, QStringLiteral("  "));
            combo->setItemText(i, text);
        }
    for (int f = 0; f < Filters; ++f) {
        const int w = ui.sbFilterFreq_1->width();
        (ui.*FilterType[f])->setMinimumWidth(int(w + 0.5 * w));
    }
}

void Transmitter::on4K(bool)
{
    updateTabText();
}

void Transmitter::setAgcEnable(bool value)
{
    ui.chbAgcEnable->setChecked(value);
}

// Settings

namespace {

// The control's value in the form its key stores: a check box's state, a list's index, a number.
QVariant controlValue(const QWidget* control)
{
    if (auto* box = qobject_cast<const QCheckBox*>(control))
        return box->isChecked();
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentIndex();
    if (auto* spin = qobject_cast<const QDoubleSpinBox*>(control))
        return spin->value();
    if (auto* spin = qobject_cast<const QSpinBox*>(control))
        return spin->value();
    return static_cast<const QAbstractSlider*>(control)->value();
}

// A finite number converted from the value, or nothing ("abc", "2.5" for an integer, "nan").
std::optional<double> convertedNumber(const QVariant& value, bool integer)
{
    bool ok = false;
    if (integer) {
        const int x = value.toInt(&ok);
        return ok ? std::optional<double>(x) : std::nullopt;
    }
    const double x = value.toDouble(&ok);
    return ok && std::isfinite(x) ? std::optional<double>(x) : std::nullopt;
}

// Puts the key's value into the control: a check box takes the value's truth (the default when
// the key is missing); a number must convert and lie in the control's range, an index must name
// an item; otherwise the control gets the default.
void readControl(const QSettings& s, const QString& key, QWidget* control, double fallback)
{
    const QVariant value = s.value(key);
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        box->setChecked(value.isValid() ? value.toBool() : fallback != 0.0);
        return;
    }
    auto* combo = qobject_cast<QComboBox*>(control);
    auto* dspin = qobject_cast<QDoubleSpinBox*>(control);
    auto* spin = qobject_cast<QSpinBox*>(control);
    auto* slider = qobject_cast<QAbstractSlider*>(control);
    double lo = 0, hi = 0;
    if (combo) {
        hi = combo->count() - 1;
    } else if (dspin) {
        lo = dspin->minimum();
        hi = dspin->maximum();
    } else if (spin) {
        lo = spin->minimum();
        hi = spin->maximum();
    } else {
        lo = slider->minimum();
        hi = slider->maximum();
    }
    double x = fallback;
    if (value.isValid()) {
        const std::optional<double> n = convertedNumber(value, !dspin);
        if (n && *n >= lo && *n <= hi)
            x = *n;
    }
    if (combo)
        combo->setCurrentIndex(int(x));
    else if (dspin)
        dspin->setValue(x);
    else if (spin)
        spin->setValue(int(x));
    else
        slider->setValue(int(x));
}

// Rules of the microphone groups. 'missing' when the key is absent.
double numberOrZero(const QSettings& s, const QString& key, double missing, bool integer)
{
    const QVariant value = s.value(key);
    if (!value.isValid())
        return missing;
    return convertedNumber(value, integer).value_or(0.0);
}
int asReadInt(const QSettings& s, const QString& key, int missing)
{
    return int(numberOrZero(s, key, missing, true));
}
double asReadDouble(const QSettings& s, const QString& key, double missing)
{
    return numberOrZero(s, key, missing, false);
}
int clampInt(const QSettings& s, const QString& key, int missing, const QSpinBox* range)
{
    return std::clamp(asReadInt(s, key, missing), range->minimum(), range->maximum());
}
int clampInt(const QSettings& s, const QString& key, int missing, const QAbstractSlider* range)
{
    return std::clamp(asReadInt(s, key, missing), range->minimum(), range->maximum());
}
double clampDouble(const QSettings& s, const QString& key, double missing, const QDoubleSpinBox* range)
{
    return std::clamp(asReadDouble(s, key, missing), range->minimum(), range->maximum());
}
double rangeDouble(const QSettings& s, const QString& key, double missing, double lo, double hi)
{
    const QVariant value = s.value(key);
    if (!value.isValid())
        return missing;
    const std::optional<double> x = convertedNumber(value, false);
    return x && *x >= lo && *x <= hi ? *x : missing;
}
double rangeDouble(const QSettings& s, const QString& key, double missing, const QDoubleSpinBox* range)
{
    return rangeDouble(s, key, missing, range->minimum(), range->maximum());
}
int indexClamp(const QSettings& s, const QString& key, int missing, const QComboBox* combo)
{
    return std::clamp(asReadInt(s, key, missing), 0, std::max(0, combo->count() - 1));
}
bool flag(const QSettings& s, const QString& key, bool missing)
{
    return s.value(key, missing).toBool();
}

QString numbered(const char* prefix, int n, const char* suffix = "")
{
    return QLatin1String(prefix) + QString::number(n) + QLatin1String(suffix);
}

constexpr double FilterTypeDefault[Filters] = {0, 3, 3, 4, 6};
constexpr double FilterFreqDefault[Filters] = {3500, 50, 60, 160, 2000};
constexpr double FilterQualityDefault[Filters] = {0.7, 15, 15, 5, 0.7};
constexpr double FilterGainDefault[Filters] = {3, 3, 3, -6, 6};


// One saved control: its key in "TransmitterGui", its key in a transmit profile file (empty when
// the file has none), and each use's default when the key is missing or its value unusable (1 or
// 0 for a check box).
struct SavedControl
{
    QString key;
    QString fileKey;
    QWidget* control = nullptr;
    double fallback = 0;
    double fileFallback = 0;
};

// Every saved control in the file's order; those the file lacks come last.
QVector<SavedControl> savedControls(const Form& ui)
{
    // A key both uses share, with one default.
    const auto both = [](const QString& key, QWidget* control, double fallback) {
        return SavedControl{key, key, control, fallback, fallback};
    };
    // A key of "TransmitterGui" only.
    const auto settingsOnly = [](const QString& key, QWidget* control, double fallback) {
        return SavedControl{key, QString(), control, fallback, 0};
    };
    QVector<SavedControl> k{
        both("DcBlockEnable", ui.chbDcBlockEnable, 1),
        both("DcBlockTau", ui.sbDcBlockTau, 10),
        both("RotatorEnable", ui.chbRotatorEnable, 0),
        both("RotatorTaps", ui.sbRotatorTaps, 18),
        both("RotatorFreq", ui.sbRotatorFreq, 200),
        both("PreProcEnable", ui.chbPreProcEnable, 0),
        both("PreProcAttack", ui.sbPreProcAttack, 10),
        both("PreProcRelease", ui.sbPreProcRelease, 10),
        {"PreProcBoost", "PreProcBoost", ui.sbPreProcBoost, 20, 0},
        both("PreProcMode", ui.cbPreProcType, 1),
        both("NoiseGateEnable", ui.chbNoiseGateEnable, 0),
        both("NoiseGateRatio", ui.sbNoiseGateRatio, 3),
        // The file's spelling, which existing files use.
        {"NoiseGateThreshold", "NoiseGateThreashold", ui.sbNoiseGateThreshold, -50, -50},
        both("NoiseGateAttack", ui.sbNoiseGateAttack, 10),
        both("NoiseGateRelease", ui.sbNoiseGateRelease, 10),
        both("CompressorEnable", ui.chbCompressorEnable, 0),
        both("CompressorRatio", ui.sbCompressorRatio, 3),
        both("CompressorThreshold", ui.sbCompressorThreshold, -50),
        both("CompressorAttack", ui.sbCompressorAttack, 10),
        both("CompressorRelease", ui.sbCompressorRelease, 10),
        both("CompressorType", ui.cbCompressorType, 0),
        both("CompressorKnee", ui.sbCompressorKnee, 15),
        both("AgcEnable", ui.chbAgcEnable, 1),
        both("AgcAttack", ui.sbAgcAttack, 1),
        both("AgcRelease", ui.sbAgcRelease, 400),
        both("AgcHangTime", ui.sbAgcHangTime, 400),
        both("AgcMaxAmplitude", ui.sbAgcMaxAmplitude, 0),
        both("LimiterEnable", ui.chbLimiterEnable, 0),
        both("LimiterAttack", ui.sbLimiterAttack, 1),
        both("LimiterRelease", ui.sbLimiterRelease, 50),
        both("LimiterHangTime", ui.sbLimiterHangTime, 100),
        both("LimiterInputBoost", ui.sbLimiterInputBoost, 0),
        both("LimiterMaxAmplitude", ui.sbLimiterMaxAmplitude, 0),
        {"ClipperEnable", "ClipperEnable", ui.chbClipperEnable, 0, 1},
        both("ClipperThreshold", ui.sbClipperThreshold, -10),
    };
    for (int f = 0; f < Filters; ++f)
        k.append(both(numbered("Filter", f + 1, "Enable"), ui.*FilterEnable[f], 0));
    for (int f = 0; f < Filters; ++f)
        k.append(both(numbered("Filter", f + 1, "Type"), ui.*FilterType[f], FilterTypeDefault[f]));
    for (int f = 0; f < Filters; ++f)
        k.append(both(numbered("Filter", f + 1, "Freq"), ui.*FilterFreq[f], FilterFreqDefault[f]));
    for (int f = 0; f < Filters; ++f)
        k.append(both(numbered("Filter", f + 1, "Quality"), ui.*FilterQuality[f], FilterQualityDefault[f]));
    for (int f = 0; f < Filters; ++f)
        k.append(both(numbered("Filter", f + 1, "Gain"), ui.*FilterGain[f], FilterGainDefault[f]));
    k.append(both(QStringLiteral("EqualizerProile"), ui.cbEqProfile, 0));
    k.append(both(QStringLiteral("EqualizerEnable"), ui.chbEqEnable, 0));
    k.append(both(QStringLiteral("EqualizerGain"), ui.slParametricEqGain, 0));
    for (int b = 0; b < Bands; ++b)
        k.append(both(numbered("EqualizerBand", b + 1, "Gain"), ui.*BandGain[b], 0));
    for (int b = 0; b < Bands; ++b)
        k.append(both(numbered("EqualizerBand", b + 1, "Freq"), ui.*BandFreq[b], double(ResetFreqDial[b])));
    for (int b = 1; b < Bands - 1; ++b)
        k.append(both(numbered("EqualizerBand", b + 1, "Quality"), ui.*BandQuality[b], double(ResetQualityDial)));
    k << settingsOnly("ReverbEnable", ui.dsbReverbEnable, 0) << settingsOnly("ReverbEchoVolume", ui.dsbReverbMix, 0.3)
      << settingsOnly("ReverbDelay", ui.dsbReverbDelay, 0.5) << settingsOnly("ReverbEarlyMix", ui.dsbReverbEarlyMix, 0.5)
      << settingsOnly("ReverbRoomSize", ui.dsbReverbRoomSize, 0.5)
      << settingsOnly("ReverbDensity", ui.dsbReverbDensity, 0.5)
      << settingsOnly("ReverbBandwidth", ui.dsbReverbFreqBand, 0.5)
      << settingsOnly("ReverbDamping", ui.dsbReverbFreqDump, 0.5) << settingsOnly("ReverbDecay", ui.dsbReverbDecay, 0.5)
      << settingsOnly("ReverbOutGain", ui.dsbReverbGain, 1)
      << settingsOnly("SaveProfileForEachMic", ui.chbSavePfofileForEachMic, 1);
    return k;
}

} // namespace

QVector<Transmitter::ControlKey> Transmitter::settingsKeys() const
{
    QVector<ControlKey> keys;
    for (const SavedControl& c : savedControls(ui))
        keys.append({c.key, c.control, c.fallback});
    return keys;
}


void Transmitter::writeSettings(QSettings* settings)
{
    settings->beginGroup(QStringLiteral("TransmitterGui"));
    for (const ControlKey& k : settingsKeys())
        settings->setValue(k.key, controlValue(k.control));
    settings->setValue(QStringLiteral("lastProfileDir"), m_lastProfileDir.toUtf8());
    settings->setValue(QStringLiteral("CurrentTxProfile"), ui.cbProcProfile->currentText().toUtf8());
    for (auto it = micProfiles.constBegin(); it != micProfiles.constEnd(); ++it) {
        settings->beginGroup(numbered("MicProfile", it.key()));
        writeMicProfile(settings, it.value());
        settings->endGroup();
    }
    if (m_trx == 0 && m_analyzer)
        m_analyzer->writeSettings(settings);
    settings->endGroup();
}

void Transmitter::readSettings(QSettings* settings)
{
    settings->beginGroup(QStringLiteral("TransmitterGui"));
    m_lastProfileDir = QString::fromUtf8(settings->value(QStringLiteral("lastProfileDir"), QByteArray()).toByteArray());

    QHash<QString, ControlKey> byKey;
    for (const ControlKey& k : settingsKeys())
        byKey.insert(k.key, k);
    QStringList order{"DcBlockEnable", "DcBlockTau", "PreProcEnable", "PreProcAttack", "PreProcRelease",
                      "PreProcBoost", "PreProcMode", "NoiseGateEnable", "NoiseGateRatio", "NoiseGateThreshold",
                      "NoiseGateAttack", "NoiseGateRelease", "CompressorEnable", "CompressorRatio",
                      "CompressorThreshold", "CompressorAttack", "CompressorRelease", "CompressorType",
                      "CompressorKnee", "RotatorEnable", "RotatorFreq", "RotatorTaps", "ReverbEnable",
                      "ReverbEchoVolume", "ReverbDelay", "ReverbEarlyMix", "ReverbRoomSize", "ReverbDensity",
                      "ReverbBandwidth", "ReverbDamping", "ReverbDecay", "ReverbOutGain", "AgcEnable", "AgcAttack",
                      "AgcRelease", "AgcHangTime", "AgcMaxAmplitude", "LimiterEnable", "LimiterAttack",
                      "LimiterRelease", "LimiterHangTime", "LimiterInputBoost", "LimiterMaxAmplitude",
                      "ClipperEnable", "ClipperThreshold"};
    for (const char* part : {"Enable", "Type", "Freq", "Quality", "Gain"})
        for (int f = 0; f < Filters; ++f)
            order << numbered("Filter", f + 1, part);
    order << QStringLiteral("EqualizerProile") << QStringLiteral("EqualizerEnable") << QStringLiteral("EqualizerGain");
    for (int b = 0; b < Bands; ++b)
        order << numbered("EqualizerBand", b + 1, "Gain");
    for (int b = 0; b < Bands; ++b)
        order << numbered("EqualizerBand", b + 1, "Freq");
    for (int b = 1; b < Bands - 1; ++b)
        order << numbered("EqualizerBand", b + 1, "Quality");
    order << QStringLiteral("SaveProfileForEachMic");
    for (const QString& key : qAsConst(order)) {
        const ControlKey& k = byKey[key];
        readControl(*settings, key, k.control, k.fallback);
    }

    const QStringList groups = settings->childGroups();
    for (const QString& group : groups) {
        if (!group.contains(QLatin1String("MicProfile")))
            continue;
        settings->beginGroup(group);
        const TxProcProfile p = readMicProfile(settings);
        settings->endGroup();
        QString digits;
        for (const QChar c : group)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                digits += c;
        bool ok = false;
        const int mic = digits.toInt(&ok);
        if (ok && mic <= 2)
            micProfiles.insert(mic, p);
    }

    const QString current = QString::fromUtf8(settings->value(QStringLiteral("CurrentTxProfile")).toByteArray());
    if (!current.isEmpty())
        onProcProfileSelect(current);
    if (m_trx == 0 && m_analyzer)
        m_analyzer->readSettings(settings);
    settings->endGroup();
    if (ui.cbProcProfile->count() > 0)
        m_profileControl->setCheckedProfile(ui.cbProcProfile->currentText());
}

void Transmitter::writeMicProfile(QSettings* s, const TxProcProfile& p) const
{
    s->setValue(QStringLiteral("DcBlockEnable"), p.dcBlockEnable);
    s->setValue(QStringLiteral("DcBlockTau"), p.dcBlockTau);
    s->setValue(QStringLiteral("PreProcEnable"), p.preProcEnable);
    s->setValue(QStringLiteral("PreProcAttack"), p.preProcAttack);
    s->setValue(QStringLiteral("PreProcRelease"), p.preProcRelease);
    s->setValue(QStringLiteral("PreProcBoost"), p.preProcBoost);
    s->setValue(QStringLiteral("PreProcMode"), p.preProcMode);
    s->setValue(QStringLiteral("NoiseGateEnable"), p.noiseGateEnable);
    s->setValue(QStringLiteral("NoiseGateRatio"), p.noiseGateRatio);
    s->setValue(QStringLiteral("NoiseGateThreshold"), p.noiseGateThreshold);
    s->setValue(QStringLiteral("NoiseGateAttack"), p.noiseGateAttack);
    s->setValue(QStringLiteral("NoiseGateRelease"), p.noiseGateRelease);
    s->setValue(QStringLiteral("CompressorEnable"), p.compressorEnable);
    s->setValue(QStringLiteral("CompressorRatio"), p.compressorRatio);
    s->setValue(QStringLiteral("CompressorThreshold"), p.compressorThreshold);
    s->setValue(QStringLiteral("CompressorAttack"), p.compressorAttack);
    s->setValue(QStringLiteral("CompressorRelease"), p.compressorRelease);
    s->setValue(QStringLiteral("CompressorType"), p.compressorType);
    s->setValue(QStringLiteral("CompressorKnee"), p.compressorKnee);
    s->setValue(QStringLiteral("AgcEnable"), p.agcEnable);
    s->setValue(QStringLiteral("AgcAttack"), p.agcAttack);
    s->setValue(QStringLiteral("AgcRelease"), p.agcRelease);
    s->setValue(QStringLiteral("AgcHangTime"), p.agcHangTime);
    s->setValue(QStringLiteral("AgcMaxAmplitude"), p.agcMaxAmplitude);
    s->setValue(QStringLiteral("LimiterEnable"), p.limiterEnable);
    s->setValue(QStringLiteral("LimiterAttack"), p.limiterAttack);
    s->setValue(QStringLiteral("LimiterRelease"), p.limiterRelease);
    s->setValue(QStringLiteral("LimiterHangTime"), p.limiterHangTime);
    s->setValue(QStringLiteral("LimiterInputBoost"), p.limiterInputBoost);
    s->setValue(QStringLiteral("LimiterMaxAmplitude"), p.limiterMaxAmplitude);
    s->setValue(QStringLiteral("ClipperEnable"), p.clipperEnable);
    s->setValue(QStringLiteral("ClipperType"), p.clipperType);
    s->setValue(QStringLiteral("ClipperKnee"), p.clipperKnee);
    s->setValue(QStringLiteral("ClipperThreshold"), p.clipperThreshold);
    s->setValue(QStringLiteral("ClipperOutGain"), p.clipperOutGain);
    for (int f = 0; f < Filters; ++f) {
        s->setValue(numbered("Filter", f + 1, "Enable"), p.filterEnable[f]);
        s->setValue(numbered("Filter", f + 1, "Type"), p.filterType[f]);
        s->setValue(numbered("Filter", f + 1, "Freq"), p.filterFreq[f]);
        s->setValue(numbered("Filter", f + 1, "Quality"), p.filterQuality[f]);
        s->setValue(numbered("Filter", f + 1, "Gain"), p.filterGain[f]);
    }
    s->setValue(QStringLiteral("RotatorEnable"), p.rotatorEnable);
    s->setValue(QStringLiteral("RotatorFreq"), p.rotatorFreq);
    s->setValue(QStringLiteral("RotatorTaps"), p.rotatorTaps);
    s->setValue(QStringLiteral("ReverbEnable"), p.reverbEnable);
    s->setValue(QStringLiteral("ReverbEchoVolume"), p.reverbMix);
    s->setValue(QStringLiteral("ReverbDelay"), p.reverbDelay);
    s->setValue(QStringLiteral("ReverbEarlyMix"), p.reverbEarlyMix);
    s->setValue(QStringLiteral("ReverbRoomSize"), p.reverbRoomSize);
    s->setValue(QStringLiteral("ReverbDensity"), p.reverbDensity);
    s->setValue(QStringLiteral("ReverbBandwidth"), p.reverbBand);
    s->setValue(QStringLiteral("ReverbDamping"), p.reverbDamping);
    s->setValue(QStringLiteral("ReverbDecay"), p.reverbDecay);
    s->setValue(QStringLiteral("ReverbOutGain"), p.reverbGain);
    s->setValue(QStringLiteral("EqualizerEnable"), p.equalizer.enable);
    s->setValue(QStringLiteral("EqualizerGain"), p.equalizer.gain);
    for (int b = 0; b < Bands; ++b)
        s->setValue(numbered("EqualizerBand", b + 1, "Gain"), p.equalizer.bandGains.value(b));
    for (int b = 0; b < Bands; ++b)
        s->setValue(numbered("EqualizerBand", b + 1, "Freq"), p.equalizer.bandFreqs.value(b));
    for (int b = 1; b < Bands - 1; ++b)
        s->setValue(numbered("EqualizerBand", b + 1, "Quality"), p.equalizer.bandQualities.value(b));
}

TxProcProfile Transmitter::readMicProfile(QSettings* settings) const
{
    const QSettings& s = *settings;
    TxProcProfile p;
    p.name = QStringLiteral("Default");
    p.equalizer.name.clear();
    p.dcBlockEnable = flag(s, "DcBlockEnable", true);
    p.dcBlockTau = clampInt(s, "DcBlockTau", 10, ui.sbDcBlockTau);
    p.preProcEnable = flag(s, "PreProcEnable", false);
    p.preProcAttack = asReadInt(s, "PreProcAttack", 10);
    p.preProcRelease = asReadInt(s, "PreProcRelease", 10);
    p.preProcBoost = asReadInt(s, "PreProcBoost", 20);
    p.preProcMode = asReadInt(s, "PreProcMode", 1);
    p.noiseGateEnable = flag(s, "NoiseGateEnable", false);
    p.noiseGateRatio = rangeDouble(s, "NoiseGateRatio", 3, ui.sbNoiseGateRatio);
    p.noiseGateThreshold = clampInt(s, "NoiseGateThreshold", -50, ui.sbNoiseGateThreshold);
    p.noiseGateAttack = clampInt(s, "NoiseGateAttack", 10, ui.sbNoiseGateAttack);
    p.noiseGateRelease = clampInt(s, "NoiseGateRelease", 10, ui.sbNoiseGateRelease);
    p.compressorEnable = flag(s, "CompressorEnable", false);
    p.compressorRatio = rangeDouble(s, "CompressorRatio", 3, ui.sbCompressorRatio);
    p.compressorThreshold = clampInt(s, "CompressorThreshold", -40, ui.sbCompressorThreshold);
    p.compressorAttack = clampInt(s, "CompressorAttack", 10, ui.sbCompressorAttack);
    p.compressorRelease = clampInt(s, "CompressorRelease", 10, ui.sbCompressorRelease);
    p.compressorType = indexClamp(s, "CompressorType", 0, ui.cbCompressorType);
    p.compressorKnee = clampInt(s, "CompressorKnee", 15, ui.sbCompressorKnee);
    p.agcEnable = flag(s, "AgcEnable", true);
    p.agcAttack = clampDouble(s, "AgcAttack", 1, ui.sbAgcAttack);
    p.agcRelease = clampInt(s, "AgcRelease", 400, ui.sbAgcRelease);
    p.agcHangTime = clampInt(s, "AgcHangTime", 400, ui.sbAgcHangTime);
    p.agcMaxAmplitude = clampInt(s, "AgcMaxAmplitude", 0, ui.sbAgcMaxAmplitude);
    p.limiterEnable = flag(s, "LimiterEnable", false);
    p.limiterAttack = clampDouble(s, "LimiterAttack", 10, ui.sbLimiterAttack);
    p.limiterRelease = clampInt(s, "LimiterRelease", 50, ui.sbLimiterRelease);
    p.limiterHangTime = clampInt(s, "LimiterHangTime", 100, ui.sbLimiterHangTime);
    p.limiterInputBoost = clampInt(s, "LimiterInputBoost", 0, ui.sbLimiterInputBoost);
    p.limiterMaxAmplitude = clampInt(s, "LimiterMaxAmplitude", 0, ui.sbLimiterMaxAmplitude);
    p.clipperEnable = flag(s, "ClipperEnable", false);
    p.clipperType = asReadInt(s, "ClipperType", 0);
    p.clipperKnee = rangeDouble(s, "ClipperKnee", 1.5, ui.sbClipperKnee);
    p.clipperThreshold = clampInt(s, "ClipperThreshold", -10, ui.sbClipperThreshold);
    p.clipperOutGain = ui.sbClipperOutGain->value();
    for (int f = 0; f < Filters; ++f) {
        p.filterEnable[f] = flag(s, numbered("Filter", f + 1, "Enable"), false);
        p.filterType[f] = indexClamp(s, numbered("Filter", f + 1, "Type"), int(FilterTypeDefault[f]), ui.*FilterType[f]);
        p.filterFreq[f] = clampInt(s, numbered("Filter", f + 1, "Freq"), int(FilterFreqDefault[f]), ui.*FilterFreq[f]);
        p.filterQuality[f] = rangeDouble(s, numbered("Filter", f + 1, "Quality"), FilterQualityDefault[f], ui.*FilterQuality[f]);
        p.filterGain[f] = rangeDouble(s, numbered("Filter", f + 1, "Gain"), FilterGainDefault[f], ui.*FilterGain[f]);
    }
    p.rotatorEnable = flag(s, "RotatorEnable", false);
    p.rotatorFreq = asReadInt(s, "RotatorFreq", 340);
    p.rotatorTaps = asReadInt(s, "RotatorTaps", 7);
    p.reverbEnable = flag(s, "ReverbEnable", false);
    p.reverbMix = asReadDouble(s, "ReverbEchoVolume", 0.3);
    p.reverbDelay = asReadDouble(s, "ReverbDelay", 0.5);
    p.reverbEarlyMix = asReadDouble(s, "ReverbEarlyMix", 0.5);
    p.reverbRoomSize = asReadDouble(s, "ReverbRoomSize", 0.5);
    p.reverbDensity = asReadDouble(s, "ReverbDensity", 0.5);
    p.reverbBand = asReadDouble(s, "ReverbBandwidth", 0.5);
    p.reverbDamping = asReadDouble(s, "ReverbDamping", 0.5);
    p.reverbDecay = asReadDouble(s, "ReverbDecay", 0.5);
    p.reverbGain = asReadDouble(s, "ReverbOutGain", 1.0);
    p.equalizer.enable = flag(s, "EqualizerEnable", false);
    p.equalizer.gain = clampInt(s, "EqualizerGain", 0, ui.slParametricEqGain);
    for (int b = 0; b < Bands; ++b) {
        p.equalizer.bandGains[b] = clampInt(s, numbered("EqualizerBand", b + 1, "Gain"), 0, ui.*BandGain[b]);
        p.equalizer.bandFreqs[b] =
            std::clamp(asReadDouble(s, numbered("EqualizerBand", b + 1, "Freq"), defaultEqualizerFreqs[size_t(b)]), 20.0, 20000.0);
        p.equalizer.bandQualities[b] =
            b == 0 || b == Bands - 1 ? 0.0 : rangeDouble(s, numbered("EqualizerBand", b + 1, "Quality"), 2.0, 0.0, 30.0);
    }
    return p;
}
void Transmitter::onRenderAudioSignal() {}

// Profiles

namespace {
// A value cut toward zero, as an int (0 for what is not a finite number).
int towardZero(double x)
{
    if (!std::isfinite(x))
        return 0;
    return int(std::clamp(std::trunc(x), double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// A list position limited to the items the box has, so that no value leaves it without a current item.
void setIndexWithin(QComboBox* combo, int index)
{
    if (combo->count() > 0)
        combo->setCurrentIndex(std::clamp(index, 0, combo->count() - 1));
}
} // namespace

bool Transmitter::confirm(const QString& question, const QString& name)
{
    const QString text = question + name + tr("\" profile?");
    return vtr::prompts().warning(this, QCoreApplication::applicationName(), text, QMessageBox::Yes | QMessageBox::No,
                                  QMessageBox::No)
        != QMessageBox::No;
}

void Transmitter::quietly(QComboBox* combo, const char* slot, const std::function<void()>& change)
{
    disconnect(combo, SIGNAL(currentIndexChanged(int)), this, slot);
    change();
    CHECKED_CONNECT(combo, SIGNAL(currentIndexChanged(int)), this, slot);
}

void Transmitter::applyEqualizerProfile(const TxEqualizerProfile& p)
{
    ui.chbEqEnable->setChecked(p.enable);
    ui.slParametricEqGain->setValue(towardZero(p.gain));
    for (int band = 0; band < Bands && band < p.bandGains.size(); ++band)
        (ui.*BandGain[band])->setValue(towardZero(p.bandGains[band]));
    for (int band = 0; band < Bands && band < p.bandFreqs.size(); ++band) {
        // A frequency that is not positive has no dial position: the dial keeps its own.
        const double position = 1000.0 * std::log10(p.bandFreqs[band]);
        if (std::isfinite(position))
            (ui.*BandFreq[band])->setValue(towardZero(std::floor(position + 0.5)));
    }
    for (int band = 1; band < Bands - 1 && band < p.bandQualities.size(); ++band)
        (ui.*BandQuality[band])->setValue(towardZero(p.bandQualities[band] * 100.0));
}

void Transmitter::applyProcProfile(const TxProcProfile& p)
{
    m_micProfileTimer.stop();
    ui.chbDcBlockEnable->setChecked(p.dcBlockEnable);
    ui.sbDcBlockTau->setValue(p.dcBlockTau);
    for (int f = 0; f < Filters; ++f) {
        (ui.*FilterEnable[f])->setChecked(p.filterEnable[f]);
        setIndexWithin(ui.*FilterType[f], p.filterType[f]);
        (ui.*FilterFreq[f])->setValue(p.filterFreq[f]);
        (ui.*FilterQuality[f])->setValue(p.filterQuality[f]);
        (ui.*FilterGain[f])->setValue(p.filterGain[f]);
    }
    ui.chbNoiseGateEnable->setChecked(p.noiseGateEnable);
    ui.sbNoiseGateRatio->setValue(p.noiseGateRatio);
    ui.sbNoiseGateThreshold->setValue(p.noiseGateThreshold);
    ui.sbNoiseGateAttack->setValue(p.noiseGateAttack);
    ui.sbNoiseGateRelease->setValue(p.noiseGateRelease);
    ui.chbCompressorEnable->setChecked(p.compressorEnable);
    ui.sbCompressorRatio->setValue(p.compressorRatio);
    ui.sbCompressorThreshold->setValue(p.compressorThreshold);
    ui.sbCompressorAttack->setValue(p.compressorAttack);
    ui.sbCompressorRelease->setValue(p.compressorRelease);
    setIndexWithin(ui.cbCompressorType, p.compressorType);
    ui.sbCompressorKnee->setValue(p.compressorKnee);
    ui.chbLimiterEnable->setChecked(p.limiterEnable);
    ui.sbLimiterAttack->setValue(p.limiterAttack);
    ui.sbLimiterRelease->setValue(p.limiterRelease);
    ui.sbLimiterHangTime->setValue(p.limiterHangTime);
    ui.sbLimiterInputBoost->setValue(p.limiterInputBoost);
    ui.sbLimiterMaxAmplitude->setValue(p.limiterMaxAmplitude);
    ui.chbAgcEnable->setChecked(p.agcEnable);
    ui.sbAgcAttack->setValue(p.agcAttack);
    ui.sbAgcRelease->setValue(p.agcRelease);
    ui.sbAgcHangTime->setValue(p.agcHangTime);
    ui.sbAgcMaxAmplitude->setValue(p.agcMaxAmplitude);
    ui.chbClipperEnable->setChecked(p.clipperEnable);
    ui.sbClipperThreshold->setValue(p.clipperThreshold);
    ui.chbPreProcEnable->setChecked(p.preProcEnable);
    ui.sbPreProcAttack->setValue(p.preProcAttack);
    ui.sbPreProcRelease->setValue(p.preProcRelease);
    ui.sbPreProcBoost->setValue(p.preProcBoost);
    setIndexWithin(ui.cbPreProcType, p.preProcMode);
    applyEqualizerProfile(p.equalizer);
    if (m_trx == 0) {
        ui.chbRotatorEnable->setChecked(p.rotatorEnable);
        ui.sbRotatorTaps->setValue(p.rotatorTaps);
        ui.sbRotatorFreq->setValue(p.rotatorFreq);
    }
    ui.dsbReverbEnable->setChecked(p.reverbEnable);
    ui.dsbReverbMix->setValue(p.reverbMix);
    ui.dsbReverbDelay->setValue(p.reverbDelay);
    ui.dsbReverbEarlyMix->setValue(p.reverbEarlyMix);
    ui.dsbReverbRoomSize->setValue(p.reverbRoomSize);
    ui.dsbReverbDensity->setValue(p.reverbDensity);
    ui.dsbReverbFreqBand->setValue(p.reverbBand);
    ui.dsbReverbFreqDump->setValue(p.reverbDamping);
    ui.dsbReverbDecay->setValue(p.reverbDecay);
    ui.dsbReverbGain->setValue(p.reverbGain);
    m_micProfileTimer.start(500);
}

void Transmitter::onEqualizerProfile(int index)
{
    if (index < 0)
        return;
    TxEqualizerProfileStore& store = txEqualizerProfiles();
    const TxEqualizerProfile p = currentEqualizerProfile();
    if (!store.addTxEqualizerProfile(p)) {
        const int found = store.indexOfTxEqualizerProfile(p.name);
        applyEqualizerProfile(found >= 0 ? store.profiles().at(found) : defaultTxEqualizerProfile());
    }
    m_manager->setTxEqualizerProfile(index);
}

void Transmitter::onEqualizerProfile2(int index)
{
    QComboBox* combo = ui.cbEqProfile;
    if (index == combo->currentIndex())
        return;
    quietly(combo, SLOT(onEqualizerProfile(int)), [&] {
        if (index >= combo->count()) {
            combo->clear();
            combo->addItems(txEqualizerProfiles().txEqualizerProfileNames());
        }
        combo->setCurrentIndex(index);
    });
}

void Transmitter::onEqualizerDelete()
{
    QComboBox* combo = ui.cbEqProfile;
    const QString name = combo->currentText();
    if (name == QLatin1String("Default"))
        return;
    if (!confirm(tr("Do you really want to delete \""), name))
        return;
    quietly(combo, SLOT(onEqualizerProfile(int)), [&] {
        TxEqualizerProfileStore& store = txEqualizerProfiles();
        const int found = store.indexOfTxEqualizerProfile(name);
        if (found >= 0)
            store.profiles().remove(found);
        combo->removeItem(combo->currentIndex());
        combo->setCurrentIndex(0);
    });
}

void Transmitter::onEqualizerReplace()
{
    if (!confirm(tr("Do you really want to update \""), ui.cbEqProfile->currentText()))
        return;
    const TxEqualizerProfile p = currentEqualizerProfile();
    TxEqualizerProfileStore& store = txEqualizerProfiles();
    const int found = store.indexOfTxEqualizerProfile(p.name);
    if (found >= 0)
        store.profiles()[found] = p;
}

void Transmitter::onTxProcProfile(int index)
{
    if (index < 0)
        return;
    TxProcProfileStore& store = txProcProfiles();
    const QString name = ui.cbProcProfile->currentText();
    if (store.addTxProcProfile(currentProcProfile())) {
        m_manager->setTxProcProfile(index);
        m_profileControl->append(name);
        return;
    }
    const int found = store.indexOfTxProcProfile(name);
    applyProcProfile(found >= 0 ? store.profiles().at(found) : defaultTxProcProfile());
    m_profileControl->setCheckedProfile(name);
    m_manager->setTxProfile(name);
}

void Transmitter::onTxProcProfile2(int index)
{
    QComboBox* combo = ui.cbProcProfile;
    if (index == combo->currentIndex())
        return;
    quietly(combo, SLOT(onTxProcProfile(int)), [&] {
        if (index >= combo->count()) {
            combo->clear();
            combo->addItems(txProcProfiles().txProcProfileNames());
        }
        combo->setCurrentIndex(index);
    });
}

void Transmitter::onTxProcDelete()
{
    QComboBox* combo = ui.cbProcProfile;
    if (combo->count() == 0)
        return;
    const QString name = combo->currentText();
    if (!confirm(tr("Do you really want to delete \""), name))
        return;
    quietly(combo, SLOT(onTxProcProfile(int)), [&] {
        txProcProfiles().removeTxProcProfile(name);
        m_profileControl->removeProfile(name);
        combo->removeItem(combo->currentIndex());
        combo->setCurrentIndex(0);
    });
}

void Transmitter::onTxProcReplace()
{
    if (confirm(tr("Do you really want to update \""), ui.cbProcProfile->currentText()))
        txProcProfiles().replaceTxProcProfile(currentProcProfile());
}

void Transmitter::onProcProfileSelect(const QString& name)
{
    if (ui.cbProcProfile->count() == 0)
        return;
    const int index = indexOfItemText(ui.cbProcProfile, name);
    if (index >= 0)
        ui.cbProcProfile->setCurrentIndex(index);
}

void Transmitter::onProcProfileAdd(const QString& name)
{
    QComboBox* combo = ui.cbProcProfile;
    if (indexOfItemText(combo, name) >= 0)
        return;
    combo->addItem(name);
    combo->setCurrentIndex(combo->count() - 1);
}

void Transmitter::onProcProfileRemove(const QString& name)
{
    QComboBox* combo = ui.cbProcProfile;
    const int index = indexOfItemText(combo, name);
    if (combo->count() == 0 || index < 0)
        return;
    if (!confirm(tr("Do you really want to delete \""), name))
        return;
    quietly(combo, SLOT(onTxProcProfile(int)), [&] {
        txProcProfiles().removeTxProcProfile(name);
        m_profileControl->removeProfile(name);
        combo->removeItem(index);
        combo->setCurrentIndex(0);
    });
}

void Transmitter::onProcProfileUpdate(const QString& name)
{
    QComboBox* combo = ui.cbProcProfile;
    const int index = indexOfItemText(combo, name);
    if (combo->count() == 0 || index < 0)
        return;
    if (!confirm(tr("Do you really want to update \""), name))
        return;
    quietly(combo, SLOT(onTxProcProfile(int)), [&] { combo->setCurrentIndex(index); });
    txProcProfiles().replaceTxProcProfile(currentProcProfile());
}

// Transmit profile files

QVector<Transmitter::ControlKey> Transmitter::profileFileKeys() const
{
    QVector<ControlKey> keys;
    for (const SavedControl& c : savedControls(ui))
        if (!c.fileKey.isEmpty())
            keys.append({c.fileKey, c.control, c.fileFallback});
    return keys;
}

namespace {
const QString ProfileFileGroup = QStringLiteral("Vantrel2TransmitterProcessingSettings");
} // namespace

QString Transmitter::chooseProfileFile(bool save)
{
    const QString dir = m_lastProfileDir.isEmpty() ? configDirectory() : m_lastProfileDir;
    QWidget* parent = m_manager->mainWindow();
    const QString path = save ? vtr::prompts().getSaveFileName(parent, tr("Save TX Profile"), dir, tr("Profile (*.txp)"))
                              : vtr::prompts().getOpenFileName(parent, tr("Open TX Profile"), dir, tr("Profile (*.txp)"));
    if (!path.isEmpty())
        m_lastProfileDir = QFileInfo(path).absolutePath();
    return path;
}

void Transmitter::onWriteProfileToFile()
{
    const QString path = chooseProfileFile(true);
    if (path.isEmpty())
        return;
    const QVector<ControlKey> keys = profileFileKeys();
    // A new file replaces the old one only once it is complete.
    const bool written = writeIniFileInOneStep(
        path,
        [&keys](QSettings& s) {
            s.beginGroup(ProfileFileGroup);
            for (const ControlKey& k : keys)
                if (k.key != QLatin1String("EqualizerProile"))
                    s.setValue(k.key, controlValue(k.control));
            s.endGroup();
        },
        false);
    if (!written)
        vtr::prompts().warning(this, QCoreApplication::applicationName(),
                               tr("Cannot write the profile file %1.").arg(QDir::toNativeSeparators(path)));
}

void Transmitter::onReadProfileFromFile()
{
    const QString path = chooseProfileFile(false);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        vtr::prompts().warning(this, QCoreApplication::applicationName(),
                               tr("Cannot read the profile file %1.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    file.close();
    readProfileFile(path);
}

void Transmitter::readProfileFile(const QString& path)
{
    QTemporaryFile readable;
    QSettings s(readableIniPath(path, readable), QSettings::IniFormat);
    s.beginGroup(ProfileFileGroup);
    for (const ControlKey& k : profileFileKeys())
        readControl(s, k.key, k.control, k.fallback);
    s.endGroup();
}
