#include "ManualClock.h"
#include "ScriptedPrompts.h"

#include <QPushButton>
#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vtr;

TEST(Seams, ScriptedAnswersReachThePromptService)
{
    test::scriptedPrompts().clear();
    test::scriptedPrompts().answer(QMessageBox::Yes);
    test::scriptedPrompts().answerText("secret");
    EXPECT_EQ(prompts().question(nullptr, "T", "Continue?"), QMessageBox::Yes);
    QString text;
    EXPECT_TRUE(prompts().getText(nullptr, "T", "L", QLineEdit::Password, &text));
    EXPECT_EQ(text, "secret");
    ASSERT_EQ(test::scriptedPrompts().asked().size(), 2u);
    EXPECT_EQ(test::scriptedPrompts().asked().front().text, "Continue?");
    test::scriptedPrompts().clear();
}

TEST(Seams, ManualClockStepsOnlyWhenTold)
{
    test::ManualClock manual;
    test::ScopedClock scope(&manual);
    const qint64 t0 = currentClock().monotonicMs();
    manual.advance(250);
    EXPECT_EQ(currentClock().monotonicMs() - t0, 250);
}

TEST(Seams, StyledQuestionShowsTheCallersOwnBox)
{
    DialogPromptService dialogs;
    QWidget owner;
    QPointer<QMessageBox> shown;
    QString sheet;
    QString title = QStringLiteral("unset");
    QMessageBox::Icon icon = QMessageBox::Warning;
    QMessageBox::StandardButton preset = QMessageBox::NoButton;
    // Answers the box once it is up; gives up (rejecting any modal box) after a bound.
    QTimer poll;
    int polls = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (++polls > 500) {
                poll.stop();
                if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
            }
            return;
        }
        poll.stop();
        shown = box;
        sheet = box->styleSheet();
        title = box->windowTitle();
        icon = box->icon();
        preset = box->standardButton(box->defaultButton());
        EXPECT_EQ(box->parentWidget(), &owner);
        EXPECT_EQ(box->text(), QStringLiteral("Remove it?"));
        box->button(QMessageBox::Yes)->click();
    });
    poll.start(10);

    const auto answer = dialogs.styledQuestion(&owner, QString(), QStringLiteral("Remove it?"),
                                               QMessageBox::Yes | QMessageBox::No,
                                               QMessageBox::No, QStringLiteral("font-size: 26px;"));
    EXPECT_EQ(answer, QMessageBox::Yes);
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(sheet, QStringLiteral("font-size: 26px;"));
    EXPECT_TRUE(title.isEmpty());
    EXPECT_EQ(icon, QMessageBox::NoIcon);
    EXPECT_EQ(preset, QMessageBox::No);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull()); // deleted later
}

TEST(Seams, StyledQuestionOfOtherServicesIsAPlainQuestion)
{
    test::scriptedPrompts().clear();
    test::scriptedPrompts().answer(QMessageBox::No);
    EXPECT_EQ(prompts().styledQuestion(nullptr, QString(), "Sure?", QMessageBox::Yes | QMessageBox::No,
                                       QMessageBox::No, "color: red;"),
              QMessageBox::No);
    ASSERT_EQ(test::scriptedPrompts().asked().size(), 1u);
    EXPECT_EQ(test::scriptedPrompts().asked().front().kind, PromptService::Kind::Question);
    EXPECT_EQ(test::scriptedPrompts().asked().front().styleSheet, "color: red;");
    test::scriptedPrompts().clear();
}
