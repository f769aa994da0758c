// Every keying source released when it goes away: for each source, key, then make the source go
// away in each way that applies, and check that what it keyed returns to receive within a bounded
// wait. The serial keyer and the microphone's VOX drive the real transmit control (the radio's
// receive command follows its state), the panels and the external rig drive the program's
// manager and its key control, an RPX client the server's shared state, and a TS-480 client the
// CAT plug-in inside the host tool, which prints the requests it passes on.
#include "TrxRig.h"

#include "CwKeyControlAbstract.h"
#include "CwKeyer.h"
#include "HighResTimer.h"
#include "KvAudioServer.h"
#include "Manager.h"
#include "ManualClock.h"
#include "MicrophoneMarlet2.h"
#include "OmniRig.h"
#include "OmniRigControl.h"
#include "OptionsTestSupport.h"
#include "PanelScript.h"
#include "RpxTestPeer.h"
#include "RpxTrxState.h"
#include "ScriptedHid.h"
#include "ScriptedOmniRig.h"
#include "ScriptedPrompts.h"
#include "ScriptedSerialPort.h"
#include "TestBridge.h"
#include "TestEnv.h"
#include "Velkor2Control.h"
#include "VelkorControl.h"
#include "VelkorOptions.h"
#include "VelkorScript.h"
#include "vtrCommand.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace {

using vtr::test::waitFor;

// The last state of every request a key control was given, from any thread.
class KeyStates : public CwKeyControlAbstract
{
public:
    void setKey(uint t, uint src, bool key) override { set(QStringLiteral("key %1 %2").arg(t).arg(src), key); }
    void setPaddles(uint t, uint src, bool dash, bool dot) override
    {
        set(QStringLiteral("paddles %1 %2").arg(t).arg(src), dash || dot);
    }
    void setTrx(uint t, uint src, bool state) override { set(QStringLiteral("trx %1 %2").arg(t).arg(src), state); }

    // Whether any request is on.
    bool any()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const auto& [request, on] : m_states)
            if (on)
                return true;
        return false;
    }

private:
    void set(const QString& request, bool on)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_states[request] = on;
    }

    std::mutex m_lock;
    std::map<QString, bool> m_states;
};

// A source keyed: what makes it go away in the chosen way, and whether what it keyed is still on.
struct Keyed
{
    std::shared_ptr<void> objects;
    std::function<void()> goAway;
    std::function<bool()> transmitting;
};

struct Source
{
    const char* name;
    std::vector<const char*> ways;
    // Builds the source, keys it and returns it ready to go away in 'way'.
    std::function<Keyed(const std::string& way)> key;
};

class KeyRelease : public trxtest::TrxRig
{
protected:
    void SetUp() override
    {
        TrxRig::SetUp();
        mode(0, Modulation::USB);
        vtr::test::scriptedPrompts().clear();
    }

    // Transmitting, or a key or paddle down, in the transmit control.
    bool trxKeyed() { return trx->isMox() || sink.key || sink.dash || sink.dot; }

    // The serial keyer wired to the transmit control as the device wires it.
    Keyed serialKeyer(const std::string& way, int port, std::vector<std::pair<const char*, int>> selections,
                      bool cts, bool dsr, const char* box)
    {
        struct Objects
        {
            vtr::test::ScriptedSerialPorts ports;
            vtr::test::OptionsPtr options = vtr::test::makeOptions();
            std::unique_ptr<CwKeyer> keyer = std::make_unique<CwKeyer>();
        };
        auto o = std::make_shared<Objects>();
        CwKeyer* keyer = o->keyer.get();
        TrxControl* t = trx.get();
        QObject::connect(keyer, qOverload<uint, bool, bool>(&CwKeyer::keyer), t,
                         qOverload<uint, bool, bool>(&TrxControl::setKeyer_SecondaryKey), Qt::DirectConnection);
        QObject::connect(keyer, qOverload<uint, bool>(&CwKeyer::keyer), t,
                         qOverload<uint, bool>(&TrxControl::setKeyer_SecondaryKey), Qt::DirectConnection);
        QObject::connect(keyer, &CwKeyer::ptt, t, &TrxControl::setPtt_SecondaryKey, Qt::QueuedConnection);
        keyer->setOption(o->options.get());
        for (const auto& [name, index] : selections)
            o->options->findChild<QComboBox*>(QString::fromLatin1(name))->setCurrentIndex(index);
        const char* enable[] = {"chbEnableAddKey", "chbEnableSecondKey"};
        QCheckBox* enableBox = o->options->findChild<QCheckBox*>(QString::fromLatin1(enable[port]));
        enableBox->setChecked(true);
        vtr::test::ScriptedSerialPort* serial = o->ports.at(std::size_t(port));
        serial->ctsLine = cts;
        serial->dsrLine = dsr;
        keyer->update();

        Keyed k{o, {}, [this] { return trxKeyed(); }};
        if (way == "box changed")
            k.goAway = [o, box] {
                QComboBox* changed = o->options->findChild<QComboBox*>(QString::fromLatin1(box));
                changed->setCurrentIndex(changed->currentIndex() == 0 ? 1 : 0);
            };
        else if (way == "port closed")
            k.goAway = [enableBox] { enableBox->setChecked(false); };
        else if (way == "port failed") // a pulled adapter reads low lines
            k.goAway = [o, serial] {
                serial->ctsLine = false;
                serial->dsrLine = false;
                o->keyer->update();
            };
        else if (way == "port error") // or its reads fail, the lines as they were
            k.goAway = [o, serial] {
                serial->gone = true;
                o->keyer->update();
            };
        else if (way == "program closed")
            k.goAway = [o] { o->keyer.reset(); };
        return k;
    }
};

// The first panel's page over a scripted panel, with the program's manager.
struct Panel1
{
    ScriptedHidApi api;
    ScopedHidApi scope{&api};
    Manager manager;
    KeyStates keys;
    std::shared_ptr<HidScript> panel = api.addDevice(Velkor::vendorId, Velkor::productId);
    std::unique_ptr<VelkorControl> page = std::make_unique<VelkorControl>();

    Panel1()
    {
        manager.setTranceivers(2);
        manager.cwKeyControl = &keys;
    }
    ~Panel1() { removePage(); }
    void removePage()
    {
        if (!page)
            return;
        QWidget* form = page->options;
        page.reset();
        delete form;
    }
};

// The second panel's page over a scripted panel, with the program's manager and an audio server.
struct Panel2
{
    ScriptedHidApi api;
    ScopedHidApi scope{&api};
    Manager manager;
    KeyStates keys;
    kv::vtr2::KvAudioServer server;
    vtr::test::TestBridge bridge;
    std::shared_ptr<vtrCommand> bus = std::make_shared<vtrCommand>();
    std::shared_ptr<HidScript> panel = api.addDevice(velkor2test::panelVendor, velkor2test::panelProduct);
    std::unique_ptr<Velkor2Control> page;

    Panel2()
    {
        manager.setTranceivers(2);
        manager.cwKeyControl = &keys;
        bridge.audioHub = &server;
        page = std::make_unique<Velkor2Control>(&manager, &bridge, bus);
    }
};

// The program's manager with an external rig over a scripted server, switched on.
struct ExternalRig
{
    vtr::test::ManualClock clock;
    vtr::test::ScopedClock scoped{&clock};
    vtr::test::ScriptedServers servers{[](vtr::test::ScriptedServer& s) { s.rigOne.writable = s.rigTwo.writable = -1; }};
    Manager manager;
    std::unique_ptr<OmniRigControl> control = std::make_unique<OmniRigControl>();

    ExternalRig()
    {
        RpxManager::instance()->trxState()->setTrxCount(1);
        RpxManager::instance()->trxState()->setTxEnable(0, true);
        manager.setTranceivers(1);
        manager.setMox(0, false);
        control->setManager(&manager);
        control->txChannels = true;
        control->setEnable(true);
        clock.advance(100);
    }
    ~ExternalRig() { control.reset(); }
    vtr::test::ScriptedServer& server() { return *servers.last(); }
};

// The RPX server on a loopback port with the program's manager.
struct Rpx
{
    RpxManager* server = RpxManager::instance();
    Korvane::RpxTrxState* state = server->trxState();
    std::unique_ptr<Manager> manager = std::make_unique<Manager>();
    std::unique_ptr<rpxtest::Peer> peer;
    std::unique_ptr<QTcpSocket> silent;
    bool ticks = false;

    Rpx()
    {
        state->setTrxCount(1);
        state->setReceiveOnly(false);
        state->setTrx(0, false);
        state->setTune(0, false);
        state->setTxEnable(0, true);
        state->setModulation(0, QStringLiteral("usb"));
        server->onEnable(true, 0);
    }
    ~Rpx()
    {
        peer.reset();
        silent.reset();
        server->onEnable(false, 0);
        state->setTrx(0, false);
        state->setTune(0, false);
        state->stop();
        if (ticks)
            HighResTimer::instance()->stopTicks();
        state->setTxEnable(0, false);
        Korvane::RpxControlItem::setSilenceTimeout(Korvane::RpxControlItem::defaultSilenceTimeoutMs);
    }
};

// A WebSocket client that sends one text and then shows no life: it answers no ping, as a remote
// link that died without a reset.
std::unique_ptr<QTcpSocket> silentClient(quint16 port, const QByteArray& text)
{
    auto tcp = std::make_unique<QTcpSocket>();
    tcp->connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(tcp->waitForConnected(5000));
    tcp->write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    QByteArray reply;
    EXPECT_TRUE(waitFor([&] { return (reply += tcp->readAll()).contains("\r\n\r\n"); }));
    QByteArray frame;
    frame.append(char(0x81)).append(char(0x80 | text.size())).append(4, char(0)); // masked with zeros
    tcp->write(frame + text);
    return tcp;
}

// An RPX client keys with 'request' and goes away in 'way'; 'transmitting' reads the result.
Keyed rpxKeyed(const std::string& way, const char* request, std::function<bool(Rpx&)> transmitting, bool cw = false)
{
    auto p = std::make_shared<Rpx>();
    p->state->start(); // a client keys only a radio that runs
    if (cw) {
        // The CW sender takes texts in CW, on the program's clock.
        p->state->setModulation(0, QStringLiteral("cw"));
        HighResTimer::instance()->startTicks();
        p->ticks = true;
    }
    if (way == "client silent") {
        Korvane::RpxControlItem::setSilenceTimeout(1000);
        p->silent = silentClient(p->server->serverPort(), request);
    } else {
        p->peer = rpxtest::openPeer(p->server->serverPort(), 1);
        p->peer->socket.sendTextMessage(QLatin1String(request));
    }
    EXPECT_TRUE(waitFor([p, transmitting] { return transmitting(*p); }));
    Keyed k{p, {}, [p, transmitting] { return transmitting(*p); }};
    if (way == "client gone")
        k.goAway = [p] { p->peer.reset(); };
    else if (way == "connection dropped")
        k.goAway = [p] { p->peer->socket.abort(); };
    else if (way == "client silent")
        k.goAway = [] {}; // it already is
    else
        k.goAway = [p] { p->server->onEnable(false, 0); };
    return k;
}

// The TS-480 plug-in inside the host tool on one end of a socat pair; what it passes on is printed.
struct Ts480
{
    QString client, channel;
    QProcess socat, host;
    QByteArray out;

    Ts480()
    {
        // Unique link names: a serial port's lock file is named after the port, and the host of an
        // earlier row may still be on its way out.
        static int serial = 0;
        const QString tag = QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        const QString dir = vtr::test::freshDir(QStringLiteral("ts480"));
        client = dir + QStringLiteral("/client-") + tag;
        channel = dir + QStringLiteral("/channel-") + tag;
        socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + client,
                                              QStringLiteral("pty,raw,echo=0,link=") + channel});
        EXPECT_TRUE(socat.waitForStarted(5000));
        EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(client) && QFileInfo::exists(channel); }));
        host.setProcessChannelMode(QProcess::SeparateChannels);
        host.start(QStringLiteral(VTR_CAT_HOST), {QStringLiteral("--plugin"), QStringLiteral(VTR_CAT_PLUGIN), channel});
        EXPECT_TRUE(host.waitForStarted(5000));
        EXPECT_TRUE(printed("channel 0 open on ")) << host.readAllStandardError().toStdString();
    }
    ~Ts480()
    {
        for (QProcess* p : {&host, &socat}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                p->waitForFinished(5000);
            }
        }
    }
    bool printed(const QByteArray& line)
    {
        return waitFor([&] {
            out += host.readAllStandardOutput();
            return out.contains(line);
        });
    }
    // The transmit request the client's TX and RX left last.
    bool transmitting()
    {
        out += host.readAllStandardOutput();
        return out.lastIndexOf("setTrx(0,2,1)") > out.lastIndexOf("setTrx(0,2,0)");
    }
};

} // namespace

TEST_F(KeyRelease, EveryKeyingSourceIsReleasedWhenItGoesAway)
{
    if (QStandardPaths::findExecutable("socat").isEmpty() || QStandardPaths::findExecutable("rigctl").isEmpty())
        FAIL() << "socat or rigctl missing (scripts/setup.sh installs them)";

    const std::vector<const char*> serialWays{"box changed", "port closed", "port failed", "port error",
                                              "program closed"};
    const std::vector<const char*> rpxWays{"client gone", "connection dropped", "client silent", "server switched off"};
    const std::vector<Source> sources{
        {"serial PTT", serialWays,
         [&](const std::string& way) {
             Keyed k = serialKeyer(way, 1, {{"cbPttLine", 2}}, true, false, "cbPttLine");
             EXPECT_TRUE(waitFor([&] { return trx->isMox(); }));
             return k;
         }},
        {"serial key", serialWays,
         [&](const std::string& way) { return serialKeyer(way, 1, {{"cbKeyLine", 1}}, false, true, "cbKeyLine"); }},
        {"serial paddles", serialWays,
         [&](const std::string& way) { return serialKeyer(way, 0, {{"cbDashDotMode", 0}}, true, true, "cbDashDotMode"); }},
        {"panel 1 PTT and paddles", {"enable unticked", "panel unplugged", "program closed"},
         [](const std::string& way) {
             auto p = std::make_shared<Panel1>();
             p->page->setDevManager(&p->manager);
             p->page->options->ui.chbEnable->setChecked(true);
             p->panel->push(velkortest::report(velkortest::pttBit | velkortest::dashBit));
             Keyed k{p, {}, [p] { return p->keys.any(); }};
             EXPECT_TRUE(waitFor([p] { return p->keys.any(); }));
             if (way == "enable unticked")
                 k.goAway = [p] { p->page->options->ui.chbEnable->setChecked(false); };
             else if (way == "panel unplugged")
                 k.goAway = [p] { p->panel->remove(); };
             else
                 k.goAway = [p] { p->removePage(); };
             return k;
         }},
        {"panel 2 PTT and paddles", {"enable unticked", "panel unplugged", "program closed"},
         [](const std::string& way) {
             auto p = std::make_shared<Panel2>();
             p->page->form().chbEnable->setChecked(true);
             QMetaObject::invokeMethod(p->page.get(), "retryOpen");
             EXPECT_TRUE(p->page->device().isOpen());
             p->panel->push(velkor2test::inReport(14, velkor2test::u8(1 | 4)));
             Keyed k{p, {}, [p] { return p->keys.any(); }};
             EXPECT_TRUE(waitFor([p] { return p->keys.any(); }));
             if (way == "enable unticked")
                 k.goAway = [p] { p->page->form().chbEnable->setChecked(false); };
             else if (way == "panel unplugged")
                 k.goAway = [p] { p->panel->remove(); };
             else
                 k.goAway = [p] { p->page.reset(); };
             return k;
         }},
        {"TS-480 TX;", {"client gone", "program closed"},
         [](const std::string& way) {
             auto p = std::make_shared<Ts480>();
             QProcess rigctl;
             rigctl.start(QStringLiteral("rigctl"), {"-m", "2028", "-r", p->client, "-s", "9600", "T", "1"});
             EXPECT_TRUE(rigctl.waitForStarted(5000) && rigctl.waitForFinished(20000));
             EXPECT_TRUE(p->printed("setTrx(0,2,1)"));
             Keyed k{p, {}, [p] { return p->transmitting(); }};
             if (way == "client gone")
                 k.goAway = [p] {
                     p->socat.terminate();
                     p->socat.waitForFinished(5000);
                 };
             else
                 k.goAway = [p] {
                     p->host.terminate();
                     p->host.waitForFinished(10000);
                 };
             return k;
         }},
        {"RPX trx", rpxWays,
         [](const std::string& way) {
             return rpxKeyed(way, "trx:0,true;", [](Rpx& r) { return r.manager->mox(0); });
         }},
        {"RPX tune", rpxWays,
         [](const std::string& way) {
             return rpxKeyed(way, "tune:0,true;", [](Rpx& r) { return r.state->tune(0); });
         }},
        {"RPX CW text", rpxWays,
         [](const std::string& way) {
             return rpxKeyed(way, "cw_macros:0,paris paris paris paris paris paris paris paris paris paris;",
                             [](Rpx& r) { return r.state->trx(0); }, true);
         }},
        {"external rig MOX", {"rig offline", "link switched off", "program closed"},
         [](const std::string& way) {
             auto p = std::make_shared<ExternalRig>();
             auto& rig = p->server().rigOne;
             rig.txValue = OmniRig_p::PM_TX;
             p->clock.advance(100);
             p->server().raiseParams(1, OmniRig_p::PM_TX);
             EXPECT_TRUE(p->manager.mox(0));
             Keyed k{p, {}, [p] { return p->manager.mox(0); }};
             if (way == "rig offline")
                 k.goAway = [p, &rig] {
                     rig.statusValue = OmniRig_p::ST_NOTRESPONDING;
                     p->server().raiseStatus(1);
                 };
             else if (way == "link switched off")
                 k.goAway = [p] { p->control->setEnable(false); };
             else
                 k.goAway = [p] { p->control.reset(); };
             return k;
         }},
        {"VOX", {"VOX unticked", "radio stopped", "input stopped"},
         [&](const std::string& way) {
             // The sound input's silence is timed on the clock seam: it passes when the row says.
             struct Microphone : MicrophoneMarlet2
             {
                 vtr::test::ManualClock clock;
                 vtr::test::ScopedClock scoped{&clock};
                 ~Microphone() override { setVoxEnable(false); }
             };
             // The microphone's record as the control core reads it: bit 8 of the status word.
             auto mic = std::make_shared<Microphone>();
             TrxControl* t = trx.get();
             QObject::connect(mic.get(), &MicrophoneMarlet2::buttons, t, [t](const QByteArray& record) {
                 t->setPtt_VOX(record.size() > 19 && (record[19] & 1));
             });
             trx->setVoxTimeout(50);
             trx->setVoxAvalible(true);
             mic->setMicId(2);
             mic->setStart(true);
             mic->setVoxEnable(true);
             mic->setVoxActive(true);
             EXPECT_TRUE(waitFor([&] { return trx->isMox(); }));
             Keyed k{mic, {}, [this] { return trx->isMox(); }};
             if (way == "VOX unticked")
                 k.goAway = [mic] { mic->setVoxEnable(false); };
             else if (way == "radio stopped")
                 k.goAway = [mic] { mic->setStart(false); };
             else // no samples come: the hang time passes without them
                 k.goAway = [mic] { mic->clock.advance(mic->voxTimeout()); };
             return k;
         }},
    };

    for (const Source& source : sources) {
        for (const char* way : source.ways) {
            SCOPED_TRACE(std::string(source.name) + ", " + way);
            Keyed keyed = source.key(way);
            ASSERT_TRUE(keyed.transmitting());
            keyed.goAway();
            EXPECT_TRUE(waitFor([&] { return !keyed.transmitting(); }));
            keyed = Keyed{};
            ASSERT_FALSE(trxKeyed()) << "left on for the next row";
        }
    }
}
