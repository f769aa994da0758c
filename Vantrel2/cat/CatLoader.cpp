#include "CatLoader.h"

#include "CatAbstract.h"
#include "CheckedConnect.h"
#include "CwKeyControl.h"
#include "PluginIid.h"
#include "vtrCommand.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPluginLoader>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The plug-in the program exchanges commands with: its channels follow the program's state.
const QString kPairedName = QStringLiteral("Sorrelv1");

// A loaded object of the CAT kind: the plug-in identifier alone is shared by every kind.
CatAbstract* asCat(QObject* object)
{
    if (!object || !object->qt_metacast(VTR_PLUGIN_IID))
        return nullptr;
    return static_cast<CatAbstract*>(object->qt_metacast("CatAbstract"));
}

} // namespace

CatLoader::CatLoader(const QString& programFolder) : QWidget(nullptr)
{
    m_command = new vtrCommand(m_debugMode, m_adminMode);
    m_command->setObjectName(QStringLiteral("CommandCatLoader"));
    initGui();
    const QString folder = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    load(folder + QStringLiteral("/cat/"));
}

CatLoader::~CatLoader()
{
    const QList<CatAbstract*> plugins = m_plugins;
    for (CatAbstract* plugin : plugins)
        plugin->detach();
    qDeleteAll(m_plugins);
    m_plugins.clear();
    for (QWidget* page : qAsConst(m_pageWidgets))
        page->setParent(nullptr);
    qDeleteAll(m_pageWidgets);
    m_pageWidgets.clear();
    m_pageLayouts.clear();
    delete m_command;
    m_command = nullptr;
}

void CatLoader::initGui()
{
    m_comboBox = new QComboBox;
    m_comboBox->setObjectName(QStringLiteral("CatLoader::ComboBoxDevice"));
    m_comboBox->setMaxVisibleItems(20);
    m_comboBox->setMinimumWidth(80);

    m_label = new QLabel(tr("Protocol:"));
    m_label->setObjectName(QStringLiteral("CatLoader::LabelDevice"));

    m_layoutMain = new QVBoxLayout;
    m_layoutMain->setObjectName(QStringLiteral("CatLoader::LayoutMain"));
    m_layoutMain->setContentsMargins(0, 0, 0, 0);
    m_layoutMain->setSpacing(0);
    m_layoutDevice = new QHBoxLayout;
    m_layoutDevice->setObjectName(QStringLiteral("CatLoader::LayoutDevice"));
    m_layoutDevice->setContentsMargins(4, 4, 4, 4);
    m_layoutDevice->setSpacing(4);
    m_stack = new QStackedWidget;
    m_stack->setObjectName(QStringLiteral("CatLoader::StackWidget"));

    m_layoutDevice->addWidget(m_label);
    m_layoutDevice->addWidget(m_comboBox);
    m_layoutDevice->addItem(new QSpacerItem(0, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Maximum));
    m_layoutMain->addLayout(m_layoutDevice);
    m_layoutMain->addWidget(m_stack);
    setLayout(m_layoutMain);

    CHECKED_CONNECT(m_comboBox, SIGNAL(currentIndexChanged(int)), m_stack, SLOT(setCurrentIndex(int)));
}

void CatLoader::load(const QString& path)
{
    const QDir dir(path);
    // By name, letter case ignored: the file system's own order differs between machines.
    const QStringList files = dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    int page = 0;
    for (const QString& file : files) {
        QPluginLoader loader(dir.absoluteFilePath(file));
        QObject* object = loader.instance();
        if (!object)
            continue;
        const int number = page++;
        CatAbstract* plugin = asCat(object);
        if (!plugin)
            continue;

        auto* widget = new QWidget;
        widget->setObjectName(QStringLiteral("CatLoader::pW") + QString::number(number));
        auto* layout = new QHBoxLayout;
        layout->setObjectName(QStringLiteral("CatLoader::pL") + QString::number(number));
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        widget->setLayout(layout);
        m_pageLayouts.append(layout);
        m_pageWidgets.append(widget);
        m_stack->addWidget(widget);

        plugin->attach(layout, m_debugMode, m_adminMode);
        m_plugins.append(plugin);
        m_comboBox->addItem(plugin->name(), QVariant());
    }

    if (m_plugins.isEmpty())
        return;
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
