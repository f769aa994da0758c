/*
 * Tests the built plug-in from outside, through its loader, its widgets and its command pairing
 * with a program-side vtrCommand. A scripted panel supplies key and dial reports and records each
 * write, which is compared with the records of PanelRecords.h. Changes made on this thread reach
 * the write log before the call returns, so those checks need no waiting. Panel input comes in on
 * the reader thread and is queued to this one, so those checks must run the event loop first.
 * Settings pass through a temporary ini file.
 */
#include "PanelRecords.h"
#include "PluginHarness.h"

#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QDial>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace velkor2test;
using vtr::test::waitFor;

namespace {

// The levels the audio server announces to its listeners.
struct LevelListener : kv::audio::AudioEventListenerAbstract
{
    // Kept in order and in full, so a test can also notice a level announced twice.
    QVector<float> levels;
    void onNotify() override {}
    void onEnableChanged(bool) override {}
    void onLevelChanged(float dB) override { levels << dB; }
};

// Reads the entries instead of the count, so a wrong numbering shows as well.
QStringList receiverTexts(QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

TEST(Velkor2Plugin, IdentityChannelsAndSettingsGroups)
{
    QTemporaryDir dir;
    Plugin p;
    // Without the manager, load only attaches and pairs, which leaves the state before the page
    // exists open to checks.
    p.load(false);
    EXPECT_EQ(p.plugin->name(), "Velkor2");
    EXPECT_STREQ(p.root->metaObject()->className(), "Velkor2Interface");
    // qt_metacast answers a name only if the class or an interface it declares matches, so this
    // covers both the interface id that loading needs and the class names.
    for (const char* name : {"Korvane.Vantrel2.plugin", "VelkorAbstract", "Velkor2Interface"})
        EXPECT_NE(p.root->qt_metacast(name), nullptr) << name;
    EXPECT_NE(dynamic_cast<QAbstractNativeEventFilter*>(p.root), nullptr);
    const QJsonObject meta = p.loader.metaData();
    EXPECT_EQ(meta.value("IID").toString(), "Korvane.Vantrel2.plugin");
    EXPECT_EQ(meta.value("className").toString(), "Velkor2Interface");
    const QJsonObject data = meta.value("MetaData").toObject();
    EXPECT_EQ(data.value("name").toString(), "Velkor2");
    EXPECT_EQ(data.value("version").toString(), "1.0.0");
    EXPECT_TRUE(data.value("dependencies").isArray() && data.value("dependencies").toArray().isEmpty());
    // QMetaType::type gives 0 for a name that is not registered, and queued signals cannot carry
    // such a type.
    for (const char* type : {"Velkor2::Buttons", "Velkor2::Knobs", "Velkor2::Leds", "Velkor2::CwCoreParams"})
        EXPECT_NE(QMetaType::type(type), 0) << type;

    // Before the manager: no page, nothing written.
    ASSERT_NE(p.tabs(), nullptr);
    EXPECT_EQ(p.tabs()->count(), 0);
    QSettings ini(dir.filePath("options.ini"), QSettings::IniFormat);
    p.plugin->writeSettings(&ini);
    EXPECT_TRUE(ini.allKeys().isEmpty());

    // The manager brings the page, with one receiver per transceiver.
    p.plugin->setManager(&p.manager);
    // The second call with the same manager must not add another page.
    p.plugin->setManager(&p.manager);
    ASSERT_EQ(p.tabs()->count(), 1);
    EXPECT_EQ(p.tabs()->tabText(0), "Velkor2");
    auto* receivers = p.widget<QComboBox>("cbReceiver");
    EXPECT_EQ(receiverTexts(receivers), (QStringList{"RX 1", "RX 2"}));
    // Zero channels still leave one receiver, so the box is never empty here.
    p.plugin->setChannels(0);
    EXPECT_EQ(receiverTexts(receivers), QStringList{"RX 1"});
    p.plugin->setChannels(2);
    EXPECT_EQ(receiverTexts(receivers), (QStringList{"RX 1", "RX 2"}));
    p.plugin->setChannels(1);
    EXPECT_EQ(receiverTexts(receivers), QStringList{"RX 1"});
    // Refilling the box would move its current index and emit this signal. Silence therefore shows
    // that an unchanged count leaves the box, and the user's choice in it, alone.
    QSignalSpy refilled(receivers, QOverload<int>::of(&QComboBox::currentIndexChanged));
    p.plugin->setChannels(1);
    EXPECT_TRUE(refilled.isEmpty());

    p.plugin->writeSettings(&ini);
    ini.sync();
    // The page writes below its own numbered group, so the file has a single top-level group.
    EXPECT_EQ(ini.childGroups(), QStringList{"Velkor2_0"});
    EXPECT_TRUE(ini.contains("Velkor2_0/Velkor2/Enable"));

    // The key control set on command() goes to the program side.
    QSignalSpy keyObject(&p.program, &vtrCommand::sCWKeyObject);
    ASSERT_TRUE(QMetaObject::invokeMethod(p.plugin->command(), "setCWKeyObject",
                                          Q_ARG(CwKeyControlAbstract*, &p.manager.keys)));
    ASSERT_EQ(keyObject.size(), 1);
    EXPECT_EQ(keyObject.at(0).at(0).value<CwKeyControlAbstract*>(), &p.manager.keys);
}

TEST(Velkor2Plugin, EnableRetriesEveryHalfSecondAndAPanelGetsEverythingInOrder)
{
    // No panel is present at first, so the retries can be counted before one appears.
    Plugin p(false);
    p.load();
    // These five changes are made while closed. Each should later add one bit to the LED records
    // written at opening.
    p.widget<QCheckBox>("chbVfoB")->setChecked(true);
    p.widget<QComboBox>("cbReceiver")->setCurrentIndex(1);
    p.manager.transmit(1, true);
    p.widget<QCheckBox>("chbEncoderLed")->setChecked(true);
    p.widget<QCheckBox>("chbKeyLed")->setChecked(true);

    const int before = p.api.enumerations;
    QElapsedTimer clock;
    clock.start();
    p.widget<QCheckBox>("chbEnable")->setChecked(true);
    // Checking the box does not search at once; the first search comes from the timer.
    EXPECT_EQ(p.api.enumerations, before);
    ASSERT_TRUE(waitFor([&] { return p.api.enumerations >= before + 2; }, 10000));
    // Two searches half a second apart end about 1000 ms after the click; 900 leaves room for
    // timer tolerance.
    EXPECT_GE(clock.elapsed(), 900);

    p.panel = p.api.addDevice(panelVendor, panelProduct);
    ASSERT_TRUE(waitFor([&] { return p.panel->isOpen(); }, 10000));
    QCoreApplication::processEvents();
    // Taken after the opening, so searches made up to then do not count in the check at the end.
    const int tries = p.api.enumerations;

    CwRecord held; // the panel object's own record until the page sends its own
    // The first nine records come from opening the panel object with its own values, and streaming
    // is switched on only after the settings. Then the page sends its state, one field at a time.
    // LED bits add up: 0x01 VFO B, 0x04 second receiver, 0x02 transmission, 0x10 encoder LED, 0x08
    // key LED. Every field change sends a whole record, so the compressor goes from 2.5/-12 to
    // 3.0/-12 to 3.0/-20.
    const QVector<QByteArray> expected{
        streamingRecord(false), codecRecord(), cwRecord(held), lowpassRecord(3000, false),
        gateRecord(-42, false), compressorRecord(2.5f, -12, false), agcRecord(0, false),
        streamingRecord(true), ledRecord(0),
        ledRecord(0x01), ledRecord(0x05), ledRecord(0x07), ledRecord(0x17), ledRecord(0x1F),
        volumeRecord(255), cwRecord(pageCw()),
        monitorRecord(false), lowpassRecord(3000, false), lowpassRecord(3000, false),
        gateRecord(-42, false), gateRecord(-42, false),
        compressorRecord(2.5f, -12, false), compressorRecord(3.0f, -12, false),
        compressorRecord(3.0f, -20, false), agcRecord(0, false), agcRecord(12, false),
        cwRecord(pageCw())};
    const QVector<QByteArray> written = p.panel->writes();
    // Comparing the ids first stops the test on a wrong count or order, so the loop below cannot
    // index past the end.
    ASSERT_EQ(idsOf(written), idsOf(expected));
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(written[i].toHex(), expected[i].toHex()) << "write " << i;

    // Open: no more retries.
    QTest::qWait(700);
    EXPECT_EQ(p.api.enumerations, tries);
    EXPECT_FALSE(p.widget<QLabel>("lbMic")->pixmap(Qt::ReturnByValue).isNull());
}

TEST(Velkor2Plugin, UncheckingEnableWithoutAPanelStopsTheRetries)
{
    Plugin p(false);
    p.load();
    const int before = p.api.enumerations;
    p.widget<QCheckBox>("chbEnable")->setChecked(true);
    ASSERT_TRUE(waitFor([&] { return p.api.enumerations > before; }, 10000));
    p.widget<QCheckBox>("chbEnable")->setChecked(false);
    const int stopped = p.api.enumerations;
    // The panel appears only after the box is off, and 1200 ms covers two retry periods. A timer
    // still running would find and open it.
    p.panel = p.api.addDevice(panelVendor, panelProduct);
    QTest::qWait(1200);
    EXPECT_EQ(p.api.enumerations, stopped);
    EXPECT_TRUE(p.api.opens.isEmpty());
}

TEST(Velkor2Plugin, KeysAndDialsReachTheProgramThroughThePairing)
{
    QTemporaryDir dir;
    QSettings ini(dir.filePath("options.ini"), QSettings::IniFormat);
    // Settings count keys and dials from 0 and widgets from 1, so Button3 belongs to pbFunc4 and
    // Dial1 to pbDial2.
    ini.setValue("Velkor2_0/Velkor2/Button3", 1); // Band Up
    ini.setValue("Velkor2_0/Velkor2/Dial1", 13);  // XIT Offset
    Plugin p;
    p.load();
    // Assignments are read into the page, which exists only once load has handed over the manager.
    p.plugin->readSettings(&ini);

    auto* key3 = p.widget<QPushButton>("pbFunc4");
    EXPECT_EQ(key3->text(), "BU");
    EXPECT_EQ(key3->toolTip(), "Band Up");
    auto* dial1 = p.widget<QPushButton>("pbDial2");
    EXPECT_EQ(dial1->text(), "Xit");
    EXPECT_EQ(dial1->toolTip(), "XIT Offset");
    QAction* checked = nullptr;
    for (QAction* a : dial1->menu()->actions())
        if (a->isChecked())
            checked = a;
    ASSERT_NE(checked, nullptr);
    EXPECT_EQ(checked->text(), "XIT Offset");

    Log seen;
    QObject::connect(&p.program, &vtrCommand::sPanelBandUp, [&](quint32 r) { seen.add(QString("BandUp %1").arg(r)); });
    QObject::connect(&p.program, &vtrCommand::sPanelBandDown, [&](quint32 r) { seen.add(QString("BandDown %1").arg(r)); });
    QObject::connect(&p.program, &vtrCommand::sPanelVFO, [&](quint32 r, quint32 c, int s) {
        seen.add(QString("VFO %1 %2 %3").arg(r).arg(c).arg(s));
    });
    QObject::connect(&p.program, &vtrCommand::sPanelXitValue, [&](quint32 r, quint32 c, int s) {
        seen.add(QString("XitValue %1 %2 %3").arg(r).arg(c).arg(s));
    });
    // Spies on the plug-in's outgoing side, so it catches commands that none of the connections
    // above listens for.
    QSignalSpy anything(p.root, SIGNAL(sCommand(QVariant)));
    // Receiver index 1 appears as the first argument of each command expected below.
    p.widget<QComboBox>("cbReceiver")->setCurrentIndex(1);
    ASSERT_TRUE(p.enable());

    // Held: pressed look, one command; released: plain look.
    ASSERT_TRUE(p.play({controls(1u << 3), controls(1u << 3)}));
    ASSERT_TRUE(waitFor([&] { return key3->isChecked(); }, 10000));
    ASSERT_TRUE(p.play({controls(0)}));
    // The plain look is recognised by the button no longer being checkable, not just by being
    // unchecked.
    ASSERT_TRUE(waitFor([&] { return !key3->isCheckable(); }, 10000));
    EXPECT_EQ(seen.take(), QStringList{"BandUp 1"});

    // Key 17 has no button.
    anything.clear();
    ASSERT_TRUE(p.play({controls(1u << 17), controls(0)}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(anything.isEmpty());

    // Main dial: equal steps within one throttle period give one command, a different count
    // replaces the pending one. The queued steps are delivered without a timer event between.
    ASSERT_TRUE(p.play({controls(0, 0, 0, 0, 1), controls(0, 0, 0, 0, 1), controls(0, 0, 0, 0, 1)}));
    // Delivers only queued calls, so all three steps arrive before the throttle timer can fire.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    ASSERT_TRUE(waitFor([&] { return seen.size() >= 1; }, 10000));
    // Leaves time for a wrong second command to arrive before the log is read.
    QTest::qWait(30);
    EXPECT_EQ(seen.take(), QStringList{"VFO 1 0 1"});
    ASSERT_TRUE(p.play({controls(0, 0, 0, 0, 1), controls(0, 0, 0, 0, 2)}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    ASSERT_TRUE(waitFor([&] { return seen.size() >= 1; }, 10000));
    QTest::qWait(30);
    // The pending count 1 is replaced by 2, not added to it, so the command carries 2 and not 3.
    EXPECT_EQ(seen.take(), QStringList{"VFO 1 0 2"});
    // The value 3 matches 1 + 2, the counts of the two commands sent, whereas the reports add up
    // to 6.
    EXPECT_EQ(p.widget<QDial>("dialMain")->value(), 3);

    // The second assignable dial (report slot 1) runs XIT Offset.
    ASSERT_TRUE(p.play({controls(0, 0, -2)}));
    ASSERT_TRUE(waitFor([&] { return seen.size() >= 1; }, 10000));
    EXPECT_EQ(seen.take(), QStringList{"XitValue 1 0 -2"});

    // A menu entry: caption and tool tip at once, the function at the next press.
    QAction* bandDown = nullptr;
    // Entries sit in submenus, so the search covers all child actions. The checkable test skips
    // entries that only open a submenu.
    for (QAction* a : p.widget<QPushButton>("pbFunc6")->menu()->findChildren<QAction*>())
        if (a->isCheckable() && a->text() == "Band Down")
            bandDown = a;
    ASSERT_NE(bandDown, nullptr);
    bandDown->trigger();
    EXPECT_EQ(p.widget<QPushButton>("pbFunc6")->text(), "BD");
    EXPECT_EQ(p.widget<QPushButton>("pbFunc6")->toolTip(), "Band Down");
    // Choosing a function assigns it and must not run it.
    EXPECT_TRUE(seen.take().isEmpty());
    // pbFunc6 belongs to bit 5, as widget names count from 1.
    ASSERT_TRUE(p.play({controls(1u << 5), controls(0)}));
    ASSERT_TRUE(waitFor([&] { return seen.size() >= 1; }, 10000));
    EXPECT_EQ(seen.take(), QStringList{"BandDown 1"});
}

TEST(Velkor2Plugin, LedsFollowTransmissionReceiverAndTheirBoxes)
{
    Plugin p;
    p.load();
    ASSERT_TRUE(p.enable());
    const auto lastLed = [&] {
        const QVector<QByteArray> w = p.panel->writes();
        // Searches from the newest write back for id 12. The LED bits are the first payload byte,
        // at index 3 after the report-ID byte, the id and the length; -1 means no LED write was
        // found.
        for (int i = w.size() - 1; i >= 0; --i)
            if (idsOf({w[i]}).first() == 12)
                return int(quint8(w[i][2 + 1]));
        return -1;
    };
    p.manager.transmit(0, true);
    EXPECT_EQ(lastLed(), 0x02);
    p.manager.transmit(1, true);
    // Transceiver 1 is still transmitting, so the transmit LED must stay on. It goes off only when
    // the last one stops.
    p.manager.transmit(0, false);
    EXPECT_EQ(lastLed(), 0x02);
    p.manager.transmit(1, false);
    EXPECT_EQ(lastLed(), 0x00);
    p.panel->clearWrites();
    // Emitted directly with a transceiver number that has no receiver on the page; it must not
    // cause a write.
    emit p.manager.moxChanged(5, true);
    EXPECT_TRUE(p.panel->writes().isEmpty());

    p.widget<QComboBox>("cbReceiver")->setCurrentIndex(1);
    // The bits are kept together: 0x04 for the second receiver, then 0x08 for the key LED makes
    // 0x0C, and 0x10 for the encoder LED makes 0x1C.
    EXPECT_EQ(lastLed(), 0x04);
    p.widget<QCheckBox>("chbKeyLed")->setChecked(true);
    EXPECT_EQ(lastLed(), 0x0C);
    p.widget<QCheckBox>("chbEncoderLed")->setChecked(true);
    EXPECT_EQ(lastLed(), 0x1C);

    // Closed: the boxes leave the panel alone, the panel's LEDs went off at closing.
    p.widget<QCheckBox>("chbEnable")->setChecked(false);
    // The LEDs must go dark before streaming is switched off, so the order of the last two writes
    // is checked as well.
    EXPECT_EQ(p.panel->writes().mid(p.panel->writes().size() - 2),
              (QVector<QByteArray>{ledRecord(0), streamingRecord(false)}));
    p.panel->clearWrites();
    p.widget<QCheckBox>("chbKeyLed")->setChecked(false);
    p.widget<QCheckBox>("chbEncoderLed")->setChecked(false);
    EXPECT_TRUE(p.panel->writes().isEmpty());
}

TEST(Velkor2Plugin, MicrophoneProcessingMonitorAndKeyerRecords)
{
    Plugin p;
    p.load();
    // Returns the writes since the last call and forgets them, so each check below sees only what
    // its own step caused.
    auto takeWrites = [&] {
        QVector<QByteArray> w = p.panel->writes();
        p.panel->clearWrites();
        return w;
    };

    // Changed while closed: nothing now, the value at opening.
    p.widget<QSpinBox>("sbAgcGain")->setValue(30);
    EXPECT_TRUE(p.panel->writes().isEmpty());
    p.widget<QCheckBox>("chbEnable")->setChecked(true);
    ASSERT_TRUE(waitFor([&] { return p.panel->isOpen(); }, 10000));
    QCoreApplication::processEvents();
    // Index 6 is the gain control record in the opening order. It already carries 30, so the value
    // set while closed was kept by the panel object.
    EXPECT_EQ(takeWrites().mid(6, 1), QVector<QByteArray>{agcRecord(30, false)});

    // Monitor volume: report 21 and byte 1 of the keyer record.
    struct Volume { double v; unsigned report; unsigned cw; };
    // Volumes are limited to 0..1, scaled to each record's own range and cut off: 0.5 gives 127 of
    // 255 and 63 of 127. The last entry, 2.0, brings the volume back to full, which the later
    // pageCw() records rely on.
    for (const Volume& c : {Volume{1.0, 255, 127}, Volume{0.5, 127, 63}, Volume{-0.2, 0, 0},
                            Volume{2.0, 255, 127}}) {
        emit p.manager.monVolumeChanged(c.v);
        CwRecord cw = pageCw();
        cw.volume = c.cw;
        EXPECT_EQ(takeWrites(), (QVector<QByteArray>{volumeRecord(c.report), cwRecord(cw)})) << c.v;
    }

    // "Mon. in TX" follows transmission; "Monitor" keeps it on.
    p.widget<QCheckBox>("chbMonInTX")->setChecked(true);
    // Nothing is transmitting yet, so checking the box sends "off".
    EXPECT_EQ(takeWrites(), QVector<QByteArray>{monitorRecord(false)});
    p.manager.transmit(0, true);
    // The LED record comes before the monitor record when transmission changes.
    EXPECT_EQ(takeWrites(), (QVector<QByteArray>{ledRecord(0x02), monitorRecord(true)}));
    p.manager.transmit(0, false);
    EXPECT_EQ(takeWrites(), (QVector<QByteArray>{ledRecord(0x00), monitorRecord(false)}));
    p.widget<QCheckBox>("chbMonEnable")->setChecked(true);
    p.manager.transmit(0, true);
    p.manager.transmit(0, false);
    // With "Monitor" checked, the end of transmission sends "on" again instead of switching the
    // monitor off.
    EXPECT_EQ(takeWrites(), (QVector<QByteArray>{monitorRecord(true), ledRecord(0x02), monitorRecord(true),
                                                 ledRecord(0x00), monitorRecord(true)}));

    // An equal keyer record writes nothing; a changed one is sent whole.
    emit p.manager.cwParamChanged(p.manager.cwParam());
    EXPECT_TRUE(takeWrites().isEmpty());
    SDR::CwParam param = p.manager.cwParam();
    // 0x119 is 281, and its low 8 bits are 0x19, or 25.
    param.speed = 0x119; // low 8 bits go out
    param.typeB = true;
    param.revPaddle = true;
    param.pitch = 600;
    emit p.manager.cwParamChanged(param);
    CwRecord cw = pageCw();
    cw.speed = 0x19;
    // typeB turns the mode from 30 to 0. The fields not changed above keep the values of pageCw().
    cw.mode = 0;
    cw.reverse = 1;
    cw.pitch = 600;
    EXPECT_EQ(takeWrites(), QVector<QByteArray>{cwRecord(cw)});

    // One field changes, the others keep their values.
    p.widget<QDoubleSpinBox>("sbCompressorRatio")->setValue(2.5);
    // The threshold of -20 comes from the page's start values, sent at opening. A new ratio must
    // not reset it.
    EXPECT_EQ(takeWrites(), QVector<QByteArray>{compressorRecord(2.5f, -20, false)});
    p.widget<QCheckBox>("chbLowpass")->setChecked(true);
    p.widget<QSpinBox>("sbLpf")->setValue(2400);
    // The first record still has 3000 Hz, as the box was checked before the frequency changed.
    EXPECT_EQ(takeWrites(), (QVector<QByteArray>{lowpassRecord(3000, true), lowpassRecord(2400, true)}));

    // The VOX box sets the audio server's level.
    auto levels = std::make_shared<LevelListener>();
    // The listener is attached only around the change, so levels announced earlier do not count.
    p.server().addListener(levels);
    p.widget<QSpinBox>("sbVoxThreshold")->setValue(-44);
    p.server().removeListener(levels);
    EXPECT_EQ(levels->levels, QVector<float>{-44.0f});
}

// Saves with one plug-in object and loads with another, so only the file can carry the values
// across. Between the two, some entries are replaced by values the page cannot use.
TEST(Velkor2Plugin, SettingsComeBackAsWritten)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("options.ini");
    {
        // The scope ends before the second plug-in is made, and the QSettings object writes its
        // data to the file when it is destroyed.
        Plugin p(false);
        p.load();
        QSettings ini(file, QSettings::IniFormat);
        ini.setValue("Velkor2_0/Velkor2/Button16", 62);
        ini.setValue("Velkor2_0/Velkor2/Dial2", 9);
        // Read before the boxes are set, as reading also sets the boxes and would overwrite them.
        p.plugin->readSettings(&ini); // the assignments
        for (const char* box : {"chbUseIf", "chbUseIf_Rit", "chbUseIf_Xit", "chbVfoB", "chbKeyLed",
                                "chbEncoderLed", "chbAdaptive", "chbFine", "chbDTR", "chbRTS",
                                "chbMonEnable", "chbMonInTX", "chbLowpass", "chbNoiseGate",
                                "chbCompressor", "chbAgc"})
            p.widget<QCheckBox>(box)->setChecked(true);
        p.widget<QCheckBox>("chbSoundOut")->setChecked(false);
        p.widget<QComboBox>("cbPttTransfer")->setCurrentIndex(2);
        p.widget<QSpinBox>("sbVoxThreshold")->setValue(-50);
        p.widget<QSpinBox>("sbLpf")->setValue(4000);
        p.widget<QSpinBox>("sbNoiseGateThreshold")->setValue(-60);
        p.widget<QDoubleSpinBox>("sbCompressorRatio")->setValue(7.5);
        p.widget<QSpinBox>("sbCompressorThreshold")->setValue(-30);
        p.widget<QSpinBox>("sbAgcGain")->setValue(40);
        p.plugin->writeSettings(&ini);
    }
    QSettings ini(file, QSettings::IniFormat);
    ini.beginGroup("Velkor2_0/Velkor2");
    // "Enable" is written too, though it was left off.
    const QStringList order{"Enable", "UseIF", "UseIFasRIT", "UseIFasXIT", "EnableVFOB", "KeyLed",
                            "EncoderLed", "SoundOut", "Adaptive", "Fine", "PttTransfer",
                            "SerialPortEnable", "SerialPortDtr", "SerialPortRts", "SerialPortName",
                            "VoxThreshold", "MonEnable", "MonInTx", "LpfEnable", "LpfFreq",
                            "NoiseGateEnable", "NoiseGateThreshold", "CompressorEnable",
                            "CompressorRatio", "CompressorThreshold", "AgcEnable", "AgcGain"};
    for (const QString& key : order)
        EXPECT_TRUE(ini.contains(key)) << key.toStdString();
    // The port name is stored as a byte array, and the unusable name set below keeps that type.
    EXPECT_EQ(ini.value("SerialPortName").type(), QVariant::ByteArray);
    EXPECT_EQ(ini.value("Button16").toInt(), 62);
    // Keys without a function are written as 0.
    EXPECT_EQ(ini.value("Button0").toInt(), 0);
    EXPECT_EQ(ini.value("Dial2").toInt(), 9);
    // An index past the last entry and a port that does not exist: both must be turned down
    // without disturbing the rest.
    ini.setValue("PttTransfer", 5);
    ini.setValue("SerialPortName", QByteArray("/dev/velkor2-no-such-port"));
    // The group must be left first, as readSettings looks for the full path from the top of the
    // file.
    ini.endGroup();

    Plugin p(false);
    p.load();
    auto* ports = p.widget<QComboBox>("cbPortName");
    // Which ports exist depends on the machine, so the test compares with the index before reading
    // instead of a fixed one.
    const int portBefore = ports->currentIndex();
    p.plugin->readSettings(&ini);
    for (const char* box : {"chbUseIf", "chbUseIf_Rit", "chbUseIf_Xit", "chbVfoB", "chbKeyLed",
                            "chbEncoderLed", "chbAdaptive", "chbFine", "chbDTR", "chbRTS",
                            "chbMonEnable", "chbMonInTX", "chbLowpass", "chbNoiseGate",
                            "chbCompressor", "chbAgc"})
        EXPECT_TRUE(p.widget<QCheckBox>(box)->isChecked()) << box;
    EXPECT_FALSE(p.widget<QCheckBox>("chbSoundOut")->isChecked());
    EXPECT_FALSE(p.widget<QCheckBox>("chbEnable")->isChecked());
    // The unusable index 5 leaves the box on its first entry, not on the 2 that was saved earlier.
    EXPECT_EQ(p.widget<QComboBox>("cbPttTransfer")->currentIndex(), 0); // 5: not an entry
    EXPECT_EQ(ports->currentIndex(), portBefore);
    EXPECT_EQ(p.widget<QSpinBox>("sbVoxThreshold")->value(), -50);
    EXPECT_EQ(p.widget<QSpinBox>("sbLpf")->value(), 4000);
    EXPECT_EQ(p.widget<QSpinBox>("sbNoiseGateThreshold")->value(), -60);
    EXPECT_DOUBLE_EQ(p.widget<QDoubleSpinBox>("sbCompressorRatio")->value(), 7.5);
    EXPECT_EQ(p.widget<QSpinBox>("sbCompressorThreshold")->value(), -30);
    EXPECT_EQ(p.widget<QSpinBox>("sbAgcGain")->value(), 40);
    // The captions show that assignments 62 and 9 survived writing and reading, again with widget
    // numbers one above the keys in the file.
    EXPECT_EQ(p.widget<QPushButton>("pbFunc17")->text(), "FINE");
    EXPECT_EQ(p.widget<QPushButton>("pbDial3")->text(), "IF");
}
