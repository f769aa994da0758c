#pragma once

#include "Options.h"

#include <gtest/gtest.h>

#include <QString>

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

// A page as the device plug-in makes it: no parent.
inline std::unique_ptr<Options> makeOptions()
{
    return std::make_unique<Options>(nullptr);
}

} // namespace vtr::test
