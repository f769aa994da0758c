// One receiver's skimmer item: the link against a scripted skimmer (login, frequency lines, tuning
// requests, switch-off), the hold-off of tuning requests, the empty-address box, and the options
// and profile rows with the password file kept owner-only.
#include "ManualClock.h"
#include "ScriptPeer.h"
#include "ScriptedPrompts.h"
#include "SettingsWorkingCopy.h"
#include "SkimmerControlItem.h"
#include "TelnetClient.h"
#include "TestEnv.h"

#include "ui_SkimmerControlItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <mutex>

using vtr::test::ScriptPeer;

namespace {

// The twelve bytes the client has to send by itself after the connection is accepted, before the
// scripted skimmer sends its first prompt.
const QByteArray offers("\xFF\xFB\x25\xFF\xFD\x03\xFF\xFB\x22\xFF\xFD\x05", 12);

// Every Qt message while it lives.
class MessageCapture
{
public:
    // Sets the pointer before installing the handler, so the first message routed to handler()
    // already finds the object. s_capture is a single pointer, so only one capture may live at a
    // time.
    MessageCapture()
    {
        s_capture = this;
        m_previous = qInstallMessageHandler(&MessageCapture::handler);
    }
    // Undoes the constructor in reverse: the previous handler is back in place before the pointer
    // is cleared.
    ~MessageCapture()
    {
        qInstallMessageHandler(m_previous);
        s_capture = nullptr;
    }
    // Returns a copy made under the lock, because Qt calls the handler on whichever thread logs a
    // message.
    QString text() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_text;
    }

private:
    // Static because Qt takes a plain function pointer; the object is reached through s_capture.
    // Messages are collected and not forwarded to the previous handler, so they do not show up in
    // the test output meanwhile.
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        if (MessageCapture* c = s_capture) {
            std::lock_guard<std::mutex> guard(c->m_lock);
            c->m_text += message + QLatin1Char('\n');
        }
    }
    static inline MessageCapture* s_capture = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable std::mutex m_lock;
    QString m_text;
};

QFileDevice::Permissions ownerOnly()
{
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

// The permission bits that matter on this platform (Qt adds the "user" bits as copies).
QFileDevice::Permissions modeOf(const QString& path)
{
    // A file with mode 0600 comes back with the owner bits plus matching user bits. The mask drops
    // the latter, so the result can be compared directly with ownerOnly().
    const QFileDevice::Permissions all = QFile::permissions(path);
    return all & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                  | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                  | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

// The mode is set after closing, so it is exact whatever the process's umask gave the new file.
// The function returns void because ASSERT_TRUE needs that; a failed open ends only this helper,
// and the calling test goes on.
void writeFile(const QString& path, const QByteArray& text, QFileDevice::Permissions mode)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    QFile::setPermissions(path, mode);
}

// A file that cannot be opened reads as empty, so a check that it contains some text fails.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(SkimmerItem, LogsInSendsFrequenciesPassesTuningRequestsAndSwitchesOff)
{
    // The steps run in order and so fix the order of the client's output: offers, call, password,
    // frequency lines, stop lines. The expected call and password have no spaces, although the
    // form below gets them with a space at each end, so both must be trimmed before sending.
    ScriptPeer peer({
        ScriptPeer::accept(), ScriptPeer::expect(offers),
        ScriptPeer::send({"Please enter your call: "}), ScriptPeer::expect("N0CALL\n"),
        ScriptPeer::send({"Password:"}), ScriptPeer::expect("s3cret\n"),
        ScriptPeer::send({"Welcome\r\n"}),
        ScriptPeer::expect("SKIMMER/LO_FREQ 1800000\nSKIMMER/QSY 14025.300\n"),
        ScriptPeer::send({"To ALL de SKIMMER 1 2 3 4 5 14025.3\r\n", "a b c d e f g 7010.5\r\n"}),
        ScriptPeer::expect("SKIMMER/STOP\nSKIMMER/SETT\nBYE\n\xFF\xFD\x12"), ScriptPeer::waitClose(),
    });
    ASSERT_NE(peer.port(), 0);
    MessageCapture messages;
    vtr::test::ManualClock clock;
    // Hold-off time now moves only through clock.advance(), not with the real time the network
    // exchange takes.
    vtr::test::ScopedClock scoped(&clock);

    SkimmerControlItem item(0, nullptr);
    item.ui->leAddress->setText(QStringLiteral("127.0.0.1"));
    item.ui->sbPort->setValue(peer.port());
    item.ui->leCallsign->setText(QStringLiteral(" N0CALL "));
    item.ui->lePassword->setText(QStringLiteral(" s3cret "));
    item.ui->chbQsySkimmer->setChecked(true);
    QSignalSpy links(&item, &SkimmerControlItem::connectTelnet);
    QSignalSpy tuned(&item, &SkimmerControlItem::vfoChanged);
    QSignalSpy authorized(item.telnetClient(), &TelnetClient::authorized);

    item.ui->pbConnect->setChecked(true);
    ASSERT_EQ(links.count(), 1);
    EXPECT_EQ(links.at(0), QVariantList({0, true}));
    // The frequency calls have to wait for the login, because the script expects their lines only
    // after its welcome text.
    ASSERT_TRUE(vtr::test::waitFor([&] { return authorized.count() == 1; }, 20000));

    item.setCentralFreq(1, 7000000.0); // another receiver's: nothing
    item.setCentralFreq(0, 1800000.0);
    item.setTuneFreq(0, 14025300.0); // "Sync frequency" off: nothing
    // Ticking the box sends the tune frequency kept from the call above: 14025300.0 Hz goes out in
    // kHz as 14025.300.
    item.ui->chbQsy->setChecked(true);
    // Steps past the 300 ms hold-off that the local change started. This happens before waitFor
    // runs events, so the skimmer's tuning request is judged at 400 ms and gets through.
    clock.advance(400);

    // Waits for the second of the two lines sent, so the first has been handled as well. Only the
    // "To ALL de SKIMMER" line may tune: its 14025.3 kHz becomes 14025300.0 Hz, while 7010.5
    // merely appears in the log.
    ASSERT_TRUE(vtr::test::waitFor(
        [&] { return item.ui->tbTelnetLog->toPlainText().contains(QLatin1String("7010.5")); }, 20000));
    ASSERT_EQ(tuned.count(), 1);
    EXPECT_EQ(tuned.at(0), QVariantList({0u, 0u, 14025300.0}));

    item.ui->pbConnect->setChecked(false);
    // The script ends with the stop lines and the close, so finishing it shows that the switch-off
    // said goodbye before the link went down.
    ASSERT_TRUE(peer.finish(30000));
    EXPECT_EQ(peer.failures, QStringList());
    EXPECT_TRUE(item.telnetClient()->wait(5000));
    EXPECT_EQ(links.count(), 2);
    EXPECT_EQ(links.at(1), QVariantList({0, false}));
    // The password did go over the link, as the script has checked, but it may appear neither in
    // Qt's messages nor in the log the user sees.
    EXPECT_FALSE(messages.text().contains(QLatin1String("s3cret")));
    EXPECT_FALSE(item.ui->tbTelnetLog->toPlainText().contains(QLatin1String("s3cret")));
}

TEST(SkimmerItem, HoldsBackTuningRequestsForThreeHundredMillisecondsAfterALocalChange)
{
    vtr::test::ManualClock clock;
    vtr::test::ScopedClock scoped(&clock);
    SkimmerControlItem item(0, nullptr);
    QSignalSpy tuned(&item, &SkimmerControlItem::vfoChanged);
    QSignalSpy sent(item.telnetClient(), &TelnetClient::sending);
    // Stands in for a tuning line from the skimmer: it emits the client's signal directly, with no
    // link up, and runs the event loop once so that a queued delivery reaches the item before the
    // spy is read.
    auto request = [&](double hz) {
        emit item.telnetClient()->freq(hz);
        QCoreApplication::processEvents();
    };

    item.ui->chbQsySkimmer->setChecked(true);
    clock.advance(1000);
    // Starts the hold-off at 1000 ms. The requests follow at 1200 and 1400 ms. If the other
    // receiver's retune at 1200 ms restarted the hold-off, the second request would be only 200 ms
    // behind it and would be dropped too.
    item.setTuneFreq(0, 7010000.0);
    clock.advance(200);
    request(7011000.0); // 200 ms after the retune: dropped
    EXPECT_EQ(tuned.count(), 0);
    item.setTuneFreq(1, 3500000.0); // another receiver's: the clock is not restarted
    clock.advance(200);
    request(7012000.0); // 400 ms after
    ASSERT_EQ(tuned.count(), 1);
    EXPECT_EQ(tuned.at(0), QVariantList({0u, 0u, 7012000.0}));

    // The last local change is now 400 ms back, so the hold-off no longer blocks anything. The
    // count stays at 1 only because the checkbox is off.
    item.ui->chbQsySkimmer->setChecked(false);
    request(7013000.0);
    EXPECT_EQ(tuned.count(), 1);
    EXPECT_EQ(sent.count(), 0); // "Sync frequency" is off

    // Ticking the box sends the kept tune frequency first, then setCentralFreq adds its own line.
    // The kept value is 7010.000 kHz: neither the other receiver's 3500000.0 nor the 7012000.0
    // asked for by the skimmer has replaced it.
    item.ui->chbQsy->setChecked(true);
    item.setCentralFreq(0, 14000000.7);
    ASSERT_EQ(sent.count(), 2);
    EXPECT_EQ(sent.at(0).at(0).toString(), QStringLiteral("SKIMMER/QSY 7010.000"));
    // The fraction is cut off, not rounded: 14000000.7 goes out as 14000000, where rounding would
    // give 14000001.
    EXPECT_EQ(sent.at(1).at(0).toString(), QStringLiteral("SKIMMER/LO_FREQ 14000000"));
}

TEST(SkimmerItem, AnEmptyAddressShowsTheBoxAndLeavesTheLinkOff)
{
    // Records the warning instead of showing it, so the test can read its fields and nobody has to
    // close a box.
    auto& prompts = vtr::test::scriptedPrompts();
    SkimmerControlItem item(0, nullptr);
    QSignalSpy links(&item, &SkimmerControlItem::connectTelnet);
    item.ui->leAddress->clear();
    item.ui->pbConnect->setChecked(true);

    ASSERT_EQ(prompts.asked().size(), 1u);
    const auto asked = prompts.asked().front();
    EXPECT_EQ(asked.kind, vtr::PromptService::Kind::Warning);
    EXPECT_EQ(asked.title, QCoreApplication::applicationName() + QStringLiteral("  CW Skimmer"));
    EXPECT_EQ(asked.text, QStringLiteral("Localhost name is missing, please enter localhost address!"));
    EXPECT_EQ(asked.parent, nullptr);
    // The item takes the button back up itself. The spy stays empty, so listeners hear neither an
    // "on" nor an "off" for the failed attempt.
    EXPECT_FALSE(item.ui->pbConnect->isChecked());
    EXPECT_FALSE(item.telnetClient()->running());
    EXPECT_FALSE(item.telnetClient()->isRunning());
    EXPECT_EQ(links.count(), 0);
}

TEST(SkimmerItem, OptionsAndProfileRowsReadBackAndTheFileHoldingThePasswordIsOwnerOnly)
{
    const QString dir = vtr::test::freshDir(QStringLiteral("skimmer-settings"));
    const QString options = dir + QStringLiteral("/options.ini");
    // A file that was readable by all before: the write makes it owner-only.
    writeFile(options, "[General]\nx=1\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                 | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    MessageCapture messages;
    {
        // Receiver index 1 selects the key prefix Skimmer1 that the checks on the file text look
        // for.
        SkimmerControlItem item(1, nullptr);
        item.ui->leAddress->setText(QStringLiteral("skimmer.local"));
        item.ui->sbPort->setValue(7301);
        item.ui->leCallsign->setText(QStringLiteral("N0CALL"));
        item.ui->lePassword->setText(QStringLiteral("pässwort"));
        item.ui->chbQsy->setChecked(true);
        item.ui->cbPaSampleRate->setCurrentIndex(2);
        QSettings settings(options, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("CwSkimmer"));
        item.writeSettings(&settings);
        // Checked before the test calls sync(), so writeSettings itself has to narrow the mode.
        EXPECT_EQ(modeOf(options), ownerOnly());
        // One more value makes QSettings write the file again on sync, which must not widen the
        // mode.
        settings.setValue(QStringLiteral("Later"), 1);
        settings.sync();
        EXPECT_EQ(modeOf(options), ownerOnly()) << "a rewrite keeps the mode";
    }
    const QByteArray text = readFile(options);
    EXPECT_TRUE(text.contains("[CwSkimmer]"));
    // QSettings makes the first group the INI section and joins deeper levels with a backslash, so
    // CwSkimmer/Skimmer1/Host becomes Skimmer1\Host under [CwSkimmer].
    EXPECT_TRUE(text.contains("Skimmer1\\Host="));
    EXPECT_TRUE(text.contains("Skimmer1\\QsyFromSkimmer=false"));
    EXPECT_FALSE(messages.text().contains(QStringLiteral("pässwort")));

    {
        // A new item, so the values checked below can only have come from the file.
        SkimmerControlItem item(1, nullptr);
        item.setEnableDelay(10);
        QSettings settings(options, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("CwSkimmer"));
        item.readSettings(&settings);
        EXPECT_EQ(item.ui->leAddress->text(), QStringLiteral("skimmer.local"));
        EXPECT_EQ(item.ui->sbPort->value(), 7301);
        EXPECT_EQ(item.ui->leCallsign->text(), QStringLiteral("N0CALL"));
        EXPECT_EQ(item.ui->lePassword->text(), QStringLiteral("pässwort"));
        EXPECT_TRUE(item.ui->chbQsy->isChecked());
        EXPECT_FALSE(item.ui->chbQsySkimmer->isChecked());
        EXPECT_EQ(item.ui->cbPaSampleRate->currentIndex(), 2);
        EXPECT_FALSE(item.ui->chbEnable->isChecked());
    }

    // Rows that cannot be used, an older file's plain-text password, and missing keys.
    struct Case
    {
        const char* name;
        QByteArray rows;
        int port;           // options file
        int rate;           // options file
        QString password;   // options file
        int profilePort;    // profile, from a form holding 7305 and rate index 1
        int profileRate;
        QString profilePassword;
    };
    // The two readers treat an unusable or missing row differently. readSettings falls back to
    // defaults: port 7300, rate index 0, empty password. readProfile leaves the form as it is:
    // 7305, index 1, "kept". With Port=70000 the options therefore give 7300 and the profile 7305,
    // while the usable Port=7302 gives 7302 in both.
    const Case cases[] = {
        {"port above the range", "Port=70000\nSampleRate=5\n", 7300, 0, QString(), 7305, 1, QStringLiteral("kept")},
        {"negative port and index", "Port=-1\nSampleRate=-1\n", 7300, 0, QString(), 7305, 1, QStringLiteral("kept")},
        {"not numbers", "Port=abc\nSampleRate=x\n", 7300, 0, QString(), 7305, 1, QStringLiteral("kept")},
        {"older plain password", "Port=7302\nSampleRate=1\nPassword=plain text\n", 7302, 1,
         QStringLiteral("plain text"), 7302, 1, QStringLiteral("plain text")},
        {"nothing stored", "", 7300, 0, QString(), 7305, 1, QStringLiteral("kept")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + QStringLiteral("/rows.ini");
        QByteArray text("[CwSkimmer]\n");
        // Splitting "Port=70000\nSampleRate=5\n" gives two rows and an empty piece, which is
        // skipped. The case with no rows leaves just the section header.
        for (const QByteArray& row : c.rows.split('\n'))
            if (!row.isEmpty())
                text += "Skimmer0\\" + row + '\n';
        writeFile(path, text, ownerOnly());
        SkimmerControlItem item(0, nullptr);
        QSettings settings(path, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("CwSkimmer"));
        // 1 is neither the default nor a value in the cases, so a port left untouched by
        // readSettings would show.
        item.ui->sbPort->setValue(1);
        item.readSettings(&settings);
        EXPECT_EQ(item.ui->sbPort->value(), c.port);
        EXPECT_EQ(item.ui->cbPaSampleRate->currentIndex(), c.rate);
        EXPECT_EQ(item.ui->lePassword->text(), c.password);
        // No case has a Host row, so the options always end at the default address, while the
        // profile below keeps "here".
        EXPECT_EQ(item.ui->leAddress->text(), QStringLiteral("localhost"));

        // Fills the form with values that differ from the defaults, so that a kept field can be
        // told from a reset one.
        item.ui->sbPort->setValue(7305);
        item.ui->cbPaSampleRate->setCurrentIndex(1);
        item.ui->lePassword->setText(QStringLiteral("kept"));
        item.ui->leAddress->setText(QStringLiteral("here"));
        item.readProfile(&settings);
        EXPECT_EQ(item.ui->sbPort->value(), c.profilePort);
        EXPECT_EQ(item.ui->cbPaSampleRate->currentIndex(), c.profileRate);
        EXPECT_EQ(item.ui->lePassword->text(), c.profilePassword);
        EXPECT_EQ(item.ui->leAddress->text(), QStringLiteral("here"));
    }
}

TEST(SkimmerItem, AProfileLeavesOutTheSyncKeysAndItsEnableBringsTheLinkUpAfterTheDelay)
{
    const QString dir = vtr::test::freshDir(QStringLiteral("skimmer-profile"));
    const QString path = dir + QStringLiteral("/profile.ini");
    {
        SkimmerControlItem item(0, nullptr);
        item.ui->lePassword->setText(QStringLiteral("s3cret"));
        QSettings settings(path, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("CwSkimmer"));
        item.writeProfile(&settings);
        EXPECT_EQ(modeOf(path), ownerOnly());
    }
    QSettings raw(path, QSettings::IniFormat);
    raw.beginGroup(QStringLiteral("CwSkimmer/Skimmer0"));
    // The full key list of a profile. The two frequency sync checkboxes have no key here, although
    // writeSettings stores QsyFromSkimmer.
    EXPECT_EQ(raw.childKeys(), QStringList({"Callsign", "Enable", "Host", "Password", "Port", "SampleRate",
                                            "SoundCard", "SoundCardEnable"}));
    EXPECT_EQ(raw.value(QStringLiteral("Password")).toByteArray(), QByteArray("s3cret"));
    // An "Enable" row: the link comes up after the delay (no skimmer listens: it keeps trying).
    raw.setValue(QStringLiteral("Enable"), true);
    raw.setValue(QStringLiteral("Host"), QByteArray("127.0.0.1"));
    raw.setValue(QStringLiteral("Port"), 1);
    raw.endGroup();
    raw.sync();
    EXPECT_EQ(modeOf(path), ownerOnly());

    SkimmerControlItem item(0, nullptr);
    // Set before readProfile, because reading the Enable row starts the delay.
    item.setEnableDelay(50);
    QSignalSpy links(&item, &SkimmerControlItem::connectTelnet);
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("CwSkimmer"));
    item.readProfile(&settings);
    // Reading first reports the link as off and leaves the button up. No events have run yet, so
    // the delayed switch-on, which gives the second signal, cannot have happened.
    ASSERT_EQ(links.count(), 1);
    EXPECT_EQ(links.at(0), QVariantList({0, false}));
    EXPECT_FALSE(item.ui->pbConnect->isChecked());
    ASSERT_TRUE(vtr::test::waitFor([&] { return item.ui->pbConnect->isChecked(); }, 5000));
    EXPECT_EQ(links.count(), 2);
    EXPECT_TRUE(item.telnetClient()->running());
    item.ui->pbConnect->setChecked(false);
    // Checked with no wait in between, so the client must have stopped by the time the button's
    // switch-off returns, even while it keeps trying to connect.
    EXPECT_FALSE(item.telnetClient()->isRunning());
}

TEST(SkimmerItem, TheSettingsWorkingCopyAndTheSettingsFileKeepTheOwnerOnlyMode)
{
    const QString name = QStringLiteral("skimmer-working-copy.ini");
    const QString settingsPath = SettingsWorkingCopy::settingsPathFor(name);
    QDir().mkpath(QFileInfo(settingsPath).path());
    // Removes what an earlier run may have left, so the file starts with exactly the wide mode
    // given below.
    QFile::remove(settingsPath);
    writeFile(settingsPath, "[General]\nx=1\n", ownerOnly() | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // Must come before openForWriting(), which takes no name and works on the settings chosen
    // here.
    SettingsWorkingCopy::resolve(name);
    {
        SkimmerControlItem item(0, nullptr);
        item.ui->lePassword->setText(QStringLiteral("s3cret"));
        auto settings = SettingsWorkingCopy::openForWriting();
        const QString workingCopy = settings->fileName();
        settings->beginGroup(QStringLiteral("CwSkimmer"));
        item.writeSettings(settings.get());
        settings->endGroup();
        // The group is closed and the values are committed to the working copy first; promote()
        // then carries that copy over to the settings file.
        SettingsWorkingCopy::commit(*settings);
        EXPECT_EQ(modeOf(workingCopy), ownerOnly());
    }
    ASSERT_TRUE(SettingsWorkingCopy::promote());
    // The settings file began readable by group and others, so the promotion has to narrow its
    // mode along with bringing in the password.
    EXPECT_EQ(modeOf(settingsPath), ownerOnly());
    // QSettings marks a stored QByteArray with this wrapper. The plain password row in the cases
    // of the options test lacks it, and both forms must be readable.
    EXPECT_TRUE(readFile(settingsPath).contains("Password=@ByteArray(s3cret)"));
    // Reading again makes the working copy from the settings file: still owner-only.
    auto again = SettingsWorkingCopy::openForReading(name);
    EXPECT_EQ(modeOf(again->fileName()), ownerOnly());
    EXPECT_EQ(again->value(QStringLiteral("CwSkimmer/Skimmer0/Password")).toByteArray(), QByteArray("s3cret"));
}
