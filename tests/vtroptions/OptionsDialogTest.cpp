// The options dialog: its pages, list, buttons and the application property.
#include "vtrOptions.h"

#include "PanoramaOptions.h"
#include "vtrCommand.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QListWidgetItem>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(OptionsDialog, PagesAndDisplayPage)
{
    vtrCommand command;
    for (bool admin : {false, true}) {
        auto dialog = std::make_unique<vtrOptions>(&command, admin);
        EXPECT_EQ(dialog->objectName(), "vtrOptions");
        ASSERT_EQ(dialog->pages.size(), 14);
        ASSERT_EQ(dialog->layouts.size(), 14);
        ASSERT_EQ(dialog->items.size(), 14);
        auto* list = dialog->findChild<QListWidget*>("Options::ListWidget");
        ASSERT_TRUE(list);
        EXPECT_EQ(list->count(), admin ? 14 : 13);
        EXPECT_EQ(dialog->items.at(13) != nullptr, admin);
        auto* stack = dialog->findChild<QStackedWidget*>("Options::StackWidget");
        ASSERT_TRUE(stack);
        EXPECT_EQ(stack->count(), 14);
        ASSERT_TRUE(dialog->panoramaOptions);
        EXPECT_EQ(dialog->panoramaOptions->parentWidget(), dialog->pages.at(3));
        EXPECT_EQ(dialog->layouts.at(3)->indexOf(dialog->panoramaOptions), 0);
        for (int i = 0; i < 14; ++i) {
            EXPECT_EQ(dialog->pages.at(i)->objectName(), QStringLiteral("vtrOptions::pW%1").arg(i));
            EXPECT_EQ(dialog->layouts.at(i)->objectName(), QStringLiteral("vtrOptions::pL%1").arg(i));
        }
        EXPECT_EQ(qApp->property("AppMainOptions").toULongLong(), qulonglong(quintptr(dialog.get())));
        dialog.reset();
        EXPECT_FALSE(qApp->property("AppMainOptions").isValid());
    }
}

} // namespace
