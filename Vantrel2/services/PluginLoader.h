#pragma once

#include <QString>

#include <vector>

class PluginAbstract;

// Finds the extension plug-ins (root objects answering "Korvane.Vantrel2.new_plugin") in a folder
// tree and keeps them, in the order found. The list owns the plug-in objects.
class PluginLoader
{
public:
    static PluginLoader* instance();

    PluginLoader() = default;
    ~PluginLoader();
    PluginLoader(const PluginLoader&) = delete;
    PluginLoader& operator=(const PluginLoader&) = delete;

    // Tries every plug-in library in 'path' and below it, the files of a folder before its
    // sub-folders (a folder reached again through a link is skipped), and appends every
    // extension plug-in found (loaded, and it stays loaded). Plug-ins of the other kinds are
    // told by their metadata and passed over without being loaded.
    // Throws std::invalid_argument when 'path' is empty and std::length_error when the list is
    // still empty afterwards.
    void load(QString path);

    const std::vector<PluginAbstract*>& plugins() const { return m_plugins; }

    // Deletes every listed plug-in object and empties the list.
    void clear();

private:
    std::vector<PluginAbstract*> m_plugins;
};
