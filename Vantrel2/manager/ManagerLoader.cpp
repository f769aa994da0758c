/*
 * Goes through the files of the plug-in folder, loads each as a Qt plug-in and hands the stored
 * manager to the first root object that implements the manager interface. setManager() has to run
 * before load(), because the plug-in gets whatever pointer is stored at that moment. The manager
 * and the chosen plug-in object are both deleted in the destructor.
 */
#include "ManagerLoader.h"

#include "Manager.h"
#include "ManagerPluginAbstract.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace {

constexpr char sharedPluginIid[] = "Korvane.Vantrel2.plugin";

} // namespace

ManagerLoader::ManagerLoader()
    : QObject(nullptr)
{
    setObjectName(QStringLiteral("ManagerLoader"));
}

ManagerLoader::~ManagerLoader()
{
    // Deleting the manager here also takes it out of the loader's child list, so the QObject
    // destructor does not delete it again.
    delete m_manager;
    m_manager = nullptr;
    delete m_plugin;
    m_plugin = nullptr;
}

void ManagerLoader::setManager(Manager* manager)
{
    m_manager = manager;
    if (m_manager)
        m_manager->setParent(this);
}

void ManagerLoader::load()
{
    loadFrom(QCoreApplication::applicationDirPath() + QStringLiteral("/manager"));
}

void ManagerLoader::loadFrom(const QString& path)
{
    if (!QFileInfo::exists(path))
        return;
    const QDir dir(path);
    const QStringList files = dir.entryList(QDir::Files, QDir::Unsorted);
    for (const QString& file : files) {
        QPluginLoader loader(dir.absoluteFilePath(file));
        QObject* instance = loader.instance();
        if (!instance || !instance->qt_metacast(sharedPluginIid))
            continue;
        // Device, CAT and panel plug-ins answer the shared identifier too: only an object that
        // implements the manager interface may be given the manager.
        auto* plugin = qobject_cast<ManagerPluginAbstract*>(instance);
        if (!plugin)
            continue;
        // Loading the same library again yields the same root object, which must not be deleted
        // just before it is used.
        if (m_plugin != instance) {
            delete m_plugin;
            m_plugin = instance;
        }
        plugin->setManager(m_manager);
        return;
    }
}
