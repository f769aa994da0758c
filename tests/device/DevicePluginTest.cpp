/*
 * Loads the Marlet2DX plug-in as a host would and checks what it shows at each stage of its life:
 * identity and capabilities after load(), option pages and audio sources after init(), and their
 * release at shutdown(). Tests that need just the constructed object call load(), the others go
 * straight to init(). The log and voice-folder tests prepare the configuration directory first,
 * because the plug-in looks there while it is constructed or initialised. The spdlog registry is
 * shared by test and plug-in, so a logger registered by one is seen by the other.
 */
#include "DevicePluginFixture.h"

#include "AmateurRegion.h"
#include "DeviceFunctionsAbstract.h"
#include "ScriptedPrompts.h"

#include <QComboBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QTabWidget>
#include <QTextStream>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

using namespace devicetest;

namespace {

QString logPath()
{
    return configDirectory() + QStringLiteral("/logfile.log");
}

// A file that cannot be opened gives an empty string, so a missing log fails the checks for
// expected text.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST(Marlet2dxPlugin, IdentityAndCapabilitiesBeforeInit)
{
    Plugin p;
    p.load();
    // The loader has one root object, so asking again must give the same pointer and not a second
    // device.
    EXPECT_EQ(p.loader.instance(), p.root);
    EXPECT_STREQ(p.root->metaObject()->className(), "Marlet2DX");
    const QJsonObject meta = p.loader.metaData();
    EXPECT_EQ(meta.value("IID").toString(), "Korvane.Vantrel2.plugin");
    const QJsonObject data = meta.value("MetaData").toObject();
    EXPECT_EQ(data.value("name").toString(), "Marlet2dx");
    EXPECT_EQ(data.value("version").toString(), "0.0.1");
    EXPECT_TRUE(data.value("dependencies").toArray().isEmpty());
    EXPECT_EQ(p.device->name(), "Marlet2DX");
    // QMetaType::type() gives 0 for an unknown name. Loading alone must register these types,
    // which queued signals need to carry them.
    for (const char* type : {"SDR::CwParam", "TransceiverMarlet2", "QHostAddress"})
        EXPECT_NE(QMetaType::type(type), 0) << type;

    DeviceFunctionsAbstract* f = p.device->functions();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->receiverCount(), 2);
    EXPECT_EQ(f->transmitterCount(), 1);
    EXPECT_EQ(f->sampleRates(), (QList<double>{39062.5, 78125, 156250, 312500}));
    EXPECT_EQ(f->agcNames(), (QStringList{"Off", "Long", "Slow", "Med", "Fast", "User"}));
    EXPECT_EQ(f->preampNames(), (QStringList{"-20dB", "-10dB", "0dB", "+10dB"}));
    const auto modulations = f->modulations();
    ASSERT_EQ(modulations.size(), 11);
    EXPECT_EQ(modulations[7].name, "WFM");
    // The position in the list is not the modulation's number: entry 7 carries 9, so the number
    // has to be read from the entry.
    EXPECT_EQ(modulations[7].modulation, 9);
    QStringList mics;
    for (const auto& m : f->microphones())
        mics << m.name;
    EXPECT_EQ(mics, (QStringList{"Mic 1", "Mic 2", "Mic PC"}));

    // The band plan the test's itu.ini fixes, less the 70 cm band.
    AmateurRegion plan;
    QStringList expected;
    // Disabled bands are left out as well, and the order of the plan is kept because the lists are
    // compared entry by entry.
    for (int id : plan.bands())
        if (id != AmateurRegion::Band07M && plan.band(id).enabled)
            expected << plan.band(id).name;
    QStringList bands;
    for (const auto& b : f->amateurBands())
        bands << b.name;
    EXPECT_EQ(bands, expected);
    ASSERT_FALSE(bands.isEmpty());
    // Fixed names as a second check: the comparison above would also pass if both lists came from
    // a wrong plan.
    EXPECT_EQ(bands.first(), "160M");
    EXPECT_EQ(bands.last(), "2M");
    EXPECT_FALSE(bands.contains("0.7M"));

    // Nothing of the graph exists before init, and shutdown then is harmless.
    EXPECT_FALSE(p.device->isOpen());
    EXPECT_EQ(p.device->rxSpectrumData(0).count, 0u);
    p.device->shutdown();
    EXPECT_EQ(p.sound.sets, 0);
}

TEST(Marlet2dxPlugin, ProgramLogSurvivesTheConstruction)
{
    QDir().mkpath(configDirectory());
    // Registered under this name before the plug-in loads, as a running program would have done;
    // the plug-in must take this logger over and not create its own.
    auto programLog = std::make_shared<spdlog::logger>(
        "Vantrel2", std::make_shared<spdlog::sinks::basic_file_sink_mt>(logPath().toStdString()));
    spdlog::register_logger(programLog);
    programLog->info("program started");
    programLog->flush();

    Plugin p;
    p.load();
    // The same pointer means the logger was kept. The file check below adds that its earlier
    // content was not truncated either.
    EXPECT_EQ(spdlog::get("Vantrel2"), programLog);
    programLog->info("after the plug-in");
    // Flushed because the file is read while the sink still holds it open.
    programLog->flush();
    const QString text = readAll(logPath());
    EXPECT_TRUE(text.contains("program started")) << text.toStdString();
    EXPECT_TRUE(text.contains("after the plug-in")) << text.toStdString();
    // The registry outlives the test, and a logger left in it would break the test that expects
    // none.
    spdlog::drop_all();
}

TEST(Marlet2dxPlugin, AloneItReplacesTheLogAndLogsWithItsPattern)
{
    QDir().mkpath(configDirectory());
    {
        // The block closes the old log before the plug-in opens the same path.
        QFile old(logPath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("a log of an earlier run\n");
    }
    // A precondition: with a logger already registered the plug-in would keep it, and this test
    // would check the wrong case.
    ASSERT_EQ(spdlog::get("Vantrel2"), nullptr);
    Plugin p;
    p.load();
    auto logger = spdlog::get("Vantrel2");
    ASSERT_NE(logger, nullptr);
    EXPECT_EQ(spdlog::default_logger(), logger);
    logger->info("hello from the test");
    logger->flush();
    const QString text = readAll(logPath());
    EXPECT_FALSE(text.contains("earlier run"));
    // The time in the pattern has a colon before the milliseconds too, such as 12:34:56:789. This
    // match also shows that the log was really read, which the check for the absent old text
    // cannot.
    EXPECT_TRUE(QRegularExpression("\\[thread \\d+ , time \\d\\d:\\d\\d:\\d\\d:\\d\\d\\d\\] hello from the test")
                    .match(text)
                    .hasMatch())
        << text.toStdString();
}

// Runs one initialisation and checks the page count, the seventh page and the tone group for the
// given kind of user, then shuts down twice, because a repeated shutdown must do no harm.
void expectAdministratorPage(bool administrator)
{
    Plugin p;
    p.init(administrator);
    auto* tabs = p.find<QTabWidget>("tabWidget");
    ASSERT_NE(tabs, nullptr);
    auto* page = p.find<QWidget>("tabKorvane_3");
    ASSERT_NE(page, nullptr);
    auto* tone = p.find<QGroupBox>("gbTone_3");
    ASSERT_NE(tone, nullptr);
    EXPECT_EQ(tabs->count(), administrator ? 7 : 6);
    // Without administrator rights the page is taken out of the tabs, giving -1, but the widget
    // still exists, as the find above shows.
    EXPECT_EQ(tabs->indexOf(page), administrator ? 6 : -1);
    // isHidden() tells whether the group itself was hidden; isVisible() would also be false just
    // because the window is never shown.
    EXPECT_EQ(tone->isHidden(), !administrator);
    EXPECT_EQ(p.find<QComboBox>("cbSampleRate")->count(), 4);
    p.device->shutdown();
    p.device->shutdown();
}

TEST(Marlet2dxPlugin, InitWithoutAdministratorRemovesTheSeventhPageAndTheToneGroup)
{
    expectAdministratorPage(false);
}

TEST(Marlet2dxPlugin, InitAsAdministratorKeepsEveryPage)
{
    expectAdministratorPage(true);
}

TEST(Marlet2dxPlugin, InitFeedsTheOutputsAndShutdownEmptiesThem)
{
    Plugin p;
    p.init();
    ASSERT_EQ(p.vacs.list.size(), 2u);
    ASSERT_EQ(p.lineOuts.list.size(), 2u);
    ASSERT_TRUE(p.sound.source);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(p.vacs.list[i]->source) << i;
        EXPECT_TRUE(p.lineOuts.list[i]->source) << i;
        // Not started: silence, without touching anything released.
        p.vacs.list[i]->pull();
        p.lineOuts.list[i]->pull();
    }
    p.sound.pull();

    // The options leave the host's widget tree, so the host's death cannot delete them twice.
    ASSERT_NE(p.find<QWidget>("tabWidget"), nullptr);
    p.device->shutdown();
    // The host's tree no longer holds the options after shutdown, although the host itself still
    // exists.
    EXPECT_EQ(p.find<QWidget>("tabWidget"), nullptr);
    EXPECT_FALSE(p.sound.source);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(p.vacs.list[i]->source) << i;
        EXPECT_FALSE(p.lineOuts.list[i]->source) << i;
    }
    // The host is destroyed here, while the plug-in is still loaded, so a widget owned by both
    // sides would be deleted twice at this point.
    p.host.reset();
}

TEST(Marlet2dxPlugin, InitWithoutLayoutStillBuildsTheGraph)
{
    Plugin p;
    // The second argument leaves out the layout: no option pages appear, but the sound source and
    // the spectrum data must exist all the same.
    p.init(false, false);
    EXPECT_EQ(p.find<QWidget>("tabWidget"), nullptr);
    EXPECT_TRUE(p.sound.source);
    EXPECT_GT(p.device->rxSpectrumData(1).count, 0u);
    // An index past the two receivers gives an empty result, while receiver 1 has data.
    EXPECT_EQ(p.device->rxSpectrumData(2).count, 0u);
}

TEST(Marlet2dxPlugin, CwParametersAreStoredOnlyWhenTheyDiffer)
{
    Plugin p;
    p.init();
    EXPECT_EQ(p.device->cwParam(), SDR::CwParam());
    EXPECT_EQ(p.device->cwParam().pitch, 700);
    // Two fields differ from the defaults and the rest stay as they are; the comparison below
    // covers the whole structure.
    SDR::CwParam param;
    param.pitch = 650;
    param.speed = 24;
    p.device->setCwParam(param);
    EXPECT_EQ(p.device->cwParam(), param);
}

TEST(Marlet2dxPlugin, AQuestionInsideThePluginReachesTheTestsPrompts)
{
    // A file where the voice folder should be: neither recorder can open its file.
    QDir().mkpath(configDirectory());
    // A plain file with the folder's name keeps the folder from being created, so opening a
    // recording inside it has to fail.
    QFile blocker(configDirectory() + QStringLiteral("/voice"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    Plugin p;
    p.init();
    const auto asked = vtr::test::scriptedPrompts().asked();
    // One notice for each of the two recorders, both raised during init().
    ASSERT_EQ(asked.size(), 2u);
    for (const auto& notice : asked) {
        EXPECT_EQ(notice.dialog, vtr::test::ScriptedPrompts::Dialog::Notice);
        EXPECT_EQ(notice.text, "The voice recording cannot be written: folder missing.\nFolder: "
                                   + configDirectory() + "/voice");
    }
    // Removed so that tests running later can create the voice folder again.
    QFile::remove(blocker.fileName());
}
