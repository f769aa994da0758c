// The sync options page: its receiver boxes, its signals, and what it reads and writes.
#include "SyncOptions.h"
#include "TestEnv.h"

#include <QCheckBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each spy counts from its construction on, so a test creates this after any setup whose signals
// it does not want counted. total() at zero means none of the five fired.
struct Spies
{
    // The signatures must match the page's signals exactly: string-based connections are resolved
    // at run time, and a spy that found no signal stays at zero.
    explicit Spies(SyncOptions& page)
        : open(&page, SIGNAL(open(bool))), sync(&page, SIGNAL(changedSync(bool))),
          filter(&page, SIGNAL(changedSyncFilter(bool))), rit(&page, SIGNAL(changedSyncRit(bool))),
          param(&page, SIGNAL(paramChanged()))
    {
    }
    int total() const { return open.size() + sync.size() + filter.size() + rit.size() + param.size(); }
    QSignalSpy open, sync, filter, rit, param;
};

QString iniFile(const char* name)
{
    // Only the path is made here; the file appears when a QSettings on it writes. Each test passes
    // its own name, which keeps their stored keys apart.
    return vtr::test::freshDir(QString::fromLatin1(name)) + QLatin1String("/sync.ini");
}

} // namespace

TEST(SyncOptionsPage, ReceiverBoxesAreRebuiltCheckedAndSilently)
{
    SyncOptions page;
    // Attached before setReceivers, so that any signal from creating and checking the boxes would
    // show in the total below.
    Spies spies(page);
    page.setReceivers(2);
    ASSERT_EQ(page.receiverBoxes().size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCheckBox* box = page.receiverBoxes().at(i);
        // Labels count from 1, while the list and the SyncRx keys count from 0: box 0 reads "Sync
        // RX1".
        EXPECT_EQ(box->text(), QStringLiteral("Sync RX%1").arg(i + 1));
        EXPECT_TRUE(box->isChecked());
        EXPECT_EQ(page.vlReceivers->indexOf(box), i);
    }
    // The two boxes hold layout places 0 and 1, so the filter box must come after them. A widget
    // missing from the layout gives -1 and fails too.
    EXPECT_GT(page.vlReceivers->indexOf(page.chbFilter), 1);
    EXPECT_EQ(spies.total(), 0);

    // A change made to a box after the rebuild is announced, once.
    page.receiverBoxes().at(1)->setChecked(false);
    EXPECT_EQ(spies.sync.size(), 1);
    page.setReceivers(0);
    EXPECT_TRUE(page.receiverBoxes().isEmpty());
}

TEST(SyncOptionsPage, AddressAndPortEditsAnnounceThemselves)
{
    SyncOptions page;
    QSignalSpy param(&page, SIGNAL(paramChanged()));
    // The key goes in where the cursor is, so the cursor must be at the start for the startsWith
    // check. A key click takes the path of real typing, which setText would bypass.
    page.leAddr->setCursorPosition(0);
    QTest::keyClick(page.leAddr, Qt::Key_2);
    EXPECT_EQ(param.size(), 1);
    EXPECT_TRUE(page.leAddr->text().startsWith(QLatin1Char('2'))) << page.leAddr->text().toStdString();
    // The value has to differ from the current one, because a spin box emits nothing when set to
    // what it already holds. The spy is cumulative: one for the key, one for this.
    page.sbPort->setValue(50041);
    EXPECT_EQ(param.size(), 2);
}

// The two readers differ when the stored port is missing or unusable: readSettings goes to 50040,
// readProfile keeps the port the page has. Stored "abc" thus ends as 50040 or as 40000.
TEST(SyncOptionsPage, ReadsTheStoredPortOrFallsBack)
{
    struct Case
    {
        const char* name;
        bool profile;
        // An invalid QVariant means that no Port key is written at all.
        QVariant stored;
        int expected;
    };
    const Case cases[] = {
        {"settings, a number", false, 50100, 50100},
        {"settings, not a number", false, QStringLiteral("abc"), 50040},
        {"settings, above the range", false, 70000, 50040},
        {"settings, below the range", false, -1, 50040},
        {"settings, no key", false, QVariant(), 50040},
        {"profile, a number", true, 50100, 50100},
        {"profile, not a number", true, QStringLiteral("abc"), 40000},
        {"profile, above the range", true, 70000, 40000},
        {"profile, no key", true, QVariant(), 40000},
    };
    const QString file = iniFile("port");
    for (const Case& c : cases) {
        // The cases share one path. Without the removal, "settings, no key" would find the -1 of
        // the case before it and test the range again.
        QFile::remove(file);
        QSettings settings(file, QSettings::IniFormat);
        if (c.stored.isValid())
            settings.setValue(QStringLiteral("Port"), c.stored);
        settings.setValue(QStringLiteral("IP_Address"), QStringLiteral("127.0.0.9"));

        SyncOptions page;
        // Set before the spy exists, so it is not counted, and different from 50040, so that a
        // kept port can be told from the fallback.
        page.sbPort->setValue(40000);
        QSignalSpy param(&page, SIGNAL(paramChanged()));
        if (c.profile)
            page.readProfile(&settings);
        else
            page.readSettings(&settings);
        EXPECT_EQ(page.sbPort->value(), c.expected) << c.name;
        EXPECT_EQ(page.leAddr->text(), QStringLiteral("127.0.0.9")) << c.name;
        // One from the read itself, one more when the port changed.
        EXPECT_EQ(param.size(), c.expected == 40000 ? 1 : 2) << c.name;
    }
}

TEST(SyncOptionsPage, StoredConnectSwitchesSyncOnOnce)
{
    const QString file = iniFile("connect");
    {
        // The inner scope ends the writer, which stores its keys before the page reads them.
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Connect"), true);
        settings.setValue(QStringLiteral("SyncRx1"), false);
        settings.setValue(QStringLiteral("SyncFilter"), true);
    }
    SyncOptions page;
    // The boxes must exist before the read, which can only set those already there.
    page.setReceivers(2);
    Spies spies(page);
    QSettings settings(file, QSettings::IniFormat);
    page.readSettings(&settings);
    EXPECT_EQ(spies.open.size(), 1);
    EXPECT_EQ(spies.open.at(0).at(0).toBool(), true);
    // Signals follow changes only. The filter goes from off to on, the rit switch has no key and
    // stays off, and of the boxes only the second changes, from checked to unchecked.
    EXPECT_EQ(spies.filter.size(), 1);
    EXPECT_EQ(spies.rit.size(), 0);
    EXPECT_EQ(spies.sync.size(), 1);
    EXPECT_TRUE(page.receiverBoxes().at(0)->isChecked());
    EXPECT_FALSE(page.receiverBoxes().at(1)->isChecked());
    // The open comes before the read's closing paramChanged, with the address and port read.
    EXPECT_EQ(spies.param.size(), 1);

    // The button is already down, so reading the same stored Connect again opens nothing.
    page.readSettings(&settings);
    EXPECT_EQ(spies.open.size(), 1);

    // A profile without the keys keeps the button and the boxes, and turns the switches off.
    const QString empty = iniFile("empty");
    // Nothing is written to this object, so both reads below meet the same missing keys and differ
    // only in how they treat them.
    QSettings profile(empty, QSettings::IniFormat);
    page.readProfile(&profile);
    EXPECT_TRUE(page.pbStart->isChecked());
    EXPECT_FALSE(page.receiverBoxes().at(1)->isChecked());
    EXPECT_FALSE(page.chbFilter->isChecked());
    // Settings without the keys: every box checked, sync off.
    page.readSettings(&profile);
    EXPECT_FALSE(page.pbStart->isChecked());
    EXPECT_TRUE(page.receiverBoxes().at(1)->isChecked());
}

TEST(SyncOptionsPage, WritesEveryKey)
{
    SyncOptions page;
    page.setReceivers(2);
    // This box, the address, the port and the rit switch are set by hand, so that the file has to
    // reflect the page's current state.
    page.receiverBoxes().at(1)->setChecked(false);
    page.leAddr->setText(QStringLiteral("127.0.0.2"));
    page.sbPort->setValue(50111);
    page.chbRitEnable->setChecked(true);
    const QString file = iniFile("write");
    {
        QSettings settings(file, QSettings::IniFormat);
        // The page writes into whatever group the caller has open, so the reader below must open
        // the same one to find the keys.
        settings.beginGroup(QStringLiteral("SyncControl"));
        page.writeSettings(&settings);
    }
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("SyncControl"));
    EXPECT_EQ(settings.value(QStringLiteral("IP_Address")).toString(), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(settings.value(QStringLiteral("Port")).toUInt(), 50111u);
    EXPECT_EQ(settings.value(QStringLiteral("SyncRx0")).toBool(), true);
    EXPECT_EQ(settings.value(QStringLiteral("SyncRx1")).toBool(), false);
    // Keys are written per existing box: two receivers give SyncRx0 and SyncRx1 and no more.
    EXPECT_FALSE(settings.contains(QStringLiteral("SyncRx2")));
    EXPECT_EQ(settings.value(QStringLiteral("SyncFilter")).toBool(), false);
    EXPECT_EQ(settings.value(QStringLiteral("SyncRit")).toBool(), true);
    EXPECT_EQ(settings.value(QStringLiteral("Connect")).toBool(), false);
}

// The main window retranslates every page after reading the settings: the address read, and the
// field's mask, stay as they are, and the next write stores that address.
TEST(SyncOptionsPage, RetranslatingKeepsTheAddressRead)
{
    const QString file = iniFile("retranslate");
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(QStringLiteral("IP_Address"), QStringLiteral("127.0.0.62"));
        settings.setValue(QStringLiteral("Port"), 50062);
    }
    SyncOptions page;
    QSettings settings(file, QSettings::IniFormat);
    page.readSettings(&settings);
    // Taken after the read and just before retranslating, so the comparison covers that step
    // alone.
    const QString mask = page.leAddr->inputMask();
    page.retranslateUi(&page);
    EXPECT_EQ(page.leAddr->text(), QStringLiteral("127.0.0.62"));
    EXPECT_EQ(page.leAddr->inputMask(), mask);
    EXPECT_EQ(page.sbPort->value(), 50062);

    page.writeSettings(&settings);
    // Pushes the write out while this object is still alive, for the separate QSettings on the
    // next line to read.
    settings.sync();
    EXPECT_EQ(QSettings(file, QSettings::IniFormat).value(QStringLiteral("IP_Address")).toString(),
              QStringLiteral("127.0.0.62"));
}
