#pragma once

#include "DevicePluginFixture.h"

#include "CalibrationRecord.h"
#include "HighResTimer.h"
#include "Manager.h"
#include "ScriptedPrompts.h"
#include "SensorsControl.h"
#include "SimRadio.h"
#include "SimRadioPorts.h"
#include "SimStream.h"

#include <QHostAddress>
#include <QLineEdit>
#include <QSpinBox>
#include <QtEndian>

namespace devicetest {

// The plug-in, the program's manager filled as the main window fills it, and a simulated radio
// with its stream on a loopback address of its own and free ports (the preferred ones when free).
struct Radio : Plugin
{
    explicit Radio(const char* address, quint16 preferredPort)
    {
        manager.sensors = SensorsControl::instance();
        manager.highResTimer = &timer;
        timer.startTicks();
        init();
        radio.setUserCalibration(marlet2::calibration::writeRequest(marlet2::calibration::defaultUser()).mid(18));
        radio.setAdminCalibration(marlet2::calibration::writeRequest(marlet2::calibration::defaultAdmin()).mid(18));
        const quint16 port = vtr::test::startRadioOnFreePorts(radio, &stream, QHostAddress(QString::fromLatin1(address)),
                                                              preferredPort);
        EXPECT_NE(port, 0) << radio.bindError().toStdString();
        find<QLineEdit>("leSdrAddr")->setText(QString::fromLatin1(address));
        find<QSpinBox>("sbPort")->setValue(port);
        radio.setCommandObserver(vtr::sim::followCommands(stream));
    }
    ~Radio()
    {
        radio.setCommandObserver(nullptr);
        stream.setStreaming(false);
        // Shut down while the timer still ticks the keyer.
        if (device)
            device->shutdown();
        timer.stopTicks();
        stream.stop();
    }
    // Opens and starts the radio; a start that fails is closed and tried again, twice at most.
    bool openAndStart()
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!device->open())
                return false;
            if (device->start())
                return true;
            device->close();
            vtr::test::scriptedPrompts().clear();
        }
        return false;
    }
    int tunings() const { return radio.count(vtr::sim::SimRadio::kRunning, 0x08); }
    // Whether the radio was told to tune to 'hz' (the command carries tenths of a hertz).
    bool toldToTune(double hz) const
    {
        for (const auto& r : radio.requests(vtr::sim::SimRadio::kRunning, 0x08)) {
            const QByteArray p = r.data.mid(18);
            if (p.size() >= 8 && qFromLittleEndian<quint64>(p.constData()) == quint64(hz * 10.0))
                return true;
        }
        return false;
    }

    HighResTimer timer;
    Manager manager;
    vtr::sim::SimRadio radio;
    vtr::sim::SimStream stream;
};

} // namespace devicetest
