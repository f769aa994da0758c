// The panorama's interface, its links to the display page and its settings (offscreen).
#include "PanoramaFixture.h"

#include "ColorWgt.h"
#include "TestEnv.h"

#include <QMetaMethod>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>

#include <functional>

// Holds the panorama to its contract with the code around it: the signals and slots in its
// meta-object, the effect of the display page's controls, and the values kept in settings. In the
// page tests a changed control or a signal of the page runs through the connections into the
// panorama, and the result is read from pan or through PanoramaPeer. The settings tests pass ini
// files with a Receiver0/Panorama group through readSettings and compare what arrives, defaults
// included. Steps on one panorama build on each other, so their order matters.
TEST(PanoramaInterface, SignalsAndSlotsInTheirOrder)
{
    // Typed from the control interface's tables: 17 signals, then 103 slots.
    const QStringList expected = {
        "changedSkimmerFreq(uint,double)", "panOffsetChanged(float)", "panScaleChanged(float)",
        "zoomPosChanged(qlonglong)", "zoomScaleChanged(float)", "modeChanged(int)", "changedVfoA(double)",
        "changedVfoB(double)", "changedCenterFreq(double)", "changedFilterA(double)",
        "changedBandFilterA(double,double)", "changedTxFilter(int)", "changedRitValue(int)",
        "changedXitValue(int)", "resetRit()", "resetXit()", "notchFilterChanged(size_t,bool,double,double)",
        // 17
        "setAutoHideCursor()", "onDisconnectSignals()", "onConnectSignals()", "setBigMode()", "setLittleMode()",
        "setTxAvalible(bool)", "updateGrids()", "setModeValue(Modulation)", "setEnableNotchFilters(bool)",
        "onNideDisabledNF(bool)", "restart()", "setSelectNF(int)", "selectNextNF()", "removeSelectedNF()",
        "onTuneNf(int)", "onChangeNfFrequency(int)", "onChangeNfWidth(int)", "setNotchFilterEnable(size_t,bool)",
        "setNotchFilterFrequency(size_t,double)", "setNotchFilterWidth(size_t,double)", "avalibleTuneNF()",
        "updateTextures()", "updateTexturesTimeout()", "setVisibleRxTxSwitcher(bool)", "rpxIgnoreReset()",
        "setVfoA(double,bool)", "setVfoA(double)", "setVfoB(double)", "setTxFilter(int)",
        "setCenterFreq(double,bool)", "setCenterFreq(double)", "setFilterAFreq(double,bool)",
        "setFilterAFreq(double)", "setBandFilterAFreq(double,double,bool)", "setBandFilterAFreq(double,double)",
        "setSimmetricVaribleFilterA(bool)", "setFilterALimits(double,double)", "setLockFilterA(bool)",
        "setVisibleFilterA(bool)", "setRoundFreq(int,int)", "setLockTrxFilter(bool)", "setVisibleFilterB(bool)",
        "setStepFreqIndex(int)", "stopMoveFreq()", "setSpect(bool)", "setLockDDS(bool)", "setLockFilter(bool)",
        "FilteA()", "FilterAFreq(double&,double&)", "setEnableFilterWF(bool)", "setEnableFilterText(bool)",
        "setTxEnable(bool)", "zoomChangeStep(int)", "setEiBiEnabled(bool)", "setDigOffset(int,int)",
        "findMaximum(int)", "indexExtremum()", "onTimeout()", "on4K(bool)",
        // 76
        "setBackgroundType(int)", "setBackgroundFillColor(QColor)", "setBackgroundGradientColor(QColor,QColor)",
        "setBackgroundImage(QImage)", "setBackgroundBrightnes(int)", "onUpdate(bool)", "setRenderBands(bool)",
        "setSmeterAvalible(bool)", "changedFilterAColor(QColor)", "changedBandFilterAColor(QColor)",
        "changedFilterARitColor(QColor)", "changedFilterAXitColor(QColor)", "changedBandFilterAXitColor(QColor)",
        "changedFilterBColor(QColor)", "changedBandFilterBColor(QColor)", "changedFilterTxBColor(QColor)",
        "changedBandFilterTxBColor(QColor)", "changedTransparencyFilterA(int)",
        "changedTransparencyFilterARit(int)", "changedTransparencyFilterB(int)",
        "changedTransparencyFilterTxB(int)", "changedTransparencyFilterAXit(int)", "updateWfStep()",
        "setWfRate(int)",
        // 100
        "updateAlpha()", "updateFreq()", "updateSubWaterfall()", "setRemeberState(bool)",
        "setRemeberZoomState(bool)",
        // 105
        "setSpectrMode(int)", "setOptLineColor(QColor)", "setOptFillColor(QColor)", "setOptFillTransparent(int)",
        "setOptSpectrColorTop(QColor)", "setOptSpectrColorBottom(QColor)", "setStopWfFlag(bool)",
        "setWfLevelMode(int)", "setWfOffsetTop(int)", "setWfOffsetBottom(int)", "setWfRenderMode(int)",
        "setWfMonohromeColor(QColor)", "setColorGrid(QColor)",
        // 118
        "setTxBandFilter(uint,int,int)", "onSpotServer()"};
    // Guards the typed list itself: a line lost or doubled while editing stops the test here,
    // before the long comparison below.
    ASSERT_EQ(expected.size(), 120);

    const QMetaObject& mo = Panorama::staticMetaObject;
    QStringList actual;
    int signalCount = 0;
    // Starting at methodOffset() leaves out what Panorama inherits from its base classes. An
    // overload, or the shorter form that moc makes from a default argument, is an entry of its
    // own, as with setVfoA(double,bool) and setVfoA(double).
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i) {
        const QMetaMethod m = mo.method(i);
        if (m.methodType() == QMetaMethod::Signal)
            ++signalCount;
        // Invokable methods that are neither signal nor slot are skipped, so adding one does not
        // upset the list.
        if (m.methodType() == QMetaMethod::Signal || m.methodType() == QMetaMethod::Slot)
            actual << QString::fromLatin1(m.methodSignature());
    }
    EXPECT_EQ(signalCount, 17);
    // The lists are compared element by element, so moving a declaration in the class fails just
    // as renaming one does. Method indexes follow the same order.
    EXPECT_EQ(actual, expected);
    // methodSignature() carries no return type, so the slots that give a value back are checked
    // for it separately.
    EXPECT_EQ(QString(mo.method(mo.indexOfMethod("avalibleTuneNF()")).typeName()), "bool");
    EXPECT_EQ(QString(mo.method(mo.indexOfMethod("FilteA()")).typeName()), "double");
    EXPECT_EQ(QString(mo.method(mo.indexOfMethod("indexExtremum()")).typeName()), "int");
}

TEST_F(PanoramaTest, PageControlsReachTheirMembers)
{
    PanoramaPeer p = peer();
    // One control and its effect. The lambdas capture by reference and run later in the loop, so
    // holds sees the panorama as it is after act.
    struct Row
    {
        const char* widget;
        std::function<void()> act;
        // For the check boxes this compares with the state the box ended in, not with a fixed true
        // or false, so a row does not depend on how the box started.
        std::function<bool()> holds;
    };
    const QColor c1(11, 22, 33);
    const QColor c2(44, 55, 66);
    // The rows run in order on one panorama: spectrFillTransparent expects the colour 1, 2, 3 from
    // the row before it, now with alpha 90 instead of 50. The combo rows select another index
    // first, because a combo box signals only a real change of index. The chbHideDisabledNF row
    // compares through rgb(), which ignores alpha.
    const std::vector<Row> rows = {
        {"colorFilterA", [&] { page->colorFilterA->setColor(c1); }, [&] { return pan->vfoA.filterColor == c1; }},
        {"colorFilterABand", [&] { page->colorFilterABand->setColor(c1); },
         [&] { return pan->vfoA.bandFilterColor == c1; }},
        {"colorFilterB", [&] { page->colorFilterB->setColor(c1); }, [&] { return pan->vfoB.filterColor == c1; }},
        {"colorFilterBBand", [&] { page->colorFilterBBand->setColor(c1); },
         [&] { return pan->vfoB.bandFilterColor == c1; }},
        {"colorFilterARit", [&] { page->colorFilterARit->setColor(c1); }, [&] { return pan->vfoA.ritColor == c1; }},
        {"colorFilterATx", [&] { page->colorFilterATx->setColor(c1); },
         [&] { return pan->vfoA.txFilterColor == c1; }},
        {"colorFilterATxBand", [&] { page->colorFilterATxBand->setColor(c1); },
         [&] { return pan->vfoA.bandTxFilterColor == c1; }},
        {"hlRxFilterATransparent", [&] { ui()->hlRxFilterATransparent->setValue(77); },
         [&] { return pan->vfoA.filterAlpha == 77.0f; }},
        {"hlRxFilterBTransparent", [&] { ui()->hlRxFilterBTransparent->setValue(78); },
         [&] { return pan->vfoB.filterAlpha == 78.0f; }},
        {"hsRitSone", [&] { ui()->hsRitSone->setValue(ui()->hsRitSone->maximum()); },
         [&] { return pan->vfoA.ritAlpha == std::min(ui()->hsRitSone->maximum(), 150); }},
        {"hlTxFilterATransparent", [&] { ui()->hlTxFilterATransparent->setValue(100); },
         [&] { return std::abs(pan->vfoA.txFilterAlpha - 0.392f) < 1e-6f; }},
        {"slSpectrWfRate", [&] { ui()->slSpectrWfRate->setValue(10); }, [&] { return pan->wfStep == 0.8f; }},
        {"chbRenderFilterSmeter", [&] { ui()->chbRenderFilterSmeter->toggle(); },
         [&] { return p.smeterVisible() == ui()->chbRenderFilterSmeter->isChecked(); }},
        {"chbDisplay4K", [&] { ui()->chbDisplay4K->toggle(); },
         [&] { return p.display4K() == ui()->chbDisplay4K->isChecked(); }},
        {"spectrLineColor", [&] { emit page->spectrLineColor(c1); }, [&] { return p.spectrLineColor() == c1; }},
        {"spectrFillColor", [&] { emit page->spectrFillColor(QColor(1, 2, 3)); },
         [&] { return p.spectrFillColor() == QColor(1, 2, 3, 50); }},
        {"spectrFillTransparent", [&] { emit page->spectrFillTransparent(90); },
         [&] { return p.spectrFillColor() == QColor(1, 2, 3, 90); }},
        {"chbSavePanStateInBand", [&] { ui()->chbSavePanStateInBand->toggle(); },
         [&] { return p.saveStateInBand() == ui()->chbSavePanStateInBand->isChecked(); }},
        {"chbStopInTxMode", [&] { ui()->chbStopInTxMode->toggle(); },
         [&] { return p.stopWfInTx() == ui()->chbStopInTxMode->isChecked(); }},
        {"chbRenderFilterOnWf", [&] { ui()->chbRenderFilterOnWf->toggle(); },
         [&] {
             // One check box drives both VFOs. A must match the box and B must match A, so a link
             // that reaches just one of them fails.
             return pan->vfoA.filterOnWaterfall == ui()->chbRenderFilterOnWf->isChecked() &&
                    pan->vfoB.filterOnWaterfall == pan->vfoA.filterOnWaterfall;
         }},
        {"chbRenderFilterText", [&] { ui()->chbRenderFilterText->toggle(); },
         [&] { return pan->vfoB.filterText == ui()->chbRenderFilterText->isChecked(); }},
        {"sbWfOffsetTop", [&] { ui()->sbWfOffsetTop->setValue(7); }, [&] { return p.wfOffsetTop() == 7; }},
        {"sbWfOffsetBottom", [&] { ui()->sbWfOffsetBottom->setValue(3); }, [&] { return p.wfOffsetBottom() == -3; }},
        {"colorWfMonohrome", [&] { page->colorWfMonohrome->setColor(c1); },
         [&] { return p.wfMonohromeColor() == c1; }},
        {"colorGradientTop", [&] { page->colorGradientTop->setColor(c1); }, [&] { return p.spectrColorTop() == c1; }},
        {"colorGradientBottom", [&] { page->colorGradientBottom->setColor(c2); },
         [&] { return p.spectrColorBottom() == c2; }},
        {"cbSpectrRenderMode", [&] { ui()->cbSpectrRenderMode->setCurrentIndex(0); ui()->cbSpectrRenderMode->setCurrentIndex(1); },
         [&] { return p.spectrMode() == 1; }},
        {"cbWfRenderMode", [&] { ui()->cbWfRenderMode->setCurrentIndex(1); ui()->cbWfRenderMode->setCurrentIndex(0); },
         [&] { return p.wfLevelMode() == 0 && p.wfBottomLevel() == -140.0f && p.wfTopLevel() == -60.0f; }},
        {"cbWfRDrawMode", [&] { ui()->cbWfRDrawMode->setCurrentIndex(0); ui()->cbWfRDrawMode->setCurrentIndex(ui()->cbWfRDrawMode->count() - 1); },
         [&] { return p.wfRenderMode() == std::min(ui()->cbWfRDrawMode->count() - 1, 2); }},
        {"cbBackgroundType", [&] { ui()->cbBackgroundType->setCurrentIndex(0); ui()->cbBackgroundType->setCurrentIndex(1); },
         [&] { return p.backgroundType() == 1; }},
        {"colorBackgroundSolid", [&] { page->colorBackgroundSolid->setColor(c2); },
         [&] { return p.backgroundFillColor() == c2; }},
        {"backgroundGradientColors", [&] { emit page->backgroundGradientColors(c1, c2); },
         [&] { return p.backgroundGradientTop() == c1 && p.backgroundGradientBottom() == c2; }},
        {"hsBackgroundBrightness", [&] { ui()->hsBackgroundBrightness->setValue(37); },
         [&] { return std::abs(p.backgroundBrightness() - 0.37f) < 1e-6f; }},
        {"backgroundImage", [&] { emit page->backgroundImage(QImage(4, 4, QImage::Format_RGB32)); },
         [&] { return p.backgroundImageChanged() && p.backgroundImage().size() == QSize(4, 4); }},
        {"spectrGridColor", [&] { emit page->spectrGridColor(c2); }, [&] { return p.gridColor() == c2; }},
        {"chbRenderBands", [&] { ui()->chbRenderBands->toggle(); },
         [&] { return p.renderBands() == ui()->chbRenderBands->isChecked(); }},
        {"chbHideDisabledNF", [&] { p.notchFiltersEnabled() = true; ui()->chbHideDisabledNF->toggle(); },
         [&] { return p.notchFilters()[3].color.rgb() == QColor(Qt::yellow).rgb(); }},
    };
    for (const Row& row : rows) {
        pan->needsRepaint = false;
        row.act();
        // EXPECT lets the remaining rows run after a failure, and the widget name tells which link
        // broke.
        EXPECT_TRUE(row.holds()) << row.widget;
    }
    // A repaint is asked for, except by the switches that do not change the picture alone.
    ui()->chbShowStationsfromMem->toggle();
    EXPECT_TRUE(pan->needsRepaint);
    // Cleared before the next toggle, so that the flag can only come from that one.
    pan->needsRepaint = false;
    ui()->chbRenderBroadcastBands->toggle();
    EXPECT_TRUE(pan->needsRepaint);
    // Cleared once for the two toggles that follow: if either of them asked for a repaint, the
    // check after them would fail.
    pan->needsRepaint = false;
    ui()->chbRenderFilterText->toggle();
    ui()->chbSavePanZoomInBand->toggle();
    EXPECT_FALSE(pan->needsRepaint);

    // The cursor switch is read when the hide timer asks.
    ui()->chbAutoHideCursor->setChecked(true);
    // Called directly, so the test need not wait for a timer. The slot takes no argument and has
    // to look up the check box itself.
    pan->setAutoHideCursor();
    EXPECT_FALSE(p.cursorVisible());
}

// Clearing a combo box moves its index to -1 and filling it again moves it to 0, and both are
// signalled. The page therefore wraps a refill in disconnectSinghals and connectSignals; without
// them the panorama would take these steps for the user's choice.
TEST_F(PanoramaTest, ComboRefillBetweenTheBracketsDoesNotReachThePanorama)
{
    PanoramaPeer p = peer();
    // These are the links that the brackets cut and make again. Finding 4 here, none between the
    // brackets and 4 afterwards shows that reconnecting neither loses a link nor doubles one,
    // which would run a slot twice per change.
    EXPECT_EQ(p.signalConnections().size(), 4);
    ui()->cbSpectrRenderMode->setCurrentIndex(0);
    // A known starting mode that differs from the 1 selected during the refill, so that a leak
    // would show. The test stops here if the link does not work in the first place.
    ASSERT_EQ(p.spectrMode(), 0);

    emit page->disconnectSinghals();
    EXPECT_TRUE(p.signalConnections().isEmpty());
    ui()->cbSpectrRenderMode->clear();
    ui()->cbSpectrRenderMode->addItems({"a", "b"});
    ui()->cbSpectrRenderMode->setCurrentIndex(1);
    ui()->cbBackgroundType->setCurrentIndex(2);
    EXPECT_EQ(p.spectrMode(), 0);
    // This test has not set the background type yet, so 0 is the value the panorama started with;
    // the index 2 chosen above did not get through.
    EXPECT_EQ(p.backgroundType(), 0);
    emit page->connectSignals();
    EXPECT_EQ(p.signalConnections().size(), 4);
    // Reconnecting replays nothing: the combo box now stands at 1 while the panorama stays at 0
    // until the next change.
    EXPECT_EQ(p.spectrMode(), 0);

    // The box already stands at 1, so selecting 1 again would signal nothing. Going through 0
    // makes it a real change. The background box stands at 2 and needs no such detour.
    ui()->cbSpectrRenderMode->setCurrentIndex(0);
    ui()->cbSpectrRenderMode->setCurrentIndex(1);
    EXPECT_EQ(p.spectrMode(), 1);
    ui()->cbBackgroundType->setCurrentIndex(1);
    EXPECT_EQ(p.backgroundType(), 1);
}

// Calls the slots directly with values beyond their range, to check the limits and conversions of
// the panorama itself without the page's sliders in between.
TEST_F(PanoramaTest, LookSlots)
{
    PanoramaPeer p = peer();
    struct Case
    {
        int in;
        float out;
    };
    // Percent becomes a fraction held within 0 to 1: 37 gives 0.37, while 150 ends at 1 and -5 at
    // 0.
    for (const Case& c : {Case{150, 1.0f}, Case{-5, 0.0f}, Case{37, 0.37f}}) {
        pan->setBackgroundBrightnes(c.in);
        EXPECT_NEAR(p.backgroundBrightness(), c.out, 1e-6f);
    }
    // A higher rate gives a smaller step, but not along one straight line: from 0 to 10 it falls
    // by 0.01 per unit, which would leave 0.3 at 60, yet 60 gives 0.05.
    for (const Case& c : {Case{0, 0.9f}, Case{10, 0.8f}, Case{60, 0.05f}}) {
        pan->setWfRate(c.in);
        EXPECT_NEAR(pan->wfStep, c.out, 1e-6f);
    }
    // A mode past the end is stored as 1, and a negative render mode below as 0. The background
    // type is treated differently: 17 is kept as passed.
    pan->setSpectrMode(5);
    EXPECT_EQ(p.spectrMode(), 1);
    pan->setWfRenderMode(-1);
    EXPECT_EQ(p.wfRenderMode(), 0);
    pan->changedTransparencyFilterAXit(255);
    // The input counts as 150 at most here: 150 times 0.00392 is 0.588, the same factor that turns
    // 100 into 0.392 in the page test. The next slot has no such cap, and 255 gives a full 1.0.
    EXPECT_NEAR(pan->vfoA.txFilterAlpha, 0.588f, 1e-6f);
    pan->changedTransparencyFilterTxB(255);
    EXPECT_FLOAT_EQ(pan->vfoB.txFilterAlpha, 1.0f);
    pan->setOptFillColor(QColor(9, 9, 9));
    // The colour passed in is opaque but is stored with alpha 50, so its own alpha does not count.
    // Transparency has a slot of its own.
    EXPECT_EQ(p.spectrFillColor(), QColor(9, 9, 9, 50));
    pan->setBackgroundType(17);
    EXPECT_EQ(p.backgroundType(), 17);
    pan->applyPanOffset(140);
    pan->applyPanScale(80);
    // In this mode the levels come from the offset and scale set just before: the bottom is -140,
    // and the top is 80 - 140 = -60.
    pan->setWfLevelMode(0);
    EXPECT_FLOAT_EQ(p.wfBottomLevel(), -140.0f);
    EXPECT_FLOAT_EQ(p.wfTopLevel(), -60.0f);
}

// ---- Settings ----------------------------------------------------------------------------------

namespace {

// Pass a name of its own for each set of values. QSettings adds to an existing file instead of
// replacing it, so keys left from another case could hide a missing one.
QString iniPath(const char* name)
{
    return vtr::test::freshDir(name) + "/options.ini";
}

// An empty map writes no key, which is how the tests get a group with everything missing. The
// QSettings object writes its changes out when it is destroyed at the end of the function, so the
// file is ready for readGroup.
void writeGroup(const QString& path, const QVariantMap& values)
{
    QSettings s(path, QSettings::IniFormat);
    s.beginGroup("Receiver0");
    s.beginGroup("Panorama");
    for (auto it = values.begin(); it != values.end(); ++it)
        s.setValue(it.key(), it.value());
    s.endGroup();
    s.endGroup();
}

// Enters only the receiver's group; readSettings finds the Panorama part below it by itself. The
// caller must have opened Receiver0, or the keys would be looked up in the wrong place.
void readGroup(Panorama& pan, const QString& path)
{
    QSettings s(path, QSettings::IniFormat);
    s.beginGroup("Receiver0");
    pan.readSettings(&s);
    s.endGroup();
}

} // namespace

TEST_F(PanoramaTest, SettingsRoundTripReadableByConfigParser)
{
    PanoramaPeer p = peer();
    pan->resize(600, 900);
    pan->applyPanOffset(123.5f);
    pan->applyPanScale(61.25f);
    p.dbmOffsetTx() = 100.5f;
    p.scaleOffsetTx() = 90.0f;
    // The base is the divider as placed, and it is what the file keeps as m_rulePos. rulePos()
    // gives the one in effect, which a low view can push up.
    p.rulePosBase() = 333;
    p.renderBands() = false;
    p.saveStateInBand() = false;
    pan->setZoomScale(2.5f);
    p.cursorMode() = 3;
    // Positions are held in tenths of a hertz, the centre with its sign reversed: 7074000 Hz is
    // stored as -70740000 and the filter's 1500 Hz as 15000. jumpZoomPos below already takes
    // tenths.
    pan->setCenterFreq(7074000, false);
    pan->setFilterAFreq(1500, false);
    pan->jumpZoomPos(15000);

    const QString path = iniPath("settings-roundtrip");
    {
        // The inner block destroys the QSettings object, which flushes the file to disk before the
        // other process opens it.
        QSettings s(path, QSettings::IniFormat);
        s.beginGroup("Receiver0");
        pan->writeSettings(&s);
        s.endGroup();
    }

    // The file as another program reads it.
    QProcess python;
    python.start("python3", {"-c", "import configparser,sys\n"
                                   "c=configparser.ConfigParser(interpolation=None)\n"
                                   "c.optionxform=str\n"
                                   "c.read(sys.argv[1])\n"
                                   "for k,v in c['Receiver0'].items(): print(k+'='+v)\n",
                             path});
    // False also when python3 cannot be started, so the test needs it on the path.
    ASSERT_TRUE(python.waitForFinished(20000));
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Floats must appear as plain decimals. A QVariant holding a float can end up as QSettings'
    // binary form, which another program could not read.
    const QStringList expected = {"Panorama\\DbmOffset=123.5",     "Panorama\\ScaleOffset=61.25",
                                  "Panorama\\DbmOffsetTX=100.5",   "Panorama\\ScaleOffsetTX=90",
                                  "Panorama\\m_rulePos=333",       "Panorama\\RenderBands=false",
                                  "Panorama\\SaveStateInBand=false", "Panorama\\SaveZoomInBand=2.5",
                                  "Panorama\\currentSampleRate=480000", "Panorama\\currentDdsPos=-70740000",
                                  "Panorama\\currentFilterPos=15000", "Panorama\\currentZoomScale=2.5",
                                  "Panorama\\currentZoomPos=15000", "Panorama\\currentCursor=3"};
    // Compared as sets, since the order of keys in the file carries no meaning. A missing key, an
    // additional one or another spelling of a value still fails.
    EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()), QSet<QString>(expected.begin(), expected.end()))
        << lines.join(' ').toStdString();

    // A second panorama that has had none of these values set, so what it shows after reading must
    // come from the file.
    auto fresh = make(1);
    PanoramaPeer f(*fresh);
    readGroup(*fresh, path);
    EXPECT_FLOAT_EQ(f.dbmOffset(), 123.5f);
    // The target is checked along with the value, because loading one without the other would
    // leave the two apart.
    EXPECT_FLOAT_EQ(f.dbmOffsetTarget(), 123.5f);
    EXPECT_FLOAT_EQ(f.scaleOffset(), 61.25f);
    EXPECT_FLOAT_EQ(f.dbmOffsetTx(), 100.5f);
    EXPECT_FLOAT_EQ(f.scaleOffsetTx(), 90.0f);
    EXPECT_EQ(f.rulePos(), 333);
    EXPECT_FALSE(f.renderBands());
    EXPECT_FALSE(f.saveStateInBand());
    EXPECT_FLOAT_EQ(f.zoomScale(), 2.5f);
    EXPECT_EQ(f.cursorMode(), 3);
    EXPECT_EQ(f.savedSampleRate(), 480000);
    // Stored, not restored.
    EXPECT_DOUBLE_EQ(-fresh->ddsPos * 0.1, 1800000);
    // The file holds 15000 for both the filter and the zoom position, so 0 here shows that reading
    // passes them over.
    EXPECT_EQ(fresh->vfoA.pos, 0);
    EXPECT_EQ(fresh->zoomPos, 0);
    // The automatic waterfall levels start at the spectrum's bottom and top, in dBm.
    EXPECT_FLOAT_EQ(f.wfBottomLevel(), -123.5f);
    // Works out as 61.25 - 123.5 = -62.25.
    EXPECT_FLOAT_EQ(f.wfTopLevel(), 61.25f - 123.5f);
}

TEST_F(PanoramaTest, SettingsFallBackOnMissingMalformedAndOutOfRangeValues)
{
    PanoramaPeer p = peer();
    // The height sets the default divider expected below: half of 500 is 250.
    pan->resize(600, 500);
    struct Case
    {
        const char* name;
        QVariantMap values;
        std::function<bool()> holds;
    };
    // A bad offset, scale, divider or cursor is replaced by its default, not moved to the nearest
    // limit: DbmOffset 250 gives 140, not 220. A finite zoom is limited instead, 50 to 32 and 0.5
    // to 1, while inf falls back to 1. The nan case matters because nan compares false with both
    // limits, so a plain below-or-above test would let it pass. The divider accepts 30 to 2048,
    // and reading alone does not fit it to the height: 2048 stands in a widget 500 high.
    const std::vector<Case> cases = {
        {"empty group", {},
         [&] {
             return p.dbmOffset() == 140.0f && p.scaleOffset() == 80.0f && p.dbmOffsetTx() == 140.0f &&
                    p.scaleOffsetTx() == 80.0f && p.rulePos() == 250 && p.renderBands() && p.saveStateInBand() &&
                    p.zoomScale() == 1.0f && p.cursorMode() == 1;
         }},
        {"DbmOffset 250", {{"DbmOffset", 250}}, [&] { return p.dbmOffset() == 140.0f; }},
        {"DbmOffset 220", {{"DbmOffset", 220}}, [&] { return p.dbmOffset() == 220.0f; }},
        {"DbmOffsetTX -1", {{"DbmOffsetTX", -1}}, [&] { return p.dbmOffsetTx() == 140.0f; }},
        {"ScaleOffset 20", {{"ScaleOffset", 20}}, [&] { return p.scaleOffset() == 80.0f; }},
        {"ScaleOffset abc", {{"ScaleOffset", "abc"}}, [&] { return p.scaleOffset() == 80.0f; }},
        {"ScaleOffset nan", {{"ScaleOffset", "nan"}}, [&] { return p.scaleOffset() == 80.0f; }},
        {"ScaleOffsetTX 30", {{"ScaleOffsetTX", 30}}, [&] { return p.scaleOffsetTx() == 30.0f; }},
        {"float written as binary", {{"DbmOffset", QVariant::fromValue(100.25f)}},
         [&] { return p.dbmOffset() == 100.25f; }},
        {"m_rulePos 10", {{"m_rulePos", 10}}, [&] { return p.rulePos() == 250; }},
        {"m_rulePos 29", {{"m_rulePos", 29}}, [&] { return p.rulePos() == 250; }},
        {"m_rulePos 30", {{"m_rulePos", 30}}, [&] { return p.rulePos() == 30; }},
        {"m_rulePos 2049", {{"m_rulePos", 2049}}, [&] { return p.rulePos() == 250; }},
        {"m_rulePos 2048", {{"m_rulePos", 2048}}, [&] { return p.rulePos() == 2048; }},
        {"m_rulePos text", {{"m_rulePos", "x"}}, [&] { return p.rulePos() == 250; }},
        {"currentZoomScale 50", {{"currentZoomScale", 50}}, [&] { return p.zoomScale() == 32.0f; }},
        {"currentZoomScale 0.5", {{"currentZoomScale", 0.5}},
         [&] { return p.zoomScale() == 1.0f && p.zoomScaleTarget() == 1.0f; }},
        {"currentZoomScale inf", {{"currentZoomScale", "inf"}}, [&] { return p.zoomScale() == 1.0f; }},
        {"currentCursor 4", {{"currentCursor", 4}}, [&] { return p.cursorMode() == 1; }},
        {"currentCursor -1", {{"currentCursor", -1}}, [&] { return p.cursorMode() == 1; }},
        {"currentCursor 0", {{"currentCursor", 0}}, [&] { return p.cursorMode() == 0; }},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The running number gives each case its own directory, so no key carries over from the
        // case before.
        const QString path = iniPath(qPrintable(QString("settings-case-%1").arg(n++)));
        writeGroup(path, c.values);
        // Something else first, so that a fallback shows.
        p.cursorMode() = 2;
        // 77 lies within the accepted range but is not the default, so a reader that merely leaves
        // the old value alone on bad input is caught.
        p.rulePosBase() = 77;
        readGroup(*pan, path);
        EXPECT_TRUE(c.holds()) << c.name;
    }
    // A tall widget: the divider defaults to half its height.
    pan->resize(600, 1000);
    const QString path = iniPath("settings-tall");
    writeGroup(path, {});
    readGroup(*pan, path);
    EXPECT_EQ(p.rulePos(), 500);
}

// Without a stored divider the waterfall gets half of whatever height the panorama ends up with;
// a stored or dragged one stays where it is, but never leaves the waterfall under a quarter.
TEST_F(PanoramaTest, DividerFollowsTheHeightUntilPlacedAndLeavesTheWaterfallAQuarter)
{
    PanoramaPeer p = peer();
    const QString empty = iniPath("divider-empty");
    writeGroup(empty, {});
    readGroup(*pan, empty); // read while the widget is still small
    // Up and then down again, giving 170, 520 and 100: the divider must be worked out anew for
    // each height and not stick at an earlier one.
    for (const int h : {340, 1040, 200}) {
        p.setViewSize(800, h);
        EXPECT_EQ(p.rulePos(), h / 2) << h;
    }

    const QString stored = iniPath("divider-stored");
    writeGroup(stored, {{"m_rulePos", 300}});
    readGroup(*pan, stored);
    // The divider in effect is the smaller of the stored 300 and three quarters of the height: 400
    // allows exactly 300, 340 allows 255 and 120 allows 90. The last row returns to 1000 and
    // expects 300 again, so the limit must not overwrite the stored place.
    const struct
    {
        int height;
        qint64 divider;
    } cases[] = {{1000, 300}, {400, 300}, {340, 255}, {120, 90}, {1000, 300}};
    for (const auto& c : cases) {
        p.setViewSize(800, c.height);
        EXPECT_EQ(p.rulePos(), c.divider) << c.height;
    }
}
