/*
 * Checks when the transmit monitor runs in the DSP host and what monChanged reports, two results
 * that can differ. The first test drives a MonControl of its own through a table of inputs, the
 * second counts signals to show that only real changes emit, and the third works through the
 * transmit control, whose PTT and tone requests reach the monitor without direct setter calls.
 */
#include "TrxRig.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

struct MonCase {
    const char* name;
    int mode;
    bool tone, enabled, vacOption, vacActive, voiceOption, voicePlaying;
    // Expected results: the host's monitor state, and the argument of the last monChanged. They
    // part in NFM with the switch on and no VAC, where the host monitors but false is reported.
    bool dspMonitor, reported;
};

// Calls the slot by name, so a renamed slot fails at run time, not at compile time. The ASSERT
// leaves only this helper; the calling test goes on.
void setVoicePlaying(MonControl& mon, bool state)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(&mon, "setDoVoicePlay", Q_ARG(bool, state)));
}

} // namespace

class MonControlTest : public trxtest::TrxRig
{
};

TEST_F(MonControlTest, DecisionTable)
{
    constexpr int usb = Modulation::USB, nfm = Modulation::NFM, wfm = Modulation::WFM, drm = Modulation::DRM;
    // WFM blocks the switch and the voice option alike unless a tone is on. With a tone the switch
    // alone decides: the last row has both options active, yet expects false twice.
    const std::vector<MonCase> cases{
        // name                                mode tone  en     vacO   vacA   voiO   voiP   dsp    reported
        {"switch on, USB", usb, false, true, false, false, false, false, true, true},
        {"switch off, USB", usb, false, false, false, false, false, false, false, false},
        {"switch on, NFM, no VAC", nfm, false, true, false, false, false, false, true, false},
        {"switch off, NFM, VAC monitor", nfm, false, false, true, true, false, false, true, true},
        {"switch on, WFM", wfm, false, true, false, false, false, false, false, false},
        {"switch on, DRM, VAC monitor", drm, false, true, true, true, false, false, true, true},
        {"switch off, USB, voice message", usb, false, false, false, false, true, true, true, true},
        {"voice message without the option", usb, false, false, false, false, false, true, false, false},
        {"voice message in WFM", wfm, false, false, false, false, true, true, false, false},
        {"VAC without the option", usb, false, false, false, true, false, false, false, false},
        {"tone, switch on, WFM", wfm, true, true, true, true, false, false, true, true},
        {"tone, switch off, USB, VAC monitor", usb, true, false, true, true, true, true, false, false},
    };
    for (const MonCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each row keeps inputs from carrying over, but the DSP host is shared by
        // all rows.
        MonControl m(dsp());
        QSignalSpy changed(&m, &MonControl::monChanged);
        m.setMode(c.mode);
        m.setMonitorInSsbForVac(c.vacOption);
        m.setVacActive(c.vacActive);
        m.setMonitorInSsbForVoiceRecorder(c.voiceOption);
        setVoicePlaying(m, c.voicePlaying);
        m.setMonitorEnabled(c.enabled);
        m.setTone(c.tone);
        // Setters given an unchanged value emit nothing, so this explicit update covers rows that
        // leave the defaults alone.
        m.updateMonitor();
        EXPECT_EQ(dsp()->isMonitorEnabled(), c.dspMonitor);
        ASSERT_FALSE(changed.isEmpty());
        // Only the last signal counts, as the setters above may already have reported intermediate
        // states.
        EXPECT_EQ(changed.last().at(0).toBool(), c.reported);
    }
}

TEST_F(MonControlTest, UnchangedInputsEmitNothingAndMoxIsOnlyStored)
{
    QSignalSpy changed(mon.get(), &MonControl::monChanged);
    mon->setMonitorEnabled(true);
    EXPECT_EQ(changed.count(), 1);
    mon->setMonitorEnabled(true);
    // These values equal the ones the monitor already holds, so the count stays at 1.
    mon->setMode(0);
    mon->setTone(false);
    mon->setVacActive(false);
    setVoicePlaying(*mon, false);
    EXPECT_EQ(changed.count(), 1);
    mon->setMox(true);
    EXPECT_TRUE(mon->mox());
    EXPECT_EQ(changed.count(), 1);
}

// The transmit control feeds the mode, the tone and the VAC state; the host follows.
TEST_F(MonControlTest, TransmitControlDrivesTheMonitor)
{
    mode(0, Modulation::NFM);
    mon->setMonitorEnabled(true);
    QSignalSpy changed(mon.get(), &MonControl::monChanged);
    trx->setPtt_GUI(0, true);
    EXPECT_EQ(mon->mode(), int(Modulation::NFM));
    EXPECT_TRUE(dsp()->isMonitorEnabled());
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_FALSE(changed.last().at(0).toBool()); // NFM reports no monitor
    trx->setPtt_GUI(0, false);

    // WFM would keep the monitor off despite the switch, so the host state below proves that the
    // tone got through.
    mode(0, Modulation::WFM);
    trx->setTone_GUI(0, true);
    EXPECT_TRUE(mon->tone());
    EXPECT_TRUE(dsp()->isMonitorEnabled()); // tone: the switch alone
    trx->setTone_GUI(0, false);
    EXPECT_FALSE(mon->tone());
}
