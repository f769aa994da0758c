/*
 * Matches the list of panel pages to the number of connected panels, with at least one page, and
 * carries receiver and VFO choices both ways between pages and manager. A hot-plug notice or the
 * command object's sDeviceChanged leads to deviceChanged(), which closes the panels, trims or
 * extends the list at its end and reopens the enabled ones. A choice made on a page reaches the
 * manager through the FromVelkor slots, which find the page by sender(). A choice made in the
 * manager comes back through onSwitchRx() and onSwitchChannel() into the page's form.
 */
#include "ControlVelkor.h"

#include "CheckedConnect.h"
#include "CwKeyControlAbstract.h"
#include "DeviceManagerAbstract.h"
#include "HidNotifier.h"
#include "VelkorControl.h"
#include "VelkorOptions.h"
#include "vtrCommand.h"

#include <QAction>
#include <QCoreApplication>
#include <QLayout>
#include <QTabWidget>
#include <QTimer>

ControlVelkor::ControlVelkor()
{
    setObjectName(QStringLiteral("ControlVelkor"));
    // The panel emits signals with these types from its own thread, and a queued connection can
    // only copy arguments of registered types.
    qRegisterMetaType<Velkor::Buttons>("Velkor::Buttons");
    qRegisterMetaType<Velkor::Dials>("Velkor::Dials");
    qRegisterMetaType<Velkor::DialButtons>("Velkor::DialButtons");
    qRegisterMetaType<QAction*>("QAction*");

    ownCommand = std::make_shared<vtrCommand>();
    tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("VelkormainTab"));

    addPage(true);
    // Page 0 exists even without a panel. The devices are listed again on each pass, so with three
    // panels present this loop adds pages 1 and 2.
    while (panelCount() > pages.size())
        addPage(true);

    QCoreApplication::instance()->installNativeEventFilter(this);
    // Hot-plug notices come from udev here, not from native messages.
    if (vtr::HidDeviceNotifier* notifier = vtr::hidDeviceNotifier())
        CHECKED_CONNECT(notifier, &vtr::HidDeviceNotifier::devicesChanged, this,
                        &ControlVelkor::deviceChanged);
    CHECKED_CONNECT(ownCommand.get(), &vtrCommand::sDeviceChanged, this,
                    &ControlVelkor::deviceChanged);
    CHECKED_CONNECT(ownCommand.get(), &vtrCommand::sCWKeyObject, this,
                    &ControlVelkor::setCwKeyObject);
}

ControlVelkor::~ControlVelkor()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
    QList<QWidget*> forms;
    // The forms are collected first because they are reached through the pages. The pages are then
    // destroyed before their forms, the same order as in deviceChanged().
    for (const auto& page : pages)
        forms << page->options;
    pages.clear();
    // Not attached: nobody else owns the tabs and their forms.
    if (!tabs->parent())
        delete tabs;
    else
        qDeleteAll(forms);
}

int ControlVelkor::panelCount()
{
    // The enumerator is only used for listing and is not opened by this class.
    enumerator.enumerate();
    return enumerator.count();
}

// Channels, CW key object and manager are not set here: deviceChanged() hands them to the pages it
// adds, while the constructor's pages get them from later setter calls.
void ControlVelkor::addPage(bool loadOptions)
{
    auto page = std::make_shared<VelkorControl>();
    pages << page;
    const int i = pages.size() - 1;
    // The index equals the position in the list and serves as the panel number towards the
    // manager. The tab title counts from one, so index 0 shows as "Velkor 1".
    page->index = i;
    if (loadOptions)
        page->loadProgramOptions();
    CHECKED_CONNECT(page->command.get(), &vtrCommand::sCommand, this, &VelkorAbstract::sCommand);
    tabs->addTab(page->options, QStringLiteral("Velkor %1").arg(i + 1));
    CHECKED_CONNECT(page.get(), &VelkorControl::currentRxChanged, this,
                    &ControlVelkor::onSwitchRxFromVelkor);
    CHECKED_CONNECT(page.get(), &VelkorControl::currentRxChannelChanged, this,
                    &ControlVelkor::onSwitchChannelFromVelkor);
}

bool ControlVelkor::attach(void*, QLayout* layout, bool, bool)
{
    // Once the layout belongs to a widget, that widget becomes the parent of the tabs; the
    // destructor tests this to decide who deletes them.
    layout->addWidget(tabs);
    return true;
}

// Stops the panels but keeps the pages, so a later deviceChanged() or updateDevices() opens the
// enabled ones again.
void ControlVelkor::close()
{
    for (const auto& page : pages)
        page->panel().stop();
}

void ControlVelkor::writeSettings(QSettings* s)
{
    if (!s)
        return;
    // deviceChanged() tests this pointer: until settings have been given, it neither saves the
    // options of a removed page nor loads those of a new one.
    settings = s;
    for (const auto& page : pages)
        page->writeSettings(s);
}

void ControlVelkor::readSettings(QSettings* s)
{
    if (!s)
        return;
    settings = s;
    for (const auto& page : pages)
        page->readSettings(s);
    // The restart runs on this thread: the pages' widgets and retry timers live here.
    QTimer::singleShot(restartDelayMs, Qt::PreciseTimer, this, &ControlVelkor::updateDevices);
}

void ControlVelkor::saveProfile(QSettings* s)
{
    if (!s)
        return;
    for (const auto& page : pages)
        page->saveProfile(s);
}

void ControlVelkor::loadProfile(QSettings* s)
{
    if (!s)
        return;
    for (const auto& page : pages)
        page->loadProfile(s);
}

QObject* ControlVelkor::command()
{
    return ownCommand.get();
}

void ControlVelkor::setCommand(QVariant cmd)
{
    ownCommand->setCommand(cmd);
}

void ControlVelkor::setChannels(uint value)
{
    if (value == channels)
        return;
    // There is at least one channel: 0 and 1 both give 1, while 3 stays 3.
    channels = value < 2 ? 1 : value;
    for (const auto& page : pages)
        page->setChannels(channels);
}

void ControlVelkor::setManager(DeviceManagerAbstract* m)
{
    // A repeated call with the same manager ends here, before the signals below would be connected
    // again.
    if (m == manager)
        return;
    manager = m;
    cwKeyObject = m ? m->cwKeyControl : nullptr;
    for (const auto& page : pages)
        page->setDevManager(m);
    if (!m)
        return;
    CHECKED_CONNECT(m, &DeviceManagerAbstract::velkorSwitchRxChanged, this,
                    &ControlVelkor::onSwitchRx);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::velkorSwitchChannelChanged, this,
                    &ControlVelkor::onSwitchChannel);
    publishState();
}

void ControlVelkor::publishState()
{
    if (!manager)
        return;
    // The manager may answer with its switch signals. Those set the widgets to the value they
    // already have, which Qt does not report as a change, so no loop arises.
    for (int i = 0; i < pages.size(); ++i) {
        const Ui::VelkorOptions& ui = pages.at(i)->options->ui;
        manager->setVelkorSwitchRx(uint(i), uint(ui.cbReceiver->currentIndex()));
        manager->setVelkorSwitchChannel(uint(i), ui.chbVfoB->isChecked() ? 1 : 0);
    }
}

bool ControlVelkor::nativeEventFilter(const QByteArray&, void*, long*)
{
    return false;
}

void ControlVelkor::setCwKeyObject(QObject* p)
{
    // A null pointer or an object of another type gives null, and the pages then lose their key
    // object too.
    cwKeyObject = dynamic_cast<CwKeyControlAbstract*>(p);
    for (const auto& page : pages)
        page->command->cwKeyObject = cwKeyObject;
}

void ControlVelkor::deviceChanged()
{
    // Velkor::open() picks a panel by its position in a fresh list, and plugging can shift
    // positions, so the panels are all closed before the pages are rearranged.
    for (const auto& page : pages)
        page->panel().stop();
    // With three pages and one panel left, pages 2 and 1 go and page 0 stays. Removing from the
    // end keeps the remaining indices valid.
    const int target = std::max(1, panelCount());
    while (pages.size() > target) {
        std::shared_ptr<VelkorControl> page = pages.takeLast();
        if (settings)
            page->saveProgramOptions();
        QWidget* form = page->options;
        // Unparenting the form would drop its tab as well: remove the tab first.
        tabs->removeTab(tabs->count() - 1);
        form->setParent(nullptr);
        page.reset();
        delete form;
    }
    while (pages.size() < target) {
        addPage(settings != nullptr);
        pages.last()->setChannels(channels);
    }
    for (int i = 0; i < pages.size(); ++i) {
        VelkorControl* page = pages.at(i).get();
        // Page 0 is not removed here, so it already holds what the setters passed to the pages;
        // later ones may have been added just now.
        if (i > 0) {
            page->command->cwKeyObject = cwKeyObject;
            page->setDevManager(manager);
        }
        if (page->options->ui.chbEnable->isChecked())
            page->open(true);
    }
    publishState();
}

void ControlVelkor::updateDevices()
{
    // All panels are closed before the first is opened again. Unlike deviceChanged(), this leaves
    // the number of pages as it is.
    for (const auto& page : pages)
        page->panel().stop();
    for (const auto& page : pages)
        if (page->options->ui.chbEnable->isChecked())
            page->open(true);
}

void ControlVelkor::onSwitchRx(uint panel, uint rx)
{
    // Only receivers 0 and 1 are accepted, and a panel number without a page is ignored.
    if (rx > 1 || panel >= uint(pages.size()))
        return;
    pages.at(int(panel))->options->ui.cbReceiver->setCurrentIndex(int(rx));
}

void ControlVelkor::onSwitchChannel(uint panel, uint rx)
{
    if (rx > 1 || panel >= uint(pages.size()))
        return;
    pages.at(int(panel))->options->ui.chbVfoB->setChecked(rx == 1);
}

void ControlVelkor::onSwitchRxFromVelkor(uint rx)
{
    // An index of -1 converted to uint is 4294967295 and is dropped here.
    if (rx > 100 || !manager)
        return;
    // sender() is the page whose signal called this slot. Called directly, the slot matches no
    // page and does nothing.
    for (int i = 0; i < pages.size(); ++i)
        if (pages.at(i).get() == sender()) {
            manager->setVelkorSwitchRx(uint(i), rx);
            return;
        }
}

void ControlVelkor::onSwitchChannelFromVelkor(uint rx)
{
    if (rx > 100 || !manager)
        return;
    for (int i = 0; i < pages.size(); ++i)
        if (pages.at(i).get() == sender()) {
            manager->setVelkorSwitchChannel(uint(i), rx);
            return;
        }
}
