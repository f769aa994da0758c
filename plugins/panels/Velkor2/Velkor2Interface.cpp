/*
 * Connects the host program to the panel pages. The host calls attach, which stores the services
 * pointer and places the tab widget, and then setManager, which builds a page from both. Settings
 * calls and receiver counts are passed on to the pages built so far, so before the first manager
 * they reach nothing. One command object is shared by the pages, and its sCommand signal is
 * relayed to the host.
 */
#include "Velkor2Interface.h"

#include "BridgeAbstract.h"
#include "CheckedConnect.h"
#include "CwKeyControlAbstract.h"
#include "DeviceManagerAbstract.h"
#include "Velkor2.h"
#include "Velkor2Control.h"
#include "vtrCommand.h"

#include <QCoreApplication>
#include <QLayout>
#include <QSettings>
#include <QTabWidget>

Velkor2Interface::Velkor2Interface()
{
    // Registered by name so that values of these types can pass through queued connections.
    qRegisterMetaType<Velkor2::Buttons>("Velkor2::Buttons");
    qRegisterMetaType<Velkor2::Knobs>("Velkor2::Knobs");
    qRegisterMetaType<Velkor2::Leds>("Velkor2::Leds");
    qRegisterMetaType<Velkor2::CwCoreParams>("Velkor2::CwCoreParams");

    ownCommand = std::make_shared<vtrCommand>();
    tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("Velkor2mainTab"));
    // Needs an existing application object; the destructor takes the filter out again.
    QCoreApplication::instance()->installNativeEventFilter(this);
    CHECKED_CONNECT(ownCommand.get(), &vtrCommand::sDeviceChanged, this,
                    &Velkor2Interface::deviceChanged);
    CHECKED_CONNECT(ownCommand.get(), &vtrCommand::sCWKeyObject, this,
                    &Velkor2Interface::setCwKeyObject);
}

Velkor2Interface::~Velkor2Interface()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
    // Drops plain pointers only: addTab gave each page to the tab widget, which deletes it.
    pages.clear();
    // Once attached, the tab widget (with the page) belongs to the widget holding the layout.
    if (!tabs->parent())
        delete tabs;
}

bool Velkor2Interface::attach(void* services_, QLayout* layout, bool, bool)
{
    // Has to be set before setManager, which hands this pointer to the new page as its bridge.
    services = services_;
    if (layout)
        layout->addWidget(tabs);
    return true;
}

void Velkor2Interface::writeSettings(QSettings* s)
{
    if (!s)
        return;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // The page's position is part of the group name, so the first page uses "Velkor2_0".
        s->beginGroup(QStringLiteral("Velkor2_%1").arg(i));
        pages[i]->writeSettings(s);
        s->endGroup();
    }
}

void Velkor2Interface::readSettings(QSettings* s)
{
    if (!s)
        return;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        s->beginGroup(QStringLiteral("Velkor2_%1").arg(i));
        pages[i]->readSettings(s);
        s->endGroup();
    }
}

QObject* Velkor2Interface::command()
{
    return ownCommand.get();
}

void Velkor2Interface::setManager(DeviceManagerAbstract* m)
{
    // Repeating the same manager must not add a second page.
    if (m == manager)
        return;
    manager = m;
    cwKeyObject = m ? m->cwKeyControl : nullptr;
    if (!m)
        return; // the page's functions need a manager
    auto* page = new Velkor2Control(m, static_cast<BridgeAbstract*>(services), ownCommand);
    pages.push_back(page);
    tabs->addTab(page, QStringLiteral("Velkor2"));
    // Once: a later manager's page shares the same command object.
    if (pages.size() == 1)
        CHECKED_CONNECT(ownCommand.get(), &vtrCommand::sCommand, this, &VelkorAbstract::sCommand);
    setChannels(m->tranceivers());
}

void Velkor2Interface::setCommand(QVariant)
{
}

void Velkor2Interface::setChannels(uint value)
{
    // A count of 0 is treated as 1, so the receiver box keeps at least one entry. A page builds
    // itself with one entry, which matches the initial value of channels.
    const uint n = value == 0 ? 1 : value;
    if (n == channels)
        return;
    channels = n;
    for (Velkor2Control* page : pages)
        page->setReceiverCount(int(n));
}

void Velkor2Interface::deviceChanged()
{
}

void Velkor2Interface::setCwKeyObject(QObject* p)
{
    // The key control's class is the program's own copy: asked by name, never cast.
    cwKeyObject = p ? static_cast<CwKeyControlAbstract*>(p->qt_metacast("CwKeyControlAbstract")) : nullptr;
}

bool Velkor2Interface::nativeEventFilter(const QByteArray&, void*, long*)
{
    return false;
}
