/*
 * Checks the path a found radio takes from search to options page. SdrSearcher returns records,
 * SearchDialog turns them into rows, and a click on a row's button emits the record and ends the
 * dialog. The signal has to be connected to Options::setCurrent before the click, because that
 * slot fills the address, the port and the device menu. The last test runs the whole path against
 * a simulated radio on loopback.
 */
#include "DeviceMenuMarlet2.h"
#include "OptionsTestSupport.h"
#include "SdrSearcher.h"
#include "SearchDialog.h"
#include "SearchDialogItem.h"
#include "SimRadio.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

using vtr::test::makeOptions;

namespace {

// This executable's own radio address and command port on loopback.
const QHostAddress kRadio{QStringLiteral("127.0.0.31")};
constexpr quint16 kPortSearch = 27600;

TransceiverMarlet2 record(const char *serial, const char *address, quint16 port)
{
    TransceiverMarlet2 trx;
    trx.flag = true;
    trx.name = "Marlet2DX";
    trx.serial = serial;
    trx.address = QHostAddress(QString::fromLatin1(address));
    trx.port = port;
    return trx;
}

} // namespace

TEST(SearchDialog, RowsAreReplacedAndShownNewestFirst)
{
    SearchDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Vantrel2");
    // The flags also carry window hints, so the mask keeps only the window type for the
    // comparison.
    EXPECT_EQ(dialog.windowFlags() & Qt::WindowType_Mask, Qt::Drawer);

    dialog.setTransceivers({});
    EXPECT_TRUE(dialog.items().isEmpty());

    dialog.setTransceivers({record("1", "10.0.0.1", 50001), record("2", "10.0.0.2", 50002)});
    ASSERT_EQ(dialog.items().size(), 2);
    EXPECT_EQ(dialog.items()[0]->record().serial, "2");
    EXPECT_EQ(dialog.items()[1]->record().serial, "1");
    // A QPointer turns null when its object is destroyed, which lets the test see that the
    // replaced row is really gone.
    QPointer<SearchDialogItem> old = dialog.items()[0];

    dialog.setTransceivers({record("3", "10.0.0.3", 50003)});
    ASSERT_EQ(dialog.items().size(), 1);
    EXPECT_EQ(dialog.items()[0]->record().serial, "3");
    // Deferred deletions wait for an event loop and none is running here, so they are delivered by
    // hand before the rows are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(dialog.findChildren<SearchDialogItem *>().size(), 1);

    dialog.setTransceivers({});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.findChildren<SearchDialogItem *>().isEmpty());
}

TEST(SearchDialog, RowTextNamesTheRadio)
{
    SearchDialogItem item;
    item.setTransceiver(record("KVD06001a00123", "192.168.1.7", 50001));
    EXPECT_EQ(item.text(),
              "<html><span style=\" font-size:10pt; font-weight:600; color:rgb( 255,255,255);\">"
              "Marlet2DX&nbsp;&nbsp;SN:&nbsp;KVD06001a00123<br/></span></html>"
              "<html><span style=\" font-size:8pt; color:rgb( 200,200,200);\">Address:192.168.1.7   </span></html>"
              "<html><span style=\" font-size:8pt; color:rgb( 200,200,200);\">&nbsp;&nbsp;Port:50001</span></html>");

    // Set twice, the row still hands its radio on once per click.
    item.setTransceiver(record("7", "10.0.0.7", 50007));
    QSignalSpy chosen(&item, &SearchDialogItem::transceiver);
    item.useButton()->click();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<TransceiverMarlet2>().serial, "7");
}

// Discovery finds the simulated radio, the dialog lists it, and "Use" ends the modal dialog and
// puts that radio on the options page and into the device menu.
TEST(SearchDialog, ChosenSimulatedRadioReachesThePage)
{
    vtr::sim::SimRadio radio;
    ASSERT_TRUE(radio.start(kRadio, kPortSearch));
    vtr::sim::RadioIdentity id;
    // The two numbers reappear in the expected serial KVD06001a00123: 123 as 00123 and 0x1A as
    // lower-case hex 1a.
    id.serialLow = 123;
    id.serialHigh = 0x1A;
    radio.setIdentity(id);

    SdrSearcher searcher;
    searcher.setTargets({kRadio});
    const QList<TransceiverMarlet2> found = searcher.search(kPortSearch);
    ASSERT_EQ(found.size(), 1);

    auto options = makeOptions();
    SearchDialog dialog;
    QObject::connect(&dialog, &SearchDialog::transceiver, options.get(), &Options::setCurrent);
    QSignalSpy chosen(&dialog, &SearchDialog::transceiver);
    dialog.setTransceivers(found);
    ASSERT_EQ(dialog.items().size(), 1);
    EXPECT_TRUE(dialog.items()[0]->text().contains("KVD06001a00123"));

    // Both timers must be set before exec, which blocks. The click then runs inside the dialog's
    // own event loop.
    QTimer::singleShot(0, &dialog, [&] { dialog.items()[0]->useButton()->click(); });
    QTimer::singleShot(5000, &dialog, [&] { dialog.done(-1); });  // never hang
    // Choosing a row ends the dialog with Rejected, not Accepted. The timeout would return -1, so
    // this line also tells a real choice from a dialog that got stuck.
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(chosen.count(), 1);

    EXPECT_EQ(options->ui.leSdrAddr->text(), kRadio.toString());
    EXPECT_EQ(options->ui.sbPort->value(), kPortSearch);
    EXPECT_EQ(options->deviceMenuWidget()->serial(), "KVD06001a00123");
    EXPECT_EQ(options->deviceMenuWidget()->address(), kRadio.toString() + ':' + QString::number(kPortSearch));
}
