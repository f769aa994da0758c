#include "PluginLoader.h"

#include "PluginAbstract.h"

#include <QDebug>
#include <QDir>
#include <QPluginLoader>
#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace {

// Plug-ins are shared objects.
const QString kLibraryFilter = QStringLiteral("*.so");

// The candidate files of 'folder' and its sub-folders, depth first, a folder's own files first.
// A folder reached a second time through a link (one pointing back up the tree, say) is skipped:
// walking it again would never end.
void collectFiles(const QString& folder, QStringList& files, QSet<QString>& visited)
{
    const QDir dir(folder);
    const QString canonical = dir.canonicalPath();
    if (visited.contains(canonical))
        return;
    visited.insert(canonical);
    const QString prefix = folder + QLatin1Char('/');
    for (const QString& name : dir.entryList({kLibraryFilter}, QDir::NoFilter, QDir::NoSort))
        files << prefix + name;
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort))
        collectFiles(prefix + sub, files, visited);
}

} // namespace

PluginLoader* PluginLoader::instance()
{
    static PluginLoader loader;
    return &loader;
}

PluginLoader::~PluginLoader()
{
    clear();
}

void PluginLoader::load(QString path)
{
    if (path.isEmpty())
        throw std::invalid_argument("path for load plugins is empty");

    QStringList files;
    QSet<QString> visited;
    collectFiles(path, files, visited);

    for (const QString& file : files) {
        QPluginLoader loader(file);
        // Plain libraries and plug-ins of the other kinds (device, CAT, panels) are passed over
        // without being loaded; only a library that says it is ours and fails is worth a line.
        if (loader.metaData().value(QStringLiteral("IID")).toString() != QLatin1String(PluginAbstract_iid))
            continue;
        // Dropping the loader keeps the library loaded and its root object alive.
        PluginAbstract* plugin = qobject_cast<PluginAbstract*>(loader.instance());
        if (!plugin) {
            qWarning() << Q_FUNC_INFO << file << loader.errorString();
            continue;
        }
        // Two names of one library (a symbolic link) give the same root object: keep it once,
        // it is deleted once.
        if (std::find(m_plugins.begin(), m_plugins.end(), plugin) == m_plugins.end())
            m_plugins.push_back(plugin);
    }

    if (m_plugins.empty())
        throw std::length_error("plugins not found");
}

void PluginLoader::clear()
{
    std::vector<PluginAbstract*> plugins;
    plugins.swap(m_plugins);
    for (PluginAbstract* plugin : plugins)
        delete plugin;
}
