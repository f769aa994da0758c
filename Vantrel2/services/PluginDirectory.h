#pragma once

#include <QString>

#include <functional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QWidget;

// A page a loader gives one plug-in: a widget and the row layout the plug-in fills.
struct PluginPage
{
    QWidget* widget = nullptr;
    QHBoxLayout* layout = nullptr;
};

// The plug-ins of one kind in one folder, as the device, CAT and panel loaders take them: every file
// of the folder, by name with letter case ignored (the file system's own order differs between
// machines), loaded in turn. Each file that loads takes the next page number, whatever its kind; a
// file that does not load, or whose root object is of another kind, is passed over, and what it
// loaded stays loaded. (The extension plug-ins are PluginLoader's.)
class PluginDirectory
{
public:
    explicit PluginDirectory(const QString& path);

    // Calls 'take(plugin, number)' for each plug-in whose root object answers the program's plug-in
    // identifier and 'interfaceName' (the interface's class name), in the listing's order.
    template <class Interface, class Take>
    void forEach(const char* interfaceName, Take take) const
    {
        forEachObject(interfaceName,
                      [&take](void* plugin, int number) { take(static_cast<Interface*>(plugin), number); });
    }

    // An empty page named 'widgetPrefix' and 'layoutPrefix' followed by 'number'; the layout has no
    // margins nor spacing and is not set on the widget yet: the caller does, when it chooses.
    static PluginPage makePage(const QString& widgetPrefix, const QString& layoutPrefix, int number);

    // Lays out on 'owner' the row "label, box" above the stack of pages; picking in the box shows
    // that page. Object names: 'prefix' followed by "ComboBoxDevice", "LabelDevice", "LayoutMain",
    // "LayoutDevice" and "StackWidget".
    static void buildPicker(QWidget* owner, const QString& prefix, const QString& labelText, int boxWidth,
                            QLabel** label, QComboBox** box, QStackedWidget** stack);

private:
    void forEachObject(const char* interfaceName, const std::function<void(void*, int)>& take) const;

    QString m_path;
};
