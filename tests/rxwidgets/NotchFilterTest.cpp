/*
 * Fixes the rules of a store that keeps, for each band, eight filters (enabled, frequency, width)
 * and one group switch, and of the widget that edits the band it shows. Box edits go into the
 * store; the store announces changes by paramChanged and enableFiltersChanged, and the widget
 * follows those of its own band. Tests of the plain store use local objects, while the widget and
 * Bridge tests share the process-wide instance and therefore call freshStore before they rely on
 * its contents. Settings tests go through ini files in directories of their own.
 */
#include "Bridge.h"
#include "RadioNotchFilterControl.h"
#include "RadioNotchFilterWidget.h"

#include "TestEnv.h"

#include <QSettings>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using Param = std::tuple<bool, double, double>;

// The program's store with 'bands' fresh bands.
RadioNotchFilterControl* freshStore(size_t bands)
{
    RadioNotchFilterControl* c = RadioNotchFilterControl::instance();
    // The instance outlives each test, and setting an equal count would keep the old values. Going
    // through 0 guarantees a change of count, which resets every band. Callers attach their spies
    // afterwards, so this reset is not counted.
    c->setBandCount(0);
    c->setBandCount(bands);
    return c;
}

QString settingsFile(const char* name)
{
    return vtr::test::freshDir(QString::fromLatin1(name)) + QStringLiteral("/options.ini");
}

} // namespace

TEST(RadioNotchFilterControl, SetParamEdgeCases)
{
    RadioNotchFilterControl c;
    c.setBandCount(3);
    EXPECT_EQ(c.bandCount(), 3u);
    EXPECT_EQ(c.filterCount(), 8u);
    // Band 2, filter 7 is the last slot of 3 bands with 8 filters. A fresh slot is off, at 1900000
    // with width 200.
    EXPECT_EQ(c.param(2, 7), Param(false, 1900000.0, 200.0));
    QSignalSpy params(&c, &RadioNotchFilterControlAbstract::paramChanged);
    QSignalSpy groups(&c, &RadioNotchFilterControlAbstract::enableFiltersChanged);

    const struct {
        size_t band, id;
        bool enable;
        double freq, width;
        bool announces;
    } cases[] = {
        {0, 8, true, 7000000, 100, false},          // id out of range
        {3, 0, true, 7000000, 100, false},          // band equal to the count
        {1, 0, false, 1900000, 200, false},         // the stored values
        {1, 0, false, 1900000 * (1 + 1e-14), 200, false},  // equal up to qFuzzyCompare
        {1, 0, false, 1900001, 200, true},
        {1, 0, true, 1900001, 200, true},
        {1, 0, true, 1900001, 300, true},
    };
    // The rows build on each other: the last three change frequency, enable and width of the same
    // slot in turn, each compared with what the row before left. Reordering them changes the
    // expected counts. A relative difference of 1e-14 counts as equal, while one step from 1900000
    // to 1900001 (about 5e-7) does not.
    for (const auto& k : cases) {
        params.clear();
        groups.clear();
        c.setParam(k.band, k.id, k.enable, k.freq, k.width);
        EXPECT_EQ(params.count(), k.announces ? 1 : 0) << k.band << "/" << k.id;
        ASSERT_EQ(groups.count(), k.announces ? 1 : 0);
        // An accepted parameter change also sends the group signal for its band, carrying the
        // group switch as it stands, here still off.
        if (k.announces) {
            EXPECT_EQ(groups.at(0).at(0).value<size_t>(), k.band);
            EXPECT_FALSE(groups.at(0).at(1).toBool());
        }
    }
    EXPECT_EQ(c.param(1, 0), Param(true, 1900001.0, 300.0));

    // Out-of-range calls of the other operations are ignored and answer off and 0.
    groups.clear();
    c.setEnableFilters(3, true);
    c.setEnableFilters(1, true);
    // The repeat finds the switch already on and sends nothing, so these three calls yield one
    // signal.
    c.setEnableFilters(1, true);
    EXPECT_EQ(groups.count(), 1);
    EXPECT_FALSE(c.enableFilters(3));
    EXPECT_TRUE(c.enableFilters(1));
    // An invalid index answers with zeros, which differs from the 1900000 and 200 of a fresh slot.
    EXPECT_EQ(c.param(3, 0), Param(false, 0.0, 0.0));
    EXPECT_EQ(c.param(0, 8), Param(false, 0.0, 0.0));

    // The same count keeps everything; another count resets every band.
    c.setBandCount(3);
    EXPECT_EQ(c.param(1, 0), Param(true, 1900001.0, 300.0));
    c.setBandCount(4);
    EXPECT_EQ(c.param(1, 0), Param(false, 1900000.0, 200.0));
    EXPECT_FALSE(c.enableFilters(1));
}

TEST(RadioNotchFilterControl, ReadingAnEmptyFileKeepsPresetFrequenciesAndWidths)
{
    RadioNotchFilterControl c;
    c.setBandCount(2);
    // Band 1 gets values unlike the presets so that the read shows what survives. Without keys in
    // the file, frequency and width keep the values held, whereas the filter's enable flag and the
    // group switch fall back to off.
    c.setParam(1, 3, true, 14074000.0, 400.0);
    c.setEnableFilters(1, true);
    QSignalSpy params(&c, &RadioNotchFilterControlAbstract::paramChanged);
    QSignalSpy groups(&c, &RadioNotchFilterControlAbstract::enableFiltersChanged);
    QSettings empty(settingsFile("notch-empty"), QSettings::IniFormat);
    c.readSettings(&empty);
    // Reading announces all 2 x 8 filters and both groups, changed or not, unlike setParam, which
    // is silent for equal values.
    EXPECT_EQ(params.count(), 16);
    EXPECT_EQ(groups.count(), 2);
    EXPECT_EQ(c.param(1, 3), Param(false, 14074000.0, 400.0));
    EXPECT_EQ(c.param(0, 0), Param(false, 1900000.0, 200.0));
    EXPECT_FALSE(c.enableFilters(1));
}

TEST(RadioNotchFilterControl, SettingsRoundTripAndLimits)
{
    const QString path = settingsFile("notch-round-trip");
    {
        RadioNotchFilterControl c;
        c.setBandCount(2);
        c.setParam(0, 0, true, 14074350.6, 250.9);
        c.setParam(1, 7, false, 7074000.0, 3000.0);
        c.setEnableFilters(1, true);
        // Leaving this block destroys the QSettings, which writes pending changes out before the
        // next block opens the same path.
        QSettings s(path, QSettings::IniFormat);
        c.writeSettings(&s);
    }
    {
        QSettings s(path, QSettings::IniFormat);
        s.beginGroup("RadioNotchFilter");
        EXPECT_EQ(s.childGroups(), QStringList({"band0", "band1"}));
        // Writing cuts the fraction off instead of rounding: 14074350.6 becomes 14074350 and 250.9
        // becomes 250.
        EXPECT_EQ(s.value("band0/frequency0").toLongLong(), 14074350);
        EXPECT_EQ(s.value("band0/width0").toLongLong(), 250);
        EXPECT_EQ(s.value("band1/active").toInt(), 1);
        s.beginGroup("band1");
        // Eight filters with three keys each, plus the band's "active", make 25.
        EXPECT_EQ(s.childKeys().size(), 25);
        // Back to the outer group; otherwise the keys below would land under band1/band0.
        s.endGroup();
        // Limits and a missing frequency.
        s.setValue("band0/width1", 7000);
        s.setValue("band0/width2", 20);
        s.setValue("band0/frequency2", 0);
        s.setValue("band0/enable2", 5);
    }
    RadioNotchFilterControl c;
    c.setBandCount(2);
    // Filter 2 has frequency 0 in the file, which counts as missing, so the 3500000 set here must
    // survive the read.
    c.setParam(0, 2, false, 3500000.0, 200.0);
    QSettings s(path, QSettings::IniFormat);
    c.readSettings(&s);
    EXPECT_EQ(c.param(0, 0), Param(true, 14074350.0, 250.0));
    // Widths are held between 50 and 5000: 7000 is cut to 5000 here, and the 20 of filter 2 is
    // raised to 50 below. Its enable value 5 reads as true, as any nonzero number would.
    EXPECT_EQ(std::get<2>(c.param(0, 1)), 5000.0);
    EXPECT_EQ(c.param(0, 2), Param(true, 3500000.0, 50.0));
    EXPECT_EQ(c.param(1, 7), Param(false, 7074000.0, 3000.0));
    EXPECT_TRUE(c.enableFilters(1));
    EXPECT_FALSE(c.enableFilters(0));
}

TEST(RadioNotchFilterWidget, BoxEditsReachTheStoreAndTheSignals)
{
    RadioNotchFilterControl* c = freshStore(3);
    RadioNotchFilterWidget w;
    // Band 1 instead of the initial 0, so that an edit landing in the wrong band would be noticed.
    w.band = 1;
    // The range must come before the edits: with the boxes' default 0-99, a value such as 7050000
    // would be cut to 99. The upper end loses its fraction, since the boxes hold whole numbers.
    w.setFrequencyRange(100000.0, 30000000.9);
    EXPECT_EQ(w.frequencyBox(0)->maximum(), 30000000);
    EXPECT_EQ(w.widthBox(0)->minimum(), 50);
    EXPECT_EQ(w.checkBox(4)->text(), "Filter 5");
    QSignalSpy params(c, &RadioNotchFilterControlAbstract::paramChanged);
    QSignalSpy enabled(&w, &RadioNotchFilterWidget::enableChanged);
    QSignalSpy freq(&w, &RadioNotchFilterWidget::frequencyChanged);

    w.checkBox(2)->setChecked(true);
    ASSERT_EQ(enabled.count(), 1);
    EXPECT_EQ(enabled.at(0).at(0).value<size_t>(), 2u);
    EXPECT_TRUE(enabled.at(0).at(1).toBool());
    ASSERT_GE(params.count(), 1);
    EXPECT_EQ(params.at(0).at(0).value<size_t>(), 1u);
    EXPECT_EQ(std::get<0>(c->param(1, 2)), true);

    w.frequencyBox(2)->setValue(7050000);
    ASSERT_EQ(freq.count(), 1);
    EXPECT_EQ(freq.at(0).at(1).toDouble(), 7050000.0);
    EXPECT_EQ(std::get<1>(c->param(1, 2)), 7050000.0);

    // A change from elsewhere shows up rounded, and the store then holds what is shown.
    c->setParam(1, 5, true, 7100000.6, 120.4);
    // The boxes round to the nearest whole number, 7100000.6 up and 120.4 down, unlike the
    // settings file, where fractions are cut off.
    EXPECT_EQ(w.frequencyBox(5)->value(), 7100001);
    EXPECT_EQ(w.widthBox(5)->value(), 120);
    EXPECT_EQ(c->param(1, 5), Param(true, 7100001.0, 120.0));
    // The width box had never been set: its value went with the check box.
    EXPECT_EQ(c->param(1, 2), Param(true, 7050000.0, 50.0));

    // Other bands are not shown; addFilter works only for the band shown.
    c->setParam(0, 1, true, 3600000.0, 300.0);
    EXPECT_FALSE(w.checkBox(1)->isChecked());
    w.addFilter(2, 0, true, 1000000.0, 100.0);
    EXPECT_EQ(c->param(2, 0), Param(false, 1900000.0, 200.0));
    w.addFilter(1, 0, true, 1000000.0, 100.0);
    EXPECT_EQ(c->param(1, 0), Param(true, 1000000.0, 100.0));
    EXPECT_TRUE(w.checkBox(0)->isChecked());
}

TEST(RadioNotchFilterWidget, ShowingAFilterBeforeTheRangeLeavesTheStoreAlone)
{
    RadioNotchFilterControl* c = freshStore(2);
    c->setParam(0, 3, false, 14074000.0, 300.0);
    c->setParam(0, 4, true, 3500000.0, 400.0);
    RadioNotchFilterWidget w;
    QSignalSpy params(c, &RadioNotchFilterControlAbstract::paramChanged);
    QSignalSpy enabled(&w, &RadioNotchFilterWidget::enableChanged);

    // The boxes still have their default range 0-99.
    for (int k : {3, 4}) {
        const auto [enable, freq, width] = c->param(0, size_t(k));
        // The slot is called by name and, in the same thread, runs before invokeMethod returns. It
        // gets the values the store already holds, so any paramChanged would mean that the boxes
        // had written their cut values back.
        QMetaObject::invokeMethod(&w, "onParam", Q_ARG(size_t, 0), Q_ARG(size_t, size_t(k)),
                                  Q_ARG(bool, enable), Q_ARG(double, freq), Q_ARG(double, width));
    }
    EXPECT_EQ(c->param(0, 3), Param(false, 14074000.0, 300.0));
    EXPECT_EQ(c->param(0, 4), Param(true, 3500000.0, 400.0));
    EXPECT_EQ(params.count(), 0);
    // 14074000 is cut to the box maximum of 99, yet the store still holds the full frequency.
    EXPECT_EQ(w.frequencyBox(3)->value(), 99);
    // Only filter 4 turns its check box on; filter 3 was off and stays off.
    EXPECT_EQ(enabled.count(), 1);
}

TEST(RadioNotchFilterWidget, GroupSwitchFollowsTheStoreOfItsBand)
{
    RadioNotchFilterControl* c = freshStore(2);
    RadioNotchFilterWidget w;
    QSignalSpy widgetGroup(&w, &RadioNotchFilterWidget::enableFiltersChanged);
    QSignalSpy storeGroup(c, &RadioNotchFilterControlAbstract::enableFiltersChanged);
    w.setEnableFilters(true);
    w.setEnableFilters(true);
    EXPECT_TRUE(c->enableFilters(0));
    EXPECT_EQ(widgetGroup.count(), 1);
    EXPECT_EQ(storeGroup.count(), 1);
    // The widget shows band 0, so switching band 1 must not reach its signal. The first call
    // merely confirms the off state, the second is a real change.
    c->setEnableFilters(1, false);
    c->setEnableFilters(1, true);
    EXPECT_EQ(widgetGroup.count(), 1);
    c->setEnableFilters(0, false);
    ASSERT_EQ(widgetGroup.count(), 2);
    EXPECT_FALSE(widgetGroup.at(1).at(0).toBool());
}

// The device plug-in reaches the store through the Bridge and may follow it on its own thread.
TEST(RadioNotchFilterControl, DeviceSeesItThroughTheBridgeAcrossThreads)
{
    RadioNotchFilterControlAbstract* viaBridge = Bridge::instance()->radioNotchFilterControl();
    ASSERT_EQ(viaBridge, RadioNotchFilterControl::instance());
    freshStore(2);
    EXPECT_EQ(viaBridge->bandCount(), 2u);

    QThread dspThread;
    QObject dsp;
    dsp.moveToThread(&dspThread);
    dspThread.start();
    std::atomic<int> seen{0};
    size_t seenBand = 99;
    // With dsp as context and a queued connection, the lambda runs in the event loop of dspThread,
    // not in the thread that calls setParam.
    QObject::connect(viaBridge, &RadioNotchFilterControlAbstract::paramChanged, &dsp,
                     [&](size_t band, size_t, bool, double, double) {
                         // The plain write comes before the atomic increment, so a thread that
                         // reads seen as 1 also sees the band.
                         seenBand = band;
                         ++seen;
                     },
                     Qt::QueuedConnection);
    viaBridge->setParam(1, 0, true, 7000000.0, 100.0);
    EXPECT_TRUE(vtr::test::waitFor([&] { return seen.load() == 1; }));
    // The thread must have ended before dsp, seen and seenBand go out of scope, because the lambda
    // refers to them and dsp belongs to that thread.
    dspThread.quit();
    dspThread.wait();
    EXPECT_EQ(seenBand, 1u);
}
