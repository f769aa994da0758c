// The transmitter window with the real manager: construction and its initial push, the handlers
// that forward control changes, the mirrors that follow the manager back, the profile flag and the
// set-up of the equalizer dials and the analyser entry.
#include "Transmitter.h"

#include "ConfigDirectory.h"
#include "KorvaneDial.h"
#include "Manager.h"
#include "SignalAnalyzerGui.h"
#include "TxGuiProfileControl.h"
#include "TxProfileFields.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QWidgetAction>

#include <qcustomplot.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <new>
#include <vector>

namespace {

// Records every signal of a sender whose name starts with a prefix, in emission order, with its
// arguments: one receiver answers all of them through its meta-call.
class SignalRecorder : public QObject
{
public:
    // One recorded emission. Equality compares the name and the argument list, so whole sequences
    // can be checked with a single EXPECT_EQ against rows written out by hand.
    struct Row
    {
        QByteArray name;
        QVariantList args;
        bool operator==(const Row& o) const { return name == o.name && args == o.args; }
    };

    // Walks the sender's full meta-object, inherited signals included, and connects each match to
    // a made-up slot number of this recorder. It can be called again for another sender or prefix,
    // since the numbers go on from the signals already held.
    void attach(QObject* sender, const QByteArray& prefix)
    {
        const QMetaObject* meta = sender->metaObject();
        for (int i = 0; i < meta->methodCount(); ++i) {
            const QMetaMethod m = meta->method(i);
            if (m.methodType() != QMetaMethod::Signal || !m.name().startsWith(prefix))
                continue;
            // Slot numbers start right after QObject's own methods, as the class declares no
            // meta-object of its own. The number is taken before the push, so the first signal
            // recorded has position 0 in m_signals, the second 1, and so on.
            const int slot = QObject::staticMetaObject.methodCount() + int(m_signals.size());
            m_signals.push_back(m);
            // A direct connection runs the recorder inside the emission. That keeps the rows in
            // emission order, nested signals included, and the argument pointers are still valid
            // when they are read.
            QMetaObject::connect(sender, i, this, slot, Qt::DirectConnection);
        }
    }

    // Entry point for the made-up slots. The base class handles its own methods first; what it
    // passes on is a position in m_signals, which tells which signal has fired and how to read its
    // arguments.
    int qt_metacall(QMetaObject::Call call, int id, void** a) override
    {
        // QObject subtracts its own method count from the number, which undoes the offset added in
        // attach. A negative result means that it dealt with the call itself.
        id = QObject::qt_metacall(call, id, a);
        if (id < 0 || call != QMetaObject::InvokeMetaMethod)
            return id;
        const QMetaMethod& m = m_signals.at(size_t(id));
        Row row{m.name(), {}};
        // a[0] is reserved for a return value, so argument k sits at a[k + 1]. The QVariant copies
        // the value through its meta type, because the pointer is dead once the emission ends.
        for (int k = 0; k < m.parameterCount(); ++k)
            row.args << QVariant(m.parameterType(k), a[k + 1]);
        rows.push_back(row);
        // A negative number tells Qt's meta-call chain that the call has been handled.
        return -1;
    }

    std::vector<Row> rows;

private:
    std::vector<QMetaMethod> m_signals;
};

// Found by googletest through the namespace of Row, so a failed comparison prints signal names and
// arguments instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const SignalRecorder::Row& r)
{
    os << r.name.constData() << "(";
    for (const QVariant& v : r.args)
        os << v.toString().toStdString() << " ";
    return os << ")";
}

// Sends a release with no press before it. sendEvent delivers synchronously, so the effect can be
// checked on the next line and the event may live on the stack.
void release(QWidget* w, Qt::MouseButton button)
{
    QMouseEvent event(QEvent::MouseButtonRelease, QPoint(5, 5), QPoint(5, 5), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Dial position for a frequency: thousandths of a decade, rounded to the nearest step. 400 Hz
// gives 1000 * 2.60206, so 2602. The opposite direction is 10^(position / 1000).
int dialValue(double hz)
{
    return int(std::lround(1000.0 * std::log10(hz)));
}

// Gives each test a fresh manager and a window with number 0, the one that also has the analyser
// entry. Tests move controls through ui() and read the result from the manager, or the other way
// round.
class Window : public ::testing::Test
{
protected:
    Window() : window(std::make_unique<Transmitter>(&manager, 0u)) {}
    Ui_Transmitter& ui() { return window->ui; }

    // Must stay declared before the window: members are built in this order and destroyed in
    // reverse, so the manager exists when the window's constructor takes its address and is still
    // there when the window goes.
    Manager manager;
    std::unique_ptr<Transmitter> window;
};

} // namespace

// Works out the expected announcements from a bare form and an untouched manager, then compares
// them with what a real window causes. Changed defaults on either side are thus followed without
// editing the test, but a changed push order is not.
TEST(TransmitterConstruction, PushesTheFormValuesThatDifferFromTheManagers)
{
    // What the form starts with and what a fresh manager holds, row by row of the push.
    QWidget formHost;
    // This form is set up without a Transmitter around it, so its controls keep the values of the
    // form itself and nothing has been forwarded or mirrored.
    Ui_Transmitter form;
    form.setupUi(&formHost);
    Manager fresh;
    using V = QVariantList;
    // Both lists have the shape of the signal's arguments: one value for a plain setting, the band
    // index followed by the value for the equalizer bands.
    struct Push
    {
        const char* signal;
        V formValue;
        V stored;
    };
    // The order of the rows is part of the test, as the recorded sequence must match it exactly.
    // Settings that are left out, such as the clipper threshold, the rotator, the filters and the
    // reverb, must stay silent during construction: one extra recorded row would fail the
    // comparison.
    std::vector<Push> push = {
        {"txDcBlockEnableChanged", {form.chbDcBlockEnable->isChecked()}, {fresh.txDcBlockEnable()}},
        {"txDcBlockTauChanged", {uint(form.sbDcBlockTau->value())}, {fresh.txDcBlockTau()}},
        {"txNoiseGateEnableChanged", {form.chbNoiseGateEnable->isChecked()}, {fresh.txNoiseGateEnable()}},
        {"txNoiseGateRatioChanged", {form.sbNoiseGateRatio->value()}, {fresh.txNoiseGateRatio()}},
        {"txNoiseGateThresholdChanged", {form.sbNoiseGateThreshold->value()}, {fresh.txNoiseGateThreshold()}},
        {"txNoiseGateAttackChanged", {uint(form.sbNoiseGateAttack->value())}, {fresh.txNoiseGateAttack()}},
        {"txNoiseGateReleaseChanged", {uint(form.sbNoiseGateRelease->value())}, {fresh.txNoiseGateRelease()}},
        {"txCompressorEnableChanged", {form.chbCompressorEnable->isChecked()}, {fresh.txCompressorEnable()}},
        {"txCompressorRatioChanged", {form.sbCompressorRatio->value()}, {fresh.txCompressorRatio()}},
        {"txCompressorThresholdChanged", {form.sbCompressorThreshold->value()}, {fresh.txCompressorThreshold()}},
        {"txCompressorAttackChanged", {uint(form.sbCompressorAttack->value())}, {fresh.txCompressorAttack()}},
        {"txCompressorReleaseChanged", {uint(form.sbCompressorRelease->value())}, {fresh.txCompressorRelease()}},
        {"txCompressorTypeChanged", {uint(form.cbCompressorType->currentIndex())}, {fresh.txCompressorType()}},
        {"txCompressorKneeChanged", {uint(form.sbCompressorKnee->value())}, {fresh.txCompressorKnee()}},
        {"txAgcEnableChanged", {form.chbAgcEnable->isChecked()}, {fresh.txAgcEnable()}},
        {"txAgcAttackChanged", {form.sbAgcAttack->value()}, {fresh.txAgcAttack()}},
        {"txAgcReleaseChanged", {uint(form.sbAgcRelease->value())}, {fresh.txAgcRelease()}},
        {"txAgcHangTimeChanged", {uint(form.sbAgcHangTime->value())}, {fresh.txAgcHangTime()}},
        {"txAgcMaxAmplitudeChanged", {form.sbAgcMaxAmplitude->value()}, {fresh.txAgcMaxAmplitude()}},
        {"txLimiterEnableChanged", {form.chbLimiterEnable->isChecked()}, {fresh.txLimiterEnable()}},
        {"txLimiterAttackChanged", {form.sbLimiterAttack->value()}, {fresh.txLimiterAttack()}},
        {"txLimiterReleaseChanged", {uint(form.sbLimiterRelease->value())}, {fresh.txLimiterRelease()}},
        {"txLimiterHangTimeChanged", {uint(form.sbLimiterHangTime->value())}, {fresh.txLimiterHangTime()}},
        {"txLimiterInputBoostChanged", {form.sbLimiterInputBoost->value()}, {fresh.txLimiterInputBoost()}},
        {"txLimiterMaxAmplitudeChanged", {form.sbLimiterMaxAmplitude->value()}, {fresh.txLimiterMaxAmplitude()}},
        {"txClipperEnableChanged", {form.chbClipperEnable->isChecked()}, {fresh.txClipperEnable()}},
        {"txEqualizerEnableChanged", {form.chbEqEnable->isChecked()}, {fresh.txEqualizerEnable()}},
        {"txEqualizerGainChanged", {double(form.slParametricEqGain->value())}, {fresh.txEqualizerGain()}},
    };
    QSlider* gains[] = {form.slParametricEqBand_1, form.slParametricEqBand_2, form.slParametricEqBand_3,
                        form.slParametricEqBand_4, form.slParametricEqBand_5, form.slParametricEqBand_6,
                        form.slParametricEqBand_7, form.slParametricEqBand_8, form.slParametricEqBand_9,
                        form.slParametricEqBand_10};
    QDial* freqs[] = {form.slParametricEqFreq_1, form.slParametricEqFreq_2, form.slParametricEqFreq_3,
                      form.slParametricEqFreq_4, form.slParametricEqFreq_5, form.slParametricEqFreq_6,
                      form.slParametricEqFreq_7, form.slParametricEqFreq_8, form.slParametricEqFreq_9,
                      form.slParametricEqFreq_10};
    // Eight dials for ten bands: the first and the last band have no quality control, so element 0
    // belongs to band index 1.
    QDial* qualities[] = {form.slParametricEqQuality_2, form.slParametricEqQuality_3, form.slParametricEqQuality_4,
                          form.slParametricEqQuality_5, form.slParametricEqQuality_6, form.slParametricEqQuality_7,
                          form.slParametricEqQuality_8, form.slParametricEqQuality_9};
    // Bands are pushed kind by kind: all gains, then all frequencies, then all qualities. Merging
    // these loops into one would give an interleaved order that the window does not produce.
    for (uint b = 0; b < 10; ++b)
        push.push_back({"txEqualizerBandGainChanged", {b, double(gains[b]->value())}, {b, fresh.txEqualizerBandGain(b)}});
    // A frequency is sent in whole hertz. Position 2230, for example, is 10^2.23 = 169.8 and goes
    // out as 170.
    for (uint b = 0; b < 10; ++b)
        push.push_back({"txEqualizerBandFreqChanged",
                        {b, std::round(std::pow(10.0, freqs[b]->value() / 1000.0))},
                        {b, fresh.txEqualizerBandFreq(b)}});
    // Runs over band indices 1 to 8, hence the b - 1 into the array. The dial counts in
    // hundredths, so 200 stands for a quality of 2.0.
    for (uint b = 1; b < 9; ++b)
        push.push_back({"txEqualizerBandQualityChanged", {b, qualities[b - 1]->value() / 100.0},
                        {b, fresh.txEqualizerBandQuality(b)}});
    push.push_back({"txPreProcEnableChanged", {form.chbPreProcEnable->isChecked()}, {fresh.txPreProcEnable()}});
    push.push_back({"txPreProcAttackChanged", {form.sbPreProcAttack->value()}, {fresh.txPreProcAttack()}});
    push.push_back({"txPreProcReleaseChanged", {form.sbPreProcRelease->value()}, {fresh.txPreProcRelease()}});
    push.push_back({"txPreProcBoostChanged", {form.sbPreProcBoost->value()}, {fresh.txPreProcBoost()}});
    push.push_back({"txPreProcModeChanged", {form.cbPreProcType->currentIndex()}, {fresh.txPreProcMode()}});

    // A setter that gets the value already stored is expected to announce nothing, so rows with
    // equal values are dropped here.
    std::vector<SignalRecorder::Row> expected;
    for (const Push& p : push)
        if (p.formValue != p.stored)
            expected.push_back({p.signal, p.formValue});
    // Without at least one difference the comparison below would also pass for a window that
    // pushes nothing.
    ASSERT_FALSE(expected.empty());

    Manager manager;
    // Attached before the window is built, because the push happens inside the constructor.
    SignalRecorder recorder;
    recorder.attach(&manager, "tx");
    Transmitter window(&manager, 0);
    EXPECT_EQ(recorder.rows, expected);

    // Eleven pages, "DC block" current; timers at 35 and 500 ms; the manager's buffer sized.
    QStringList titles;
    for (int i = 0; i < window.ui.tabWidget->count(); ++i)
        titles << window.ui.tabWidget->tabText(i);
    EXPECT_EQ(titles, QStringList({"DC block", "Rotator", "Pre proc", "Filters", "Noise gate", "Compressor",
                                   "Limiter", "Equalizer", "AGC", "Clipper", "Profile"}));
    EXPECT_EQ(window.ui.tabWidget->currentIndex(), 0);
    EXPECT_TRUE(window.equalizerReplotTimer().isActive());
    EXPECT_EQ(window.equalizerReplotTimer().interval(), 35);
    EXPECT_TRUE(window.micProfileTimer().isActive());
    EXPECT_EQ(window.micProfileTimer().interval(), 500);
    EXPECT_EQ(manager.txSignalBuffer().capacity(), 32768u);
    EXPECT_TRUE(window.micProfiles.isEmpty()) << "the push stored a profile for microphone -1";

    // A second window on the same manager announces nothing and lists the same names, although
    // the profile file changed meanwhile (the lists are read once per process).
    recorder.rows.clear();
    // The directory may not exist yet on a clean machine, and opening the file for writing would
    // then fail.
    QDir().mkpath(configDirectory());
    QFile file(configDirectory() + QStringLiteral("/tx_proc_profiles.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nsize=1\n[0]\nname=Changed\n");
    // Closing flushes the text to disk before the second window is built. Otherwise the absence of
    // the new name could simply mean that it had not been written yet.
    file.close();
    Transmitter second(&manager, 1);
    // googletest evaluates the streamed part only when the check fails, so front() is not reached
    // while the list is empty.
    EXPECT_TRUE(recorder.rows.empty()) << recorder.rows.front();
    QStringList a, b;
    for (int i = 0; i < window.ui.cbProcProfile->count(); ++i)
        a << window.ui.cbProcProfile->itemText(i);
    for (int i = 0; i < second.ui.cbProcProfile->count(); ++i)
        b << second.ui.cbProcProfile->itemText(i);
    EXPECT_EQ(a, b);
    EXPECT_FALSE(b.contains(QStringLiteral("Changed")));
}

// The exception type is part of the contract: EXPECT_THROW accepts std::bad_alloc or a class
// derived from it, and fails for another type as well as for no exception.
TEST(TransmitterConstruction, ANullManagerThrowsBeforeConnecting)
{
    EXPECT_THROW(Transmitter(nullptr, 0), std::bad_alloc);
}

// Checks both directions, manager to box and box to manager, and then calls the handler directly
// with values that the box would not let through.
TEST_F(Window, HiddenReverbControlsFollowAndDriveTheManager)
{
    QSignalSpy mix(&manager, &DeviceManagerAbstract::txReverbMixChanged);
    manager.setTxReverbMix(0.7);
    EXPECT_DOUBLE_EQ(ui().dsbReverbMix->value(), 0.7);
    // The box reports its new value back to the window when it follows the manager. One
    // announcement shows that this echo carries the same value and ends there instead of going
    // round again.
    EXPECT_EQ(mix.count(), 1);

    QSignalSpy decay(&manager, &DeviceManagerAbstract::txReverbDecayChanged);
    ui().dsbReverbDecay->setValue(0.3);
    ASSERT_EQ(decay.count(), 1);
    EXPECT_DOUBLE_EQ(manager.txReverbDecay(), 0.3);
    // Limits 0.01..1.0 where the boxes cannot reach.
    window->onReverbGain(5.0);
    EXPECT_DOUBLE_EQ(manager.txReverbGain(), 1.0);
    window->onReverbGain(0.0);
    EXPECT_DOUBLE_EQ(manager.txReverbGain(), 0.01);
}

// Moves each kind of equalizer control and checks the value that reaches the manager as well as
// the text beside the control. Control names count bands from 1, the manager from 0, so
// slParametricEqFreq_4 is band 3.
TEST_F(Window, EqualizerHandlersConvertAndLabel)
{
    // A dial position, the whole hertz it must send and the label. Position 3602 is 10^3.602 =
    // 3999.4, sent as 3999 and shown as 4.00K. The cases show plain digits below 1000, two
    // decimals at 4 kHz and one decimal from 10 kHz.
    struct FreqCase
    {
        int dial;
        double hz;
        const char* label;
    };
    for (const FreqCase& c : {FreqCase{2230, 170, "170"}, FreqCase{3602, 3999, "4.00K"},
                              FreqCase{4300, 19953, "20.0K"}, FreqCase{4000, 10000, "10.0K"}}) {
        // Each case differs from the position before it. setValue with an unchanged position emits
        // no valueChanged, so the handler would not run.
        ui().slParametricEqFreq_4->setValue(c.dial);
        EXPECT_DOUBLE_EQ(manager.txEqualizerBandFreq(3), c.hz) << c.dial;
        EXPECT_EQ(ui().lbEqualizerBandFreq_4->text(), QLatin1String(c.label)) << c.dial;
    }
    // The lowest dial position. The manager gets the exact hundredth, while the label has one
    // decimal and therefore reads 0.0.
    ui().slParametricEqQuality_5->setValue(1);
    EXPECT_DOUBLE_EQ(manager.txEqualizerBandQuality(4), 0.01);
    EXPECT_EQ(ui().lbEqualizerBandQuality_5->text(), QStringLiteral("0.0"));
    ui().slParametricEqBand_2->setValue(-5);
    EXPECT_DOUBLE_EQ(manager.txEqualizerBandGain(1), -5.0);
    EXPECT_EQ(ui().lbEqualizerBandGain_2->text(), QStringLiteral("-5dB"));
    ui().slParametricEqGain->setValue(7);
    EXPECT_DOUBLE_EQ(manager.txEqualizerGain(), 7.0);
    EXPECT_EQ(ui().lbEqualizerGain->text(), QStringLiteral("7dB"));

    ui().pbTxEqualizerDefault->click();
    EXPECT_DOUBLE_EQ(manager.txEqualizerGain(), 0.0);
    EXPECT_DOUBLE_EQ(manager.txEqualizerBandGain(1), 0.0);
    // These follow from the default dial positions: 2778 is 10^2.778 = 599.8, rounded to 600, and
    // 3602 gives 3999 rather than a round 4000.
    EXPECT_DOUBLE_EQ(manager.txEqualizerBandFreq(3), 600.0);
    EXPECT_DOUBLE_EQ(manager.txEqualizerBandFreq(6), 3999.0);
    EXPECT_DOUBLE_EQ(manager.txEqualizerBandQuality(4), 2.0);
}

// The filter type decides which of the two boxes can be used: in this table types 5 and 6 take a
// gain, 0, 2 and 3 a quality, and 4 takes both.
TEST_F(Window, FilterTypesSwitchGainAndQuality)
{
    struct Case
    {
        int type;
        bool gain, quality;
    };
    // The order makes both boxes go from enabled to disabled and back within the run, so a handler
    // that merely enables, or merely disables, fails. No type follows itself, which keeps each
    // index change real.
    for (const Case& c : {Case{5, true, false}, Case{0, false, true}, Case{3, false, true}, Case{4, true, true},
                          Case{6, true, false}, Case{2, false, true}}) {
        ui().cbFilterType_3->setCurrentIndex(c.type);
        EXPECT_EQ(manager.txFilterType(2), uint(c.type));
        EXPECT_EQ(ui().sbFilterGain_3->isEnabled(), c.gain) << c.type;
        EXPECT_EQ(ui().sbFilterQuality_3->isEnabled(), c.quality) << c.type;
    }
    ui().sbFilterFreq_5->setValue(1234);
    EXPECT_DOUBLE_EQ(manager.txFilterFreq(4), 1234.0);
}

// One test for several groups of controls. Later parts build on the state left by earlier ones,
// for example the AGC that its default button switches on, so moving a block can turn a change
// into no change.
TEST_F(Window, ClipperDefaultsRotatorAndTheOrderOfAnnouncements)
{
    // Done before the recorder is attached, so the rows below come from the enable box alone.
    // Enabling must announce the flag first and then the threshold that the box shows, -10;
    // disabling must announce just the flag.
    ui().sbClipperThreshold->setValue(-10);
    SignalRecorder clipper;
    clipper.attach(&manager, "txClipper");
    ui().chbClipperEnable->setChecked(true);
    EXPECT_EQ(clipper.rows, (std::vector<SignalRecorder::Row>{{"txClipperEnableChanged", {true}},
                                                               {"txClipperThresholdChanged", {-10}}}));
    clipper.rows.clear();
    ui().chbClipperEnable->setChecked(false);
    EXPECT_EQ(clipper.rows, (std::vector<SignalRecorder::Row>{{"txClipperEnableChanged", {false}}}));

    // Default buttons: the limiter goes off, the AGC on, other enables stay.
    ui().chbLimiterEnable->setChecked(true);
    // Switched on so that the compressor's default button has an enable to leave alone, in
    // contrast to the limiter's, which must clear the one set just above.
    ui().chbCompressorEnable->setChecked(true);
    ui().pbLimiterDefault->click();
    EXPECT_FALSE(manager.txLimiterEnable());
    EXPECT_EQ(manager.txLimiterRelease(), 50u);
    ui().pbAgcDefault->click();
    EXPECT_TRUE(manager.txAgcEnable());
    EXPECT_EQ(manager.txAgcRelease(), 400u);
    ui().pbCompressorDefault->click();
    EXPECT_TRUE(manager.txCompressorEnable());
    EXPECT_EQ(manager.txCompressorThreshold(), -40);
    EXPECT_EQ(manager.txCompressorType(), 1u);
    ui().pbNiseGateDefault->click();
    EXPECT_EQ(manager.txNoiseGateThreshold(), -43);
    ui().pbDcDefault->click();
    EXPECT_TRUE(manager.txDcBlockEnable());
    EXPECT_EQ(manager.txDcBlockTau(), 10u);
    ui().pbPreProcDefault->click();
    EXPECT_EQ(manager.txPreProcBoost(), 0);
    // The frequency and tap count are moved away from 200 and 18 first, so that the default button
    // has something to restore.
    ui().sbRotatorFreq->setValue(500);
    ui().sbRotatorTaps->setValue(5);
    ui().pbRotatordefault->click();
    EXPECT_EQ(manager.txRotatorFreq(), 200);
    EXPECT_EQ(manager.txRotatorTaps(), 18);
    // Calls the handler directly to get past the range of the box: 25 taps must be cut to 20.
    window->onRotatorTaps(25);
    EXPECT_EQ(manager.txRotatorTaps(), 20);
    // 10 is stored as 30; the box (50 to 1000) then shows 50 and sends that on.
    QSignalSpy rotatorFreq(&manager, &DeviceManagerAbstract::txRotatorFreqChanged);
    window->onRotatorFreq(10);
    QList<int> announced;
    // The window was connected to the manager before this spy, so the nested announcement of 50
    // can reach the spy ahead of the outer 30. The check therefore asks whether 30 is present and
    // not where.
    for (const QList<QVariant>& args : rotatorFreq)
        announced << args.at(0).toInt();
    EXPECT_TRUE(announced.contains(30));
    EXPECT_EQ(manager.txRotatorFreq(), 50);

    // The compressor's own signals come before the manager's change; the equalizer's and the
    // AGC's relays after it.
    std::vector<QByteArray> order;
    // Builds a slot that appends its text to the shared list. The list is captured by reference so
    // that all six connections write into one sequence; the text is captured as a pointer to a
    // literal, which lives as long as the program.
    auto note = [&order](const char* what) { return [&order, what] { order.push_back(what); }; };
    QObject::connect(window.get(), &Transmitter::compressorRatioChanged, note("window ratio"));
    QObject::connect(&manager, &DeviceManagerAbstract::txCompressorRatioChanged, note("manager ratio"));
    QObject::connect(window.get(), &Transmitter::equalizerEnableChanged, note("window eq"));
    QObject::connect(&manager, &DeviceManagerAbstract::txEqualizerEnableChanged, note("manager eq"));
    QObject::connect(window.get(), &Transmitter::agcEnableChanged, note("window agc"));
    QObject::connect(&manager, &DeviceManagerAbstract::txAgcEnableChanged, note("manager agc"));
    ui().sbCompressorRatio->setValue(5.5);
    ui().chbEqEnable->setChecked(true);
    // Unchecking is a real change here, because the AGC default button above has switched the AGC
    // on.
    ui().chbAgcEnable->setChecked(false);
    EXPECT_EQ(order, (std::vector<QByteArray>{"window ratio", "manager ratio", "manager eq", "window eq",
                                              "manager agc", "window agc"}));
}

// Sets values on the manager and expects the control to follow. The list takes samples from each
// page with such a mirror rather than all settings, including the indexed ones for filters and
// equalizer bands.
TEST_F(Window, MirrorsShowTheManagersValuesWithOneAnnouncement)
{
    // The signal that must be the sole announcement, the call that changes the manager and the
    // check that the control now shows the value.
    struct Mirror
    {
        const char* name;
        std::function<void()> set;
        std::function<bool()> shown;
    };
    // The values have to differ from what the manager holds at that point, otherwise the setter
    // has nothing to announce and the row count fails. Indices are zero-based on the manager's
    // side: filter 1 is shown by sbFilterFreq_2.
    const std::vector<Mirror> mirrors = {
        {"txDcBlockTauChanged", [&] { manager.setTxDcBlockTau(42); }, [&] { return ui().sbDcBlockTau->value() == 42; }},
        {"txNoiseGateRatioChanged", [&] { manager.setTxNoiseGateRatio(7.5); },
         [&] { return ui().sbNoiseGateRatio->value() == 7.5; }},
        {"txCompressorTypeChanged", [&] { manager.setTxCompressorType(1); },
         [&] { return ui().cbCompressorType->currentIndex() == 1; }},
        {"txAgcAttackChanged", [&] { manager.setTxAgcAttack(12.5); }, [&] { return ui().sbAgcAttack->value() == 12.5; }},
        {"txLimiterMaxAmplitudeChanged", [&] { manager.setTxLimiterMaxAmplitude(-7); },
         [&] { return ui().sbLimiterMaxAmplitude->value() == -7; }},
        {"txClipperThresholdChanged", [&] { manager.setTxClipperThreshold(-20); },
         [&] { return ui().sbClipperThreshold->value() == -20; }},
        {"txFilterFreqChanged", [&] { manager.setTxFilterFreq(1, 777.0); },
         [&] { return ui().sbFilterFreq_2->value() == 777; }},
        {"txFilterTypeChanged", [&] { manager.setTxFilterType(4, 5); },
         [&] { return ui().cbFilterType_5->currentIndex() == 5; }},
        {"txEqualizerBandFreqChanged", [&] { manager.setTxEqualizerBandFreq(2, 400.0); },
         [&] { return ui().slParametricEqFreq_3->value() == dialValue(400.0); }},
        {"txEqualizerBandQualityChanged", [&] { manager.setTxEqualizerBandQuality(3, 4.56); },
         [&] { return ui().slParametricEqQuality_4->value() == 456; }},
        {"txEqualizerBandGainChanged", [&] { manager.setTxEqualizerBandGain(9, -3.0); },
         [&] { return ui().slParametricEqBand_10->value() == -3; }},
        {"txPreProcModeChanged", [&] { manager.setTxPreProcMode(2); },
         [&] { return ui().cbPreProcType->currentIndex() == 2; }},
        {"txRotatorTapsChanged", [&] { manager.setTxRotatorTaps(3); }, [&] { return ui().sbRotatorTaps->value() == 3; }},
    };
    for (const Mirror& m : mirrors) {
        // A new recorder for each mirror, so the count starts at zero. Its QObject destructor
        // drops the connections at the end of the pass.
        SignalRecorder recorder;
        recorder.attach(&manager, "tx");
        m.set();
        EXPECT_TRUE(m.shown()) << m.name;
        // The control's echo must convert back to exactly the stored value. For 400 Hz the dial
        // goes to 2602, which is 399.9 and rounds to 400 again, so the manager sees no change. A
        // lossy conversion would add a second row.
        ASSERT_EQ(recorder.rows.size(), 1u) << m.name << " " << recorder.rows.back();
        EXPECT_EQ(recorder.rows[0].name, QByteArray(m.name));
    }

    // Rounding noise leaves the ratio box as it is; out-of-range indices change nothing.
    ui().sbNoiseGateRatio->setValue(4.0);
    // valueChanged can have more than one overload, so the version that carries the number is
    // picked explicitly.
    QSignalSpy ratioBox(ui().sbNoiseGateRatio, qOverload<double>(&QDoubleSpinBox::valueChanged));
    window->onNoiseGateRatio2(4.0 + 1e-13);
    EXPECT_EQ(ratioBox.count(), 0);
    // Taken before the calls below so that a write to a wrong control shows up anywhere in the
    // profile, not just in the control one would think of checking.
    const TxProcProfile before = window->currentProcProfile();
    // Filter indices run from 0 to 4, so 5 is the first one past the end.
    window->onFilterEnable(5, true);
    window->onFilterType(5, 3);
    // Bands 0 and 9 are real bands but have no quality dial, 12 is no band at all, and for the
    // gains 10 is the first index past the end. All four calls must return without touching a
    // control.
    window->onEqualizerBandQuality2(0, 9.0);
    window->onEqualizerBandQuality2(9, 9.0);
    window->onEqualizerBandQuality2(12, 9.0);
    window->onEqualizerBandGain2(10, 9.0);
    expectSameProfile(window->currentProcProfile(), before);
}

// The handlers raise a flag, and onUpdateMicProfile stores the current controls for the current
// microphone when it finds it raised. The test plays the owner by setting initDone and currentMic
// itself.
TEST_F(Window, ProfileFlagFollowsTheHandlers)
{
    window->initDone = true;
    window->currentMic = 0;
    // stores tells whether the action must lead to a stored profile. The table records present
    // behaviour, including the two noise-gate times that do not count as a change and the handlers
    // that count even when the value stays the same.
    struct Change
    {
        const char* what;
        std::function<void()> act;
        bool stores;
    };
    const std::vector<Change> changes = {
        {"AGC release", [&] { ui().sbAgcRelease->setValue(123); }, true},
        {"noise-gate attack alone", [&] { ui().sbNoiseGateAttack->setValue(33); }, false},
        {"noise-gate release alone", [&] { ui().sbNoiseGateRelease->setValue(34); }, false},
        {"an unchanged filter enable", [&] { window->onFilter2Enable(ui().chbEnableFilter_2->isChecked()); }, true},
        {"noise-gate ratio (through its curve)", [&] { ui().sbNoiseGateRatio->setValue(9.0); }, true},
        {"equalizer band gain", [&] { ui().slParametricEqBand_6->setValue(4); }, true},
        {"reverb mix, unchanged", [&] { window->onReverbMix(ui().dsbReverbMix->value()); }, true},
        {"pre-processor mode", [&] { ui().cbPreProcType->setCurrentIndex(0); }, true},
        {"rotator taps", [&] { ui().sbRotatorTaps->setValue(5); }, true},
    };
    for (const Change& c : changes) {
        // Uses up a flag left by construction or by the case before. The map is emptied after
        // that, so an entry found later can come from this case's action alone.
        window->onUpdateMicProfile(); // settle
        window->micProfiles.clear();
        c.act();
        // Called directly instead of waiting for the 500 ms timer. Nothing in this test runs the
        // event loop, so the timer cannot step in between the action and the check.
        window->onUpdateMicProfile();
        EXPECT_EQ(window->micProfiles.contains(0), c.stores) << c.what;
        if (c.stores)
            expectSameProfile(window->micProfiles.value(0), window->currentProcProfile());
    }

    // Nothing while the owner has not finished, or without a microphone.
    window->micProfiles.clear();
    // The control is moved while initDone is false, and the update that follows must leave the map
    // empty even though a setting has changed.
    window->initDone = false;
    ui().sbAgcRelease->setValue(321);
    window->onUpdateMicProfile();
    EXPECT_TRUE(window->micProfiles.isEmpty());
    window->initDone = true;
    window->currentMic = -1;
    window->onUpdateMicProfile();
    EXPECT_TRUE(window->micProfiles.isEmpty());

    // A quality dial replaces the current microphone's equalizer at once; without one, nothing.
    ui().slParametricEqQuality_3->setValue(1500);
    EXPECT_TRUE(window->micProfiles.isEmpty());
    window->currentMic = 1;
    // Creates the entry with a marker value that no control holds. If the whole profile were
    // replaced instead of its equalizer part, the 999 would be lost.
    window->micProfiles[1].agcRelease = 999;
    // Position 1600 is a quality of 16.0 for band index 2. onUpdateMicProfile is not called here,
    // which shows that this path does not wait for the timer.
    ui().slParametricEqQuality_3->setValue(1600);
    ASSERT_TRUE(window->micProfiles.contains(1));
    EXPECT_DOUBLE_EQ(window->micProfiles[1].equalizer.bandQualities[2], 16.0);
    EXPECT_EQ(window->micProfiles[1].agcRelease, 999) << "only the equalizer part is replaced";
}

// Sets the controls and an expected profile side by side, then compares the two. Values differ
// between related fields, so two swapped fields are noticed. Since each change also goes to the
// manager and back, the values must survive that round trip too.
TEST_F(Window, CaptureTakesEveryControl)
{
    // Every control moved off its initial value, then captured.
    ui().cbProcProfile->addItem(QStringLiteral("Mine"));
    ui().cbProcProfile->setCurrentIndex(ui().cbProcProfile->count() - 1);
    ui().chbDcBlockEnable->setChecked(true);
    ui().sbDcBlockTau->setValue(17);
    ui().chbNoiseGateEnable->setChecked(true);
    ui().sbNoiseGateRatio->setValue(4.5);
    ui().sbNoiseGateThreshold->setValue(-33);
    ui().sbNoiseGateAttack->setValue(21);
    ui().sbNoiseGateRelease->setValue(22);
    ui().chbCompressorEnable->setChecked(true);
    ui().sbCompressorRatio->setValue(6.5);
    ui().sbCompressorThreshold->setValue(-21);
    ui().sbCompressorAttack->setValue(23);
    ui().sbCompressorRelease->setValue(24);
    ui().cbCompressorType->setCurrentIndex(1);
    ui().sbCompressorKnee->setValue(25);
    ui().chbLimiterEnable->setChecked(true);
    ui().sbLimiterAttack->setValue(2.5);
    ui().sbLimiterRelease->setValue(260);
    ui().sbLimiterHangTime->setValue(270);
    ui().sbLimiterInputBoost->setValue(7);
    ui().sbLimiterMaxAmplitude->setValue(-8);
    ui().chbAgcEnable->setChecked(true);
    ui().sbAgcAttack->setValue(3.5);
    ui().sbAgcRelease->setValue(280);
    ui().sbAgcHangTime->setValue(290);
    ui().sbAgcMaxAmplitude->setValue(-9);
    ui().chbClipperEnable->setChecked(true);
    ui().sbClipperThreshold->setValue(-11);
    ui().cbClipperType->setCurrentIndex(0);
    ui().sbClipperKnee->setValue(4.5);
    ui().sbClipperOutGain->setValue(-3);
    ui().chbRotatorEnable->setChecked(true);
    ui().sbRotatorFreq->setValue(410);
    ui().sbRotatorTaps->setValue(12);
    QDoubleSpinBox* reverb[] = {ui().dsbReverbMix, ui().dsbReverbDelay, ui().dsbReverbEarlyMix,
                                ui().dsbReverbRoomSize, ui().dsbReverbDensity, ui().dsbReverbFreqBand,
                                ui().dsbReverbFreqDump, ui().dsbReverbDecay, ui().dsbReverbGain};
    // Nine values from 0.11 to 0.19, in the order of the array above. The expected profile lists
    // them again by field: mix 0.11, delay 0.12, and so on up to gain 0.19.
    for (int i = 0; i < 9; ++i)
        reverb[i]->setValue(0.11 + 0.01 * i);
    ui().dsbReverbEnable->setChecked(true);
    ui().chbPreProcEnable->setChecked(true);
    ui().sbPreProcAttack->setValue(31);
    ui().sbPreProcRelease->setValue(32);
    ui().sbPreProcBoost->setValue(-12);
    ui().cbPreProcType->setCurrentIndex(2);
    QCheckBox* fe[] = {ui().chbEnableFilter_1, ui().chbEnableFilter_2, ui().chbEnableFilter_3, ui().chbEnableFilter_4,
                       ui().chbEnableFilter_5};
    QComboBox* ft[] = {ui().cbFilterType_1, ui().cbFilterType_2, ui().cbFilterType_3, ui().cbFilterType_4,
                       ui().cbFilterType_5};
    QSpinBox* ff[] = {ui().sbFilterFreq_1, ui().sbFilterFreq_2, ui().sbFilterFreq_3, ui().sbFilterFreq_4,
                      ui().sbFilterFreq_5};
    QDoubleSpinBox* fq[] = {ui().sbFilterQuality_1, ui().sbFilterQuality_2, ui().sbFilterQuality_3,
                            ui().sbFilterQuality_4, ui().sbFilterQuality_5};
    QDoubleSpinBox* fg[] = {ui().sbFilterGain_1, ui().sbFilterGain_2, ui().sbFilterGain_3, ui().sbFilterGain_4,
                            ui().sbFilterGain_5};
    TxProcProfile e;
    // Type, frequency, quality and gain all depend on f, so a mix-up between filters shows. Filter
    // 5 gets type 5, whose quality box is disabled, yet 5.5 is expected: a disabled box still
    // takes setValue and is still captured.
    for (int f = 0; f < 5; ++f) {
        fe[f]->setChecked(true);
        ft[f]->setCurrentIndex(f + 1);
        ff[f]->setValue(1000 + f);
        fq[f]->setValue(1.5 + f);
        fg[f]->setValue(-2.5 - f);
        e.filterEnable[f] = true;
        e.filterType[f] = f + 1;
        e.filterFreq[f] = 1000 + f;
        e.filterQuality[f] = 1.5 + f;
        e.filterGain[f] = -2.5 - f;
    }
    ui().chbEqEnable->setChecked(true);
    ui().slParametricEqGain->setValue(-4);
    QSlider* gains[] = {ui().slParametricEqBand_1, ui().slParametricEqBand_2, ui().slParametricEqBand_3,
                        ui().slParametricEqBand_4, ui().slParametricEqBand_5, ui().slParametricEqBand_6,
                        ui().slParametricEqBand_7, ui().slParametricEqBand_8, ui().slParametricEqBand_9,
                        ui().slParametricEqBand_10};
    QDial* freqs[] = {ui().slParametricEqFreq_1, ui().slParametricEqFreq_2, ui().slParametricEqFreq_3,
                      ui().slParametricEqFreq_4, ui().slParametricEqFreq_5, ui().slParametricEqFreq_6,
                      ui().slParametricEqFreq_7, ui().slParametricEqFreq_8, ui().slParametricEqFreq_9,
                      ui().slParametricEqFreq_10};
    // Null entries stand for the two bands without a quality dial. They keep the array index equal
    // to the band index, unlike the shorter array in the construction test.
    QDial* qualities[] = {nullptr, ui().slParametricEqQuality_2, ui().slParametricEqQuality_3,
                          ui().slParametricEqQuality_4, ui().slParametricEqQuality_5, ui().slParametricEqQuality_6,
                          ui().slParametricEqQuality_7, ui().slParametricEqQuality_8, ui().slParametricEqQuality_9,
                          nullptr};
    // Read from the box rather than written out, so the test does not depend on which equalizer
    // profile happens to be selected.
    e.equalizer.name = ui().cbEqProfile->currentText();
    e.equalizer.enable = true;
    e.equalizer.gain = -4;
    // Dial positions that the rounded frequency sent maps back to (100 Hz .. 10 kHz).
    const int freqDial[] = {2000, 2301, 2699, 3000, 3301, 3477, 3699, 3845, 3954, 4000};
    for (int b = 0; b < 10; ++b) {
        gains[b]->setValue(b - 5);
        freqs[b]->setValue(freqDial[b]);
        e.equalizer.bandGains[b] = b - 5;
        // The capture reads the dial and not the manager. Position 2301 is captured as about
        // 199.99 Hz, although the manager has been sent 200.
        e.equalizer.bandFreqs[b] = std::pow(10.0, freqDial[b] / 1000.0); // unrounded
        // Bands 0 and 9 keep this value in the captured profile; for the others it is replaced
        // just below.
        e.equalizer.bandQualities[b] = 0.0;
        if (qualities[b]) {
            // Positions 107, 114 and so on up to 156, which are qualities from 1.07 to 1.56. They
            // include 114, a position that needs rounding on its way back from the manager.
            qualities[b]->setValue(100 + 7 * b);
            e.equalizer.bandQualities[b] = (100 + 7 * b) * 0.01;
        }
    }
    e.name = QStringLiteral("Mine");
    e.dcBlockEnable = true;
    e.dcBlockTau = 17;
    e.noiseGateEnable = true;
    e.noiseGateRatio = 4.5;
    e.noiseGateThreshold = -33;
    e.noiseGateAttack = 21;
    e.noiseGateRelease = 22;
    e.compressorEnable = true;
    e.compressorRatio = 6.5;
    e.compressorThreshold = -21;
    e.compressorAttack = 23;
    e.compressorRelease = 24;
    e.compressorType = 1;
    e.compressorKnee = 25;
    e.limiterEnable = true;
    e.limiterAttack = 2.5;
    e.limiterRelease = 260;
    e.limiterHangTime = 270;
    e.limiterInputBoost = 7;
    e.limiterMaxAmplitude = -8;
    e.agcEnable = true;
    e.agcAttack = 3.5;
    e.agcRelease = 280;
    e.agcHangTime = 290;
    e.agcMaxAmplitude = -9;
    e.clipperEnable = true;
    e.clipperThreshold = -11;
    e.clipperType = 0;
    e.clipperKnee = 4.5;
    e.clipperOutGain = -3;
    e.rotatorEnable = true;
    e.rotatorFreq = 410;
    e.rotatorTaps = 12;
    e.reverbEnable = true;
    e.reverbMix = 0.11;
    e.reverbDelay = 0.12;
    e.reverbEarlyMix = 0.13;
    e.reverbRoomSize = 0.14;
    e.reverbDensity = 0.15;
    e.reverbBand = 0.16;
    e.reverbDamping = 0.17;
    e.reverbDecay = 0.18;
    e.reverbGain = 0.19;
    e.preProcEnable = true;
    e.preProcAttack = 31;
    e.preProcRelease = 32;
    e.preProcBoost = -12;
    e.preProcMode = 2;
    expectSameProfile(window->currentProcProfile(), e);
}

TEST_F(Window, AQualityFromTheManagerStaysWhereItIs)
{
    // 1.14 * 100 is 113.99999999999999: cut toward zero the dial would send 1.13, then 1.12.
    QSignalSpy quality(&manager, &DeviceManagerAbstract::txEqualizerBandQualityChanged);
    ui().slParametricEqQuality_3->setValue(114);
    EXPECT_EQ(ui().slParametricEqQuality_3->value(), 114);
    EXPECT_DOUBLE_EQ(manager.txEqualizerBandQuality(2), 1.14);
    // The dial sends 1.14 and the manager's answer must land on 114 again, where setValue does
    // nothing. Each step of drift would add another announcement, so a count of one proves that
    // the loop is closed.
    EXPECT_EQ(quality.count(), 1);
}

// The window puts its own dials in place of the form's. They must keep the object names, the grid
// cells and the ranges, because the tests and the right-click reset work with them under the old
// names.
TEST_F(Window, EqualizerDialsAndRightClickResets)
{
    // Ten frequency dials and eight quality dials.
    const QList<KorvaneDial*> dials = window->findChildren<KorvaneDial*>();
    ASSERT_EQ(dials.size(), 18);
    // The window's dials are QDials as well, so an equal count means that no plain dial remains
    // beside them.
    EXPECT_TRUE(window->findChildren<QDial*>().size() == 18) << "a form dial was left behind";
    // Default positions for bands 1 to 10, from 1778, about 60 Hz, to 4000, which is 10 kHz. The
    // reset further down must return to the same numbers.
    const int freqValues[] = {1778, 2230, 2491, 2778, 3000, 3301, 3602, 3778, 3903, 4000};
    for (int band = 1; band <= 10; ++band) {
        auto* d = window->findChild<KorvaneDial*>(QStringLiteral("slParametricEqFreq_%1").arg(band));
        ASSERT_NE(d, nullptr) << band;
        EXPECT_EQ(d->parentWidget(), ui().tabTransmitterEqualizer);
        int row, column, rs, cs;
        ui().gridLayout_8->getItemPosition(ui().gridLayout_8->indexOf(d), &row, &column, &rs, &cs);
        EXPECT_EQ(row, 4);
        EXPECT_EQ(column, band + 1);
        // The range in hertz: 10^1.3 is about 20 and 10^4.3 about 19953, so the dial covers the
        // audible band in steps of a thousandth of a decade.
        EXPECT_EQ(d->minimum(), 1300);
        EXPECT_EQ(d->maximum(), 4300);
        EXPECT_EQ(d->pageStep(), 50);
        EXPECT_EQ(d->value(), freqValues[band - 1]);
        EXPECT_EQ(d->maximumSize(), QSize(40, 40));
        EXPECT_FALSE(d->notchesVisible());
    }
    for (int band = 2; band <= 9; ++band) {
        auto* d = window->findChild<KorvaneDial*>(QStringLiteral("slParametricEqQuality_%1").arg(band));
        ASSERT_NE(d, nullptr) << band;
        int row, column, rs, cs;
        ui().gridLayout_8->getItemPosition(ui().gridLayout_8->indexOf(d), &row, &column, &rs, &cs);
        EXPECT_EQ(row, 6);
        EXPECT_EQ(column, band + 1);
        EXPECT_EQ(d->minimum(), 1);
        EXPECT_EQ(d->maximum(), 3000);
        EXPECT_EQ(d->value(), 200);
        EXPECT_FALSE(d->wrapping());
    }
    // One more than the 28 band controls, which are ten gain sliders, ten frequency dials and
    // eight quality dials.
    EXPECT_EQ(window->equalizerControls().size(), 29);

    ui().slParametricEqBand_3->setValue(9);
    // A left release must leave the value alone; the same release with the right button puts the
    // control back to its own default: 0 for a gain, 3602 for the seventh frequency, 200 for a
    // quality.
    release(ui().slParametricEqBand_3, Qt::LeftButton);
    EXPECT_EQ(ui().slParametricEqBand_3->value(), 9);
    release(ui().slParametricEqBand_3, Qt::RightButton);
    EXPECT_EQ(ui().slParametricEqBand_3->value(), 0);
    EXPECT_DOUBLE_EQ(manager.txEqualizerBandGain(2), 0.0);
    ui().slParametricEqFreq_7->setValue(2000);
    release(ui().slParametricEqFreq_7, Qt::RightButton);
    EXPECT_EQ(ui().slParametricEqFreq_7->value(), 3602);
    EXPECT_DOUBLE_EQ(manager.txEqualizerBandFreq(6), 3999.0);
    ui().slParametricEqQuality_5->setValue(900);
    release(ui().slParametricEqQuality_5, Qt::RightButton);
    EXPECT_EQ(ui().slParametricEqQuality_5->value(), 200);

    // The control still gets the release: the slider's own handler ignores a release without a press.
    QMouseEvent event(QEvent::MouseButtonRelease, QPoint(5, 5), QPoint(5, 5), Qt::RightButton, Qt::NoButton,
                      Qt::NoModifier);
    // A new event starts out accepted. The false after delivery can therefore come only from a
    // handler that ignored it, which shows that the reset did not swallow the event.
    ASSERT_TRUE(event.isAccepted());
    // Sent by hand and not through release(), since that helper keeps its event to itself and the
    // accepted flag could not be read afterwards.
    QApplication::sendEvent(ui().slParametricEqBand_4, &event);
    EXPECT_FALSE(event.isAccepted());

    // The clipper page shows its enable box and threshold only.
    for (QWidget* hidden : {static_cast<QWidget*>(ui().cbClipperType), static_cast<QWidget*>(ui().sbClipperKnee),
                            static_cast<QWidget*>(ui().sbClipperOutGain), static_cast<QWidget*>(ui().pbClipperDefault),
                            static_cast<QWidget*>(ui().label_9), static_cast<QWidget*>(ui().label_17),
                            static_cast<QWidget*>(ui().label_44)})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    // isHidden reports whether a widget has been hidden explicitly. isVisible would be no use
    // here: the test never shows the window, so it is false for all of its controls.
    EXPECT_FALSE(ui().chbClipperEnable->isHidden());
    EXPECT_FALSE(ui().sbClipperThreshold->isHidden());
}

// The check box in the menu and the analyser window follow each other, and both exist just for the
// window with number 0.
TEST_F(Window, TheAnalyzerEntryOfTransceiverZero)
{
    const QList<QAction*> actions = window->menu()->actions();
    ASSERT_GE(actions.size(), 2);
    EXPECT_EQ(actions.last(), window->showAnalyzerAction());
    // The entry is last and its separator right before it, hence size() - 2. The size check above
    // keeps that index from going negative.
    EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());
    ASSERT_NE(window->analyzer(), nullptr);
    EXPECT_FALSE(window->analyzer()->isVisible());
    EXPECT_EQ(window->showAnalyzerBox()->text(), QStringLiteral("Show analyzer"));

    QSignalSpy shown(window.get(), &Transmitter::showAnalizer);
    window->showAnalyzerBox()->setChecked(true);
    ASSERT_EQ(shown.count(), 1);
    EXPECT_TRUE(shown.at(0).at(0).toBool());
    // Closing the analyser by its own means must clear the box, and showing it must set the box
    // again, so the menu does not drift from what is on screen.
    window->analyzer()->close();
    EXPECT_FALSE(window->showAnalyzerBox()->isChecked());
    window->analyzer()->show();
    EXPECT_TRUE(window->showAnalyzerBox()->isChecked());
    window->setHideAnalyzer();
    EXPECT_FALSE(window->showAnalyzerBox()->isChecked());

    Transmitter second(&manager, 1);
    EXPECT_EQ(second.analyzer(), nullptr);
    // No box exists for number 1, so callers have to test the pointer before they use it.
    EXPECT_EQ(second.showAnalyzerBox(), nullptr);
    // The same profile entries, without the separator and the entry.
    EXPECT_EQ(second.menu()->actions().size(), actions.size() - 2);
    EXPECT_FALSE(second.menu()->actions().last()->isSeparator());
    second.setHideAnalyzer(); // nothing to hide
}

// The list is searched by exact, case-sensitive text. A name without a match leaves the selection
// where it was instead of clearing it.
TEST_F(Window, ProfileNamesFromTheManagerSelectExactMatchesOnly)
{
    ui().cbProcProfile->addItem(QStringLiteral("Contest"));
    // Selects another entry first, so that a wrong match on "contest" would show as a moved index.
    ui().cbProcProfile->setCurrentIndex(0);
    manager.setTxProfile(QStringLiteral("contest"));
    EXPECT_EQ(ui().cbProcProfile->currentIndex(), 0);
    manager.setTxProfile(QStringLiteral("Nothing"));
    EXPECT_EQ(ui().cbProcProfile->currentIndex(), 0);
    manager.setTxProfile(QStringLiteral("Contest"));
    EXPECT_EQ(ui().cbProcProfile->currentText(), QStringLiteral("Contest"));
    ui().cbProcProfile->clear();
    manager.setTxProfile(QStringLiteral("Contest"));
    EXPECT_EQ(ui().cbProcProfile->count(), 0);
}

// Under the address build: a destroyed window hears nothing more from the manager.
TEST(TransmitterLifetime, TheManagerOutlivesTheWindow)
{
    // Declared outside the inner block, so it lives on after the window has been destroyed at the
    // block's end.
    Manager manager;
    {
        Transmitter window(&manager, 0);
        // Gives the first name sent below an entry to match, so a handler that was still connected
        // would go on to touch the list of the destroyed window.
        window.ui.cbProcProfile->addItem(QStringLiteral("Contest"));
    }
    // The calls touch the different kinds of mirrors: names, flags, numbers, indexed filters and
    // bands, and profile numbers. A connection left behind would run a handler on freed memory.
    manager.setTxProfile(QStringLiteral("Contest"));
    manager.setTxProfile(QStringLiteral("Default"));
    manager.setTxDcBlockEnable(true);
    manager.setTxNoiseGateRatio(9.0);
    manager.setTxCompressorType(1);
    manager.setTxFilterEnable(0, true);
    manager.setTxEqualizerBandFreq(1, 333.0);
    manager.setTxEqualizerBandQuality(1, 3.0);
    manager.setTxReverbMix(0.9);
    manager.setTxRotatorTaps(4);
    manager.setTxPreProcMode(0);
    manager.setTxEqualizerProfile(3);
    manager.setTxProcProfile(2);
    // There is no value to compare. The test passes by getting here, and it fails through a crash
    // or a report from the address checker.
    SUCCEED();
}

// Finds the seven plots by object name and checks size, layout, axes and pens. The common look is
// tested in the loop, the colours of the two plots with several graphs after it.
TEST_F(Window, PlotsAreSizedPlacedAndStyled)
{
    // What sets one plot apart from the others. The two clipper plots name the same layout, as
    // they share it.
    struct Plot
    {
        const char* name;
        QLayout* layout;
        QSize fixed; // empty: width fixed, height at least 200
        QCPRange x, y;
        int graphs;
        bool logarithmic;
    };
    const Plot plots[] = {
        {"preProcPlot", ui().pLayoutPreProcGraphics, {270, 270}, {-1.1, 1.1}, {-1.1, 1.1}, 1, false},
        {"noiseGatePlot", ui().pLayNoisegate, {220, 180}, {-80, 5}, {-80, 5}, 1, false},
        {"compressorPlot", ui().pLayComp, {220, 180}, {-80, 5}, {-80, 5}, 1, false},
        {"clipperSignalPlot", ui().pLayClipperPlotter, {300, 180}, {0, 100}, {-1.2, 1.2}, 1, false},
        {"clipperCurvePlot", ui().pLayClipperPlotter, {220, 180}, {-20, 5}, {-20, 5}, 1, false},
        {"equalizerPlot", ui().vlParametricEq, {}, {20, 20000}, {-20, 20}, 11, true},
        {"filtersPlot", ui().layoutFiltersGraph, {450, 200}, {20, 24000}, {-20, 20}, 6, true},
    };
    for (const Plot& p : plots) {
        SCOPED_TRACE(p.name);
        auto* plot = window->findChild<QCustomPlot*>(QLatin1String(p.name));
        ASSERT_NE(plot, nullptr);
        // indexOf returns -1 for a widget that is not in the layout, so this catches a plot that
        // was created but never placed.
        EXPECT_GE(p.layout->indexOf(plot), 0);
        // A default QSize is -1 by -1 and counts as invalid, which is how the equalizer row with
        // its empty braces reaches the other branch.
        if (p.fixed.isValid()) {
            EXPECT_EQ(plot->minimumSize(), p.fixed);
            EXPECT_EQ(plot->maximumSize(), p.fixed);
        } else {
            EXPECT_EQ(plot->minimumWidth(), 450);
            EXPECT_EQ(plot->maximumWidth(), 450);
            EXPECT_EQ(plot->minimumHeight(), 200);
        }
        EXPECT_EQ(plot->xAxis->range(), p.x);
        EXPECT_EQ(plot->yAxis->range(), p.y);
        // Has to be an ASSERT: graph(0) is dereferenced below and would be null in a plot without
        // graphs.
        ASSERT_EQ(plot->graphCount(), p.graphs);
        EXPECT_EQ(plot->xAxis->scaleType() == QCPAxis::stLogarithmic, p.logarithmic);
        for (QCPAxis* axis : {plot->xAxis, plot->yAxis}) {
            EXPECT_EQ(axis->basePen(), QPen(Qt::white, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            EXPECT_EQ(axis->tickLabelColor(), QColor(Qt::white));
            EXPECT_EQ(axis->grid()->pen(), QPen(QColor(140, 140, 140), 1, Qt::DotLine));
            EXPECT_TRUE(axis->grid()->subGridVisible());
            // Subgrid lines are on, but the zero line must not be drawn, so that it does not stand
            // out from the dotted grid.
            EXPECT_EQ(axis->grid()->zeroLinePen().style(), Qt::NoPen);
        }
        if (p.graphs == 1) {
            EXPECT_EQ(plot->graph(0)->pen(), QPen(Qt::yellow, 2));
        }
        if (p.logarithmic) {
            auto ticker = plot->xAxis->ticker().dynamicCast<QCPAxisTickerText>();
            // The cast gives a null pointer when the axis has another kind of ticker, such as the
            // library's default one, and the lines below need the text version.
            ASSERT_FALSE(ticker.isNull());
            // The ticks are kept in a map sorted by position, so labels and positions come out in
            // rising frequency and can be compared as plain lists.
            EXPECT_EQ(QStringList(ticker->ticks().values()), QStringList({"20", "50", "100", "200", "500", "1k", "2k", "5k",
                                                                  "10k", "20k"}));
            EXPECT_EQ(ticker->ticks().keys(), QList<double>({20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000}));
        }
    }
    auto* eq = window->findChild<QCustomPlot*>(QStringLiteral("equalizerPlot"));
    EXPECT_EQ(eq->graph(0)->pen().color(), QColor(2, 71, 254));
    // The same colour as the line, but with an alpha of 30 out of 255, so overlapping areas stay
    // readable.
    EXPECT_EQ(eq->graph(0)->brush().color(), QColor(2, 71, 254, 30));
    EXPECT_EQ(eq->graph(9)->pen().color(), QColor(134, 1, 175));
    EXPECT_EQ(eq->graph(10)->pen(), QPen(QColor(250, 250, 250), 2));
    EXPECT_EQ(eq->graph(10)->brush().style(), Qt::NoBrush);
    auto* filters = window->findChild<QCustomPlot*>(QStringLiteral("filtersPlot"));
    EXPECT_EQ(filters->graph(4)->pen().color(), QColor(253, 83, 8));
    EXPECT_EQ(filters->graph(5)->pen(), QPen(QColor(240, 240, 240), 2));

    // The frequency grid: four overlapping runs, 576 points.
    const std::vector<double>& grid = window->frequencyGrid();
    // The indices below go up to 575, so the size must be certain before they are used.
    ASSERT_EQ(grid.size(), 576u);
    // First and last point of each run. With even spacing the steps are 0.5, 5, 50 and 500 Hz: 160
    // points from 20, 180 from 100, 198 from 100 and 38 from 1000. Runs three and four jump back
    // to a lower frequency, so the grid is not sorted as a whole and cannot be searched as if it
    // were.
    const std::pair<size_t, double> ends[] = {{0, 20},    {159, 99.5},  {160, 100},  {339, 995},
                                              {340, 100}, {537, 9950}, {538, 1000}, {575, 19500}};
    for (const auto& e : ends)
        EXPECT_DOUBLE_EQ(grid[e.first], e.second) << e.first;
}
