/*
 * Runs the view mediators without widgets and compares the visibility flags and minimum widths
 * they compute with tables of expected results. A test feeds inputs through the setters, then
 * reads the outcome from getters, signal spies or the log that record() fills. Mediators are built
 * inside the tests, so no mediator state passes from one test to the next. Within a test the calls
 * build on each other: the expected signal counts hold for the exact sequence of setters before
 * them, so an inserted call can shift the counts that follow.
 */
#include "ViewMediators.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using M = Modulation;

// Records the mediator's signals by name, with their bool argument, in emission order.
template <typename Mediator>
void record(Mediator& mediator, QStringList& log,
                   std::initializer_list<std::pair<const char*, void (Mediator::*)(bool)>> changes)
{
    for (const auto& s : changes) {
        const QString name = QLatin1String(s.first);
        // There is no receiver object, so the connection lasts as long as the mediator. The log is
        // held by reference and must still exist whenever the mediator emits; the name is copied
        // because the local string ends with the loop pass.
        QObject::connect(&mediator, s.second, [&log, name](bool v) {
            log << name + (v ? QLatin1String("=1") : QLatin1String("=0"));
        });
    }
}

// The main window registers the type for queued connections; spies need it too.
const int modulationType = qRegisterMetaType<Modulation>("Modulation");

} // namespace

TEST(Mediators, ModulationRulesOfTheReceiverWindowMediators)
{
    // Every modulation with and without transmit: the flags each mediator announces.
    for (int m = 0; m < modulationCount; ++m) {
        for (bool tx : {false, true}) {
            const auto mod = Modulation(m);
            const bool fm = mod == M::NFM || mod == M::WFM;
            MediatorNFM nfm;
            MediatorWFM wfm;
            MediatorDRM drm;
            MediatorMicrophone mic;
            QSignalSpy nfmRx(&nfm, &MediatorNFM::rxControlsVisibleChanged);
            QSignalSpy nfmTx(&nfm, &MediatorNFM::txControlsVisibleChanged);
            QSignalSpy wfmRx(&wfm, &MediatorWFM::rxControlsVisibleChanged);
            QSignalSpy wfmTx(&wfm, &MediatorWFM::txControlsVisibleChanged);
            QSignalSpy drmRx(&drm, &MediatorDRM::rxControlsVisibleChanged);
            // The shared base class lets one loop feed the same inputs to four different
            // mediators, after the spies are attached.
            const std::initializer_list<ModulationMediator*> all{&nfm, &wfm, &drm, &mic};
            for (ModulationMediator* mediator : all) {
                mediator->setModulation(mod == M::DRM ? M::USB : M::DRM); // a change in every case
                mediator->setModulation(mod);
                mediator->setTxAvalible(tx);
            }
            // last() on an empty spy is invalid. The two modulation changes above come first so
            // that there is an emission to read, even for a mode whose flag stays false.
            const auto last = [](QSignalSpy& spy) { return spy.last().at(0).toBool(); };
            SCOPED_TRACE(testing::Message() << "modulation " << m << " tx " << tx);
            // The receive flag of the NFM mediator covers WFM too, while its transmit flag below
            // is for NFM alone: WFM with transmit gives true here and false there.
            EXPECT_EQ(last(nfmRx), fm);
            EXPECT_EQ(last(nfmTx), mod == M::NFM && tx);
            EXPECT_EQ(last(wfmRx), mod == M::WFM);
            // This flag is true outside its own mode: NFM or USB with transmit gives true, WFM
            // with transmit gives false.
            EXPECT_EQ(last(wfmTx), tx && mod != M::WFM && mod != M::DRM);
            // Despite the receive name this flag needs transmit as well, so DRM with tx false
            // expects false.
            EXPECT_EQ(last(drmRx), mod == M::DRM && tx);
            // Read through the getter, because this mediator stays silent while its visibility
            // does not change and a spy could be empty.
            EXPECT_EQ(mic.visible(), tx && mod != M::CW && mod != M::WFM && mod != M::DRM);
            // Announced after every accepted input, changed or not.
            EXPECT_EQ(nfmRx.count(), tx ? 3 : 2);
        }
    }
}

TEST(Mediators, InputsEchoOnlyRealChanges)
{
    MediatorRemote remote;
    QSignalSpy modulation(&remote, &MediatorRemote::modulationChanged);
    QSignalSpy tx(&remote, &MediatorRemote::txAvalibleChanged);
    QSignalSpy remoteEcho(&remote, &MediatorRemote::remoteChanged);
    QSignalSpy visible(&remote, &MediatorRemote::visibleRemoteControlsChanged);

    // These three values are the ones a new mediator starts with, so none of the four signals may
    // fire.
    remote.setModulation(M::AM);
    remote.setTxAvalible(false);
    remote.setRemote(false);
    EXPECT_EQ(modulation.count() + tx.count() + remoteEcho.count() + visible.count(), 0);

    remote.setModulation(M::USB);
    // ASSERT rather than EXPECT: the next line indexes the first emission and needs it to exist.
    ASSERT_EQ(modulation.count(), 1);
    EXPECT_EQ(modulation.at(0).at(0).value<Modulation>(), M::USB);
    // The modulation change announces the visibility flag by itself, while remote is still off.
    EXPECT_EQ(visible.count(), 1);
    remote.setRemote(true);
    EXPECT_EQ(remoteEcho.count(), 1);
    EXPECT_TRUE(visible.last().at(0).toBool());
    EXPECT_TRUE(remote.remote());

    MediatorMicrophone mic;
    QSignalSpy micVisible(&mic, &MediatorMicrophone::visibleChanged);
    mic.setTxAvalible(true);
    mic.setModulation(M::LSB); // still visible: no announcement
    mic.setModulation(M::CW);
    // Transmit arriving under AM shows the controls and CW hides them, which makes two.
    EXPECT_EQ(micVisible.count(), 2);
}

TEST(Mediators, DspFlagsFollowModulationRemoteAndTransmit)
{
    MediatorDSP dsp;
    // The constructor's pass with AM, local, no transmit.
    EXPECT_TRUE(dsp.binVisible());
    EXPECT_TRUE(dsp.rxEqVisible());
    EXPECT_TRUE(dsp.nb1Visible());
    EXPECT_TRUE(dsp.nb2Visible());
    EXPECT_FALSE(dsp.nrVisible() || dsp.anfVisible() || dsp.apfVisible() || dsp.dseVisible()
                 || dsp.txEqVisible());

    // The rows run in order on one object, so each is also reached from the state the row before
    // left. The pairs show what an input contributes: NFM has nr when remote but not when local,
    // and remote also takes away nb2 and rxEq. WFM shows bin and nr just in its remote row, and CW
    // has dse where USB has anf.
    const struct
    {
        Modulation m;
        bool remote;
        bool tx;
        // bin, nr, nb2, anf, apf, dse, rxEq, txEq
        bool flags[8];
    } cases[] = {
        {M::WFM, false, true, {false, false, true, false, false, false, true, false}},
        {M::WFM, true, true, {true, true, false, false, false, false, false, false}},
        {M::USB, false, true, {true, true, true, true, true, false, true, true}},
        {M::CW, false, false, {true, true, true, false, true, true, true, false}},
        {M::DIGU, true, true, {false, false, false, false, false, false, false, false}},
        {M::NFM, true, false, {true, true, false, false, false, false, false, false}},
        {M::NFM, false, true, {true, false, true, false, false, false, true, true}},
        {M::DRM, false, true, {false, false, true, false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        dsp.setModulation(c.m);
        dsp.setRemote(c.remote);
        dsp.setTxAvalible(c.tx);
        // The order here has to match the column list above the flags array, since the two are
        // compared by index.
        const bool actual[8] = {dsp.binVisible(), dsp.nrVisible(), dsp.nb2Visible(), dsp.anfVisible(),
                                dsp.apfVisible(), dsp.dseVisible(), dsp.rxEqVisible(), dsp.txEqVisible()};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(actual[i], c.flags[i]) << "case " << int(c.m) << "/" << c.remote << "/" << c.tx
                                             << " flag " << i;
        // nb1 has no column because it stays visible in every row.
        EXPECT_TRUE(dsp.nb1Visible());
    }
}

TEST(Mediators, DspAnnouncesChangedFlagsInItsOrder)
{
    MediatorDSP dsp;
    QStringList log;
    // The order of this list has no influence on the log, which follows the order in which the
    // mediator emits.
    record(dsp, log,
           {{"bin", &MediatorDSP::binVisibleChanged}, {"nr", &MediatorDSP::nrVisibleChanged},
            {"nb1", &MediatorDSP::nb1VisibleChanged}, {"nb2", &MediatorDSP::nb2VisibleChanged},
            {"anf", &MediatorDSP::anfVisibleChanged}, {"apf", &MediatorDSP::apfVisibleChanged},
            {"dse", &MediatorDSP::dseVisibleChanged}, {"rxEq", &MediatorDSP::rxEqVisibleChanged},
            {"txEq", &MediatorDSP::txEqVisibleChanged}});
    dsp.setTxAvalible(true);
    EXPECT_EQ(log, QStringList{"txEq=1"});
    log.clear();
    dsp.setModulation(M::CW);
    // nr comes after the other flags. bin, nb2, rxEq and txEq keep their AM values under CW and
    // therefore stay out of the log.
    EXPECT_EQ(log, (QStringList{"apf=1", "dse=1", "nr=1"}));
    log.clear();
    dsp.setRemote(true); // CW stays: only what the remote flag changes
    EXPECT_EQ(log, (QStringList{"nb2=0", "rxEq=0"}));
    log.clear();
    dsp.setModulation(M::DIGL);
    // anf was never shown in this sequence, so it is not reported as hidden; nr closes the list
    // again.
    EXPECT_EQ(log, (QStringList{"bin=0", "apf=0", "dse=0", "txEq=0", "nr=0"}));
}

TEST(Mediators, TransmitControlsFollowEveryTransceiver)
{
    MediatorTxControls tx;
    QSignalSpy modulation(&tx, &MediatorTxControls::modulationChanged);
    QSignalSpy controls(&tx, &MediatorTxControls::txControlsVisibleChanged);
    QSignalSpy monMenu(&tx, &MediatorTxControls::txMonMenuVisibleChanged);
    EXPECT_FALSE(tx.txControlsVisible());
    EXPECT_EQ(tx.modulations().size(), 1);

    // Index 3 lies beyond the single starting entry, so the list grows to four. The new entries 1
    // to 3 all take WFM and entry 0 keeps AM, yet one signal is sent, for index 3.
    tx.setModulation(3, M::WFM);
    EXPECT_EQ(tx.modulations(), (QVector<Modulation>{M::AM, M::WFM, M::WFM, M::WFM}));
    ASSERT_EQ(modulation.count(), 1);
    EXPECT_EQ(modulation.at(0).at(0).toUInt(), 3u);
    EXPECT_EQ(modulation.at(0).at(1).value<Modulation>(), M::WFM);

    tx.setTxAvalible(true);
    EXPECT_TRUE(tx.txControlsVisible()); // transceiver 0 is still on AM
    EXPECT_TRUE(tx.txMonMenuVisible());
    // With DRM on transceiver 0 and WFM on the rest, no transceiver is left that allows the
    // controls. One suitable mode is enough to bring them back, as USB on transceiver 2 does next.
    tx.setModulation(0, M::DRM);
    EXPECT_FALSE(tx.txControlsVisible());
    EXPECT_FALSE(tx.txMonMenuVisible());
    tx.setModulation(2, M::USB);
    EXPECT_TRUE(tx.txControlsVisible());
    tx.setRemote(true);
    EXPECT_TRUE(tx.txControlsVisible());
    EXPECT_FALSE(tx.txMonMenuVisible());
    // Shown by transmit, hidden by DRM and shown by USB makes three; the monitor menu goes through
    // the same three changes and is then hidden by remote, the fourth.
    EXPECT_EQ(controls.count(), 3);
    EXPECT_EQ(monMenu.count(), 4);

    // The transceiver count is echoed but takes no part.
    QSignalSpy count(&tx, &MediatorTxControls::transceiversChanged);
    tx.setTransceivers(2);
    tx.setTransceivers(2);
    EXPECT_EQ(count.count(), 1);
    EXPECT_EQ(controls.count(), 3);
    modulation.clear();
    // Silence here also shows that the stored modulations outlive the smaller count: entry 2 still
    // holds USB after setTransceivers(2), otherwise this would count as a change.
    tx.setModulation(2, M::USB);
    EXPECT_EQ(modulation.count(), 0);
}

TEST(Mediators, MainWindowWidthTable)
{
    MediatorMainWindowSize size;
    EXPECT_EQ(size.minimumRxWidth(), 800);
    EXPECT_EQ(size.minimumWidth(), 800);

    // rxWidth is the minimum for a receiver, width the one for the whole window. At low DPI with
    // transmit, local and one receiver, the receiver needs 860; an ATU raises the window to 946,
    // and KT9 together with the ATU to 1100. Side by side gives 2 x 800 = 1600 there even with the
    // ATU, while high DPI gives 2 x 1200 + 125 = 2525. In the remote rows both widths are equal,
    // whatever the other flags say.
    const struct
    {
        bool highDpi, tx, remote, sideBySide, kt9, kt9Gui, atu;
        int rxWidth, width;
    } cases[] = {
        {true, true, true, false, false, false, true, 1450, 1450},
        {true, true, false, true, false, false, true, 1200, 2525},
        {true, true, false, false, true, true, false, 1200, 1250},
        {true, true, false, false, true, false, true, 1200, 1519},
        {true, true, false, false, false, false, false, 1200, 1200},
        {true, false, true, false, false, false, true, 1380, 1380},
        {true, false, false, true, false, false, false, 1200, 2400},
        {true, false, false, false, false, false, true, 1200, 1200},
        {false, true, true, true, true, false, true, 860, 860},
        {false, true, false, true, false, false, true, 800, 1600},
        {false, true, false, false, true, true, true, 860, 1250},
        {false, true, false, false, false, false, true, 860, 946},
        {false, true, false, false, true, false, true, 860, 1100},
        {false, true, false, false, false, false, false, 860, 860},
        {false, false, true, false, false, false, false, 860, 860},
        {false, false, false, true, false, false, true, 800, 1600},
        {false, false, false, false, true, false, true, 800, 800},
    };
    for (const auto& c : cases) {
        // Each case from a fresh object and, again, reached from the previous case's state.
        MediatorMainWindowSize fresh;
        for (MediatorMainWindowSize* s : {&fresh, &size}) {
            s->setHighDpi(c.highDpi);
            s->setTxAvalible(c.tx);
            s->setRemote(c.remote);
            s->setRx2Visible(c.sideBySide);
            // Held at true so that the sideBySide column alone decides, through the visibility of
            // the second receiver.
            s->setRx2HorizontalView(true);
            s->setKT9(c.kt9);
            s->setKT9Gui(c.kt9Gui);
            s->setAtu(c.atu);
            // Toggling the current value makes this a real change on both objects, whatever state
            // the earlier rows left.
            s->setAntSwitcher(!s->antSwitcher()); // no part in the widths
            EXPECT_EQ(s->minimumRxWidth(), c.rxWidth) << "row with width " << c.width;
            EXPECT_EQ(s->minimumWidth(), c.width) << "row with width " << c.width;
        }
    }

    // A shown second receiver counts as side by side only when horizontal.
    MediatorMainWindowSize vertical;
    vertical.setRx2Visible(true);
    EXPECT_EQ(vertical.minimumWidth(), 800);
}

TEST(Mediators, MainWindowSizeAnnouncesReceiverWidthFirstAndOnlyChanges)
{
    MediatorMainWindowSize size;
    QStringList log;
    QObject::connect(&size, &MediatorMainWindowSize::minimumRxWidthChanged,
                     [&](int w) { log << QStringLiteral("rx %1").arg(w); });
    QObject::connect(&size, &MediatorMainWindowSize::minimumWidthChanged,
                     [&](int w) { log << QStringLiteral("window %1").arg(w); });
    QSignalSpy atu(&size, &MediatorMainWindowSize::atuChanged);

    // Transmit lifts the receiver minimum from 800 to 860 and the window follows, with the
    // receiver width announced first.
    size.setTxAvalible(true);
    EXPECT_EQ(log, (QStringList{"rx 860", "window 860"}));
    log.clear();
    size.setAtu(true);
    size.setAtu(true);
    EXPECT_EQ(atu.count(), 1);
    // The ATU widens the window minimum from 860 to 946 but leaves the receiver at 860, so no "rx"
    // entry appears.
    EXPECT_EQ(log, QStringList{"window 946"});
    log.clear();
    // An actual width far above the minimum does not move either minimum.
    size.setWidth(5000);
    size.setAntSwitcher(true);
    EXPECT_TRUE(log.isEmpty());
}

TEST(Mediators, TrxControlViewAcceptsTheLockOnlyWithTransmit)
{
    TrxControlViewMediator view;
    QSignalSpy mic(&view, &TrxControlViewMediator::visibleMicControlsChanged);
    QSignalSpy cw(&view, &TrxControlViewMediator::visibleCwControlsChanged);
    QSignalSpy lock(&view, &TrxControlViewMediator::lockControlsInTxChanged);

    view.setLockControlsInTx(true);
    EXPECT_FALSE(view.lockControlsInTx());
    view.setModulation(5); // CW as a plain number
    EXPECT_EQ(view.modulation(), M::CW);
    EXPECT_EQ(mic.count() + cw.count(), 0); // nothing visible without transmit

    // The modulation set earlier was kept although nothing was visible then, so transmit shows the
    // CW group at once and the microphone group stays silent.
    view.setTxAvalible(true);
    EXPECT_TRUE(view.visibleCwControls());
    EXPECT_FALSE(view.visibleMicControls());
    EXPECT_EQ(cw.count(), 1);
    EXPECT_EQ(mic.count(), 0);
    // The lock asked for earlier did not stick: it has to be set again.
    EXPECT_FALSE(view.lockControlsInTx());
    view.setLockControlsInTx(true);
    view.setLockControlsInTx(true);
    EXPECT_EQ(lock.count(), 1);
    EXPECT_TRUE(view.lockControlsInTx());

    view.setModulation(M::USB);
    EXPECT_TRUE(view.visibleMicControls());
    EXPECT_FALSE(view.visibleCwControls());
    EXPECT_EQ(mic.count(), 1);
    // Shown when transmit arrived, hidden by USB.
    EXPECT_EQ(cw.count(), 2);
}
