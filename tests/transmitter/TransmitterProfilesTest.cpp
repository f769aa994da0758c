// Profile choice and editing in the transmitter window: the two profile boxes, their buttons and
// the profile menu, with the real manager, the process-wide stores and scripted questions.
#include "Transmitter.h"

#include "Manager.h"
#include "ScriptedPrompts.h"
#include "TxGuiProfileControl.h"
#include "TxProfileFields.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMetaMethod>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using vtr::test::scriptedPrompts;

// Names and first arguments of the manager's tx… signals, in emission order.
class TxSignals : public QObject
{
public:
    // Connects to each signal of the sender whose name starts with "tx", found through its
    // meta-object, so a signal added to the manager later is recorded too.
    explicit TxSignals(QObject* sender)
    {
        const QMetaObject* meta = sender->metaObject();
        for (int i = 0; i < meta->methodCount(); ++i) {
            const QMetaMethod m = meta->method(i);
            if (m.methodType() != QMetaMethod::Signal || !m.name().startsWith("tx"))
                continue;
            // The class declares no slots of its own, so it invents numbers: those after QObject's
            // own methods, one for each entry of m_signals. qt_metacall turns such a number back
            // into the entry's position.
            const int slot = QObject::staticMetaObject.methodCount() + int(m_signals.size());
            m_signals.push_back(m);
            // A direct connection runs the recorder inside the emit, which keeps the order and
            // lets onSignal look at the window halfway through an operation.
            QMetaObject::connect(sender, i, this, slot, Qt::DirectConnection);
        }
    }
    int qt_metacall(QMetaObject::Call call, int id, void** a) override
    {
        // QObject takes the calls meant for its own methods and subtracts their count from the
        // others. If it had 5 methods, slot 7 would come back as 2, the third recorded signal; a
        // negative result means the call was already handled.
        id = QObject::qt_metacall(call, id, a);
        if (id < 0 || call != QMetaObject::InvokeMetaMethod)
            return id;
        const QMetaMethod& m = m_signals.at(size_t(id));
        names.push_back(m.name());
        if (onSignal)
            onSignal();
        // A negative number tells the caller that the call has been dealt with.
        return -1;
    }
    std::vector<QByteArray> names;
    // Optional; runs after the name has been recorded, while the sender is still emitting.
    std::function<void()> onSignal;

private:
    // The position in this list is the slot number less QObject's share, so entries must not be
    // moved or removed once connected.
    std::vector<QMetaMethod> m_signals;
};

// The stores are process-wide: each test leaves them as it found them.
class Profiles : public ::testing::Test
{
protected:
    // The equalizer store is copied whole, but of the processing profiles only the names are kept.
    // Tests should therefore store under names of their own, because overwriting an existing
    // processing profile is not undone.
    Profiles()
        : savedEqualizers(txEqualizerProfiles().profiles()), savedProcNames(txProcProfiles().txProcProfileNames()),
          window(std::make_unique<Transmitter>(&manager, 0u))
    {
    }
    ~Profiles() override
    {
        // Destroyed before the stores are put back, so that no window is left to follow the
        // changes.
        window.reset();
        txEqualizerProfiles().profiles() = savedEqualizers;
        for (const QString& name : txProcProfiles().txProcProfileNames())
            if (!savedProcNames.contains(name))
                txProcProfiles().removeTxProcProfile(name);
    }
    Ui_Transmitter& ui() { return window->ui; }

    // Checks that exactly one question was asked since the record was last cleared, with No as the
    // default button, and clears it again. Call it after each expected question, or the next count
    // will be off.
    void expectQuestion(const QString& text)
    {
        const auto asked = scriptedPrompts().asked();
        ASSERT_EQ(asked.size(), 1u);
        const auto& q = asked.front();
        EXPECT_EQ(q.kind, vtr::PromptService::Kind::Warning);
        EXPECT_EQ(q.parent, window.get());
        EXPECT_EQ(q.title, QCoreApplication::applicationName());
        EXPECT_EQ(q.text, text);
        EXPECT_EQ(q.buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(q.defaultButton, QMessageBox::No);
        scriptedPrompts().clear();
    }

    // A processing profile whose every applied field differs from the window's present controls.
    TxProcProfile otherProfile(const QString& name)
    {
        // Starts from the present controls, so a field that is not changed below keeps the
        // window's value. Most steps are relative for that reason: a fixed number could happen to
        // equal what is already shown.
        TxProcProfile p = window->currentProcProfile();
        p.name = name;
        p.dcBlockEnable = !p.dcBlockEnable;
        p.dcBlockTau = p.dcBlockTau + 7;
        for (int f = 0; f < kTxFilters; ++f) {
            p.filterEnable[f] = !p.filterEnable[f];
            // The remainder keeps the type within 0 to 6: type 6 becomes 0 instead of running past
            // the end.
            p.filterType[f] = (p.filterType[f] + 1) % 7;
            p.filterFreq[f] = p.filterFreq[f] + 11;
            p.filterQuality[f] = p.filterQuality[f] + 0.3;
            p.filterGain[f] = p.filterGain[f] - 1.5;
        }
        p.noiseGateEnable = !p.noiseGateEnable;
        p.noiseGateRatio += 1.0;
        p.noiseGateThreshold -= 3;
        p.noiseGateAttack += 2;
        p.noiseGateRelease += 2;
        p.compressorEnable = !p.compressorEnable;
        p.compressorRatio += 1.0;
        p.compressorThreshold -= 4;
        p.compressorAttack += 3;
        p.compressorRelease += 3;
        p.compressorType = 1 - p.compressorType;
        p.compressorKnee += 5;
        p.limiterEnable = !p.limiterEnable;
        p.limiterAttack += 1.0;
        p.limiterRelease += 10;
        p.limiterHangTime += 10;
        p.limiterInputBoost += 2;
        p.limiterMaxAmplitude -= 2;
        p.agcEnable = !p.agcEnable;
        p.agcAttack += 1.0;
        p.agcRelease += 10;
        p.agcHangTime += 10;
        p.agcMaxAmplitude -= 2;
        p.clipperEnable = !p.clipperEnable;
        p.clipperThreshold -= 2;
        p.preProcEnable = !p.preProcEnable;
        p.preProcAttack += 1;
        p.preProcRelease += 1;
        p.preProcBoost += 1;
        p.preProcMode = (p.preProcMode + 1) % 3;
        p.equalizer.enable = !p.equalizer.enable;
        p.equalizer.gain = 4;
        for (int b = 0; b < kTxEqualizerBands; ++b) {
            // Gains run from -5 to 4, and the 0 that band index 5 would get becomes 1, so no band
            // is left flat.
            p.equalizer.bandGains[b] = b - 5 == 0 ? 1 : b - 5;
            // A tenth more moves a dial by 1000 log10 1.1, about 41 positions, far more than the
            // tolerance of 8 used when the result is compared.
            p.equalizer.bandFreqs[b] = p.equalizer.bandFreqs[b] * 1.1;
            // The first and last band are left out: the window reports a quality of 0 for them
            // whatever the profile says.
            if (b > 0 && b < 9)
                p.equalizer.bandQualities[b] = 3.5;
        }
        p.rotatorEnable = !p.rotatorEnable;
        // Falls back to a second value when the first is already showing, so the field differs in
        // either case.
        p.rotatorTaps = p.rotatorTaps == 5 ? 6 : 5;
        p.rotatorFreq = p.rotatorFreq == 400 ? 450 : 400;
        p.reverbEnable = !p.reverbEnable;
        // Nine different values, so that two reverb fields swapped on the way would be noticed.
        p.reverbMix = 0.11;
        p.reverbDelay = 0.12;
        p.reverbEarlyMix = 0.13;
        p.reverbRoomSize = 0.14;
        p.reverbDensity = 0.15;
        p.reverbBand = 0.16;
        p.reverbDamping = 0.17;
        p.reverbDecay = 0.18;
        p.reverbGain = 0.19;
        return p;
    }

    QVector<TxEqualizerProfile> savedEqualizers;
    QStringList savedProcNames;
    Manager manager;
    std::unique_ptr<Transmitter> window;
};

// Values picked to tell cutting from rounding: 5.9 and -2.2 for gains, 0.555 and 1.239 for
// qualities, and a frequency whose dial position lies just below 2500.
TxEqualizerProfile warmEqualizer(const QString& name)
{
    TxEqualizerProfile p;
    p.name = name;
    p.enable = true;
    p.gain = -3.7;                        // cut toward zero: -3
    p.bandGains = {5.9, -2.2, 0, 0, 0, 0, 0, 0, 0, 7};
    p.bandFreqs = {80, 200, 316.2278, 600, 1000, 2000, 4000, 6000, 8000, 12000};
    p.bandQualities = {0, 0.555, 2, 2, 2, 2, 2, 2, 1.239, 0};
    return p;
}

} // namespace

TEST_F(Profiles, EqualizerProfileAppliesAndConvertsEveryControl)
{
    window->applyEqualizerProfile(warmEqualizer("Warm66"));
    EXPECT_TRUE(ui().chbEqEnable->isChecked());
    EXPECT_EQ(ui().slParametricEqGain->value(), -3);
    EXPECT_EQ(ui().slParametricEqBand_1->value(), 5);
    EXPECT_EQ(ui().slParametricEqBand_2->value(), -2);
    EXPECT_EQ(ui().slParametricEqBand_10->value(), 7);
    EXPECT_EQ(ui().slParametricEqFreq_1->value(), 1903);  // 1000 log10 80 = 1903.09
    EXPECT_EQ(ui().slParametricEqFreq_3->value(), 2500);  // 2499.99999 rounds up
    EXPECT_EQ(ui().slParametricEqFreq_10->value(), 4079); // 4079.18
    EXPECT_EQ(ui().slParametricEqQuality_2->value(), 55);  // 55.5 cut
    EXPECT_EQ(ui().slParametricEqQuality_9->value(), 123); // 123.9 cut
    // The manager hears what the slider holds after the cut, 5, and not the profile's 5.9.
    EXPECT_DOUBLE_EQ(manager.txEqualizerBandGain(0), 5.0);
}

TEST_F(Profiles, EqualizerBoxStoresNewNamesAndAppliesStoredOnes)
{
    ASSERT_TRUE(txEqualizerProfiles().addTxEqualizerProfile(warmEqualizer("Warm66")));
    // "Warm66" has 0 in this band, so a 6 that stays means nothing was applied, and a 0 later
    // means something was.
    ui().slParametricEqBand_4->setValue(6);

    // A new name: the controls are stored under it, nothing is applied.
    ui().cbEqProfile->addItem("Mine66");
    ui().cbEqProfile->setCurrentIndex(ui().cbEqProfile->count() - 1);
    const int mine = txEqualizerProfiles().indexOfTxEqualizerProfile("Mine66");
    ASSERT_GE(mine, 0);
    EXPECT_EQ(txEqualizerProfiles().profiles()[mine].bandGains[3], 6.0);
    EXPECT_EQ(ui().slParametricEqBand_4->value(), 6);
    // The manager is told the position in the box, not the one in the store.
    EXPECT_EQ(manager.txEqualizerProfile(), ui().cbEqProfile->count() - 1);

    // A stored name: applied.
    ui().cbEqProfile->clear(); // index -1 on the way: nothing happens
    // Filling an empty box makes its first item current, so a selection already happens here,
    // before the one the test is about.
    ui().cbEqProfile->addItems(txEqualizerProfiles().txEqualizerProfileNames());
    const int warm = Transmitter::indexOfItemText(ui().cbEqProfile, "Warm66");
    ui().cbEqProfile->setCurrentIndex(warm);
    EXPECT_EQ(ui().slParametricEqBand_4->value(), 0);
    // Band 10 is 7 in "Warm66".
    EXPECT_EQ(ui().slParametricEqBand_10->value(), 7);
    EXPECT_EQ(manager.txEqualizerProfile(), warm);
}

TEST_F(Profiles, DeleteAndOverwriteAskFirst)
{
    // "Default" cannot be deleted, and nothing is asked.
    ui().cbEqProfile->setCurrentIndex(0);
    window->onEqualizerDelete();
    EXPECT_TRUE(scriptedPrompts().asked().empty());
    EXPECT_EQ(ui().cbEqProfile->itemText(0), QStringLiteral("Default"));

    ASSERT_TRUE(txEqualizerProfiles().addTxEqualizerProfile(warmEqualizer("Warm66")));
    ui().cbEqProfile->clear();
    ui().cbEqProfile->addItems(txEqualizerProfiles().txEqualizerProfileNames());
    ui().cbEqProfile->setCurrentIndex(Transmitter::indexOfItemText(ui().cbEqProfile, "Warm66"));
    // Kept to show at the end that deleting does not tell the manager of a new index.
    const int index = manager.txEqualizerProfile();

    // Overwrite: No changes nothing, Yes stores the controls.
    ui().slParametricEqBand_6->setValue(-9);
    scriptedPrompts().answer(QMessageBox::No);
    window->onEqualizerReplace();
    expectQuestion(QStringLiteral("Do you really want to update \"Warm66\" profile?"));
    // The stored gain is still the 0 from warmEqualizer although the slider stands at -9.
    EXPECT_EQ(txEqualizerProfiles().profiles()[txEqualizerProfiles().indexOfTxEqualizerProfile("Warm66")].bandGains[5], 0.0);
    scriptedPrompts().answer(QMessageBox::Yes);
    window->onEqualizerReplace();
    expectQuestion(QStringLiteral("Do you really want to update \"Warm66\" profile?"));
    EXPECT_EQ(txEqualizerProfiles().profiles()[txEqualizerProfiles().indexOfTxEqualizerProfile("Warm66")].bandGains[5], -9.0);

    // Delete: No changes nothing; Yes removes it from store and box quietly.
    scriptedPrompts().answer(QMessageBox::No);
    window->onEqualizerDelete();
    expectQuestion(QStringLiteral("Do you really want to delete \"Warm66\" profile?"));
    EXPECT_GE(txEqualizerProfiles().indexOfTxEqualizerProfile("Warm66"), 0);
    EXPECT_EQ(ui().cbEqProfile->currentText(), QStringLiteral("Warm66"));
    scriptedPrompts().answer(QMessageBox::Yes);
    window->onEqualizerDelete();
    expectQuestion(QStringLiteral("Do you really want to delete \"Warm66\" profile?"));
    EXPECT_EQ(txEqualizerProfiles().indexOfTxEqualizerProfile("Warm66"), -1);
    EXPECT_EQ(Transmitter::indexOfItemText(ui().cbEqProfile, "Warm66"), -1);
    // The box falls back to the first entry, but the slider and the manager's index checked below
    // stay as they were.
    EXPECT_EQ(ui().cbEqProfile->currentIndex(), 0);
    EXPECT_EQ(ui().slParametricEqBand_6->value(), -9); // "Default" was not applied
    EXPECT_EQ(manager.txEqualizerProfile(), index);
}

TEST_F(Profiles, ApplyingAProcessingProfileReachesTheManagerInOrder)
{
    // Built before the recorder is connected, from the controls as they stand, so applying it has
    // something to change in each stage.
    const TxProcProfile p = otherProfile("Other");
    TxSignals rec(&manager);
    bool timerRanMeanwhile = false;
    // Collects over all signals: a single one sent while the timer is running leaves the flag set.
    rec.onSignal = [&] { timerRanMeanwhile |= window->micProfileTimer().isActive(); };
    window->applyProcProfile(p);
    EXPECT_FALSE(timerRanMeanwhile);
    EXPECT_TRUE(window->micProfileTimer().isActive());
    EXPECT_EQ(window->micProfileTimer().interval(), 500);

    // Stages in the order they were first announced.
    auto stage = [](const QByteArray& n) {
        for (const char* s : {"txDcBlock", "txFilter", "txNoiseGate", "txCompressor", "txLimiter", "txAgc", "txClipper",
                              "txPreProc", "txEqualizer", "txRotator", "txReverb"})
            if (n.startsWith(s))
                return QByteArray(s);
        return n;
    };
    std::vector<QByteArray> stages;
    // Repeats are dropped only when they follow each other. Three signals of stages A, A, B give
    // A, B, but A, B, A stays as it is, so a stage that is taken up again later fails the test.
    for (const QByteArray& n : rec.names)
        if (stages.empty() || stages.back() != stage(n))
            stages.push_back(stage(n));
    const std::vector<QByteArray> expected{"txDcBlock", "txFilter", "txNoiseGate", "txCompressor", "txLimiter", "txAgc",
                                           "txClipper", "txPreProc", "txEqualizer", "txRotator", "txReverb"};
    EXPECT_EQ(stages, expected);

    TxProcProfile shown = window->currentProcProfile();
    // Starts as the profile that was sent; only fields that applying leaves alone, or that a dial
    // cannot hold exactly, are then taken from the window.
    TxProcProfile want = p;
    // Not applied: clipper type, knee and output gain; the names.
    want.name = shown.name;
    want.equalizer.name = shown.equalizer.name;
    want.clipperType = shown.clipperType;
    want.clipperKnee = shown.clipperKnee;
    want.clipperOutGain = shown.clipperOutGain;
    // Frequencies as dial positions; the manager's whole-hertz mirror may move a dial by a few.
    for (int b = 0; b < kTxEqualizerBands; ++b) {
        EXPECT_NEAR(1000 * std::log10(shown.equalizer.bandFreqs[b]), 1000 * std::log10(p.equalizer.bandFreqs[b]), 8) << b;
        // Once found close enough, the shown frequency is copied, because expectSameProfile would
        // otherwise stumble over the difference.
        want.equalizer.bandFreqs[b] = shown.equalizer.bandFreqs[b];
    }
    want.equalizer.bandQualities[0] = want.equalizer.bandQualities[9] = 0;
    expectSameProfile(shown, want);

    // Applying it again sends nothing.
    rec.names.clear();
    // The controls already hold these values, so nothing changes and no signal follows.
    window->applyProcProfile(p);
    EXPECT_TRUE(rec.names.empty());
}

TEST_F(Profiles, TheRotatorIsAppliedOnTransceiverZeroOnly)
{
    // A manager of its own keeps this second window from reaching the fixture's window through
    // shared state.
    Manager other;
    Transmitter second(&other, 1);
    const int taps = second.ui.sbRotatorTaps->value();
    const bool on = second.ui.chbRotatorEnable->isChecked();
    TxProcProfile p = second.currentProcProfile();
    p.rotatorEnable = !on;
    // Picked to differ from the present value, so that an unchanged box below proves the field was
    // passed over.
    p.rotatorTaps = taps == 3 ? 4 : 3;
    p.rotatorFreq = 777;
    p.dcBlockTau = 55;
    second.applyProcProfile(p);
    // The other stages do arrive, so the unchanged rotator is not just a profile that was ignored.
    EXPECT_EQ(second.ui.sbDcBlockTau->value(), 55);
    EXPECT_EQ(second.ui.sbRotatorTaps->value(), taps);
    EXPECT_EQ(second.ui.chbRotatorEnable->isChecked(), on);
    // The same profile on the window for transceiver 0 does move the rotator.
    window->applyProcProfile(p);
    EXPECT_EQ(ui().sbRotatorTaps->value(), p.rotatorTaps);
    EXPECT_EQ(ui().sbRotatorFreq->value(), 777);
}

TEST_F(Profiles, ProcessingBoxMenuAndBothWindows)
{
    // Two windows on one manager, made when the store holds one profile.
    ASSERT_TRUE(txProcProfiles().addTxProcProfile(otherProfile("Base66")));
    window = std::make_unique<Transmitter>(&manager, 0u);
    // A local object, so it is gone before the fixture takes down its window and the manager they
    // share.
    Transmitter second(&manager, 1);
    ASSERT_EQ(second.ui.cbProcProfile->count(), txProcProfiles().profiles().size());
    TxSignals rec(&manager);

    // Added in one window from the menu: stored, menu entry, manager index; the other window
    // refills and selects it without applying anything (the manager hears no parameter).
    ui().sbDcBlockTau->setValue(33);
    // Setting the box above may itself have sent signals; they must not count towards the list
    // below.
    rec.names.clear();
    // Emitted by hand in place of the menu's own control, which also tests that the window is
    // connected to it.
    emit window->profileControl()->profileAdded("Sprint66");
    EXPECT_EQ(rec.names, std::vector<QByteArray>{"txProcProfileChanged"});
    ASSERT_GE(txProcProfiles().indexOfTxProcProfile("Sprint66"), 0);
    EXPECT_EQ(txProcProfiles().profiles()[txProcProfiles().indexOfTxProcProfile("Sprint66")].dcBlockTau, 33);
    EXPECT_EQ(ui().cbProcProfile->currentText(), QStringLiteral("Sprint66"));
    EXPECT_EQ(manager.txProcProfile(), ui().cbProcProfile->currentIndex());
    const auto entries = window->menu()->actions();
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                            [](QAction* a) { return a->text() == "Sprint66" && a->isChecked(); }));
    EXPECT_EQ(second.ui.cbProcProfile->currentText(), QStringLiteral("Sprint66"));
    EXPECT_EQ(second.ui.cbProcProfile->count(), ui().cbProcProfile->count());
    // Adding a name that is there does nothing.
    const int count = ui().cbProcProfile->count();
    // Called directly this time, past the signal; the name is already in the box.
    window->onProcProfileAdd("Sprint66");
    EXPECT_EQ(ui().cbProcProfile->count(), count);

    // A second profile, then selecting the first again applies it in both windows.
    ui().sbDcBlockTau->setValue(44);
    window->onProcProfileAdd("Nets66");
    EXPECT_EQ(second.ui.cbProcProfile->currentText(), QStringLiteral("Nets66"));
    window->onProcProfileSelect("Sprint66");
    EXPECT_EQ(ui().sbDcBlockTau->value(), 33);
    EXPECT_EQ(second.ui.cbProcProfile->currentText(), QStringLiteral("Sprint66"));
    EXPECT_EQ(second.ui.sbDcBlockTau->value(), 33);

    // Update from the menu: asked, then the present controls are stored under that name.
    ui().sbDcBlockTau->setValue(66);
    scriptedPrompts().answer(QMessageBox::No);
    emit window->profileControl()->profileUpdated("Nets66");
    expectQuestion(QStringLiteral("Do you really want to update \"Nets66\" profile?"));
    // After No the selection has not moved to the name that was asked about.
    EXPECT_EQ(ui().cbProcProfile->currentText(), QStringLiteral("Sprint66"));
    scriptedPrompts().answer(QMessageBox::Yes);
    // "Nets66" is not the current entry here, so this covers updating a profile other than the
    // selected one. Applying it before storing would have brought back its 44.
    emit window->profileControl()->profileUpdated("Nets66");
    expectQuestion(QStringLiteral("Do you really want to update \"Nets66\" profile?"));
    EXPECT_EQ(ui().cbProcProfile->currentText(), QStringLiteral("Nets66"));
    EXPECT_EQ(ui().sbDcBlockTau->value(), 66); // selected quietly, not applied
    EXPECT_EQ(txProcProfiles().profiles()[txProcProfiles().indexOfTxProcProfile("Nets66")].dcBlockTau, 66);

    // Replace button.
    ui().sbDcBlockTau->setValue(67);
    scriptedPrompts().answer(QMessageBox::Yes);
    // Takes no name: it works on the current entry, which the update above left at "Nets66".
    window->onTxProcReplace();
    expectQuestion(QStringLiteral("Do you really want to update \"Nets66\" profile?"));
    EXPECT_EQ(txProcProfiles().profiles()[txProcProfiles().indexOfTxProcProfile("Nets66")].dcBlockTau, 67);

    // Remove from the menu: No keeps it, Yes removes it from store, menu and box quietly.
    scriptedPrompts().answer(QMessageBox::No);
    // "Nets66" is current, so the entry being removed is not the selected one.
    emit window->profileControl()->profileRemoved("Sprint66");
    expectQuestion(QStringLiteral("Do you really want to delete \"Sprint66\" profile?"));
    EXPECT_GE(txProcProfiles().indexOfTxProcProfile("Sprint66"), 0);
    scriptedPrompts().answer(QMessageBox::Yes);
    emit window->profileControl()->profileRemoved("Sprint66");
    expectQuestion(QStringLiteral("Do you really want to delete \"Sprint66\" profile?"));
    EXPECT_EQ(txProcProfiles().indexOfTxProcProfile("Sprint66"), -1);
    EXPECT_EQ(Transmitter::indexOfItemText(ui().cbProcProfile, "Sprint66"), -1);
    // "Sprint66" held 33, so 67 shows that its removal applied nothing.
    EXPECT_EQ(ui().sbDcBlockTau->value(), 67);
    // A name not in the box: nothing asked.
    emit window->profileControl()->profileRemoved("Nothing");
    EXPECT_TRUE(scriptedPrompts().asked().empty());

    // Delete button on the current entry.
    ui().cbProcProfile->setCurrentIndex(Transmitter::indexOfItemText(ui().cbProcProfile, "Nets66"));
    scriptedPrompts().answer(QMessageBox::Yes);
    window->onTxProcDelete();
    expectQuestion(QStringLiteral("Do you really want to delete \"Nets66\" profile?"));
    EXPECT_EQ(txProcProfiles().indexOfTxProcProfile("Nets66"), -1);
    EXPECT_EQ(Transmitter::indexOfItemText(ui().cbProcProfile, "Nets66"), -1);
    // With an empty box the delete button asks nothing.
    ui().cbProcProfile->clear();
    window->onTxProcDelete();
    // expectQuestion cleared the record, so any entry here would be a new question.
    EXPECT_TRUE(scriptedPrompts().asked().empty());
}
