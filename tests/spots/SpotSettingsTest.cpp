// The spot settings page: adding and deleting servers through the prompt service, the status
// texts, the stored settings, and the colour picker.
#include "ColorPicker.h"
#include "ConnectStatusWidget.h"
#include "QStringPrinter.h"
#include "ScriptedPrompts.h"
#include "SpotSettings.h"
#include "TestEnv.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using vtr::PromptService;
using vtr::test::scriptedPrompts;

namespace {

// Holds a page of its own for each test, with its controls looked up by object name. The page must
// stay the first member: the initialisers below it run in declaration order and search it. The
// page owns the controls, and findChild returns null for a name that doesn't match, so renaming a
// control in the form breaks the tests at its first use.
struct Page
{
    SpotSettings page;
    QLineEdit* address = page.findChild<QLineEdit*>(QStringLiteral("leAddress"));
    QLineEdit* callsign = page.findChild<QLineEdit*>(QStringLiteral("leCallsing"));
    QPushButton* add = page.findChild<QPushButton*>(QStringLiteral("pbAdd"));
    QTableWidget* table = page.findChild<QTableWidget*>(QStringLiteral("tableWidget"));
    QCheckBox* enable = page.findChild<QCheckBox*>(QStringLiteral("chbEnable"));

    // The server addresses from column 0, in table order.
    QStringList rows() const
    {
        QStringList out;
        for (int r = 0; r < table->rowCount(); ++r)
            out << table->item(r, 0)->text();
        return out;
    }
    // Column 0 carries both an item with the address and a widget with the status. Without such a
    // widget the result is an empty string, which fails a comparison instead of crashing.
    QString status(int row) const
    {
        auto* w = qobject_cast<ConnectStatusWidget*>(table->cellWidget(row, 0));
        return w ? w->statusText() : QString();
    }
};

// Each test passes its own name, so stored values from one don't reach another.
QString iniFile(const char* name)
{
    return vtr::test::freshDir(QString::fromLatin1(name)) + QStringLiteral("/options.ini");
}

} // namespace

TEST(SpotSettingsPage, AddChecksComeInOrderAndADuplicateIsRefused)
{
    Page p;
    QSignalSpy added(&p.page, &SpotSettings::newConnect);
    struct Attempt
    {
        const char* address;
        const char* callsign;
        PromptService::Kind kind;
        const char* text;
    };
    // The first attempt is wrong in both fields, which proves that the callsign is checked before
    // the address. The next three fail on the shape of the address: no colon, two colons, an empty
    // host. The rest have a good shape but a port that is no number or lies outside 1 to 65535.
    const Attempt attempts[] = {
        {"nohost", "", PromptService::Kind::Warning, "Please enter your callsign, prior adding the server!"},
        {"nohost", "n0call", PromptService::Kind::Warning, "Wrong server address!"},
        {"a:1:2", "n0call", PromptService::Kind::Warning, "Wrong server address!"},
        {":7300", "n0call", PromptService::Kind::Warning, "Wrong server address!"},
        {"host:port", "n0call", PromptService::Kind::Warning, "Please enter server port!"},
        {"host:0", "n0call", PromptService::Kind::Warning, "Please enter server port!"},
        {"host:65536", "n0call", PromptService::Kind::Warning, "Please enter server port!"},
        {"host:-23", "n0call", PromptService::Kind::Warning, "Please enter server port!"},
    };
    for (const Attempt& a : attempts) {
        SCOPED_TRACE(a.address);
        // Forgets the previous attempt's prompt, so that exactly one is expected per click.
        scriptedPrompts().clear();
        p.address->setText(QString::fromLatin1(a.address));
        p.callsign->setText(QString::fromLatin1(a.callsign));
        p.add->click();
        const auto asked = scriptedPrompts().asked();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].kind, a.kind);
        EXPECT_EQ(asked[0].text, QString::fromLatin1(a.text));
        EXPECT_EQ(asked[0].title, QCoreApplication::applicationName());
        EXPECT_EQ(asked[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // A refused address must leave no trace: no row and no signal to start a connection.
        EXPECT_EQ(p.table->rowCount(), 0);
        EXPECT_EQ(added.count(), 0);
    }

    // The callsign field still holds "n0call" from the last attempt, so the address alone has to
    // be set.
    scriptedPrompts().clear();
    p.address->setText(QStringLiteral("127.0.0.1:7300"));
    p.add->click();
    EXPECT_TRUE(scriptedPrompts().asked().empty());
    ASSERT_EQ(added.count(), 1);
    // The signal joins address and callsign with a colon and passes the callsign in the case it
    // was typed.
    EXPECT_EQ(added[0][0].toString(), QStringLiteral("127.0.0.1:7300:n0call"));
    // No settings have been read here, so this is the colour the page starts with.
    EXPECT_EQ(added[0][1].value<QColor>(), QColor(62, 211, 183));
    EXPECT_EQ(p.rows(), QStringList({"127.0.0.1:7300"}));
    EXPECT_EQ(p.status(0), QStringLiteral("connecting"));
    EXPECT_TRUE(p.address->text().isEmpty());

    // The successful add emptied the field, so the address is entered again to provoke the
    // duplicate.
    p.address->setText(QStringLiteral("127.0.0.1:7300"));
    p.add->click();
    const auto asked = scriptedPrompts().asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, PromptService::Kind::Information);
    EXPECT_EQ(asked[0].text, QStringLiteral("A connection already exists."));
    // Both counts stay at one: the duplicate neither signals nor adds a row.
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(p.table->rowCount(), 1);
}

TEST(SpotSettingsPage, DeleteAsksAndRemovesOnlyOnYes)
{
    Page p;
    p.callsign->setText(QStringLiteral("N0CALL"));
    for (const char* a : {"one:1", "two:2"}) {
        p.address->setText(QString::fromLatin1(a));
        p.add->click();
    }
    QSignalSpy deleted(&p.page, &SpotSettings::deleteConnect);
    // Delete acts on the current cell, so the second row is selected first.
    p.table->setCurrentCell(1, 0);

    // The answer has to be in place before the key press, because the page asks while it handles
    // the key.
    scriptedPrompts().answer(QMessageBox::No);
    QTest::keyClick(p.table, Qt::Key_Delete);
    auto asked = scriptedPrompts().asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, PromptService::Kind::Warning);
    EXPECT_EQ(asked[0].text, QStringLiteral("Do you really want to delete server connection?"));
    EXPECT_EQ(asked[0].buttons, QMessageBox::Yes | QMessageBox::No);
    // No is the default button, so an absent-minded Enter keeps the server.
    EXPECT_EQ(asked[0].defaultButton, QMessageBox::No);
    EXPECT_EQ(p.rows(), QStringList({"one:1", "two:2"}));
    EXPECT_EQ(deleted.count(), 0);

    // The refusal left the second row current, so the key can be pressed again without selecting
    // anew.
    scriptedPrompts().answer(QMessageBox::Yes);
    QTest::keyClick(p.table, Qt::Key_Delete);
    ASSERT_EQ(deleted.count(), 1);
    // The signal names the server by its address alone, without the callsign that newConnect
    // appends.
    EXPECT_EQ(deleted[0][0].toString(), QStringLiteral("two:2"));
    EXPECT_EQ(p.rows(), QStringList({"one:1"}));
}

TEST(SpotSettingsPage, StatusReportsSetTheRowText)
{
    Page p;
    p.callsign->setText(QStringLiteral("N0CALL"));
    p.address->setText(QStringLiteral("one:1"));
    p.add->click();
    // Codes 1 to 3 have their own texts; 0 and an unknown code such as 7 show "connecting". Since
    // 0 comes after 3, the row has to change back from "disconnect".
    const std::pair<int, const char*> reports[] = {
        {1, "authorization"}, {2, "working"}, {3, "disconnect"}, {0, "connecting"}, {7, "connecting"}};
    for (const auto& [code, text] : reports) {
        p.page.onConnectStatus(QStringLiteral("one:1"), code);
        EXPECT_EQ(p.status(0), QString::fromLatin1(text)) << code;
    }
    // A report for an address not in the table must leave the other row alone; code 2 would have
    // turned it to "working".
    p.page.onConnectStatus(QStringLiteral("two:2"), 2);
    EXPECT_EQ(p.status(0), QStringLiteral("connecting"));
}

TEST(SpotSettingsPage, ReadsStoredValuesWithTheirFallbacks)
{
    {
        SCOPED_TRACE("out-of-range lifetime and non-numeric maximum");
        Page p;
        QSettings s(iniFile("fallbacks"), QSettings::IniFormat);
        QSignalSpy life(&p.page, &SpotSettings::lifeTimeChanged);
        QSignalSpy max(&p.page, &SpotSettings::maxSpotsChanged);
        // The first read uses valid values that differ from the fallbacks, so the second read's 10
        // and 50 can't be mistaken for values that were simply kept.
        s.setValue("lifetime", 20);
        s.setValue("max_spots", 100);
        p.page.readSettings(&s);
        s.setValue("lifetime", 45);
        s.setValue("max_spots", "x");
        p.page.readSettings(&s);
        // Each read signals once, so index 1 is the result of the bad values: 45 becomes 10 and
        // "x" becomes 50.
        ASSERT_EQ(life.count(), 2);
        EXPECT_EQ(life[1][0].toInt(), 10);
        ASSERT_EQ(max.count(), 2);
        EXPECT_EQ(max[1][0].toInt(), 50);
    }
    // An invalid QVariant means the key is not written at all; the other pass stores a count of
    // zero. Both must behave alike.
    for (const QVariant& servers : {QVariant(), QVariant(0)}) {
        SCOPED_TRACE("a callsign and no servers leave Enable unread");
        Page p;
        QSettings s(iniFile("noservers"), QSettings::IniFormat);
        s.setValue("callsign", QByteArray("N0CALL"));
        s.setValue("enable", true);
        if (servers.isValid())
            s.setValue("servers", servers);
        QSignalSpy connectAll(&p.page, &SpotSettings::allConnect);
        p.page.readSettings(&s);
        EXPECT_EQ(p.callsign->text(), QStringLiteral("N0CALL"));
        // Enable is stored as true, yet the box stays off and no connection is requested, since
        // there is no server to connect.
        EXPECT_FALSE(p.enable->isChecked());
        EXPECT_EQ(connectAll.count(), 0);
    }
    {
        SCOPED_TRACE("a damaged server count reads 1000 rows at most");
        Page p;
        QSettings s(iniFile("damaged"), QSettings::IniFormat);
        s.setValue("callsign", QByteArray("N0CALL"));
        s.setValue("servers", 2000000000);
        // More entries exist than the page accepts, so it is the limit that ends the reading and
        // not a missing key.
        for (int i = 0; i < 1005; ++i)
            s.setValue(QStringLiteral("server%1").arg(i), QStringLiteral("h%1:1").arg(i).toUtf8());
        p.page.readSettings(&s);
        EXPECT_EQ(p.table->rowCount(), SpotSettings::maxStoredServers);
    }
}

TEST(SpotSettingsPage, WrittenSettingsReadBackIntoTheSameRows)
{
    const QString first = iniFile("first");
    const QString second = iniFile("second");
    {
        QSettings s(first, QSettings::IniFormat);
        s.setValue("enable", false);
        // A non-ASCII letter shows that the callsign is stored and read back as UTF-8.
        s.setValue("callsign", QStringLiteral("N0ČALL").toUtf8());
        s.setValue("lifetime", 12);
        s.setValue("max_spots", 120);
        s.setValue("color", QColor(1, 2, 3));
        s.setValue("servers", 3);
        // The empty address in the middle is skipped on reading, together with its colour.
        const char* addresses[] = {"c.example:7300", "", "a.example:23"};
        const QColor colors[] = {QColor(200, 10, 10), QColor(0, 0, 0), QColor(10, 200, 10)};
        for (int i = 0; i < 3; ++i) {
            s.setValue(QStringLiteral("server%1").arg(i), QByteArray(addresses[i]));
            s.setValue(QStringLiteral("server_color%1").arg(i), colors[i]);
        }
    }
    Page a;
    // The spy must exist before readSettings, which emits newConnect while it reads.
    QSignalSpy addedA(&a.page, &SpotSettings::newConnect);
    {
        QSettings s(first, QSettings::IniFormat);
        a.page.readSettings(&s);
    }
    EXPECT_EQ(a.rows(), QStringList({"c.example:7300", "a.example:23"}));
    EXPECT_EQ(a.page.defaultColor(), QColor(1, 2, 3));
    {
        // The block ends the QSettings object, whose destructor writes pending changes to the file
        // before it is read again.
        QSettings s(second, QSettings::IniFormat);
        a.page.writeSettings(&s);
    }
    Page b;
    QSignalSpy addedB(&b.page, &SpotSettings::newConnect);
    {
        QSettings s(second, QSettings::IniFormat);
        // Three entries were stored but two rows survived, and the count written is that of the
        // rows.
        EXPECT_EQ(s.value("servers").toInt(), 2);
        EXPECT_EQ(s.value("lifetime").toInt(), 12);
        EXPECT_EQ(s.value("max_spots").toInt(), 120);
        b.page.readSettings(&s);
    }
    EXPECT_EQ(b.rows(), a.rows());
    EXPECT_EQ(b.callsign->text(), QStringLiteral("N0ČALL"));
    ASSERT_EQ(addedB.count(), 2);
    ASSERT_EQ(addedA.count(), 2);
    // The second server must keep its own (10, 200, 10): had colours been matched by row instead
    // of stored index, it would have got the skipped entry's black.
    const std::pair<const char*, QColor> expected[] = {
        {"c.example:7300:N0ČALL", QColor(200, 10, 10)}, {"a.example:23:N0ČALL", QColor(10, 200, 10)}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(addedB[i][0].toString(), QString::fromUtf8(expected[i].first));
        EXPECT_EQ(addedB[i][1].value<QColor>(), expected[i].second);
        EXPECT_EQ(addedA[i][0].toString(), addedB[i][0].toString());
    }
}

TEST(SpotSettingsPage, EnableReadOnRepeatsConnectAllASecondLater)
{
    Page p;
    QSettings s(iniFile("enable"), QSettings::IniFormat);
    s.setValue("callsign", QByteArray("N0CALL"));
    s.setValue("servers", 1);
    s.setValue("server0", QByteArray("h:1"));
    s.setValue("enable", true);
    QSignalSpy connectAll(&p.page, &SpotSettings::allConnect);
    // Started before the read, so the measured time can't come out shorter than the page's own
    // delay.
    QElapsedTimer clock;
    clock.start();
    p.page.readSettings(&s);
    // The first signal comes from within readSettings, before any event loop runs.
    EXPECT_EQ(connectAll.count(), 1);
    EXPECT_TRUE(p.enable->isChecked());
    // The repeat depends on a timer, and wait() runs the event loop that lets it fire.
    ASSERT_TRUE(connectAll.wait(10000));
    EXPECT_GE(clock.elapsed(), 900); // coarse timers may fire up to 5 % early
    EXPECT_EQ(connectAll.count(), 2);
}

TEST(SpotSettingsPage, ColorPickerTakesAPickedColourAndKeepsItsOwnOnCancel)
{
    ColorPicker picker;
    // mouseClick aims at the middle of the widget, so the picker is given a definite size.
    picker.resize(40, 25);
    picker.setColor(QColor(62, 211, 183));
    // ColorChanged has two overloads, one with the colour and one without, and a pick must emit
    // each once.
    QSignalSpy withColor(&picker, qOverload<QColor>(&ColorPicker::ColorChanged));
    QSignalSpy plain(&picker, qOverload<>(&ColorPicker::ColorChanged));

    scriptedPrompts().answerColor(QColor(255, 0, 0));
    QTest::mouseClick(&picker, Qt::LeftButton);
    ASSERT_EQ(withColor.count(), 1);
    EXPECT_EQ(withColor[0][0].value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(plain.count(), 1);
    EXPECT_EQ(picker.color(), QColor(255, 0, 0));
    const auto asked = scriptedPrompts().asked();
    ASSERT_EQ(asked.size(), 1u);
    // The dialog opens on the colour the picker had before the click, not on the one picked.
    EXPECT_EQ(asked[0].initial, QColor(62, 211, 183));
    EXPECT_EQ(asked[0].parent, nullptr);
    EXPECT_TRUE(asked[0].title.isEmpty());

    // An invalid QColor is what a cancelled colour dialog returns; the picker must then keep its
    // red and emit nothing.
    scriptedPrompts().answerColor(QColor());
    QTest::mouseClick(&picker, Qt::LeftButton);
    EXPECT_EQ(withColor.count(), 1);
    EXPECT_EQ(plain.count(), 1);
    EXPECT_EQ(picker.color(), QColor(255, 0, 0));

    // Setting the colour it already has is silent.
    picker.setColor(QColor(255, 0, 0));
    EXPECT_EQ(withColor.count(), 1);
    // The alpha of 10 is dropped: QColor comparison includes alpha, so equality with the opaque
    // blue proves it. The overload without arguments stays at one, as it reports picks and not
    // setColor.
    picker.setColor(QColor(0, 0, 255, 10));
    EXPECT_EQ(picker.color(), QColor(0, 0, 255));
    EXPECT_EQ(plain.count(), 1);
}
