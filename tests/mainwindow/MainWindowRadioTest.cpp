// The window with the built radio plug-in, switched on against the simulated radio on loopback:
// what the radio hears of one change made in the program.
#include "MainWindowFixture.h"

#include "DeviceAbstract.h"
#include "DeviceControl.h"
#include "LogCapture.h"
#include "Manager.h"
#include "SMeter.h"
#include "ScriptedPrompts.h"
#include "SensorsControl.h"
#include "SimRadio.h"
#include "SimRadioPorts.h"
#include "SimStream.h"
#include "TestEnv.h"
#include "vtrReceiverWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QtEndian>

using namespace mainwindowtest;
using vtr::sim::SimRadio;
using vtr::sim::SimStream;
using vtr::test::waitFor;

namespace {

class MainWindowRadioTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        clearSettings();
        folder.built("device", "Marlet2dx");
    }
    // The radio on a loopback address of the case's own (the cases may run at once) and free
    // ports, the preferred ones when free (two builds may run the cases at once).
    void startRadio(const char* address, quint16 preferredPort)
    {
        m_address = QString::fromLatin1(address);
        m_port = vtr::test::startRadioOnFreePorts(radio, &stream, QHostAddress(m_address), preferredPort);
        ASSERT_NE(m_port, 0) << radio.bindError().toStdString();
        radio.setCommandObserver(vtr::sim::followCommands(stream));
    }
    void TearDown() override
    {
        if (window && power() && power()->isChecked())
            power()->click();
        MainWindowTest::TearDown();
        radio.setCommandObserver(nullptr);
        stream.setStreaming(false);
        stream.stop();
        radio.stop();
    }

    QPushButton* power() const { return window->findChild<QPushButton*>(QStringLiteral("ButtonPower")); }
    // A checkable button of receiver window 0 by its text.
    QPushButton* checkable(const char* text) const
    {
        for (QPushButton* b : window->receiverWindows().value(0)->findChildren<QPushButton*>())
            if (b->text() == QLatin1String(text) && b->isCheckable())
                return b;
        return nullptr;
    }
    // What was sent so far is at the radio once a later change is: the power amplifier switched
    // on and off again.
    void allSentArrived()
    {
        const int paSwitches = count(0x24);
        for (int i = 0; i < 2; ++i)
            window->findChild<QPushButton*>(QStringLiteral("ButtonPA"))->click();
        ASSERT_TRUE(waitFor([&] { return count(0x24) >= paSwitches + 2; }, 20000));
    }
    // Switched on, with the start's deferred state push (which alone sends the VOX switch) done
    // and at the radio.
    void switchOnAndSettle(vtrMainWindow& w)
    {
        struct StatePush : CommandDecoder
        {
            explicit StatePush(vtrCommand* command) : CommandDecoder(command)
            {
                on(&vtrCommand::sTxVox, [this](quint32 trx, bool) { windows << trx; });
            }
            QSet<quint32> windows;
        } pushed(w.command());
        ASSERT_NO_FATAL_FAILURE(switchOn(w));
        ASSERT_TRUE(waitFor([&] { return pushed.windows.size() == w.receiverWindows().size(); }, 20000));
        ASSERT_NO_FATAL_FAILURE(allSentArrived());
    }
    // The transmit frequencies the radio received, in hertz, from entry 'from' on.
    QList<double> transmitFrequencies(int from = 0) const
    {
        QList<double> out;
        for (const auto& r : radio.requests(SimRadio::kRunning, 0x09).mid(from))
            if (r.data.size() >= 26)
                out << double(qFromLittleEndian<qint64>(r.data.constData() + 18)) * 0.1;
        return out;
    }
    int count(quint16 code) const { return radio.count(SimRadio::kRunning, code); }

    // The window pointed at the simulated radio and switched on. The radio answers the start
    // command within 30 ms or the start fails; a busy machine gets two more tries.
    void switchOn(vtrMainWindow& w)
    {
        DeviceAbstract* device = w.deviceControl()->selected();
        ASSERT_NE(device, nullptr);
        auto* address = w.deviceControl()->findChild<QLineEdit*>(QStringLiteral("leSdrAddr"));
        auto* port = w.deviceControl()->findChild<QSpinBox*>(QStringLiteral("sbPort"));
        ASSERT_TRUE(address && port);
        address->setText(m_address);
        port->setValue(m_port);
        for (int attempt = 0; attempt < 3; ++attempt) {
            power()->click();
            if (power()->isChecked() && waitFor([&] { return device->isStart(); }, 10000))
                return;
            if (power()->isChecked())
                power()->click();
            // The failed try's complaint and question.
            WarningTrap::take();
            vtr::test::scriptedPrompts().clear();
        }
        FAIL() << "the radio did not start";
    }

    SimStream stream;
    SimRadio radio;
    QString m_address;
    quint16 m_port = 0;
};

} // namespace

// A band chosen on the receiver window's buttons sends the new band's transmit frequency once; a
// preamplifier step chosen in the window (which the manager echoes) or announced by the manager
// reaches the radio once. Each change is followed by one that reaches the radio after it, so a
// repeat sent late is counted as well.
TEST_F(MainWindowRadioTest, EachChangeReachesTheRadioOnce)
{
    ASSERT_NO_FATAL_FAILURE(startRadio("127.0.0.160", 50161));
    vtrMainWindow& w = build();
    ASSERT_EQ(w.preampActions().size(), 4);
    ASSERT_NO_FATAL_FAILURE(switchOnAndSettle(w));
    QPushButton* band = checkable("20M");
    ASSERT_NE(band, nullptr);
    ASSERT_FALSE(band->isChecked());

    const int txFrequencies = count(0x09);
    const int preamps = count(0x05);
    band->click();
    ASSERT_TRUE(band->isChecked());
    ASSERT_TRUE(waitFor([&] { return count(0x09) > txFrequencies; }, 20000));

    // The window's own step, then the manager's.
    const int first = (checkedPreamp() + 1) % 4;
    child<QPushButton>("ButtonPreampSwitch")->click();
    EXPECT_EQ(checkedPreamp(), first);
    ASSERT_TRUE(waitFor([&] { return count(0x05) > preamps; }, 20000));
    EXPECT_EQ(count(0x09), txFrequencies + 1) << "transmit frequencies sent for one band change";
    for (double hz : transmitFrequencies(txFrequencies))
        EXPECT_TRUE(hz >= 14000000.0 && hz <= 14350000.0) << "a transmit frequency off the new band: " << hz;
    const int second = (first + 1) % 4;
    w.manager()->setPreamp(uint(second));
    EXPECT_EQ(checkedPreamp(), second);

    const int stops = count(0x02);
    power()->click();
    ASSERT_TRUE(waitFor([&] { return count(0x02) > stops; }, 20000));
    QList<quint32> steps;
    for (const auto& r : radio.requests(SimRadio::kRunning, 0x05).mid(preamps))
        steps << (r.data.size() >= 22 ? qFromLittleEndian<quint32>(r.data.constData() + 18) : 0xFFu);
    EXPECT_EQ(steps, (QList<quint32>{quint32(first), quint32(second)})) << "one command per step";
}

// A band whose mode differs from the current one: the radio, which works out its transmit
// frequency for the mode at once, is never given one on the old band.
TEST_F(MainWindowRadioTest, ABandOfAnotherModeNeverTransmitsOnTheOldBand)
{
    ASSERT_NO_FATAL_FAILURE(startRadio("127.0.0.162", 50181));
    vtrMainWindow& w = build();
    ASSERT_NO_FATAL_FAILURE(switchOnAndSettle(w));
    QPushButton* usb = checkable("USB");
    QPushButton* band = checkable("20M");
    ASSERT_TRUE(usb && band);
    usb->click();
    ASSERT_NO_FATAL_FAILURE(allSentArrived());

    const int from = count(0x09);
    band->click();
    ASSERT_TRUE(waitFor([&] { return count(0x09) > from; }, 20000));
    ASSERT_NO_FATAL_FAILURE(allSentArrived());
    const QList<double> sent = transmitFrequencies(from);
    ASSERT_FALSE(sent.isEmpty());
    for (double hz : sent)
        EXPECT_TRUE(hz >= 14000000.0 && hz <= 14350000.0) << "a transmit frequency off the new band: " << hz;
}

// A stream the radio stops sending: the watchdog gives up, the radio gets its stop, and the power
// button goes off; the operator is told why (in the log too) and the meters and read-outs fall
// back to no signal; the next press starts the radio again.
TEST_F(MainWindowRadioTest, ALostStreamSwitchesThePowerOff)
{
    ASSERT_NO_FATAL_FAILURE(startRadio("127.0.0.161", 50171));
    vtrMainWindow& w = build();
    ASSERT_NO_FATAL_FAILURE(switchOn(w));
    DeviceAbstract* device = w.deviceControl()->selected();
    SensorsControl* sensors = SensorsControl::instance();
    // A carrier where the receiver listens, and a transmitter's readings.
    stream.setSignal(0, {vtr::sim::SimSignal::Carrier, 1899000.0, 0.03, 0.0});
    stream.setSensors({25, 138, 41.0f, 30.0f, 1.5f, 45.0f});
    ASSERT_TRUE(waitFor([&] { return stream.answers(0xFFFE).size() >= 10 && sensors->powerPeak() > 40.0f
                                     && sensors->rxDbm(0, 0) > -120.0f; }, 20000))
        << sensors->powerPeak() << " W, " << sensors->rxDbm(0, 0) << " dBm";
    vtr::test::scriptedPrompts().clear();
    vtr::test::LogCapture log;

    const int stops = count(0x02);
    stream.setStreaming(false);
    ASSERT_TRUE(waitFor([&] { return !power()->isChecked(); }, 20000)) << "the power button stayed on";
    EXPECT_TRUE(waitFor([&] { return count(0x02) > stops; }, 20000));
    EXPECT_FALSE(device->isStart());
    EXPECT_FALSE(device->isOpen());

    const QString told = QStringLiteral("The radio's stream was lost; the radio was switched off.");
    ASSERT_TRUE(waitFor([&] { return !vtr::test::scriptedPrompts().asked().empty(); }, 20000));
    const auto asked = vtr::test::scriptedPrompts().asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, vtr::PromptService::Kind::Warning);
    EXPECT_EQ(asked[0].title, QStringLiteral("Vantrel2"));
    EXPECT_EQ(asked[0].text, told);
    EXPECT_EQ(log.count(told.toStdString()), 1);
    EXPECT_EQ(sensors->rxDbm(0, 0), -140.0f);
    EXPECT_EQ(sensors->powerPeak(), 0.0f);
    EXPECT_EQ(sensors->powerRms(), 0.0f);
    EXPECT_EQ(sensors->swr(), 1.0f);
    EXPECT_EQ(sensors->u(), 0.0f);
    EXPECT_EQ(sensors->temperature(), 0.0f);
    // The S-meters and the supply read-out show it at the next tick.
    for (vtrReceiverWindow* rx : w.receiverWindows()) {
        auto* smeter = rx->findChild<SMeter*>();
        ASSERT_NE(smeter, nullptr);
        EXPECT_TRUE(waitFor([&] { return smeter->rawLevel() <= -140.0f; }, 20000)) << smeter->rawLevel();
    }
    auto* voltage = sensors->readoutWidget()->findChild<QLabel*>(QStringLiteral("LabelUpit"));
    ASSERT_NE(voltage, nullptr);
    EXPECT_TRUE(waitFor([&] { return voltage->text() == QLatin1String(" U:0.0V"); }, 20000)) << voltage->text().toStdString();
    vtr::test::scriptedPrompts().clear();

    const int starts = count(0x01);
    ASSERT_NO_FATAL_FAILURE(switchOn(w));
    EXPECT_GT(count(0x01), starts);
}
