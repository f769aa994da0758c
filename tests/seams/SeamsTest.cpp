/*
 * Checks the points through which the program asks the user, reads the time, sends a last datagram
 * and holds back notices. Scripted tests queue answers in test::scriptedPrompts(), call prompts()
 * and compare what asked() recorded; answers must be queued before the call, and the counts hold
 * only if the record is empty when a test begins. Tests of real dialogs call DialogPromptService
 * directly. There a test::ModalAnswer, made before the blocking call, works on the dialog while
 * that call waits, and answered() tells afterwards whether it did.
 */
#include "LastWords.h"
#include "ManualClock.h"
#include "ModalAnswer.h"
#include "ScriptedPrompts.h"
#include "TestEnv.h"

#include <QApplication>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QUdpSocket>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <utility>

using namespace vtr;
using Dialog = test::ScriptedPrompts::Dialog;

TEST(Seams, ScriptedAnswersReachThePromptService)
{
    // Both answers are queued first; the button goes to the question and the text to the text
    // prompt, since each prompt takes an answer of its own kind.
    test::scriptedPrompts().answer(QMessageBox::Yes);
    test::scriptedPrompts().answerText("secret");
    EXPECT_EQ(prompts().question(nullptr, "T", "Continue?"), QMessageBox::Yes);
    QString text;
    EXPECT_TRUE(prompts().getText(nullptr, "T", "L", QLineEdit::Password, &text));
    EXPECT_EQ(text, "secret");
    // The size is asserted, not merely expected, because front() on an empty record would be
    // undefined behaviour.
    ASSERT_EQ(test::scriptedPrompts().asked().size(), 2u);
    EXPECT_EQ(test::scriptedPrompts().asked().front().text, "Continue?");
}

TEST(Seams, ScriptedBoxKeepsEverythingTheCallerAsked)
{
    QWidget owner;
    PromptService::Message box;
    box.kind = PromptService::Kind::Warning;
    box.parent = &owner;
    box.title = "Firmware";
    box.text = "Upload failed.";
    box.informativeText = "Try again?";
    box.buttons = QMessageBox::Retry | QMessageBox::Cancel;
    box.defaultButton = QMessageBox::Retry;
    box.minimumWidth = 240;
    test::scriptedPrompts().answer(QMessageBox::Retry);
    EXPECT_EQ(prompts().messageBox(box), QMessageBox::Retry);

    // A notice with the single button Ok needs no script.
    EXPECT_EQ(prompts().information(nullptr, "I", "Done."), QMessageBox::Ok);

    // The notice is recorded like the scripted box, so two entries are expected although only one
    // answer was queued.
    const auto asked = test::scriptedPrompts().asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].dialog, Dialog::Message);
    EXPECT_EQ(asked[0].kind, PromptService::Kind::Warning);
    EXPECT_EQ(asked[0].parent, &owner);
    EXPECT_EQ(asked[0].title, "Firmware");
    EXPECT_EQ(asked[0].text, "Upload failed.");
    EXPECT_EQ(asked[0].informativeText, "Try again?");
    EXPECT_EQ(asked[0].buttons, QMessageBox::Retry | QMessageBox::Cancel);
    EXPECT_EQ(asked[0].defaultButton, QMessageBox::Retry);
    EXPECT_EQ(asked[0].minimumWidth, 240);
    EXPECT_EQ(asked[1].kind, PromptService::Kind::Information);
    EXPECT_EQ(asked[1].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

TEST(Seams, ScriptedFileFolderAndColourDialogs)
{
    QWidget owner;
    auto& script = test::scriptedPrompts();
    // Answers for one kind of dialog are used in the order given: the first open call gets the
    // path, the second the empty string. An empty string or invalid colour is a scripted cancel,
    // which differs from having no script at all and fails nothing.
    script.answerOpenFile("/tmp/in.bin");
    script.answerOpenFile(QString()); // cancelled
    script.answerSaveFile("/tmp/out.wav");
    script.answerDirectory("/tmp/records");
    script.answerColor(QColor(10, 20, 30));
    script.answerColor(QColor()); // cancelled

    EXPECT_EQ(prompts().getOpenFileName(&owner, "Open firmware", "/home", "Firmware (*.bin)"),
              "/tmp/in.bin");
    EXPECT_TRUE(prompts().getOpenFileName(&owner, "Open firmware").isEmpty());
    EXPECT_EQ(prompts().getSaveFileName(nullptr, "Save voice", "/tmp/v.wav", "Wave (*.wav)"),
              "/tmp/out.wav");
    EXPECT_EQ(prompts().getExistingDirectory(nullptr, "IQ folder", "/tmp"), "/tmp/records");
    EXPECT_EQ(prompts().getColor(Qt::red, &owner, "Colour"), QColor(10, 20, 30));
    EXPECT_FALSE(prompts().getColor(Qt::blue, nullptr, "Colour").isValid());

    const auto asked = script.asked();
    ASSERT_EQ(asked.size(), 6u);
    // The record follows the order of the calls, across all kinds of dialog, and cancelled dialogs
    // are recorded too.
    const Dialog dialogs[] = {Dialog::OpenFile, Dialog::OpenFile, Dialog::SaveFile,
                              Dialog::Directory, Dialog::Color, Dialog::Color};
    for (size_t i = 0; i < asked.size(); ++i)
        EXPECT_EQ(asked[i].dialog, dialogs[i]) << i;
    EXPECT_EQ(asked[0].title, "Open firmware");
    EXPECT_EQ(asked[0].dir, "/home");
    EXPECT_EQ(asked[0].filter, "Firmware (*.bin)");
    EXPECT_EQ(asked[0].parent, &owner);
    EXPECT_EQ(asked[2].dir, "/tmp/v.wav");
    EXPECT_EQ(asked[3].title, "IQ folder");
    EXPECT_EQ(asked[4].initial, QColor(Qt::red));
}

// Each kind of prompt left unscripted fails the test with its name and answers as if cancelled;
// nothing waits.
TEST(Seams, UnscriptedPromptsFailNamingThePrompt)
{
    QString text;
    QString item;
    // EXPECT_NONFATAL_FAILURE wants exactly one failure containing the given text. The inner check
    // of the returned answer must therefore pass, as its own failure would be a second one and
    // break the outer check.
    EXPECT_NONFATAL_FAILURE(
        EXPECT_EQ(prompts().question(nullptr, "Q", "Delete it?"), QMessageBox::Cancel),
        "unscripted question: \"Q\" / \"Delete it?\"");
    EXPECT_NONFATAL_FAILURE(prompts().warning(nullptr, "W", "Lost link",
                                              QMessageBox::Retry | QMessageBox::Cancel),
                            "unscripted warning box: \"W\" / \"Lost link\"");
    EXPECT_NONFATAL_FAILURE(prompts().getText(nullptr, "T", "Name:", QLineEdit::Normal, &text),
                            "unscripted text prompt: \"T\"");
    EXPECT_NONFATAL_FAILURE(prompts().getItem(nullptr, "I", "Pick:", {"a"}, 0, false, &item),
                            "unscripted item prompt: \"I\"");
    EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(prompts().getOpenFileName(nullptr, "Open", "/d").isEmpty()),
                            "unscripted open-file dialog: \"Open\" in \"/d\"");
    EXPECT_NONFATAL_FAILURE(prompts().getSaveFileName(nullptr, "Save"),
                            "unscripted save-file dialog: \"Save\"");
    EXPECT_NONFATAL_FAILURE(prompts().getExistingDirectory(nullptr, "Folder"),
                            "unscripted folder chooser: \"Folder\"");
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(prompts().getColor(Qt::red, nullptr, "Pick").isValid()),
                            "unscripted colour dialog: \"Pick\"");
    // An open answer scripted for a save dialog does not answer it.
    test::scriptedPrompts().answerOpenFile("/tmp/a");
    EXPECT_NONFATAL_FAILURE(prompts().getSaveFileName(nullptr, "Save"), "unscripted save-file");
    // An answer the box does not offer is a fault of the script or of the box.
    test::scriptedPrompts().answer(QMessageBox::Ok);
    // The buttons are left to the defaults of question(), and the scripted Ok is not among them,
    // so the answer is reported instead of being passed on quietly.
    EXPECT_NONFATAL_FAILURE(prompts().question(nullptr, "Q", "Go?"), "is not a button of");
}

TEST(Seams, ManualClockStepsOnlyWhenTold)
{
    test::ManualClock manual;
    // While the scope lives, currentClock() reads the manual clock. The clock is declared first so
    // that it is destroyed last and the scope never refers to a dead one.
    test::ScopedClock scope(&manual);
    const qint64 t0 = currentClock().monotonicMs();
    manual.advance(250);
    // Only the difference is compared, so the starting value does not matter. Real time spent
    // between the two readings adds nothing, which is why exactly 250 can be expected.
    EXPECT_EQ(currentClock().monotonicMs() - t0, 250);
}

// The crash handler's datagram: sent as prepared, to where it was prepared for, and no more once
// withdrawn; a second preparation replaces the first.
TEST(Seams, LastWordsGoWhereTheyWerePrepared)
{
    QUdpSocket radio;
    // Port 0 lets the system choose a free port, which localPort() then supplies as the target for
    // the datagrams.
    ASSERT_TRUE(radio.bind(QHostAddress(QStringLiteral("127.0.0.97")), 0));
    const quint32 address = QHostAddress(QStringLiteral("127.0.0.97")).toIPv4Address();
    const auto next = [&radio] {
        // A datagram that fails to arrive within five seconds yields an empty array, so the
        // comparison fails instead of the test hanging.
        if (!radio.waitForReadyRead(5000))
            return QByteArray();
        QByteArray d(int(radio.pendingDatagramSize()), '\0');
        radio.readDatagram(d.data(), d.size());
        return d;
    };

    sendLastWords(); // nothing prepared: nothing sent, nothing breaks
    // One byte above kLastWordsMax is refused by the return value; the datagram is not shortened
    // to fit.
    EXPECT_FALSE(prepareLastWords(QByteArray(kLastWordsMax + 1, 'x'), address, radio.localPort()));
    ASSERT_TRUE(prepareLastWords("first", address, radio.localPort()));
    ASSERT_TRUE(prepareLastWords("receive", address, radio.localPort()));
    sendLastWords();
    EXPECT_EQ(next(), QByteArray("receive"));
    withdrawLastWords();
    sendLastWords();
    // Silence can only be shown by waiting: 200 ms without a datagram counts as nothing sent, and
    // this is time the test spends on every successful run.
    EXPECT_FALSE(radio.waitForReadyRead(200));
}

// Notices given while the program builds its window wait for it: shown in the order given once
// released, over the window unless their own parent is on screen; a hold that ends unreleased
// drops what it kept.
TEST(Seams, HeldNoticesWaitForTheWindow)
{
    test::ScriptedPrompts& scripted = test::scriptedPrompts();
    // Only shown is ever made visible. The window is not, and notices still go over it once it is
    // handed to release().
    QWidget window, hidden, shown;
    shown.show();
    const auto tell = [](const char* text, QWidget* parent) {
        PromptService::Message m;
        m.text = QString::fromLatin1(text);
        m.parent = parent;
        prompts().notice(m);
    };
    {
        NoticeHold hold;
        tell("none", nullptr);
        tell("hidden", &hidden);
        tell("shown", &shown);
        // This parent is on screen when the notice is given but deleted before the release. The
        // hold must notice that, since using the old pointer would reach a dead widget; the notice
        // falls back to the window.
        auto gone = std::make_unique<QWidget>();
        gone->show();
        tell("gone", gone.get());
        gone.reset();
        EXPECT_TRUE(scripted.asked().empty());
        hold.release(&window);
        // After release() the hold no longer keeps anything, even though it is still in scope, and
        // the notice keeps its null parent instead of getting the window.
        tell("after", nullptr);
    }
    const std::pair<QString, const QWidget*> expected[] = {
        {"none", &window}, {"hidden", &window}, {"shown", &shown}, {"gone", &window}, {"after", nullptr}};
    const auto asked = scripted.asked();
    // Equal sizes are asserted because the loop uses the same index for both lists.
    ASSERT_EQ(asked.size(), std::size(expected));
    for (std::size_t i = 0; i < asked.size(); ++i) {
        SCOPED_TRACE(expected[i].first.toStdString());
        EXPECT_EQ(asked[i].text, expected[i].first);
        EXPECT_EQ(asked[i].parent, expected[i].second);
        EXPECT_EQ(asked[i].dialog, test::ScriptedPrompts::Dialog::Notice);
    }

    // Emptying the record lets the second half count from zero, so the single entry at the end
    // shows both that the held notice was dropped and that later ones pass straight through.
    scripted.clear();
    {
        NoticeHold hold;
        tell("dropped", nullptr);
    }
    tell("free", nullptr);
    ASSERT_EQ(scripted.asked().size(), 1u);
    EXPECT_EQ(scripted.asked().front().text, "free");
}

TEST(Seams, RealMessageBoxOfEveryKind)
{
    DialogPromptService dialogs;
    QWidget owner;
    // Where a box has more than one button, the one clicked differs from the default. A service
    // that returned the default instead of the click would thus be caught.
    const struct
    {
        PromptService::Kind kind;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        QMessageBox::StandardButton click;
    } cases[] = {
        {PromptService::Kind::Question, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::No, QMessageBox::Yes},
        {PromptService::Kind::Information, QMessageBox::Information, QMessageBox::Ok,
         QMessageBox::Ok, QMessageBox::Ok},
        {PromptService::Kind::Warning, QMessageBox::Warning,
         QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry, QMessageBox::Cancel},
        {PromptService::Kind::Critical, QMessageBox::Critical,
         QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Ignore,
         QMessageBox::Retry},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        PromptService::Message m;
        m.kind = c.kind;
        m.parent = &owner;
        m.title = "Title";
        m.text = "Main text";
        m.informativeText = "More below";
        m.buttons = c.buttons;
        m.defaultButton = c.defaultButton;
        // messageBox() blocks until the box closes, so the answer has to be in place beforehand.
        // The click at its end is what closes the box and lets the call return.
        test::ModalAnswer<QMessageBox> answer([&](QMessageBox* box) {
            EXPECT_EQ(box->parentWidget(), &owner);
            EXPECT_EQ(box->icon(), c.icon);
            EXPECT_EQ(box->windowTitle(), "Title");
            EXPECT_EQ(box->text(), "Main text");
            EXPECT_EQ(box->informativeText(), "More below");
            EXPECT_EQ(box->standardButtons(), c.buttons);
            EXPECT_EQ(box->standardButton(box->defaultButton()), c.defaultButton);
            box->button(c.click)->click();
        });
        EXPECT_EQ(dialogs.messageBox(m), c.click);
        EXPECT_TRUE(answer.answered());
        // deleteLater() only posts an event, and no event loop runs here after the call, so the
        // deletion is delivered by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(answer.dialog(), nullptr); // deleted later
    }
}

// A message box lays itself out again whenever it is shown; the width asked for holds all the same.
TEST(Seams, RealMessageBoxKeepsItsMinimumWidth)
{
    DialogPromptService dialogs;
    int natural = 0;
    // The order matters: width 0 first measures the natural size, which must lie below 420 for the
    // second pass to prove that the minimum had an effect.
    for (int width : {0, 420}) {
        PromptService::Message m;
        m.text = "x";
        m.minimumWidth = width;
        int shown = 0;
        test::ModalAnswer<QMessageBox> answer([&](QMessageBox* box) {
            // The width is read while the box is on screen, after the layout done on showing it.
            shown = box->width();
            box->button(QMessageBox::Ok)->click();
        });
        EXPECT_EQ(dialogs.messageBox(m), QMessageBox::Ok);
        // Without an answer shown would stay 0 and pass the check for a narrow box, so the test
        // stops here.
        ASSERT_TRUE(answer.answered());
        if (width == 0) {
            natural = shown;
            EXPECT_LT(natural, 420) << "the case needs a box narrower than the width asked for";
        } else {
            EXPECT_GE(shown, width);
            // The upper bound keeps the box near the width asked for: for 420, anything from 420
            // to 439 passes.
            EXPECT_LT(shown, width + 20);
        }
    }
}

namespace {

// Types a name into a file dialog, as selectFile() leaves a name field that has the focus alone.
void typeName(QFileDialog* dialog, const QString& name)
{
    // The field is found by the object name that Qt's own file dialog gives it, so a native dialog
    // would not serve. A failed assertion leaves only this helper; the calling lambda goes on to
    // accept the dialog.
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
}

} // namespace

TEST(Seams, RealFileFolderAndColourDialogs)
{
    DialogPromptService dialogs;
    const QString dir = test::freshDir("dialogs");
    const QString existing = dir + "/image.bin";
    {
        // The file has to exist, since an open dialog does not accept the name of a missing one.
        // It stays empty because only its path is used.
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QWidget owner;

    {
        test::ModalAnswer<QFileDialog> answer([&](QFileDialog* d) {
            EXPECT_EQ(d->windowTitle(), "Open firmware");
            EXPECT_EQ(d->directory().absolutePath(), dir);
            EXPECT_EQ(d->nameFilters(), QStringList{"Firmware (*.bin)"});
            EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptOpen);
            typeName(d, "image.bin");
            // accept() is protected in QFileDialog but public in QDialog. The cast gets past the
            // access check, and as the method is virtual the file dialog's own version still runs.
            static_cast<QDialog*>(d)->accept();
        });
        QString filter;
        EXPECT_EQ(dialogs.getOpenFileName(&owner, "Open firmware", dir, "Firmware (*.bin)", &filter,
                                          QFileDialog::Options()),
                  existing);
        EXPECT_TRUE(answer.answered());
        EXPECT_EQ(filter, "Firmware (*.bin)");
    }
    {
        test::ModalAnswer<QFileDialog> answer([&](QFileDialog* d) {
            EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
            // A new name in a fresh directory also avoids the question about overwriting, a second
            // modal box that this answer would not handle.
            typeName(d, "voice.wav"); // a file that does not exist yet
            static_cast<QDialog*>(d)->accept();
        });
        EXPECT_EQ(dialogs.getSaveFileName(nullptr, "Save voice", dir, "Wave (*.wav)", nullptr,
                                          QFileDialog::Options()),
                  dir + "/voice.wav");
        EXPECT_TRUE(answer.answered());
    }
    {
        test::ModalAnswer<QFileDialog> answer([&](QFileDialog* d) {
            EXPECT_TRUE(d->testOption(QFileDialog::ShowDirsOnly));
            // Rejecting the chooser must come back as an empty string, not as the directory it was
            // opened in.
            d->reject();
        });
        EXPECT_TRUE(dialogs.getExistingDirectory(nullptr, "IQ folder", dir, QFileDialog::ShowDirsOnly)
                        .isEmpty());
        EXPECT_TRUE(answer.answered());
    }
    {
        test::ModalAnswer<QColorDialog> answer([&](QColorDialog* d) {
            EXPECT_EQ(d->windowTitle(), "Colour");
            EXPECT_EQ(d->currentColor(), QColor(Qt::red));
            // The new colour differs from the initial red, so the result shows that the user's
            // choice is returned and not the starting value.
            d->setCurrentColor(QColor(1, 2, 3));
            d->accept();
        });
        EXPECT_EQ(dialogs.getColor(Qt::red, &owner, "Colour", QColorDialog::ColorDialogOptions()),
                  QColor(1, 2, 3));
        EXPECT_TRUE(answer.answered());
    }
}

TEST(Seams, StyledQuestionShowsTheCallersOwnBox)
{
    DialogPromptService dialogs;
    QWidget owner;
    QString sheet;
    // Title, icon and preset start with values that differ from those expected below, so the
    // checks cannot pass unless the callback has really read the box.
    QString title = QStringLiteral("unset");
    QMessageBox::Icon icon = QMessageBox::Warning;
    QMessageBox::StandardButton preset = QMessageBox::NoButton;
    test::ModalAnswer<QMessageBox> answer([&](QMessageBox* box) {
        sheet = box->styleSheet();
        title = box->windowTitle();
        icon = box->icon();
        preset = box->standardButton(box->defaultButton());
        EXPECT_EQ(box->parentWidget(), &owner);
        EXPECT_EQ(box->text(), QStringLiteral("Remove it?"));
        box->button(QMessageBox::Yes)->click();
    });

    const auto result = dialogs.styledQuestion(&owner, QString(), QStringLiteral("Remove it?"),
                                               QMessageBox::Yes | QMessageBox::No,
                                               QMessageBox::No, QStringLiteral("font-size: 26px;"));
    EXPECT_EQ(result, QMessageBox::Yes);
    ASSERT_TRUE(answer.answered());
    EXPECT_EQ(sheet, QStringLiteral("font-size: 26px;"));
    EXPECT_TRUE(title.isEmpty());
    // Unlike the box of kind Question, this one carries no icon, and the empty title is passed
    // through without a substitute.
    EXPECT_EQ(icon, QMessageBox::NoIcon);
    EXPECT_EQ(preset, QMessageBox::No);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(answer.dialog(), nullptr); // deleted later
}

TEST(Seams, StyledQuestionOfOtherServicesIsAPlainQuestion)
{
    // The scripted service takes the answer from the same queue as an ordinary question. The
    // record keeps the style sheet and marks the dialog as StyledQuestion, so a test can still
    // tell the two apart.
    test::scriptedPrompts().answer(QMessageBox::No);
    EXPECT_EQ(prompts().styledQuestion(nullptr, QString(), "Sure?", QMessageBox::Yes | QMessageBox::No,
                                       QMessageBox::No, "color: red;"),
              QMessageBox::No);
    ASSERT_EQ(test::scriptedPrompts().asked().size(), 1u);
    EXPECT_EQ(test::scriptedPrompts().asked().front().kind, PromptService::Kind::Question);
    EXPECT_EQ(test::scriptedPrompts().asked().front().dialog, Dialog::StyledQuestion);
    EXPECT_EQ(test::scriptedPrompts().asked().front().styleSheet, "color: red;");
}
