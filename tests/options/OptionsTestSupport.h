#pragma once

#include "Options.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QString>
#include <QWidgetAction>

#include <memory>

namespace vtr::test {

// Finds a control of the page by object name and checks its exact class.
inline QObject *control(const QObject *page, const QString &name, const char *className)
{
    QObject *found = page->findChild<QObject *>(name);
    EXPECT_NE(found, nullptr) << "no control " << name.toStdString();
    if (found && className) {
        EXPECT_STREQ(found->metaObject()->className(), className) << name.toStdString();
    }
    return found;
}

template <typename T>
T *control(const QObject *page, const QString &name)
{
    QObject *found = control(page, name, T::staticMetaObject.className());
    return qobject_cast<T *>(found);
}

// Drops a page and, as the host does with the menu it was given, the device menu and its action
// (the action takes the menu widget with it).
struct DeleteOptionsAndMenu
{
    void operator()(Options *options) const
    {
        QMenu *menu = options->deviceMenu();
        QWidgetAction *action = options->deviceMenuAction();
        delete options;
        delete menu;
        delete action;
    }
};
using OptionsPtr = std::unique_ptr<Options, DeleteOptionsAndMenu>;

// A page as the device plug-in makes it: no parent.
inline OptionsPtr makeOptions()
{
    return OptionsPtr(new Options(nullptr));
}

} // namespace vtr::test
