// The generated transmitter form against a table of its pages and controls.
#include "ui_Transmitter.h"

#include "AppearanceResources.h"

#include <QTranslator>

#include <gtest/gtest.h>

#include <optional>

namespace {

// One control: where it sits and the properties the form gives it.
struct Expect
{
    // 'grid' names the layout that holds the control, which may also be a box. In a box the row is
    // 0 and the column is the position, as cellOf reports it.
    QString name, cls, grid;
    int row = 0, col = 0, rowSpan = 1, colSpan = 1;
    // An empty optional means that the table makes no claim and the property is not compared.
    // Tooltips and combo box contents are different: they are compared for every row, so leaving
    // them out means "none".
    std::optional<double> min, max, step, value;
    std::optional<int> decimals, pageStep, current;
    std::optional<QString> text, prefix, suffix, tooltip;
    QStringList items;
    std::optional<bool> checked;
    std::optional<Qt::Alignment> align;

    // The setters return the object itself, so a row can be written as one chain of calls and name
    // only what matters for that control.
    Expect& range(double lo, double hi) { min = lo, max = hi; return *this; }
    Expect& from(double lo) { min = lo; return *this; }
    Expect& by(double s) { step = s; return *this; }
    Expect& init(double v) { value = v; return *this; }
    Expect& dec(int d) { decimals = d; return *this; }
    Expect& txt(const char* t) { text = QString::fromUtf8(t); return *this; }
    Expect& pre(const char* t) { prefix = QString::fromUtf8(t); return *this; }
    Expect& suf(const char* t) { suffix = QString::fromUtf8(t); return *this; }
    Expect& tip(const char* t) { tooltip = QString::fromUtf8(t); return *this; }
    // Sets the items and the current index together. An empty combo box has no current item and is
    // written with -1.
    Expect& list(QStringList i, int c = 0) { items = std::move(i), current = c; return *this; }
    Expect& on(bool c) { checked = c; return *this; }
    Expect& page(int p) { pageStep = p; return *this; }
};

constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;

// The base of every row. It fills in only the name, class and cell; the other builders and the
// chained setters add the rest.
Expect at(const char* name, const char* cls, const char* grid, int row, int col, int rowSpan = 1,
          int colSpan = 1)
{
    Expect e;
    e.name = QLatin1String(name), e.cls = QLatin1String(cls), e.grid = QLatin1String(grid);
    e.row = row, e.col = col, e.rowSpan = rowSpan, e.colSpan = colSpan;
    return e;
}
// A caption in front of a control: a right-aligned label, one row high.
Expect field(const char* name, const char* text, const char* grid, int row, int col, int colSpan = 1)
{
    // txt returns a reference into the temporary made by at, so the row is copied here before that
    // temporary ends.
    Expect e = at(name, "QLabel", grid, row, col, 1, colSpan).txt(text);
    e.align = kRight;
    return e;
}
// The "Enable" box that heads a page, in the first cell and unchecked. Only its width in columns
// differs between pages.
Expect enable(const char* name, const char* grid, int colSpan)
{
    return at(name, "QCheckBox", grid, 0, 0, 1, colSpan).txt("Enable").on(false);
}
// A whole-number box with a step of 1. The minimum, maximum and value are stored as doubles, so
// the same fields serve the decimal boxes too.
Expect spin(const char* name, const char* grid, int row, int col, int lo, int hi, int value, const char* suffix)
{
    Expect e = at(name, "QSpinBox", grid, row, col).range(lo, hi).by(1).init(value);
    e.suffix = QString::fromUtf8(suffix);
    // An empty string is a claim, unlike an empty optional: the box is checked to have no prefix.
    e.prefix = QString();
    return e;
}
// The centred texts around the band controls, which all sit in gridLayout_8.
Expect centred(const char* name, const char* text, int row, int col)
{
    Expect e = at(name, "QLabel", "gridLayout_8", row, col).txt(text);
    e.align = kCentre;
    return e;
}

// The spin box's default maximum, 99.99, shown with one decimal.
constexpr double kDefaultMaximumAt1Decimal = 100.0;

// The order matters as well as the texts, because the index selects the filter design: 0 is the
// lowpass and 4 the peak in the curve tests.
const QStringList kFilterTypes{"Lowpass", "Highpass", "Bandpass", "Notch", "Peak", "Low Shelf", "High Shelf"};

// Lists the controls page by page, with the name, class and cell of each and the starting values
// that matter. The names are the form's own, odd ones included, since the widgets are looked up by
// them. Regular groups are built in loops.
QVector<Expect> formTable()
{
    QVector<Expect> t;
    // DC block
    t << enable("chbDcBlockEnable", "gridLayout_6", 2) << field("label_20", "Time constant:", "gridLayout_6", 1, 0)
      << spin("sbDcBlockTau", "gridLayout_6", 1, 1, 1, 100, 5, " ms")
      << at("pbDcDefault", "QPushButton", "horizontalLayout_2", 0, 1).txt("Default");
    // Rotator
    t << enable("chbRotatorEnable", "gridLayout_13", 2) << at("widget_3", "QWidget", "gridLayout_13", 1, 0, 1, 2)
      << field("label_53", "Taps:", "gridLayout_13", 2, 0) << spin("sbRotatorTaps", "gridLayout_13", 2, 1, 1, 20, 18, "")
      << field("label_54", "Frequency:", "gridLayout_13", 3, 0)
      << spin("sbRotatorFreq", "gridLayout_13", 3, 1, 50, 1000, 200, " Hz")
      << at("pbRotatordefault", "QPushButton", "horizontalLayout_31", 0, 1).txt(" Default ");
    // Pre proc
    t << enable("chbPreProcEnable", "gridLayout_14", 4) << at("label_63", "QLabel", "gridLayout_14", 1, 1).txt("")
      << field("label_56", "Attack:", "gridLayout_14", 2, 0) << spin("sbPreProcAttack", "gridLayout_14", 2, 1, 1, 100, 10, " ms")
      << field("label_55", "Release:", "gridLayout_14", 3, 0) << spin("sbPreProcRelease", "gridLayout_14", 3, 1, 1, 100, 10, " ms")
      << field("label_57", "Type:", "gridLayout_14", 4, 0)
      << at("cbPreProcType", "QComboBox", "gridLayout_14", 4, 1).list({"Mode 1", "Mode 2", "Mode 3"}, 1)
      << field("label_64", "Input boost:", "gridLayout_14", 5, 0)
      << spin("sbPreProcBoost", "gridLayout_14", 5, 1, -40, 40, 20, " dB")
      << at("pbPreProcDefault", "QPushButton", "horizontalLayout_32", 0, 1).txt(" Default ");
    // Four empty labels, label_59 to label_62, fill rows 7 to 10 of column 1.
    for (int i = 0; i < 4; ++i)
        t << at(qPrintable(QStringLiteral("label_%1").arg(59 + i)), "QLabel", "gridLayout_14", 7 + i, 1).txt("");
    // Filters
    const int labels[5][4] = {{24, 25, 26, 27}, {28, 29, 30, 31}, {32, 35, 38, 41}, {33, 36, 39, 42}, {34, 37, 40, 43}};
    // Filter i + 1 occupies row i, with its controls in the same columns as the other four.
    for (int i = 0; i < 5; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        // The label numbers follow no simple rule across the filters, so they come from the table
        // above: filter 3 has "label_35" in front of its frequency.
        auto lab = [&](int k) { return QByteArray("label_") + QByteArray::number(labels[i][k]); };
        // constData points into a temporary byte array. That is enough, because at copies the name
        // into a QString before the statement ends.
        t << at(("chbEnableFilter_" + n).constData(), "QCheckBox", "gridLayout_7", i, 1).txt("Enable").on(false)
          << field(lab(0).constData(), "Type:", "gridLayout_7", i, 3)
          << at(("cbFilterType_" + n).constData(), "QComboBox", "gridLayout_7", i, 4).list(kFilterTypes, 0)
          << field(lab(1).constData(), "Frequency:", "gridLayout_7", i, 5)
          << spin(("sbFilterFreq_" + n).constData(), "gridLayout_7", i, 6, 10, 18000, 100, " Hz")
          << field(lab(2).constData(), "Quality:", "gridLayout_7", i, 7)
          << at(("sbFilterQuality_" + n).constData(), "QDoubleSpinBox", "gridLayout_7", i, 8)
                 .dec(1).range(0.1, 20).by(0.1).init(0.7).pre("").suf("")
          << field(lab(3).constData(), "Gain:", "gridLayout_7", i, 9)
          << at(("sbFilterGain_" + n).constData(), "QDoubleSpinBox", "gridLayout_7", i, 10)
                 .dec(1).range(-20, 20).by(0.1).init(3.0).suf(" dB").pre("");
    }
    t << at("widget", "QWidget", "gridLayout_7", 0, 2);
    // Noise gate
    t << enable("chbNoiseGateEnable", "gridLayout", 4) << field("label", "Ratio:", "gridLayout", 1, 0)
      << at("sbNoiseGateRatio", "QDoubleSpinBox", "gridLayout", 1, 1).dec(1).range(1, 15).by(0.1).init(2.0).pre("1 : ").suf("")
      << field("label_2", "Threshold:", "gridLayout", 2, 0) << spin("sbNoiseGateThreshold", "gridLayout", 2, 1, -80, -6, -50, " dB")
      << field("label_3", "Attack:", "gridLayout", 3, 0) << spin("sbNoiseGateAttack", "gridLayout", 3, 1, 1, 100, 10, " ms")
      << field("label_4", "Release:", "gridLayout", 4, 0) << spin("sbNoiseGateRelease", "gridLayout", 4, 1, 1, 100, 10, " ms")
      << at("pbNiseGateDefault", "QPushButton", "horizontalLayout_3", 0, 1).txt("Default");
    // Compressor
    t << enable("chbCompressorEnable", "gridLayout_2", 4) << field("label_6___kjjjk", "Ratio:", "gridLayout_2", 1, 0)
      << at("sbCompressorRatio", "QDoubleSpinBox", "gridLayout_2", 1, 1).dec(1).range(1, 15).by(0.1).init(2.0).suf(" : 1").pre("")
      << field("label_8", "Threshold:", "gridLayout_2", 2, 0) << spin("sbCompressorThreshold", "gridLayout_2", 2, 1, -80, -6, -50, " dB")
      << field("label_5", "Attack:", "gridLayout_2", 3, 0) << spin("sbCompressorAttack", "gridLayout_2", 3, 1, 1, 100, 10, " ms")
      << field("label_7", "Release:", "gridLayout_2", 4, 0) << spin("sbCompressorRelease", "gridLayout_2", 4, 1, 1, 100, 10, " ms")
      << field("label_18", "Type:", "gridLayout_2", 5, 0)
      << at("cbCompressorType", "QComboBox", "gridLayout_2", 5, 1).list({"Hard", "Soft"}, 0)
      << field("label_19", "Knee:", "gridLayout_2", 6, 0) << spin("sbCompressorKnee", "gridLayout_2", 6, 1, 1, 100, 10, "")
      << at("pbCompressorDefault", "QPushButton", "horizontalLayout_4", 0, 1).txt("Default");
    // Limiter
    t << enable("chbLimiterEnable", "gridLayout_4", 2) << field("label_15", "Attack:", "gridLayout_4", 1, 0)
      << at("sbLimiterAttack", "QDoubleSpinBox", "gridLayout_4", 1, 1).dec(1).range(0.1, kDefaultMaximumAt1Decimal).by(0.1).init(1.0).suf(" ms")
      << field("label_14", "Release:", "gridLayout_4", 2, 0) << spin("sbLimiterRelease", "gridLayout_4", 2, 1, 1, 1000, 100, " ms")
      << field("label_16", "Hang time:", "gridLayout_4", 3, 0) << spin("sbLimiterHangTime", "gridLayout_4", 3, 1, 1, 1000, 100, " ms")
      << field("label_22", "Input boost:", "gridLayout_4", 4, 0) << spin("sbLimiterInputBoost", "gridLayout_4", 4, 1, -40, 40, 0, " dB")
      << field("label_23", "Max amplitude:", "gridLayout_4", 5, 0) << spin("sbLimiterMaxAmplitude", "gridLayout_4", 5, 1, -40, 0, 0, " dB")
      << at("pbLimiterDefault", "QPushButton", "horizontalLayout_7", 0, 1).txt("Default");
    // Equalizer: profile box, titles, master gain, bands
    t << at("chbEqEnable", "QCheckBox", "gridLayout_9", 0, 0).txt("Enable").on(false)
      << at("cbEqProfile", "QComboBox", "gridLayout_9", 1, 0).list({}, -1)
      << at("pbEqRemove", "QPushButton", "gridLayout_9", 1, 1).txt("").tip(" Delete current profile")
      << at("pbEqReplace", "QPushButton", "gridLayout_9", 1, 2).txt("").tip("Update current profile")
      << at("pbTxEqualizerDefault", "QPushButton", "horizontalLayout_27", 0, 1).txt("Reset").tip("Reset  equalizer")
      << centred("lbTitleEqualizerGain", "GAIN", 1, 1) << centred("lbEqualizerGain", "0 dB", 3, 1)
      << field("lbTitleEqualizerFreq", "FREQ:", "gridLayout_8", 4, 0, 2) << field("lbTitleEqualizerBw", "BW:", "gridLayout_8", 6, 0, 2)
      << at("slParametricEqGain", "QSlider", "horizontalLayout_29", 0, 1).range(-15, 15).page(1).init(0).by(1);
    // The dials' starting positions in the dial's own units of 1300 to 4300, not in Hz. They are
    // unevenly spaced and so are listed one by one.
    const int freqs[10] = {1778, 2230, 2491, 2778, 3000, 3301, 3602, 3778, 3903, 4000};
    // The box layout that holds each band's slider. The slider is at position 1 in it, after a
    // spacer.
    const int sliderBox[10] = {8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    // Band b is in column b + 1, because column 0 holds the titles and column 1 the overall gain.
    // Band 1 is thus in column 2 and band 10 in column 11.
    for (int b = 1; b <= 10; ++b) {
        const QByteArray n = QByteArray::number(b);
        t << at(("slParametricEqBand_" + n).constData(), "QSlider",
                ("horizontalLayout_" + QByteArray::number(sliderBox[b - 1])).constData(), 0, 1)
                 .range(-15, 15).page(1).init(0).by(1)
          << centred(("lbEqualizerBandGain_" + n).constData(), "0 dB", 3, b + 1)
          << at(("slParametricEqFreq_" + n).constData(), "QDial", "gridLayout_8", 4, b + 1)
                 .range(1300, 4300).page(50).init(freqs[b - 1])
          << centred(("lbEqualizerBandFreq_" + n).constData(), "60 Hz", 5, b + 1);
        // The first and last band have no quality dial. This leaves eight, which with the ten
        // frequency dials makes the 18 dials counted in a later test.
        if (b >= 2 && b <= 9)
            t << at(("slParametricEqQuality_" + n).constData(), "QDial", "gridLayout_8", 6, b + 1)
                     .range(1, 3000).page(1).init(200)
              << centred(("lbEqualizerBandQuality_" + n).constData(), "Q: 2", 7, b + 1);
    }
    // Reverb
    t << at("dsbReverbEnable", "QCheckBox", "gridLayout_12", 0, 0, 1, 4).txt("Enable").on(false);
    // Each entry gives the label's name, its text and the name of the box beside it. The order is
    // that of the rows on the page, which is not the order of the label numbers.
    const char* reverb[9][3] = {{"label_6", "Echo volume:", "dsbReverbMix"}, {"label_45", "Delay:", "dsbReverbDelay"},
                                {"label_46", "Early mix:", "dsbReverbEarlyMix"}, {"label_47", "Room size:", "dsbReverbRoomSize"},
                                {"label_48", "Density:", "dsbReverbDensity"}, {"label_49", "Bandwidth:", "dsbReverbFreqBand"},
                                {"label_51", "Damping:", "dsbReverbFreqDump"}, {"label_50", "Decay:", "dsbReverbDecay"},
                                {"label_52", "Output gain:", "dsbReverbGain"}};
    // All nine boxes share one range, step and starting value. Row 0 holds the enable box, so
    // entry i goes to row i + 1.
    for (int i = 0; i < 9; ++i)
        t << field(reverb[i][0], reverb[i][1], "gridLayout_12", i + 1, 0)
          << at(reverb[i][2], "QDoubleSpinBox", "gridLayout_12", i + 1, 1).dec(2).range(0.01, 1).by(0.01).init(0.5).pre("").suf("");
    // AGC
    t << enable("chbAgcEnable", "gridLayout_3", 2) << field("label_12", "Attack:", "gridLayout_3", 1, 0)
      << at("sbAgcAttack", "QDoubleSpinBox", "gridLayout_3", 1, 1).dec(1).range(0.1, kDefaultMaximumAt1Decimal).by(0.1).init(1.0).suf(" ms")
      << field("label_11", "Release:", "gridLayout_3", 2, 0) << spin("sbAgcRelease", "gridLayout_3", 2, 1, 1, 1000, 500, " ms")
      << field("label_13", "Hang time:", "gridLayout_3", 3, 0) << spin("sbAgcHangTime", "gridLayout_3", 3, 1, 1, 1000, 500, " ms")
      << field("label_21", "Max amplitude:", "gridLayout_3", 4, 0) << spin("sbAgcMaxAmplitude", "gridLayout_3", 4, 1, -20, 6, 0, " dB")
      << at("pbAgcDefault", "QPushButton", "horizontalLayout_6", 0, 1).txt("Default");
    // Clipper
    t << enable("chbClipperEnable", "gridLayout_5", 4) << field("label_10", "Threshold:", "gridLayout_5", 1, 0)
      << spin("sbClipperThreshold", "gridLayout_5", 1, 1, -30, 0, -10, " dB")
      << field("label_9", "Type:", "gridLayout_5", 2, 0)
      << at("cbClipperType", "QComboBox", "gridLayout_5", 2, 1).list({"Hard", "Soft"}, 0)
      << field("label_17", "Knee:", "gridLayout_5", 3, 0)
      << at("sbClipperKnee", "QDoubleSpinBox", "gridLayout_5", 3, 1).dec(1).range(0.1, 15).by(0.1).init(2.0).pre("").suf("")
      << field("label_44", "Output gain:", "gridLayout_5", 4, 0) << spin("sbClipperOutGain", "gridLayout_5", 4, 1, -20, 6, 0, " dB")
      << at("pbClipperDefault", "QPushButton", "horizontalLayout_5", 0, 1).txt("Default");
    // Profile
    t << at("cbProcProfile", "QComboBox", "gridLayout_10", 0, 0).list({}, -1)
      << at("pbProcProfileRemove", "QPushButton", "gridLayout_10", 0, 1).txt("").tip(" Delete current profile")
      << at("pbProcProfileReplace", "QPushButton", "gridLayout_10", 0, 2).txt("").tip("Update current profile")
      << at("chbSavePfofileForEachMic", "QCheckBox", "gridLayout_10", 1, 0, 1, 4).txt("Save for each microphone").on(false)
      << at("widget_2", "QWidget", "gridLayout_10", 2, 0)
      << at("pbImport", "QPushButton", "horizontalLayout_30", 0, 1).txt("Import").tip("Import profile from file")
      << at("pbExport", "QPushButton", "horizontalLayout_30", 0, 2).txt("Export").tip("Export profile to file");
    // Signal
    t << at("chbBeforeModulator", "QCheckBox", "gridLayout_11", 0, 0).txt("Before modulator").on(true)
      << at("chbAfterModulator", "QCheckBox", "gridLayout_11", 0, 1).txt("After modulator").on(true)
      << at("pbShowSpectrum", "QPushButton", "gridLayout_11", 1, 0, 1, 2).txt("Show spectrum").on(false);
    return t;
}

// Cell of 'item' in 'layout': (row, column, row span, column span) of a grid, (0, index, 1, 1) of a box.
QVector<int> cellOf(QLayout* layout, QLayoutItem* item)
{
    const int index = layout->indexOf(item);
    // An empty result equals none of the expected cells, so an item that is missing from the
    // layout, or null, fails the caller's comparison without a crash.
    if (index < 0)
        return {};
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        int r, c, rs, cs;
        grid->getItemPosition(index, &r, &c, &rs, &cs);
        return {r, c, rs, cs};
    }
    // Spacers count as items too: a button that follows a spacer is at (0, 1, 1, 1).
    return {0, index, 1, 1};
}

// A layout keeps a widget inside an item of its own, and cellOf needs that item. Only the layout's
// direct items are searched, so a widget in a nested layout gives null.
QLayoutItem* itemOf(QLayout* layout, QWidget* widget)
{
    const int index = layout->indexOf(widget);
    return index < 0 ? nullptr : layout->itemAt(index);
}

// Builds the generated form on a plain QWidget for each test, without the transmitter window's own
// code. What the tests see is therefore what setupUi alone produces.
class Form : public ::testing::Test
{
protected:
    void SetUp() override
    {
        initAppearanceResources();
        ui.setupUi(&window);
    }
    template <typename T = QWidget>
    T* child(const QString& name)
    {
        // The search goes through all descendants by object name. A missing widget is recorded as
        // a failure but null is still returned, so callers that go on to use it must check it
        // first.
        T* found = window.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << qPrintable(name);
        return found;
    }
    // Owns every widget of the form. 'ui' holds only plain pointers to them, valid for as long as
    // this window lives.
    QWidget window;
    Ui_Transmitter ui;
};

// Walks the table and compares each control with its row: class first, then the cell, the
// properties that the row sets and the combo box contents.
TEST_F(Form, EveryControlHasItsClassCellAndValues)
{
    for (const Expect& e : formTable()) {
        SCOPED_TRACE(e.name.toStdString());
        QWidget* w = child(e.name);
        auto* layout = window.findChild<QLayout*>(e.grid);
        // Stops the test here, since the lines below use both pointers. The message names the
        // layout; the control's name is in the trace.
        ASSERT_TRUE(w && layout) << qPrintable(e.grid);
        EXPECT_EQ(QString::fromLatin1(w->metaObject()->className()), e.cls);
        EXPECT_EQ(cellOf(layout, itemOf(layout, w)), (QVector<int>{e.row, e.col, e.rowSpan, e.colSpan}));
        // Reads the value through Qt's property system, so one piece of code serves spin boxes,
        // sliders, dials, labels and buttons. The ASSERT leaves only this lambda, and the
        // remaining properties are still checked.
        auto expectProperty = [&](const char* property, const QVariant& value) {
            const QVariant actual = w->property(property);
            // A property the class does not have gives an invalid QVariant. This catches a row
            // that makes a claim the control cannot meet.
            ASSERT_TRUE(actual.isValid()) << property;
            // Numbers from the table are doubles while a QSpinBox answers with an int, so they are
            // compared as numbers, with a small tolerance for steps such as 0.1.
            if (value.type() == QVariant::Double)
                EXPECT_NEAR(actual.toDouble(), value.toDouble(), 1e-9) << property;
            else
                EXPECT_EQ(actual, value) << property;
        };
        if (e.min) expectProperty("minimum", *e.min);
        if (e.max) expectProperty("maximum", *e.max);
        if (e.value) expectProperty("value", *e.value);
        if (e.step) expectProperty("singleStep", *e.step);
        if (e.pageStep) expectProperty("pageStep", *e.pageStep);
        if (e.decimals) expectProperty("decimals", *e.decimals);
        if (e.text) expectProperty("text", *e.text);
        if (e.prefix) expectProperty("prefix", *e.prefix);
        if (e.suffix) expectProperty("suffix", *e.suffix);
        if (e.checked) expectProperty("checked", *e.checked);
        // Compared even when the row sets none, so a tooltip added to another control is noticed.
        EXPECT_EQ(w->toolTip(), e.tooltip.value_or(QString()));
        if (e.align) {
            // The cast holds because only the builders for QLabel rows set an alignment.
            EXPECT_EQ(static_cast<QLabel*>(w)->alignment(), *e.align);
        }
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            QStringList texts;
            for (int i = 0; i < combo->count(); ++i) {
                texts << combo->itemText(i);
                // The items carry a text and no user data, so code that uses these boxes has only
                // the text or the index to go by.
                EXPECT_FALSE(combo->itemData(i).isValid());
            }
            EXPECT_EQ(texts, e.items);
            EXPECT_EQ(combo->currentIndex(), e.current.value_or(0));
        }
        EXPECT_TRUE(w->isEnabled());
        // isHidden tells whether the control itself was hidden. isVisible would be false for all
        // of them, as the window is never shown.
        EXPECT_FALSE(w->isHidden());
    }
}

// Checks the outer frame: one tab widget filling the window's layout, its thirteen pages in order,
// and the page that is open at the start.
TEST_F(Form, FrameAndPages)
{
    EXPECT_EQ(window.objectName(), QStringLiteral("Transmitter"));
    EXPECT_EQ(window.size(), QSize(1442, 522));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Transmitter"));
    EXPECT_EQ(window.layout(), ui.horizontalLayout);
    EXPECT_EQ(ui.horizontalLayout->contentsMargins(), QMargins(6, 6, 6, 6));
    ASSERT_EQ(ui.horizontalLayout->count(), 1);
    EXPECT_EQ(ui.horizontalLayout->itemAt(0)->widget(), ui.tabWidget);
    EXPECT_EQ(ui.horizontalLayout->stretch(0), 0);
    EXPECT_EQ(ui.tabWidget->elideMode(), Qt::ElideLeft);
    // The tab widget's parent is the window, and the window itself has no parent: nothing lies
    // between the two.
    EXPECT_EQ(ui.tabWidget->parentWidget()->parentWidget(), nullptr);

    // The object name, title and layout name of each page. The position in this list is the tab's
    // index, so the order is checked too.
    const QVector<QStringList> pages{
        {"tab_3", "DC block", "gridLayout_6"}, {"tab_11", "Rotator", "gridLayout_13"},
        {"tab_12", "Pre proc", "gridLayout_14"}, {"tab_7", "Filters", "gridLayout_7"},
        {"tab", "Noise gate", "gridLayout"}, {"tab_2", "Compressor", "gridLayout_2"},
        {"tab_5", "Limiter", "gridLayout_4"}, {"tabTransmitterEqualizer", "Equalizer", "gridLayout_8"},
        {"tab_10", "Reverb", "gridLayout_12"}, {"tab_4", "AGC", "gridLayout_3"}, {"tab_6", "Clipper", "gridLayout_5"},
        {"tab_8", "Profile", "gridLayout_10"}, {"tab_9", "Signal", "gridLayout_11"}};
    ASSERT_EQ(ui.tabWidget->count(), 13);
    for (int i = 0; i < 13; ++i) {
        QWidget* page = ui.tabWidget->widget(i);
        EXPECT_EQ(page->objectName(), pages[i][0]);
        EXPECT_EQ(ui.tabWidget->tabText(i), pages[i][1]);
        ASSERT_NE(page->layout(), nullptr);
        EXPECT_EQ(page->layout()->objectName(), pages[i][2]);
        EXPECT_STREQ(page->layout()->metaObject()->className(), "QGridLayout");
    }
    // The form opens on the page at index 9, not on the first one.
    EXPECT_EQ(ui.tabWidget->currentWidget(), ui.tab_4) << "AGC is current";
    EXPECT_EQ(ui.cbPreProcType->currentText(), QStringLiteral("Mode 2"));
}

// Covers the parts that the control table leaves out: nested layouts, colour swatches, and the
// look of sliders and dials.
TEST_F(Form, PlaceholdersSwatchesSlidersAndDials)
{
    // Each entry holds the layout's name, its class, the grid around it, its cell there and its
    // size constraint.
    const QVector<std::tuple<const char*, const char*, const char*, QVector<int>, QLayout::SizeConstraint>> placeholders{
        {"pLayoutPreProcGraphics", "QVBoxLayout", "gridLayout_14", {1, 2, 10, 1}, QLayout::SetDefaultConstraint},
        {"layoutFiltersGraph", "QHBoxLayout", "gridLayout_7", {0, 11, 6, 1}, QLayout::SetDefaultConstraint},
        {"pLayNoisegate", "QVBoxLayout", "gridLayout", {1, 2, 5, 1}, QLayout::SetMaximumSize},
        {"pLayComp", "QVBoxLayout", "gridLayout_2", {1, 2, 7, 1}, QLayout::SetMaximumSize},
        {"vlParametricEq", "QVBoxLayout", "gridLayout_8", {2, 12, 6, 1}, QLayout::SetDefaultConstraint},
        {"pLayClipperPlotter", "QHBoxLayout", "gridLayout_5", {1, 2, 6, 1}, QLayout::SetMaximumSize},
        {"layoutAudio", "QVBoxLayout", "gridLayout_11", {2, 0, 1, 3}, QLayout::SetDefaultConstraint},
        {"gridLayout_9", "QGridLayout", "gridLayout_8", {1, 0, 2, 1}, QLayout::SetDefaultConstraint}};
    for (const auto& [name, cls, grid, cell, constraint] : placeholders) {
        SCOPED_TRACE(name);
        auto* layout = window.findChild<QLayout*>(QLatin1String(name));
        ASSERT_NE(layout, nullptr);
        EXPECT_STREQ(layout->metaObject()->className(), cls);
        // A nested layout is itself a layout item, so it goes to cellOf directly, without itemOf.
        EXPECT_EQ(cellOf(window.findChild<QLayout*>(QLatin1String(grid)), layout), cell);
        EXPECT_EQ(layout->sizeConstraint(), constraint);
        // The form leaves these layouts empty. gridLayout_9 is the one that already holds
        // controls, those for the equalizer profile.
        if (QLatin1String(name) != QLatin1String("gridLayout_9")) {
            EXPECT_EQ(layout->count(), 0);
        }
    }
    EXPECT_EQ(ui.horizontalLayout_27->spacing(), 0);

    // Each entry holds the frame's name, the layout around it, its cell there and the red, green
    // and blue of its fill. The first five belong to the filters and the other ten to the
    // equalizer bands.
    const QVector<std::tuple<const char*, const char*, QVector<int>, int, int, int>> swatches{
        {"frame", "gridLayout_7", {0, 0, 1, 1}, 3, 145, 206}, {"frame_2", "gridLayout_7", {1, 0, 1, 1}, 102, 176, 50},
        {"frame_3", "gridLayout_7", {2, 0, 1, 1}, 254, 254, 51}, {"frame_4", "gridLayout_7", {3, 0, 1, 1}, 250, 188, 2},
        {"frame_5", "gridLayout_7", {4, 0, 1, 1}, 253, 83, 8},
        {"frame_6", "horizontalLayout_18", {0, 0, 1, 1}, 2, 71, 254}, {"frame_7", "horizontalLayout_19", {0, 0, 1, 1}, 3, 145, 206},
        {"frame_8", "horizontalLayout_20", {0, 0, 1, 1}, 102, 176, 50}, {"frame_9", "horizontalLayout_21", {0, 0, 1, 1}, 208, 234, 43},
        {"frame_10", "horizontalLayout_22", {0, 0, 1, 1}, 254, 254, 51}, {"frame_11", "horizontalLayout_23", {0, 0, 1, 1}, 250, 188, 2},
        {"frame_12", "horizontalLayout_24", {0, 0, 1, 1}, 251, 153, 2}, {"frame_13", "horizontalLayout_25", {0, 0, 1, 1}, 253, 83, 8},
        {"frame_14", "horizontalLayout_26", {0, 0, 1, 1}, 167, 25, 75}, {"frame_16", "horizontalLayout_28", {0, 0, 1, 1}, 134, 1, 175}};
    for (const auto& [name, holder, cell, r, g, b] : swatches) {
        SCOPED_TRACE(name);
        auto* frame = child<QFrame>(QLatin1String(name));
        auto* layout = window.findChild<QLayout*>(QLatin1String(holder));
        ASSERT_TRUE(frame && layout);
        EXPECT_STREQ(frame->metaObject()->className(), "QFrame");
        EXPECT_EQ(cellOf(layout, itemOf(layout, frame)), cell);
        // A band's swatch has a box layout to itself, while the filter swatches share gridLayout_7
        // with the filter controls.
        if (QLatin1String(holder).startsWith(QLatin1String("horizontalLayout"))) {
            EXPECT_EQ(layout->count(), 1) << "the swatch alone";
        }
        // Equal minimum and maximum sizes fix the swatch at 15 by 15, and a corner radius of 7
        // makes it look round.
        EXPECT_EQ(frame->minimumSize(), QSize(15, 15));
        EXPECT_EQ(frame->maximumSize(), QSize(15, 15));
        EXPECT_EQ(frame->frameShape(), QFrame::StyledPanel);
        EXPECT_EQ(frame->frameShadow(), QFrame::Raised);
        // The whole text is compared, line breaks and spaces included, so even a change that looks
        // the same on screen fails here.
        EXPECT_EQ(frame->styleSheet(), QStringLiteral("background-color: rgb(%1, %2, %3);\nborder: 1px solid;\n"
                                                      "border-color: rgb(156, 156, 156);\nborder-radius: 7px;")
                                           .arg(r).arg(g).arg(b));
    }
    // The swatch boxes of bands 1..10 sit in row 1, columns 2..11.
    const int swatchBox[10] = {18, 19, 20, 21, 22, 23, 24, 25, 26, 28};
    const int sliderBox[10] = {8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    for (int b = 0; b < 10; ++b) {
        // Here b counts from 0, unlike in the control table, so the column is b + 2.
        EXPECT_EQ(cellOf(ui.gridLayout_8, window.findChild<QLayout*>(QStringLiteral("horizontalLayout_%1").arg(swatchBox[b]))),
                  (QVector<int>{1, b + 2, 1, 1}));
        EXPECT_EQ(cellOf(ui.gridLayout_8, window.findChild<QLayout*>(QStringLiteral("horizontalLayout_%1").arg(sliderBox[b]))),
                  (QVector<int>{2, b + 2, 1, 1}));
    }
    EXPECT_EQ(cellOf(ui.gridLayout_8, ui.horizontalLayout_29), (QVector<int>{2, 1, 1, 1}));

    for (QSlider* slider : window.findChildren<QSlider*>()) {
        SCOPED_TRACE(slider->objectName().toStdString());
        EXPECT_EQ(slider->orientation(), Qt::Vertical);
        EXPECT_EQ(slider->tickPosition(), QSlider::TicksBothSides);
        EXPECT_EQ(slider->tickInterval(), 3);
        EXPECT_EQ(slider->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
        EXPECT_EQ(slider->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    }
    // The gain slider's box and those of the first and last band stand for all eleven. Each has a
    // spacer on both sides of the slider, which keeps it in the middle and is why the table finds
    // it at position 1.
    for (QHBoxLayout* box : {ui.horizontalLayout_29, ui.horizontalLayout_8, ui.horizontalLayout_17}) {
        ASSERT_EQ(box->count(), 3);
        for (int i : {0, 2}) {
            QSpacerItem* spacer = box->itemAt(i)->spacerItem();
            ASSERT_NE(spacer, nullptr);
            EXPECT_EQ(spacer->sizeHint(), QSize(0, 20));
            EXPECT_EQ(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
            EXPECT_EQ(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
        }
    }
    // Ten bands and the overall gain.
    EXPECT_EQ(window.findChildren<QSlider*>().size(), 11);
    const QList<QDial*> dials = window.findChildren<QDial*>();
    EXPECT_EQ(dials.size(), 18);
    for (QDial* dial : dials) {
        SCOPED_TRACE(dial->objectName().toStdString());
        EXPECT_EQ(dial->maximumSize(), QSize(40, 40));
        EXPECT_FALSE(dial->wrapping());
        // Orientation and notches are checked for the frequency dials only; the quality dials pass
        // over this block.
        if (dial->objectName().startsWith(QLatin1String("slParametricEqFreq_"))) {
            EXPECT_EQ(dial->orientation(), Qt::Horizontal);
            EXPECT_FALSE(dial->notchesVisible());
        }
    }
    // Bands 1 and 10 have no bandwidth control; their cells stay empty.
    for (int col : {2, 11})
        for (int row : {6, 7})
            EXPECT_EQ(ui.gridLayout_8->itemAtPosition(row, col), nullptr);
    // Covers all fourteen columns, from the titles in column 0 to the spacer in column 13.
    for (int col = 0; col < 14; ++col)
        EXPECT_EQ(ui.gridLayout_8->itemAtPosition(0, col), nullptr) << "row 0 stays empty";
}

// Checks what gives the pages their shape: the stretching spacers, the rows with the default
// buttons, the fixed gaps, and the size rules of a few controls.
TEST_F(Form, SpacersDefaultRowsGapsAndSizes)
{
    // The layout with the spacer's cell, then the width and height of its size hint and its
    // horizontal and vertical policy.
    struct Spacer { QLayout* layout; int row, col, w, h; QSizePolicy::Policy hp, vp; };
    const auto H = QSizePolicy::Expanding, M = QSizePolicy::Minimum;
    // Most pages have one spacer that stretches sideways and one that stretches downwards, which
    // push the controls to the top left. The two entries with a height of 0 stretch in neither
    // direction.
    const QVector<Spacer> spacers{
        {ui.gridLayout_6, 1, 2, 40, 20, H, M}, {ui.gridLayout_6, 3, 1, 20, 40, M, H},
        {ui.gridLayout_13, 2, 2, 40, 20, H, M}, {ui.gridLayout_13, 5, 1, 20, 40, M, H},
        {ui.gridLayout_14, 4, 3, 40, 20, H, M}, {ui.gridLayout_14, 11, 1, 20, 40, M, H},
        {ui.gridLayout_7, 0, 12, 40, 20, H, M}, {ui.gridLayout_7, 5, 4, 20, 0, M, M}, {ui.gridLayout_7, 6, 4, 20, 40, M, H},
        {ui.gridLayout, 1, 4, 40, 20, H, M}, {ui.gridLayout, 6, 1, 20, 40, M, H},
        {ui.gridLayout_2, 1, 4, 40, 20, H, M}, {ui.gridLayout_2, 8, 3, 20, 40, M, H},
        {ui.gridLayout_4, 3, 2, 40, 20, H, M}, {ui.gridLayout_4, 7, 1, 20, 40, M, H},
        {ui.gridLayout_8, 2, 13, 40, 20, H, M}, {ui.gridLayout_9, 3, 0, 20, 40, M, H},
        {ui.gridLayout_12, 1, 3, 40, 20, H, M}, {ui.gridLayout_12, 10, 0, 20, 40, M, H},
        {ui.gridLayout_3, 2, 2, 40, 20, H, M}, {ui.gridLayout_3, 6, 1, 20, 40, M, H},
        {ui.gridLayout_5, 6, 1, 20, 0, M, M}, {ui.gridLayout_5, 6, 4, 139, 20, H, M}, {ui.gridLayout_5, 7, 3, 20, 53, M, H},
        {ui.gridLayout_10, 0, 3, 40, 20, H, M}, {ui.gridLayout_10, 4, 0, 20, 40, M, H},
        {ui.gridLayout_11, 0, 2, 40, 20, H, M}};
    for (const Spacer& s : spacers) {
        SCOPED_TRACE(s.layout->objectName().toStdString() + " " + std::to_string(s.row) + "," + std::to_string(s.col));
        // The cast holds because every layout in the list above is a grid.
        QLayoutItem* item = static_cast<QGridLayout*>(s.layout)->itemAtPosition(s.row, s.col);
        ASSERT_NE(item, nullptr);
        // spacerItem returns null for an item that holds a widget or a layout, so this shows that
        // the cell has a spacer and not something else.
        ASSERT_NE(item->spacerItem(), nullptr);
        EXPECT_EQ(item->sizeHint(), QSize(s.w, s.h));
        EXPECT_EQ(item->spacerItem()->sizePolicy().horizontalPolicy(), s.hp);
        EXPECT_EQ(item->spacerItem()->sizePolicy().verticalPolicy(), s.vp);
    }
    // Default rows: a spacer then the button, spanning columns 0 and 1.
    const QVector<std::pair<QLayout*, QLayout*>> rows{
        {ui.gridLayout_6, ui.horizontalLayout_2}, {ui.gridLayout_13, ui.horizontalLayout_31},
        {ui.gridLayout_14, ui.horizontalLayout_32}, {ui.gridLayout, ui.horizontalLayout_3},
        {ui.gridLayout_2, ui.horizontalLayout_4}, {ui.gridLayout_4, ui.horizontalLayout_7},
        {ui.gridLayout_3, ui.horizontalLayout_6}, {ui.gridLayout_5, ui.horizontalLayout_5},
        {ui.gridLayout_9, ui.horizontalLayout_27}, {ui.gridLayout_10, ui.horizontalLayout_30}};
    // Entry i belongs to entry i of the list above, so both must be changed together. The last two
    // rows, for the equalizer profile and the processing profile, span three columns and not two.
    const QVector<QVector<int>> rowCells{{2, 0, 1, 2}, {4, 0, 1, 2}, {6, 0, 1, 2}, {5, 0, 1, 2}, {7, 0, 1, 2},
                                        {6, 0, 1, 2}, {5, 0, 1, 2}, {5, 0, 1, 2}, {2, 0, 1, 3}, {3, 0, 1, 3}};
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].second->objectName().toStdString());
        EXPECT_STREQ(rows[i].second->metaObject()->className(), "QHBoxLayout");
        EXPECT_EQ(cellOf(rows[i].first, rows[i].second), rowCells[i]);
        // The first item takes up the free width, which pushes the buttons after it to the right.
        QSpacerItem* spacer = rows[i].second->itemAt(0)->spacerItem();
        ASSERT_NE(spacer, nullptr);
        EXPECT_EQ(spacer->sizeHint(), QSize(40, 20));
        EXPECT_EQ(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    }

    // These three empty widgets serve as gaps, 10 pixels wide in one case and 20 and 10 pixels
    // high in the others.
    EXPECT_EQ(ui.widget->minimumSize(), QSize(10, 0));
    EXPECT_EQ(ui.widget_2->minimumSize(), QSize(0, 20));
    EXPECT_EQ(ui.widget_3->minimumSize(), QSize(0, 10));
    // A sample of three out of the five filter boxes.
    for (QComboBox* box : {ui.cbFilterType_1, ui.cbFilterType_3, ui.cbFilterType_5}) {
        EXPECT_EQ(box->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
        EXPECT_EQ(box->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    }
    EXPECT_TRUE(ui.cbEqProfile->isEditable());
    EXPECT_EQ(ui.cbEqProfile->minimumSize(), QSize(140, 0));
    EXPECT_EQ(ui.cbEqProfile->maxVisibleItems(), 20);
    EXPECT_EQ(ui.cbEqProfile->sizeAdjustPolicy(), QComboBox::AdjustToContents);
    EXPECT_TRUE(ui.cbProcProfile->isEditable());
    EXPECT_EQ(ui.cbProcProfile->minimumSize(), QSize(160, 0));
    // Compared with a new QComboBox and not with a number, which says that the form leaves these
    // two settings at Qt's defaults, whatever they are.
    EXPECT_EQ(ui.cbProcProfile->maxVisibleItems(), QComboBox().maxVisibleItems());
    EXPECT_EQ(ui.cbProcProfile->sizeAdjustPolicy(), QComboBox().sizeAdjustPolicy());
    EXPECT_EQ(ui.pbTxEqualizerDefault->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    EXPECT_EQ(ui.pbTxEqualizerDefault->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_TRUE(ui.pbShowSpectrum->isCheckable());
    EXPECT_EQ(ui.pbShowSpectrum->minimumSize(), QSize(300, 0));
    EXPECT_EQ(ui.pbShowSpectrum->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    EXPECT_EQ(ui.pbShowSpectrum->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    // Goes through every button, so this also shows that no other button can be toggled.
    for (QPushButton* button : window.findChildren<QPushButton*>())
        EXPECT_EQ(button->isCheckable(), button == ui.pbShowSpectrum) << qPrintable(button->objectName());
}

// Collects names from all widgets and not from the table, so a control that the table does not
// list would be found as well.
TEST_F(Form, OnlyTheSignalChecksStartOnAndOnlyTheProfileButtonsHaveTips)
{
    QStringList on;
    for (QCheckBox* box : window.findChildren<QCheckBox*>())
        if (box->isChecked())
            on << box->objectName();
    // findChildren returns the widgets in the order of the object tree. Sorting makes the
    // comparison independent of how the form is nested.
    on.sort();
    EXPECT_EQ(on, (QStringList{"chbAfterModulator", "chbBeforeModulator"}));
    QStringList tips;
    for (QWidget* w : window.findChildren<QWidget*>())
        if (!w->toolTip().isEmpty())
            tips << w->objectName();
    tips.sort();
    EXPECT_EQ(tips, (QStringList{"pbEqRemove", "pbEqReplace", "pbExport", "pbImport", "pbProcProfileRemove",
                                 "pbProcProfileReplace", "pbTxEqualizerDefault"}));
}

TEST_F(Form, ProfileButtonsShareTheTwoIcons)
{
    EXPECT_FALSE(ui.pbEqRemove->icon().isNull());
    // An icon can be non-null although its file is missing. Asking for a pixmap shows that a
    // picture was really loaded.
    EXPECT_FALSE(ui.pbEqRemove->icon().pixmap(16, 16).isNull()) << "the picture is in the resources";
    EXPECT_FALSE(ui.pbEqReplace->icon().pixmap(16, 16).isNull());
    // Copies of one QIcon share their cache key, so equal keys mean that both buttons were given
    // the same icon, not two loaded from the same file.
    EXPECT_EQ(ui.pbEqRemove->icon().cacheKey(), ui.pbProcProfileRemove->icon().cacheKey());
    EXPECT_EQ(ui.pbEqReplace->icon().cacheKey(), ui.pbProcProfileReplace->icon().cacheKey());
    EXPECT_NE(ui.pbEqRemove->icon().cacheKey(), ui.pbEqReplace->icon().cacheKey());
    const QImage remove = QImage(QStringLiteral(":/resource/MemoryPanel/delete_press.png"));
    const QImage replace = QImage(QStringLiteral(":/resource/MemoryPanel/reload.png"));
    EXPECT_FALSE(remove.isNull());
    EXPECT_FALSE(replace.isNull());
}

// Uses the boxes as an operator would: the texts they show with prefix and suffix, and what
// happens to values beyond their limits.
TEST_F(Form, SpinBoxEdges)
{
    EXPECT_EQ(ui.sbNoiseGateRatio->text(), QStringLiteral("1 : 2.0"));
    EXPECT_EQ(ui.sbCompressorRatio->text(), QStringLiteral("2.0 : 1"));
    EXPECT_EQ(ui.sbCompressorKnee->text(), QStringLiteral("10"));
    EXPECT_EQ(ui.sbClipperKnee->text(), QStringLiteral("2.0"));
    QDoubleSpinBox plain;
    // A reference box with the same single decimal. Its default maximum of 99.99 is rounded to
    // that precision, just as in the two attack boxes.
    plain.setDecimals(1);
    EXPECT_EQ(ui.sbLimiterAttack->maximum(), plain.maximum());
    EXPECT_EQ(ui.sbAgcAttack->maximum(), plain.maximum());
    ui.sbLimiterAttack->setValue(99.9);
    EXPECT_DOUBLE_EQ(ui.sbLimiterAttack->value(), 99.9);
    // Far above the limit, so the box must settle on its maximum.
    ui.sbAgcAttack->setValue(500);
    EXPECT_DOUBLE_EQ(ui.sbAgcAttack->value(), plain.maximum());
    // These three values lie above their boxes' maximum and are pulled down to it: 0 and -1 become
    // -6, and 3 becomes 0.
    ui.sbNoiseGateThreshold->setValue(0);
    ui.sbCompressorThreshold->setValue(-1);
    ui.sbLimiterMaxAmplitude->setValue(3);
    EXPECT_EQ(ui.sbNoiseGateThreshold->value(), -6);
    EXPECT_EQ(ui.sbCompressorThreshold->value(), -6);
    EXPECT_EQ(ui.sbLimiterMaxAmplitude->value(), 0);
    EXPECT_EQ(ui.sbFilterGain_4->text(), QStringLiteral("3.0 dB"));
    EXPECT_EQ(ui.sbFilterFreq_2->text(), QStringLiteral("100 Hz"));
    for (QDoubleSpinBox* box : {ui.dsbReverbMix, ui.dsbReverbGain}) {
        EXPECT_EQ(box->text(), QStringLiteral("0.50"));
        // Below the minimum and finer than the two decimals shown; the box must end on its
        // smallest value, 0.01.
        box->setValue(0.001);
        EXPECT_DOUBLE_EQ(box->value(), 0.01);
        box->setValue(2);
        EXPECT_DOUBLE_EQ(box->value(), 1.0);
        // One step of 0.01 down from the maximum, which shows that the step and the upper limit
        // work together.
        box->stepDown();
        EXPECT_DOUBLE_EQ(box->value(), 0.99);
    }
    ui.slParametricEqQuality_5->setValue(3000);
    // At the maximum one more step must do nothing. A wrapping dial would go round to its low end.
    ui.slParametricEqQuality_5->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(ui.slParametricEqQuality_5->value(), 3000) << "no wrap past the end";
}

// Answers every text of the context "Transmitter" with the text in brackets and records any other
// context asked for.
class RecordingTranslator : public QTranslator
{
public:
    // Qt calls this for each text it looks up while the translator is installed. The method is
    // const, which is why the two records below are mutable.
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        if (qstrcmp(context, "Transmitter") != 0) {
            if (context[0] != 'Q') // Qt's own widgets translate their own texts
                others << QString::fromLatin1(context);
            // A null string means "no translation here", and Qt then uses the source text.
            return {};
        }
        // The form asks for its texts without a disambiguation comment and without a plural count,
        // for which Qt passes -1.
        EXPECT_EQ(disambiguation, nullptr);
        EXPECT_EQ(n, -1);
        ++count;
        return QLatin1Char('[') + QString::fromUtf8(source) + QLatin1Char(']');
    }
    // The base class would report itself empty, since no translation file was loaded. The texts
    // come from the code above instead.
    bool isEmpty() const override { return false; }
    mutable QStringList others;
    mutable int count = 0;
};

// A form set up on a widget that already has a name must keep that name and still look up its
// texts under "Transmitter". Otherwise no translation would be found for a window named
// differently.
TEST(FormTexts, ContextStaysTransmitterForANamedWidgetAndTheNameIsKept)
{
    RecordingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    QWidget window;
    // The name has to be set before setupUi, which is the case under test: with no name given, the
    // form uses "Transmitter", as an earlier test shows.
    window.setObjectName(QStringLiteral("Other"));
    Ui_Transmitter ui;
    ui.setupUi(&window);
    // Removed before the checks, so only the lookups made by setupUi are recorded. The bracketed
    // texts are already stored in the widgets and stay there.
    QCoreApplication::removeTranslator(&translator);

    EXPECT_EQ(window.objectName(), QStringLiteral("Other"));
    EXPECT_TRUE(translator.others.isEmpty()) << qPrintable(translator.others.join(QLatin1Char(',')));
    // A lower bound and not an exact number, so adding a control to the form does not break the
    // test.
    EXPECT_GT(translator.count, 100);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("[Transmitter]"));
    EXPECT_EQ(ui.tabWidget->tabText(9), QStringLiteral("[AGC]"));
    EXPECT_EQ(ui.sbNoiseGateRatio->prefix(), QStringLiteral("[1 : ]"));
    EXPECT_EQ(ui.cbFilterType_2->itemText(6), QStringLiteral("[High Shelf]"));
    EXPECT_EQ(ui.pbEqRemove->toolTip(), QStringLiteral("[ Delete current profile]"));
    // A lookup would have returned "[]", so an empty string shows that none was made.
    EXPECT_EQ(ui.label_63->text(), QString()) << "an empty text is not translated";
    EXPECT_EQ(ui.sbCompressorRatio->prefix(), QString());
}

// retranslateUi has to find each title's tab through its page and not by a fixed index. With
// Reverb gone, AGC moves from index 9 to 8, and a fixed index would put its title on the Clipper
// page.
TEST_F(Form, RetranslateAfterTwoPagesWereRemoved)
{
    ui.tabWidget->setCurrentIndex(0);
    // removeTab takes a page out without deleting it. The two pointers in 'ui' therefore stay
    // valid for retranslateUi, and the pages are deleted at the end of the test.
    ui.tabWidget->removeTab(ui.tabWidget->indexOf(ui.tab_9));
    ui.tabWidget->removeTab(ui.tabWidget->indexOf(ui.tab_10));
    // Overwrites all remaining titles, so the right ones below can only come from retranslateUi.
    for (int i = 0; i < ui.tabWidget->count(); ++i)
        ui.tabWidget->setTabText(i, QStringLiteral("x"));
    ui.sbDcBlockTau->setValue(42);
    ui.chbAgcEnable->setChecked(true);

    // For the two removed pages indexOf gives -1, and setting the text of tab -1 does nothing.
    ui.retranslateUi(&window);

    QStringList titles;
    for (int i = 0; i < ui.tabWidget->count(); ++i)
        titles << ui.tabWidget->tabText(i);
    EXPECT_EQ(titles, (QStringList{"DC block", "Rotator", "Pre proc", "Filters", "Noise gate", "Compressor", "Limiter",
                                   "Equalizer", "AGC", "Clipper", "Profile"}));
    // The open page, the values and the check boxes must survive, so the texts can be renewed
    // while the form is in use.
    EXPECT_EQ(ui.tabWidget->currentIndex(), 0);
    EXPECT_EQ(ui.sbDcBlockTau->value(), 42) << "texts only";
    EXPECT_TRUE(ui.chbAgcEnable->isChecked());
    // Renewing the item texts must not move the selection either: it stays on "Mode 2", which is
    // index 1.
    EXPECT_EQ(ui.cbPreProcType->currentIndex(), 1);
    delete ui.tab_9;
    delete ui.tab_10;
}

} // namespace
