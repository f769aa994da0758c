#include "VelkorLoader.h"

#include "Bridge.h"
#include "CheckedConnect.h"
#include "CwKeyControl.h"
#include "PluginIid.h"
#include "VelkorAbstract.h"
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

// A loaded object of the panel kind: the plug-in identifier alone is shared by every kind.
VelkorAbstract* asPanel(QObject* object)
{
    if (!object || !object->qt_metacast(VTR_PLUGIN_IID))
        return nullptr;
    return static_cast<VelkorAbstract*>(object->qt_metacast("VelkorAbstract"));
}

} // namespace

VelkorLoader::VelkorLoader(const QString& programFolder) : QWidget(nullptr)
{
    setObjectName(QStringLiteral("VelkorLoaderWidget"));
    m_command = new vtrCommand(m_debugMode, m_adminMode);
    m_command->setObjectName(QStringLiteral("CommandVelkorLoader"));
    initGui();
    const QString folder = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    load(folder + QStringLiteral("/velkor/"));
}

VelkorLoader::~VelkorLoader()
{
    for (VelkorAbstract* plugin : qAsConst(m_plugins))
        plugin->close();
    qDeleteAll(m_plugins);
    m_plugins.clear();
    delete m_command;
    m_command = nullptr;
}

void VelkorLoader::initGui()
{
    m_comboBox = new QComboBox;
    m_comboBox->setObjectName(QStringLiteral("VelkorLoader_ComboBoxDevice"));
    m_comboBox->setMaxVisibleItems(20);
    m_comboBox->setMinimumWidth(80);

    m_label = new QLabel(tr("Device:"));
    m_label->setObjectName(QStringLiteral("VelkorLoader_LabelDevice"));

    m_layoutMain = new QVBoxLayout;
    m_layoutMain->setObjectName(QStringLiteral("VelkorLoader_LayoutMain"));
    m_layoutMain->setContentsMargins(0, 0, 0, 0);
    m_layoutMain->setSpacing(0);
    m_layoutDevice = new QHBoxLayout;
    m_layoutDevice->setObjectName(QStringLiteral("VelkorLoader_LayoutDevice"));
    m_layoutDevice->setContentsMargins(4, 4, 4, 4);
    m_layoutDevice->setSpacing(4);
    m_stack = new QStackedWidget;
    m_stack->setObjectName(QStringLiteral("VelkorLoader_StackWidget"));

    m_layoutDevice->addWidget(m_label);
    m_layoutDevice->addWidget(m_comboBox);
    m_layoutDevice->addItem(new QSpacerItem(0, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Maximum));
    m_layoutMain->addLayout(m_layoutDevice);
    m_layoutMain->addWidget(m_stack);
    setLayout(m_layoutMain);

    CHECKED_CONNECT(m_comboBox, SIGNAL(currentIndexChanged(int)), m_stack, SLOT(setCurrentIndex(int)));
}

void VelkorLoader::load(const QString& path)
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
        VelkorAbstract* plugin = asPanel(object);
        if (!plugin)
            continue;

        auto* widget = new QWidget;
        widget->setObjectName(QStringLiteral("VelkorLoader_pW") + QString::number(number));
        m_stack->addWidget(widget);
        auto* layout = new QHBoxLayout;
        layout->setObjectName(QStringLiteral("VelkortLoader_pL") + QString::number(number));
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        widget->setLayout(layout);

        plugin->attach(static_cast<BridgeAbstract*>(Bridge::instance()), layout, m_debugMode, m_adminMode);
        m_plugins.append(plugin);
        m_comboBox->addItem(plugin->name(), QVariant());
    }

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
    if (shown >= 0 && shown < m_plugins.size())
        m_plugins.at(shown)->retranslate();
}
