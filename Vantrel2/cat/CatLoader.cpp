/*
 * Builds a widget with one page per CAT plug-in and links one of the plug-ins to a command object
 * in both directions. The constructor's order matters: the command object and the picker must
 * exist before load(), which fills the picker and connects the command. Plug-ins and pages are
 * kept in lists, which the destructor uses to take them down again.
 */
#include "CatLoader.h"

#include "CatAbstract.h"
#include "CheckedConnect.h"
#include "CwKeyControl.h"
#include "PluginDirectory.h"
#include "vtrCommand.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>

namespace {

// The plug-in the program exchanges commands with: its channels follow the program's state.
const QString kPairedName = QStringLiteral("Sorrelv1");

} // namespace

CatLoader::CatLoader(const QString& programFolder, QWidget* parent) : QWidget(parent)
{
    m_command = new vtrCommand(m_debugMode, m_adminMode);
    m_command->setObjectName(QStringLiteral("CommandCatLoader"));
    initGui();
    const QString folder = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    load(folder + QStringLiteral("/cat/"));
}

CatLoader::~CatLoader()
{
    // All plug-ins are detached before the first one is deleted; looping over a copy keeps the
    // iteration valid should m_plugins change meanwhile.
    const QList<CatAbstract*> plugins = m_plugins;
    for (CatAbstract* plugin : plugins)
        plugin->detach();
    qDeleteAll(m_plugins);
    m_plugins.clear();
    for (QWidget* page : qAsConst(m_pageWidgets))
        page->setParent(nullptr);
    // A page deletes the layout set on it, so the layout list is only cleared.
    qDeleteAll(m_pageWidgets);
    m_pageWidgets.clear();
    m_pageLayouts.clear();
    // Deleted after the plug-ins, so that it still exists while they detach.
    delete m_command;
    m_command = nullptr;
}

void CatLoader::initGui()
{
    PluginDirectory::buildPicker(this, QStringLiteral("CatLoader::"), tr("Protocol:"), 80, &m_label, &m_comboBox,
                                 &m_stack);
}

void CatLoader::load(const QString& path)
{
    PluginDirectory(path).forEach<CatAbstract>("CatAbstract", [this](CatAbstract* plugin, int number) {
        const PluginPage page =
            PluginDirectory::makePage(QStringLiteral("CatLoader::pW"), QStringLiteral("CatLoader::pL"), number);
        page.widget->setLayout(page.layout);
        m_pageLayouts.append(page.layout);
        m_pageWidgets.append(page.widget);
        m_stack->addWidget(page.widget);

        plugin->attach(page.layout, m_debugMode, m_adminMode);
        m_plugins.append(plugin);
        m_comboBox->addItem(plugin->name(), QVariant());
    });

    // Without plug-ins the command object stays unconnected and gets no CW key object.
    if (m_plugins.isEmpty())
        return;
    // The first plug-in is the fallback; the loop replaces it with the first one whose name
    // matches.
    CatAbstract* paired = m_plugins.first();
    for (CatAbstract* plugin : qAsConst(m_plugins)) {
        if (plugin->name() == kPairedName) {
            paired = plugin;
            break;
        }
    }
    CHECKED_CONNECT(m_command, SIGNAL(sCommand(QVariant)), paired, SLOT(setCommand(QVariant)));
    CHECKED_CONNECT(paired, SIGNAL(sCommand(QVariant)), m_command, SLOT(setCommand(QVariant)));
    m_command->setCWKeyObject(CwKeyControl::instance());
}

void CatLoader::setManager(DeviceManagerAbstract* manager)
{
    m_manager = manager;
    for (CatAbstract* plugin : qAsConst(m_plugins))
        plugin->setManager(manager);
}

void CatLoader::retranslate()
{
    m_label->setText(tr("Protocol:"));
}

void CatLoader::setCmd(QVariant cmd)
{
    m_command->setCommand(cmd);
}
