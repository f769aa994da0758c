#include "ManualClock.h"
#include "ScriptedPrompts.h"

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
