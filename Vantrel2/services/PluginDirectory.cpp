/*
 * Loads the files of one folder as Qt plug-ins and passes each root object of the wanted kind to a
 * callback, together with a page number. The typed forEach() of the header goes through
 * forEachObject(), which works on void pointers. The two static helpers make the widgets around
 * the plug-ins: a named page for one of them, and a combo box that switches a stack of such pages.
 */
#include "PluginDirectory.h"

#include "CheckedConnect.h"
#include "PluginIid.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPluginLoader>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

PluginDirectory::PluginDirectory(const QString& path) : m_path(path) {}

void PluginDirectory::forEachObject(const char* interfaceName, const std::function<void(void*, int)>& take) const
{
    const QDir dir(m_path);
    // By name, letter case ignored: the file system's own order differs between machines.
    const QStringList files = dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    int page = 0;
    for (const QString& file : files) {
        QPluginLoader loader(dir.absoluteFilePath(file));
        QObject* object = loader.instance();
        if (!object)
            continue;
        // The number is taken before the kind is tested, so numbers may have gaps. If a.so loads
        // but is of another kind, b.so fails to load and c.so fits, then a.so uses up 0, b.so
        // nothing, and c.so is handed over with 1.
        const int number = page++;
        // The plug-in identifier alone is shared by every kind.
        if (!object->qt_metacast(VTR_PLUGIN_IID))
            continue;
        // qt_metacast() returns the address of the interface part of the object, which may differ
        // from the QObject address. Since forEach() casts this void pointer straight to
        // Interface*, 'interfaceName' must name exactly that type.
        void* plugin = object->qt_metacast(interfaceName);
        if (!plugin)
            continue;
        take(plugin, number);
    }
}

PluginPage PluginDirectory::makePage(const QString& widgetPrefix, const QString& layoutPrefix, int number)
{
    PluginPage page;
    // Widget and layout are created without a parent; they belong to the caller until it places
    // them.
    page.widget = new QWidget;
    page.widget->setObjectName(widgetPrefix + QString::number(number));
    page.layout = new QHBoxLayout;
    page.layout->setObjectName(layoutPrefix + QString::number(number));
    page.layout->setContentsMargins(0, 0, 0, 0);
    page.layout->setSpacing(0);
    return page;
}

void PluginDirectory::buildPicker(QWidget* owner, const QString& prefix, const QString& labelText, int boxWidth,
                                  QLabel** label, QComboBox** box, QStackedWidget** stack)
{
    auto* comboBox = new QComboBox;
    comboBox->setObjectName(prefix + QStringLiteral("ComboBoxDevice"));
    comboBox->setMaxVisibleItems(20);
    comboBox->setMinimumWidth(boxWidth);

    auto* text = new QLabel(labelText);
    text->setObjectName(prefix + QStringLiteral("LabelDevice"));

    auto* layoutMain = new QVBoxLayout;
    layoutMain->setObjectName(prefix + QStringLiteral("LayoutMain"));
    layoutMain->setContentsMargins(0, 0, 0, 0);
    layoutMain->setSpacing(0);
    auto* layoutDevice = new QHBoxLayout;
    layoutDevice->setObjectName(prefix + QStringLiteral("LayoutDevice"));
    layoutDevice->setContentsMargins(4, 4, 4, 4);
    layoutDevice->setSpacing(4);
    auto* pages = new QStackedWidget;
    pages->setObjectName(prefix + QStringLiteral("StackWidget"));

    layoutDevice->addWidget(text);
    layoutDevice->addWidget(comboBox);
    layoutDevice->addItem(new QSpacerItem(0, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Maximum));
    layoutMain->addLayout(layoutDevice);
    layoutMain->addWidget(pages);
    // Setting the layout makes 'owner' the parent of the label, box and stack, which it then
    // deletes. It must not have a layout yet, as Qt would refuse a second one.
    owner->setLayout(layoutMain);

    // The box index is used directly as the page index, so entries and pages have to be added in
    // the same order.
    CHECKED_CONNECT(comboBox, SIGNAL(currentIndexChanged(int)), pages, SLOT(setCurrentIndex(int)));
    *label = text;
    *box = comboBox;
    *stack = pages;
}
