/*
 * Builds a panel with a picker and a stack of pages, fills both once from the plug-in folder
 * during construction, then hands manager and language changes on to the loaded plug-ins. List,
 * picker and stack are filled in the same order, and retranslate() uses the picker's index as an
 * index into the list.
 */
#include "VelkorLoader.h"

#include "Bridge.h"
#include "CheckedConnect.h"
#include "CwKeyControl.h"
#include "PluginDirectory.h"
#include "VelkorAbstract.h"
#include "vtrCommand.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>

VelkorLoader::VelkorLoader(const QString& programFolder, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VelkorLoaderWidget"));
    m_command = new vtrCommand(m_debugMode, m_adminMode);
    m_command->setObjectName(QStringLiteral("CommandVelkorLoader"));
    // Must come before load(), which adds pages to the stack and entries to the picker created
    // here.
    initGui();
    const QString folder = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    load(folder + QStringLiteral("/velkor/"));
}

VelkorLoader::~VelkorLoader()
{
    // Every plug-in is closed before the first is deleted, and the command object they are
    // connected to outlives them all. It has no parent, so it is deleted by hand.
    for (VelkorAbstract* plugin : qAsConst(m_plugins))
        plugin->close();
    qDeleteAll(m_plugins);
    m_plugins.clear();
    delete m_command;
    m_command = nullptr;
}

void VelkorLoader::initGui()
{
    PluginDirectory::buildPicker(this, QStringLiteral("VelkorLoader_"), tr("Device:"), 80, &m_label, &m_comboBox,
                                 &m_stack);
}

void VelkorLoader::load(const QString& path)
{
    PluginDirectory(path).forEach<VelkorAbstract>("VelkorAbstract", [this](VelkorAbstract* plugin, int number) {
        const PluginPage page =
            PluginDirectory::makePage(QStringLiteral("VelkorLoader_pW"), QStringLiteral("VelkortLoader_pL"), number);
        m_stack->addWidget(page.widget);
        page.widget->setLayout(page.layout);

        plugin->attach(static_cast<BridgeAbstract*>(Bridge::instance()), page.layout, m_debugMode, m_adminMode);
        m_plugins.append(plugin);
        m_comboBox->addItem(plugin->name(), QVariant());
    });

    // Runs only after the whole folder is loaded, so no plug-in is joined to the command object
    // while others are still being attached.
    for (VelkorAbstract* plugin : qAsConst(m_plugins)) {
        CHECKED_CONNECT(m_command, SIGNAL(sCommand(QVariant)), plugin, SLOT(setCommand(QVariant)));
        CHECKED_CONNECT(plugin, SIGNAL(sCommand(QVariant)), m_command, SLOT(setCommand(QVariant)));
        // By name, so the plug-in's own command object runs its own slot.
        if (QObject* own = plugin->command())
            QMetaObject::invokeMethod(own, "setCWKeyObject", Qt::DirectConnection,
                                      Q_ARG(CwKeyControlAbstract*, CwKeyControl::instance()));
    }
}

void VelkorLoader::setManager(DeviceManagerAbstract* manager)
{
    m_manager = manager;
    for (VelkorAbstract* plugin : qAsConst(m_plugins))
        plugin->setManager(manager);
}

void VelkorLoader::retranslate()
{
    if (m_plugins.isEmpty())
        return;
    m_label->setText(tr("Device:"));
    const int shown = m_comboBox->currentIndex();
    // The index is -1 when the picker has no selection. Only the plug-in picked at the moment is
    // retranslated.
    if (shown >= 0 && shown < m_plugins.size())
        m_plugins.at(shown)->retranslate();
}
