#include "VelkorControl.h"

#include "CheckedConnect.h"
#include "ConfigDirectory.h"
#include "CwKeyControlAbstract.h"
#include "DeviceManagerAbstract.h"
#include "PanelFunctions.h"
#include "PromptService.h"
#include "VelkorOptions.h"
#include "vtrCommand.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QDir>
#include <QIODevice>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

namespace {

// Serial-port setting indices: 9600 baud, 8 data bits, no parity, one stop bit, no flow control.
constexpr int baud9600 = 3;
constexpr int data8 = 3;
constexpr int noParity = 0;
constexpr int oneStop = 0;
constexpr int noFlow = 0;

constexpr int pttToRpx = 1;
constexpr int pttToPort = 2;

int checkedPosition(const QActionGroup* group)
{
    const QAction* checked = group->checkedAction();
    return checked ? group->actions().indexOf(const_cast<QAction*>(checked)) : -1;
}

} // namespace

VelkorControl::VelkorControl()
{
    ddsTimeout.setTimeout(10);
    ddsTimeout.setValue(QVariant(int(0)));

    SerialPortAbstract* port = pttPort.port();
    port->setBaudRate(baud9600);
    port->setDataBits(data8);
    port->setParity(noParity);
    port->setStopBits(oneStop);
    port->setFlowControl(noFlow);

    options = new VelkorOptions;
    Ui::VelkorOptions& ui = options->ui;
    CHECKED_CONNECT(ui.chbKeyLed, &QCheckBox::toggled, options, &VelkorOptions::setLedKey);
    CHECKED_CONNECT(ui.chbEncoderLed, &QCheckBox::toggled, options, &VelkorOptions::setLedEncoder);

    // The reading thread's copies follow their widgets before anything else reacts.
    CHECKED_CONNECT(ui.cbReceiver, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    [this](int i) { m_rx = i; });
    CHECKED_CONNECT(ui.cbPttTransfer, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    [this](int i) { m_transferMode = i; });
    CHECKED_CONNECT(ui.chbEnableComPort, &QCheckBox::toggled, this,
                    [this](bool on) { m_portEnabled = on; });
    CHECKED_CONNECT(ui.chbDTR, &QCheckBox::toggled, this, [this](bool on) { m_dtr = on; });
    CHECKED_CONNECT(ui.chbRTS, &QCheckBox::toggled, this, [this](bool on) { m_rts = on; });
    m_rx = ui.cbReceiver->currentIndex();
    m_transferMode = ui.cbPttTransfer->currentIndex();
    m_portEnabled = ui.chbEnableComPort->isChecked();
    m_dtr = ui.chbDTR->isChecked();
    m_rts = ui.chbRTS->isChecked();

    ui.cbDevice->hide();
    ui.gpPttTransfer->hide();

    command = std::make_shared<vtrCommand>();
    ui.cbPortName->addItems(port->availablePorts());

    buildMenus();
    panelThread.enumerate();

    CHECKED_CONNECT(ui.chbEnable, &QCheckBox::toggled, this, &VelkorControl::open);
    CHECKED_CONNECT(&panelThread, &Velkor::ptt, this, &VelkorControl::onPtt, Qt::DirectConnection);
    CHECKED_CONNECT(&panelThread, &Velkor::dash, this, &VelkorControl::KeyDash,
                    Qt::DirectConnection);
    CHECKED_CONNECT(&panelThread, &Velkor::dot, this, &VelkorControl::KeyDot, Qt::DirectConnection);
    CHECKED_CONNECT(options, &VelkorOptions::setLedKey, this, &VelkorControl::onLedButtons);
    CHECKED_CONNECT(options, &VelkorOptions::setLedEncoder, this, &VelkorControl::onLedEncoder);
    CHECKED_CONNECT(ui.chbVfoB, &QCheckBox::toggled, this, &VelkorControl::onVfoB);
    CHECKED_CONNECT(ui.cbReceiver, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    &VelkorControl::switchReceivers);
    CHECKED_CONNECT(ui.cbPttTransfer, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    &VelkorControl::onPttTransferMode);
    CHECKED_CONNECT(ui.chbEnableComPort, &QCheckBox::toggled, this,
                    &VelkorControl::onSerialPortOpen);
    CHECKED_CONNECT(ui.cbReceiver, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    [this](int i) { emit currentRxChanged(uint(i)); });
    CHECKED_CONNECT(ui.chbVfoB, &QCheckBox::toggled, this,
                    [this](bool on) { emit currentRxChannelChanged(on ? 1 : 0); });

    setChannels(1);
}

VelkorControl::~VelkorControl()
{
    panelThread.stop();
    qDeleteAll(buttonMenus);
    qDeleteAll(dialMenus);
}

void VelkorControl::buildMenus()
{
    using namespace PanelFunctions;
    Ui::VelkorOptions& ui = options->ui;
    for (int k = 0; k < buttonCount; ++k) {
        auto* menu = new QMenu;
        QList<QAction*> actions;
        for (const KeyFunction& f : keyFunctions)
            actions << menu->addAction(QString::fromLatin1(f.name));
        QList<QMenu*> submenus;
        for (const char* title : submenuTitles)
            submenus << new QMenu(tr(title), menu);
        for (std::size_t s = 0; s < submenuOrders.size(); ++s)
            for (int i = 0; i < submenuOrders[s].count; ++i)
                submenus[int(s)]->addAction(actions.at(submenuOrders[s].functions[i]));
        auto* group = new QActionGroup(this);
        for (QAction* a : actions) {
            a->setCheckable(true);
            group->addAction(a);
        }
        actions.first()->setChecked(true);
        buttonMenus << menu;
        buttonGroups << group;
        if (auto* b = options->findChild<QPushButton*>(QStringLiteral("pbFunc%1").arg(k + 1))) {
            b->setMenu(menu);
            b->setToolTip(QString::fromLatin1(keyFunctions[0].name));
        }
        for (QAction* a : actions.mid(1))
            menu->removeAction(a);
        for (QMenu* sub : submenus)
            menu->addMenu(sub);
    }
    for (int d = 0; d < dialCount; ++d) {
        auto* menu = new QMenu;
        auto* group = new QActionGroup(this);
        for (const DialFunction& f : dialFunctions) {
            QAction* a = menu->addAction(QString::fromLatin1(f.name));
            a->setCheckable(true);
            group->addAction(a);
        }
        group->actions().first()->setChecked(true);
        dialMenus << menu;
        dialGroups << group;
        if (auto* b = options->findChild<QPushButton*>(QStringLiteral("pbDial%1").arg(d))) {
            b->setMenu(menu);
            b->setToolTip(QString::fromLatin1(dialFunctions[0].name));
            b->setVisible(d != 0);
        }
    }
    Q_UNUSED(ui);
}

int VelkorControl::buttonFunction(int k) const
{
    return k >= 0 && k < buttonGroups.size() ? checkedPosition(buttonGroups.at(k)) : -1;
}

int VelkorControl::dialFunction(int d) const
{
    return d >= 0 && d < dialGroups.size() ? checkedPosition(dialGroups.at(d)) : -1;
}

void VelkorControl::open(bool state)
{
    if (!state) {
        panelThread.stop();
        return;
    }
    panelThread.setIndex(index);
    if (!panelThread.open()) {
        QTimer::singleShot(retryMs, this, &VelkorControl::restore);
        return;
    }
    const Ui::VelkorOptions& ui = options->ui;
    panelThread.setLed(Velkor::LedKey, ui.chbKeyLed->isChecked());
    panelThread.setLed(Velkor::LedEncoder, ui.chbEncoderLed->isChecked());
    switchReceivers(ui.cbReceiver->currentIndex());
    onVfoB(ui.chbVfoB->isChecked());
}

void VelkorControl::terminate()
{
    panelThread.stop();
}

void VelkorControl::restore()
{
    if (options->ui.chbEnable->isChecked())
        open(true);
}

void VelkorControl::setCommand(QVariant cmd)
{
    command->setCommand(cmd);
}

void VelkorControl::setChannels(uint value)
{
    QComboBox* box = options->ui.cbReceiver;
    box->clear();
    for (uint i = 1; i <= value; ++i)
        box->addItem(QStringLiteral("RX %1").arg(i));
}

void VelkorControl::deviceChanged()
{
    panelThread.enumerate();
}

void VelkorControl::setCurrentRx(uint rx)
{
    if (rx > 1)
        return;
    options->ui.cbReceiver->setCurrentIndex(int(rx));
}

void VelkorControl::setCurrentChannel(uint channel)
{
    if (channel > 1)
        return;
    options->ui.chbVfoB->setChecked(channel == 1);
}

void VelkorControl::emitState()
{
    emit currentRxChanged(uint(options->ui.cbReceiver->currentIndex()));
    emit currentRxChannelChanged(options->ui.chbVfoB->isChecked() ? 1 : 0);
}

void VelkorControl::on4K(bool)
{
    QComboBox* box = options->ui.cbReceiver;
    for (int i = 0; i < box->count(); ++i) {
        const QString text = box->itemText(i);
        box->setItemText(i, QStringLiteral("  "));
        box->setItemText(i, text);
    }
}

void VelkorControl::onPttTransferMode(int index)
{
    options->ui.gpPttTransfer->setVisible(index == pttToPort);
}

void VelkorControl::onPtt(bool state)
{
    DeviceManagerAbstract* m = m_manager.load();
    if (!m)
        return;
    const uint rx = uint(m_rx.load());
    const int mode = m_transferMode.load();
    if (mode == pttToRpx) {
        m->setTxTransfer(rx, state);
        return;
    }
    if (mode == pttToPort && m_portEnabled.load()) {
        SerialPortAbstract* port = pttPort.port();
        if (m_dtr.load())
            port->setDataTerminalReady(state);
        if (m_rts.load())
            port->setRequestToSend(state);
        return;
    }
    if (CwKeyControlAbstract* keys = m->cwKeyControl)
        keys->setTrx(rx, 1, state);
}

void VelkorControl::KeyPtt(bool Status)
{
    onPtt(Status);
}

void VelkorControl::KeyDash(bool Status)
{
    dashState = Status;
    DeviceManagerAbstract* m = m_manager.load();
    if (m && m->cwKeyControl)
        m->cwKeyControl->setPaddles(uint(m_rx.load()), 1, dashState, dotState);
}

void VelkorControl::KeyDot(bool Status)
{
    dotState = Status;
    DeviceManagerAbstract* m = m_manager.load();
    if (m && m->cwKeyControl)
        m->cwKeyControl->setPaddles(uint(m_rx.load()), 1, dashState, dotState);
}

void VelkorControl::onLedEncoder(bool state)
{
    panelThread.setLed(Velkor::LedEncoder, state);
}

void VelkorControl::onLedButtons(bool state)
{
    panelThread.setLed(Velkor::LedKey, state);
}

void VelkorControl::onTrx(uint tranceiver, bool state)
{
    if (!manager || tranceiver >= manager->tranceivers())
        return;
    bool lit = state;
    for (uint t = 0; t < manager->tranceivers(); ++t)
        lit = lit || manager->mox(t);
    panelThread.setLed(Velkor::LedTx, lit);
}

void VelkorControl::onVfoB(bool state)
{
    panelThread.setLed(Velkor::LedVfoB, state);
}

void VelkorControl::switchReceivers(int index)
{
    // -1 (a cleared list) is out of range for the transmit LED.
    if (manager && index >= 0 && uint(index) < manager->tranceivers())
        onTrx(uint(index), manager->mox(uint(index)));
    panelThread.setLed(Velkor::LedRx2, index > 0);
}

void VelkorControl::onSerialPortOpen(bool state)
{
    SerialPortAbstract* port = pttPort.port();
    if (!state) {
        port->close();
        return;
    }
    Ui::VelkorOptions& ui = options->ui;
    const QString name = ui.cbPortName->currentText();
    if (name.isEmpty()) {
        ui.chbEnableComPort->setChecked(false);
        return;
    }
    port->setPortName(name);
    if (!port->open(QIODevice::ReadWrite)) {
        vtr::prompts().critical(options, QCoreApplication::applicationName(),
                                tr("Failed to open ") + name + tr(" for PTT transfer!"));
        ui.chbEnableComPort->setChecked(false);
    }
}

void VelkorControl::setDevManager(DeviceManagerAbstract* m)
{
    if (m == manager)
        return;
    manager = m;
    m_manager = m;
    if (!m)
        return;
    CHECKED_CONNECT(m, SIGNAL(display4kModeChanged(bool)), this, SLOT(on4K(bool)));
    CHECKED_CONNECT(m, SIGNAL(moxChanged(uint, bool)), this, SLOT(onTrx(uint, bool)));
}

QString VelkorControl::group() const
{
    return QStringLiteral("Velkor%1").arg(index + 1);
}

void VelkorControl::writeAssignments(QSettings* s, bool profile)
{
    for (int k = 0; k < buttonCount; ++k)
        s->setValue(QStringLiteral("FunctionButton%1").arg(k), buttonFunction(k));
    for (int d = 0; d < dialCount; ++d)
        s->setValue(QStringLiteral("FunctionDial%1").arg(profile ? d : d - 1), dialFunction(d));
}

void VelkorControl::writeSettings(QSettings* s)
{
    s->beginGroup(group());
    writeAssignments(s, false);
    options->writeSettings(s);
    s->endGroup();
}

void VelkorControl::saveProfile(QSettings* s)
{
    s->beginGroup(group());
    writeAssignments(s, true);
    options->saveProfile(s);
    s->endGroup();
}

void VelkorControl::readSettings(QSettings* s)
{
    s->beginGroup(group());
    auto apply = [s](QActionGroup* g, const QString& key, int count) {
        bool ok = false;
        int n = s->value(key, 0).toInt(&ok);
        if (!ok || n < 0 || n >= count)
            n = 0;
        QAction* a = g->actions().at(n);
        a->setChecked(true);
        emit g->triggered(a);
    };
    for (int k = 0; k < buttonCount; ++k)
        apply(buttonGroups.at(k), QStringLiteral("FunctionButton%1").arg(k),
              PanelFunctions::keyFunctionCount);
    for (int d = 0; d < dialCount; ++d)
        apply(dialGroups.at(d), QStringLiteral("FunctionDial%1").arg(d - 1),
              PanelFunctions::dialFunctionCount);
    options->readSettings(s);
    s->endGroup();
    emitState();
}

void VelkorControl::loadProfile(QSettings* s)
{
    s->beginGroup(group());
    auto apply = [s](QActionGroup* g, const QString& key, int count) {
        bool ok = false;
        const int n = s->value(key, -1).toInt(&ok);
        if (ok && n >= 0 && n < count)
            g->actions().at(n)->setChecked(true);
    };
    for (int k = 0; k < buttonCount; ++k)
        apply(buttonGroups.at(k), QStringLiteral("FunctionButton%1").arg(k),
              PanelFunctions::keyFunctionCount);
    for (int d = 0; d < dialCount; ++d)
        apply(dialGroups.at(d), QStringLiteral("FunctionDial%1").arg(d),
              PanelFunctions::dialFunctionCount);
    options->loadProfile(s);
    s->endGroup();
}

QString VelkorControl::programOptionsFile()
{
    return configDirectory() + QStringLiteral("/Velkor/options.ini");
}

void VelkorControl::saveProgramOptions()
{
    QDir().mkpath(configDirectory() + QStringLiteral("/Velkor"));
    QSettings settings(programOptionsFile(), QSettings::IniFormat);
    writeSettings(&settings);
}

void VelkorControl::loadProgramOptions()
{
    QSettings settings(programOptionsFile(), QSettings::IniFormat);
    readSettings(&settings);
}
