/*
 * Checks a device menu on its own and then as the companion of the options page. A change of the
 * sample rate or a switch on either side reaches the other and stops there, because setting a
 * value that is already held emits nothing; address and serial go from the page to the menu, and
 * the menu's buttons click the page's buttons. The last two tests delete the menu and its action
 * in both orders and go on using the page.
 */
#include "DefaultAddress.h"
#include "DeviceMenuMarlet2.h"
#include "OptionsTestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "TestEnv.h"

using vtr::test::makeOptions;

namespace {

// Sends one wheel notch to a widget, as a mouse over it would.
void turnWheel(QWidget *widget, int delta)
{
    const QPointF pos(widget->width() / 2.0, widget->height() / 2.0);
    // The scroll is given as an angle, 120 units for one notch and positive away from the user;
    // the pixel delta stays empty.
    QWheelEvent wheel(pos, QPointF(widget->mapToGlobal(pos.toPoint())), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // sendEvent() delivers before it returns, so the caller can check at once and the event can
    // live on the stack.
    QCoreApplication::sendEvent(widget, &wheel);
}

// QStringView signals cannot be spied on; count them and keep the last text.
struct TextCounter
{
    int count = 0;
    QString last;
    void operator()(QStringView text)
    {
        ++count;
        // Copied into a string, since the viewed text may be gone after the signal returns.
        last = text.toString();
    }
};

} // namespace

TEST(DeviceMenu, SettersActOnlyOnChange)
{
    DeviceMenuMarlet2 menu;
    EXPECT_EQ(menu.lbAddress->text(), "<html><head/><body><p align=\"left\">" + marlet2::defaultDeviceAddressText()
                                          + ":50001</p></body></html>");

    TextCounter serials, addresses;
    // The counters are called through lambdas that hold references. Connecting a counter itself
    // would copy it, and the local count would stay 0.
    QObject::connect(&menu, &DeviceMenuMarlet2::serialChanged, [&](QStringView s) { serials(s); });
    QObject::connect(&menu, &DeviceMenuMarlet2::addressChanged, [&](QStringView s) { addresses(s); });
    menu.setSerial(u"KVD06001a00123");
    menu.setSerial(u"KVD06001a00123");
    EXPECT_EQ(serials.count, 1);
    EXPECT_EQ(menu.lbSerial->text(), "<html><head/><body><p align=\"left\">KVD06001a00123</p></body></html>");
    menu.setAddress(u"10.0.0.5:50001");
    menu.setAddress(u"10.0.0.5:50001");
    EXPECT_EQ(addresses.count, 1);
    EXPECT_EQ(addresses.last, "10.0.0.5:50001");

    // Out-of-range sample rates are clamped to the table.
    QSignalSpy rates(&menu, &DeviceMenuMarlet2::sampleRateChanged);
    // Each case starts from the index the one before left: 7 becomes 3 and is announced, 3 is then
    // a repeat, -1 becomes 0, 0 is a repeat, and 2 is a change again.
    const struct { int in; int selected; int emitted; } rateCases[] = {{7, 3, 1}, {3, 3, 0}, {-1, 0, 1}, {0, 0, 0}, {2, 2, 1}};
    for (const auto &c : rateCases) {
        const int before = rates.count();
        menu.setSampleRate(c.in);
        EXPECT_EQ(menu.cbSampleRate->currentIndex(), c.selected) << c.in;
        EXPECT_EQ(menu.cbSampleRate->currentText(), QStringList({"39 kHz", "78 kHz", "156 kHz", "312 kHz"})[c.selected]);
        EXPECT_EQ(rates.count() - before, c.emitted) << c.in;
    }

    // A click and a setter take the same path: one signal for a change, none for a repeat.
    struct Switch
    {
        QCheckBox *box;
        void (DeviceMenuMarlet2::*set)(bool);
        void (DeviceMenuMarlet2::*changed)(bool);
    };
    // Member pointers let one loop run the same sequence for each switch: click on, set on, set
    // off, giving signal totals of 1, 1 and 2.
    const Switch switches[] = {{menu.chbLpf, &DeviceMenuMarlet2::setLpf, &DeviceMenuMarlet2::lpfChanged},
                               {menu.chbLpfAuto, &DeviceMenuMarlet2::setLpfAuto, &DeviceMenuMarlet2::lpfAutoChanged},
                               {menu.chbVhfLna, &DeviceMenuMarlet2::setVhfLna, &DeviceMenuMarlet2::vhfLnaChanged},
                               {menu.chbPll, &DeviceMenuMarlet2::setPll, &DeviceMenuMarlet2::pllChanged}};
    for (const Switch &s : switches) {
        QSignalSpy spy(&menu, s.changed);
        s.box->click();
        ASSERT_EQ(spy.count(), 1) << s.box->objectName().toStdString();
        EXPECT_TRUE(spy.at(0).at(0).toBool());
        (menu.*s.set)(true);
        EXPECT_EQ(spy.count(), 1);
        (menu.*s.set)(false);
        EXPECT_EQ(spy.count(), 2);
        EXPECT_FALSE(s.box->isChecked());
    }

    QSignalSpy discover(&menu, &DeviceMenuMarlet2::discover);
    QSignalSpy info(&menu, &DeviceMenuMarlet2::info);
    menu.pbDiscover->click();
    menu.pbInfo->click();
    EXPECT_EQ(discover.count(), 1);
    EXPECT_EQ(info.count(), 1);
}

TEST(DeviceMenu, WheelNeverChangesTheSampleRate)
{
    auto options = makeOptions();
    DeviceMenuMarlet2 *menu = options->deviceMenuWidget();
    for (QComboBox *box : {menu->cbSampleRate, options->ui.cbSampleRate}) {
        // Index 1 leaves room both ways. It also undoes the key press of the pass before, which
        // the mirroring carried into the second box.
        box->setCurrentIndex(1);
        // One notch down and two up do not cancel out: if the wheel worked, the index would go 1,
        // 2, 1, 0 and the check would see it.
        turnWheel(box, -120);
        turnWheel(box, 120);
        turnWheel(box, 120);
        EXPECT_EQ(box->currentIndex(), 1) << box->objectName().toStdString();
        // The keyboard still works.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);
        EXPECT_EQ(box->currentIndex(), 2) << box->objectName().toStdString();
    }
}

TEST(OptionsDeviceMenu, StartsWithThePageState)
{
    auto options = makeOptions();
    ASSERT_NE(options->deviceMenu(), nullptr);
    // Neither the menu nor its action has a parent, so deleting the page does not delete them
    // through the object tree.
    EXPECT_EQ(options->deviceMenu()->parent(), nullptr);
    EXPECT_EQ(options->deviceMenuAction()->parent(), nullptr);
    EXPECT_EQ(options->deviceMenu()->actions(), QList<QAction *>{options->deviceMenuAction()});
    EXPECT_EQ(options->deviceMenuAction()->defaultWidget(), options->deviceMenuWidget());

    DeviceMenuMarlet2 *menu = options->deviceMenuWidget();
    EXPECT_EQ(options->ui.leSdrAddr->text(), marlet2::defaultDeviceAddressText());
    EXPECT_EQ(options->ui.leSdrWrAddr->text(), marlet2::defaultDeviceAddressText());
    EXPECT_EQ(menu->address(), marlet2::defaultDeviceAddressText() + ":50001");
    EXPECT_EQ(menu->serial(), QString());
    EXPECT_EQ(menu->lpf(), options->ui.chbLpf->isChecked());
    EXPECT_EQ(menu->lpfAuto(), options->ui.chbAuto->isChecked());
    EXPECT_EQ(menu->vhfLna(), options->ui.cbVhfLna->isChecked());
    EXPECT_EQ(menu->pll(), options->ui.chbPll->isChecked());
    EXPECT_EQ(menu->sampleRate(), options->ui.cbSampleRate->currentIndex());
}

TEST(OptionsDeviceMenu, AddressFollowsThePageOnly)
{
    auto options = makeOptions();
    DeviceMenuMarlet2 *menu = options->deviceMenuWidget();
    TextCounter addresses;
    QObject::connect(menu, &DeviceMenuMarlet2::addressChanged, [&](QStringView s) { addresses(s); });

    options->ui.sbPort->setValue(50010);
    EXPECT_EQ(addresses.last, marlet2::defaultDeviceAddressText() + ":50010");
    options->ui.leSdrAddr->setText("10.1.2.3");
    EXPECT_EQ(addresses.last, "10.1.2.3:50010");
    EXPECT_EQ(addresses.count, 2);

    // The menu never writes back into the page.
    menu->setAddress(u"1.1.1.1:1");
    EXPECT_EQ(options->ui.leSdrAddr->text(), "10.1.2.3");
    EXPECT_EQ(options->ui.sbPort->value(), 50010);
}

TEST(OptionsDeviceMenu, SetCurrentShowsTheChosenRadio)
{
    auto options = makeOptions();
    DeviceMenuMarlet2 *menu = options->deviceMenuWidget();
    TextCounter serials, addresses;
    QObject::connect(menu, &DeviceMenuMarlet2::serialChanged, [&](QStringView s) { serials(s); });
    QObject::connect(menu, &DeviceMenuMarlet2::addressChanged, [&](QStringView s) { addresses(s); });
    // Watches a signal of the page that has nothing to do with the radio's address; it has to stay
    // silent when a radio is loaded.
    QSignalSpy ownSignals(options.get(), &Options::voxEnableChanged);

    TransceiverMarlet2 trx;
    trx.name = "Marlet2DX";
    trx.serial = "KVD06001a00123";
    trx.address = QHostAddress("10.9.8.7");
    trx.port = 50005;
    options->setCurrent(trx);
    EXPECT_EQ(options->ui.leSdrAddr->text(), "10.9.8.7");
    EXPECT_EQ(options->ui.sbPort->value(), 50005);
    EXPECT_EQ(menu->serial(), "KVD06001a00123");
    EXPECT_EQ(menu->address(), "10.9.8.7:50005");
    EXPECT_EQ(serials.count, 1);
    EXPECT_EQ(addresses.count, 2);  // the address field, then the port

    // The same radio with a new serial changes only the serial.
    trx.serial = "501";
    // Address and port equal what the page already holds, so their fields emit nothing and just
    // the serial count goes from 1 to 2.
    options->setCurrent(trx);
    EXPECT_EQ(serials.count, 2);
    EXPECT_EQ(addresses.count, 2);
    EXPECT_EQ(ownSignals.count(), 0);

    // Reachable through a queued connection by its registered name.
    trx.port = 50007;
    // The slot runs when the event loop gets to it, so the new port has to be awaited. The queue
    // keeps its own copy of the argument, which is why the type has to be registered with Qt.
    ASSERT_TRUE(QMetaObject::invokeMethod(options.get(), "setCurrent", Qt::QueuedConnection,
                                          Q_ARG(TransceiverMarlet2, trx)));
    ASSERT_TRUE(vtr::test::waitFor([&] { return options->ui.sbPort->value() == 50007; }));
}

TEST(OptionsDeviceMenu, SampleRateAndSwitchesMirrorBothWaysWithoutLoop)
{
    auto options = makeOptions();
    DeviceMenuMarlet2 *menu = options->deviceMenuWidget();
    QSignalSpy pageRate(options->ui.cbSampleRate, qOverload<int>(&QComboBox::currentIndexChanged));
    QSignalSpy menuRate(menu, &DeviceMenuMarlet2::sampleRateChanged);

    options->ui.cbSampleRate->setCurrentIndex(2);
    EXPECT_EQ(menu->cbSampleRate->currentIndex(), 2);
    menu->cbSampleRate->setCurrentIndex(3);
    EXPECT_EQ(options->ui.cbSampleRate->currentIndex(), 3);
    // Two changes, one made on each side, and two signals on each side. An echo between the boxes
    // would raise the counts.
    EXPECT_EQ(pageRate.count(), 2);
    EXPECT_EQ(menuRate.count(), 2);

    struct Pair
    {
        QCheckBox *page;
        QCheckBox *menu;
        void (DeviceMenuMarlet2::*changed)(bool);
    };
    const Pair pairs[] = {{options->ui.chbLpf, menu->chbLpf, &DeviceMenuMarlet2::lpfChanged},
                          {options->ui.chbAuto, menu->chbLpfAuto, &DeviceMenuMarlet2::lpfAutoChanged},
                          {options->ui.cbVhfLna, menu->chbVhfLna, &DeviceMenuMarlet2::vhfLnaChanged},
                          {options->ui.chbPll, menu->chbPll, &DeviceMenuMarlet2::pllChanged}};
    for (const Pair &p : pairs) {
        const std::string name = p.page->objectName().toStdString();
        QSignalSpy pageToggles(p.page, &QCheckBox::toggled);
        QSignalSpy menuChanges(menu, p.changed);
        // Works from either start state: the page click flips both boxes and the menu click flips
        // them back, so each side reports two changes.
        p.page->click();
        EXPECT_EQ(p.menu->isChecked(), p.page->isChecked()) << name;
        p.menu->click();
        EXPECT_EQ(p.page->isChecked(), p.menu->isChecked()) << name;
        EXPECT_EQ(pageToggles.count(), 2) << name;
        EXPECT_EQ(menuChanges.count(), 2) << name;
    }
}

TEST(OptionsDeviceMenu, MenuButtonsClickThePageButtons)
{
    auto options = makeOptions();
    DeviceMenuMarlet2 *menu = options->deviceMenuWidget();
    QSignalSpy search(options->ui.pbSearch, &QPushButton::clicked);
    QSignalSpy info(options->ui.pbMarlet2Info, &QPushButton::clicked);
    menu->pbDiscover->click();
    EXPECT_EQ(search.count(), 1);
    EXPECT_EQ(info.count(), 0);
    menu->pbInfo->click();
    EXPECT_EQ(info.count(), 1);
}

TEST(OptionsDeviceMenu, Set4kPutsEveryTextThroughAChangeAndBack)
{
    auto options = makeOptions();
    options->ui.cbPortNameAdd->addItems({"/dev/ttyS0", "/dev/ttyUSB1"});  // the other port lists stay empty
    const auto snapshot = [&] {
        QStringList texts;
        for (QComboBox *box : options->findChildren<QComboBox *>())
            for (int i = 0; i < box->count(); ++i)
                texts << box->objectName() + '=' + box->itemText(i);
        for (int i = 0; i < options->ui.tabWidget->count(); ++i)
            texts << options->ui.tabWidget->tabText(i);
        // The menu widget is not below the page in the object tree, so findChildren above does not
        // reach its list.
        for (int i = 0; i < options->deviceMenuWidget()->cbSampleRate->count(); ++i)
            texts << options->deviceMenuWidget()->cbSampleRate->itemText(i);
        return texts;
    };

    // Each entry is changed twice; an equal text set again would not reach the model at all.
    QStringList seen;
    QObject::connect(options->ui.cbSampleRate->model(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex &index) { seen << index.data().toString(); });
    const QStringList before = snapshot();
    for (bool state : {true, false}) {
        seen.clear();
        options->set4k(state);
        EXPECT_EQ(snapshot(), before);
        // Four rates, each written as two spaces and then restored, make eight entries. The switch
        // back to false runs the same sequence.
        EXPECT_EQ(seen, QStringList({"  ", "39062.5", "  ", "78125", "  ", "156250", "  ", "312500"}));
    }
}

// The host may drop the menu first; the page then goes on without it.
TEST(OptionsDeviceMenu, PageOutlivesADeletedMenu)
{
    auto options = std::make_unique<Options>(nullptr);
    delete options->deviceMenu();
    EXPECT_EQ(options->deviceMenu(), nullptr);
    ASSERT_NE(options->deviceMenuAction(), nullptr);
    // Deleting the menu leaves the action and the widget alive; deleting the action takes its
    // default widget with it, so both getters then give null.
    EXPECT_NE(options->deviceMenuWidget(), nullptr);
    delete options->deviceMenuAction();
    EXPECT_EQ(options->deviceMenuAction(), nullptr);
    EXPECT_EQ(options->deviceMenuWidget(), nullptr);

    TransceiverMarlet2 trx;
    trx.serial = "9";
    trx.address = QHostAddress("10.0.0.9");
    trx.port = 50009;
    // These calls change things that have a counterpart in the menu. With the widget gone they
    // have to finish without touching it, and the page still takes the new address.
    options->setCurrent(trx);
    options->set4k(true);
    options->ui.chbLpf->toggle();
    options->ui.cbSampleRate->setCurrentIndex(1);
    EXPECT_EQ(options->ui.leSdrAddr->text(), "10.0.0.9");
}

// The other order: the action (and with it the menu widget) goes first, then the menu.
TEST(OptionsDeviceMenu, GettersGiveNullForWhatTheHostDeleted)
{
    auto options = std::make_unique<Options>(nullptr);
    delete options->deviceMenuAction();
    EXPECT_EQ(options->deviceMenuAction(), nullptr);
    EXPECT_EQ(options->deviceMenuWidget(), nullptr);
    ASSERT_NE(options->deviceMenu(), nullptr);
    // A destroyed action removes itself from the menus that held it, so the menu stays and is
    // empty.
    EXPECT_TRUE(options->deviceMenu()->actions().isEmpty());
    delete options->deviceMenu();
    EXPECT_EQ(options->deviceMenu(), nullptr);
    // No expectation follows: the test passes if the page gets through both calls with the menu
    // and the widget gone.
    options->ui.chbPll->toggle();
    options->set4k(false);
}
