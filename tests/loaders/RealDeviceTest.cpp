// The built device plug-in loaded by the device loader, driven by the main window's command
// object against the simulated radio. One device object per process: one test.
#include "ProgramAround.h"

#include "AudioManagers.h"
#include "CalibrationRecord.h"
#include "ConfigDirectory.h"
#include "DeviceAbstract.h"
#include "DeviceControl.h"
#include "ScriptedPrompts.h"
#include "SimRadio.h"
#include "SimRadioPorts.h"
#include "SimStream.h"
#include "vtrCommand.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtEndian>

#include <memory>

using namespace loadertest;
using vtr::test::waitFor;

namespace {

// Whether the radio was told to tune to 'hz' (the command carries tenths of a hertz).
bool toldToTune(const vtr::sim::SimRadio& radio, double hz)
{
    for (const auto& r : radio.requests(vtr::sim::SimRadio::kRunning, 0x08)) {
        const QByteArray p = r.data.mid(18);
        if (p.size() >= 8 && qFromLittleEndian<quint64>(p.constData()) == quint64(hz * 10.0))
            return true;
    }
    return false;
}

} // namespace

TEST(RealDevice, OpenStartTuneStopCloseThroughTheLoader)
{
    // A fixed band plan (Germany, no 11 m, no 60 m).
    QDir().mkpath(configDirectory());
    {
        QSettings itu(configDirectory() + QStringLiteral("/itu.ini"), QSettings::IniFormat);
        itu.setValue(QStringLiteral("ITU/Country"), 82);
        itu.setValue(QStringLiteral("ITU/Band11M"), false);
        itu.setValue(QStringLiteral("ITU/Band60M"), false);
    }
    ProgramFolder program;
    program.built("device", "Marlet2dx");
    ProgramAround around;
    handAudioManagersToBridge();
    auto control = std::make_unique<DeviceControl>(false, false, &around.managerLoader, nullptr, program.root());
    ASSERT_EQ(control->deviceNames(), QStringList({"Marlet2DX"}));
    DeviceAbstract* device = control->devices().first();
    EXPECT_NE(device->qt_metacast("Marlet2DX"), nullptr);
    EXPECT_EQ(control->deviceFunctions(), device->functions());

    // The main window's command object, paired as the main window pairs it.
    vtrCommand window;
    QObject::connect(&window, &vtrCommand::sCommand, control.get(), &DeviceControl::setCmd);
    QObject::connect(control.get(), &DeviceControl::cmd, &window, &vtrCommand::setCommand);
    QSignalSpy sent(control.get(), &DeviceControl::cmd);
    auto sentTexts = [&] {
        QStringList texts;
        for (const QList<QVariant>& call : sent)
            texts << packed(call.at(0));
        return texts;
    };
    control->emitInitSignals();
    // The sample rate it reported comes back as code 11.
    EXPECT_TRUE(waitFor([&] { return sentTexts().contains("11 39062.5"); }, 10000));
    QSignalSpy stopped(control.get(), &DeviceControl::stop);
    QSignalSpy closed(&window, &vtrCommand::sClose);

    auto* address = control->findChild<QLineEdit*>("leSdrAddr");
    auto* port = control->findChild<QSpinBox*>("sbPort");
    ASSERT_TRUE(address && port);

    // No radio at the address: the failure reaches the owner.
    address->setText("127.0.0.71");
    port->setValue(50111);
    control->setLock(true);
    window.open(true);
    window.start(true);
    EXPECT_TRUE(waitFor([&] { return !stopped.isEmpty() || !closed.isEmpty(); }, 10000));
    EXPECT_TRUE(sentTexts().contains("0 0") || !stopped.isEmpty());
    if (!stopped.isEmpty()) {
        EXPECT_FALSE(stopped.first().at(0).toBool());
    }
    EXPECT_TRUE(control->selector()->isEnabled());
    window.start(false);
    window.open(false);
    vtr::test::scriptedPrompts().clear();
    stopped.clear();
    sent.clear();

    // The simulated radio with its stream.
    vtr::sim::SimRadio radio;
    vtr::sim::SimStream stream;
    radio.setUserCalibration(marlet2::calibration::writeRequest(marlet2::calibration::defaultUser()).mid(18));
    radio.setAdminCalibration(marlet2::calibration::writeRequest(marlet2::calibration::defaultAdmin()).mid(18));
    const quint16 radioPort = vtr::test::startRadioOnFreePorts(radio, &stream, QHostAddress("127.0.0.72"), 50121);
    ASSERT_NE(radioPort, 0) << radio.bindError().toStdString();
    address->setText("127.0.0.72");
    port->setValue(radioPort);
    radio.setCommandObserver(vtr::sim::followCommands(stream));

    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        stopped.clear();
        window.open(true);
        if (stopped.isEmpty())
            window.start(true);
        started = stopped.isEmpty() && device->isStart();
        if (!started) {
            window.open(false);
            vtr::test::scriptedPrompts().clear();
        }
    }
    ASSERT_TRUE(started);
    EXPECT_TRUE(device->isOpen());

    window.rxOscFreq(0, 7074000.0);
    EXPECT_TRUE(waitFor([&] { return toldToTune(radio, 7074000.0); }, 10000));
    // The running radio's notifications come back as commands: transmit allowed on transceiver 0
    // (code 9) and the transmit band filter (code 81).
    EXPECT_TRUE(waitFor([&] { return sentTexts().contains("9 0 1"); }, 5000));
    EXPECT_TRUE(sentTexts().contains("81 0 -2700 -60"));

    window.start(false);
    EXPECT_FALSE(device->isStart());
    window.open(false);
    EXPECT_FALSE(device->isOpen());
    radio.setCommandObserver(nullptr);
    stream.setStreaming(false);
    // The device is shut down by the loader while the timer still ticks.
    control.reset();
    stream.stop();
}
