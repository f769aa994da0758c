#include "MainWindowFixture.h"

#include "Bridge.h"
#include "CatLoader.h"
#include "ConfigDirectory.h"
#include "CwKeyControl.h"
#include "CwWarning.h"
#include "DeviceControl.h"
#include "Manager.h"
#include "MemoryPanel.h"
#include "PanBandScope.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "SensorsControl.h"
#include "SettingsWorkingCopy.h"
#include "SoundOut.h"
#include "SoundOutStatusbar.h"
#include "TrafficManager.h"
#include "VelkorLoader.h"
#include "VolumeMenu.h"
#include "VtrDockWidget.h"
#include "vtrBandScope.h"
#include "vtrCommand.h"
#include "vtrOptions.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMetaType>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSplitter>
#include <QTableWidget>
#include <QThread>
#include <QWidgetAction>

using namespace mainwindowtest;

namespace {

QString optionsFile(const QString& name = QStringLiteral("options.ini"))
{
    return configDirectory() + QLatin1Char('/') + name;
}

// Starts each case from no settings at all.
void clearSettings()
{
    SettingsWorkingCopy::resolve();
    SettingsWorkingCopy::removeFiles();
    QDir().mkpath(configDirectory());
}

void writeCurrentDevice(const QString& file, const QVariant& value)
{
    QSettings settings(file, QSettings::IniFormat);
    settings.clear();
    if (value.isValid())
        settings.setValue(QStringLiteral("Devices/currentDevice"), value);
    settings.sync();
}

} // namespace

// --- Device choice --------------------------------------------------------------------------

struct DeviceChoice
{
    const char* name;
    int devices;
    QVariant saved;
    int selected; // the selector's current index
};

class DeviceChoiceTest : public MainWindowTest, public ::testing::WithParamInterface<DeviceChoice>
{
};

TEST_P(DeviceChoiceTest, SavedIndexSelectsTheDevice)
{
    const DeviceChoice& c = GetParam();
    for (int i = 0; i < c.devices; ++i)
        folder.recording("device", "RecordingDevice", QStringLiteral("Device%1").arg(i));
    clearSettings();
    writeCurrentDevice(optionsFile(), c.saved);

    vtrMainWindow& w = build();
    EXPECT_EQ(w.selectedDevice(), 0);
    EXPECT_EQ(w.deviceControl()->selector()->currentIndex(), c.selected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeviceChoiceTest,
    ::testing::Values(DeviceChoice{"Absent", 1, QVariant(), 0}, DeviceChoice{"OneWithOneDevice", 1, 1, 0},
                      DeviceChoice{"OneWithTwoDevices", 2, 1, 1}, DeviceChoice{"Negative", 2, -1, 0},
                      DeviceChoice{"NotANumber", 2, QStringLiteral("x"), 0}),
    [](const ::testing::TestParamInfo<DeviceChoice>& info) { return std::string(info.param.name); });

// The choice is saved to the working copy of the window's file; a complete working copy wins.
TEST_F(MainWindowTest, DeviceChoiceReadsAValidWorkingCopy)
{
    folder.recording("device", "RecordingDevice", "Device0");
    folder.recording("device", "RecordingDevice", "Device1");
    clearSettings();
    writeCurrentDevice(optionsFile(), 0);
    SettingsWorkingCopy::resolve();
    {
        std::unique_ptr<QSettings> copy = SettingsWorkingCopy::openForWriting();
        copy->setValue(QStringLiteral("Devices/currentDevice"), 1);
        SettingsWorkingCopy::commit(*copy);
    }
    vtrMainWindow& w = build();
    EXPECT_EQ(w.deviceControl()->selector()->currentIndex(), 1);
}

TEST(SettingsFileChoice, FirstArgumentOfFiveOrMoreEndingInIniWins)
{
    QDir().mkpath(configDirectory());
    QFile::remove(optionsFile("x.ini"));
    QFile::remove(optionsFile("y.ini"));
    const struct
    {
        QStringList arguments;
        QString chosen;
    } cases[] = {
        {{"Vantrel2"}, QString()},
        {{"Vantrel2", ".ini"}, QString()},
        {{"Vantrel2", "X.INI"}, QString()},
        {{"Vantrel2", "x.ini"}, "x.ini"},
        {{"Vantrel2", ".ini", "X.INI", "y.ini", "x.ini"}, "y.ini"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vtrMainWindow::chooseSettingsFile(c.arguments), c.chosen) << c.arguments.join(' ').toStdString();
    // A missing file is made empty.
    EXPECT_TRUE(QFileInfo(optionsFile("x.ini")).isFile());
    EXPECT_EQ(QFileInfo(optionsFile("y.ini")).size(), 0);
}

TEST_F(MainWindowTest, WithoutADeviceNothingReadsOne)
{
    clearSettings();
    Korvane::RpxTrxState* rpx = RpxManager::instance()->trxState();
    rpx->setDevice(QStringLiteral("kept"));
    vtrMainWindow& w = build();
    EXPECT_EQ(w.selectedDevice(), -1);
    EXPECT_EQ(w.deviceControl()->selector()->count(), 0);
    EXPECT_EQ(w.bandScope()->bandScope->device, nullptr);
    EXPECT_EQ(w.manager()->sampleRateCount(), 0u);
    EXPECT_EQ(CwKeyControl::instance()->device(), nullptr);
    EXPECT_EQ(rpx->deviceName(), QStringLiteral("kept"));
    EXPECT_TRUE(w.manager()->receiveOnly);
    EXPECT_TRUE(w.volumeMenu()->receiveOnly());
}

TEST_F(MainWindowTest, TheFirstDeviceGoesToTheKeyAndTheSelectedOneToTheBandScope)
{
    folder.recording("device", "RecordingDevice", "Device0");
    folder.recording("device", "RecordingDevice", "Device1");
    clearSettings();
    writeCurrentDevice(optionsFile(), 1);
    vtrMainWindow& w = build();
    const QList<DeviceAbstract*>& devices = w.deviceControl()->devices();
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(CwKeyControl::instance()->device(), devices.first());
    EXPECT_EQ(w.bandScope()->bandScope->device, w.deviceControl()->deviceFunctions());
    EXPECT_EQ(RpxManager::instance()->trxState()->deviceName(), QStringLiteral("Device1"));
}
