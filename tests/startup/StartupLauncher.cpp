// Runs the program's real start-up with scripted answers, for the start-up tests. Not a product.
//
//   startup_launcher [--hash-file F] [--answer yes|no]... [--text T | --cancel]...
//                    [--then quit|wait|log|crash|abort|deep-crash] -- <program arguments>
//
// Every question is printed as "PROMPT <title>|<text>"; once the main window is shown the
// launcher prints "STARTED admin=<0|1> debug=<0|1> forced=<0|1>" and does what --then says.
#include "AppMain.h"
#include "PromptService.h"
#include "StartupFlags.h"

#include <QCoreApplication>
#include <QTimer>

#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1Char('/'));
}

// Prints every prompt; answers message boxes and text input from the command line, cancels
// everything else.
class LauncherPrompts : public vtr::PromptService
{
public:
    std::deque<QMessageBox::StandardButton> buttons;
    std::deque<std::pair<QString, bool>> texts;

    QMessageBox::StandardButton messageBox(const Message& box) override
    {
        QString line = QStringLiteral("PROMPT %1|%2").arg(box.title, oneLine(box.text));
        if (!box.informativeText.isEmpty())
            line += QLatin1Char('|') + oneLine(box.informativeText);
        say(line);
        if (buttons.empty()) // closed: the box's escape button
            return box.buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel
                   : box.buttons.testFlag(QMessageBox::No)   ? QMessageBox::No
                                                             : QMessageBox::Ok;
        const auto b = buttons.front();
        buttons.pop_front();
        return b;
    }

    bool getText(QWidget*, const QString& title, const QString& label, QLineEdit::EchoMode,
                 QString* text) override
    {
        say(QStringLiteral("PROMPT %1|%2").arg(title, label));
        if (texts.empty())
            return false;
        const auto [answer, ok] = texts.front();
        texts.pop_front();
        if (ok && text)
            *text = answer;
        return ok;
    }

    bool getItem(QWidget*, const QString& title, const QString& label, const QStringList&, int, bool,
                 QString*) override
    {
        say(QStringLiteral("PROMPT %1|%2").arg(title, label));
        return false;
    }

    QString getOpenFileName(QWidget*, const QString& caption, const QString&, const QString&,
                            QString*, QFileDialog::Options) override
    {
        say(QStringLiteral("PROMPT %1|open file").arg(caption));
        return QString();
    }

    QString getSaveFileName(QWidget*, const QString& caption, const QString&, const QString&,
                            QString*, QFileDialog::Options) override
    {
        say(QStringLiteral("PROMPT %1|save file").arg(caption));
        return QString();
    }

    QString getExistingDirectory(QWidget*, const QString& caption, const QString&,
                                 QFileDialog::Options) override
    {
        say(QStringLiteral("PROMPT %1|folder").arg(caption));
        return QString();
    }

    QColor getColor(const QColor&, QWidget*, const QString& title,
                    QColorDialog::ColorDialogOptions) override
    {
        say(QStringLiteral("PROMPT %1|colour").arg(title));
        return QColor();
    }
};

volatile int* volatile g_nowhere = nullptr;

[[gnu::noinline]] void crashByNullWrite()
{
    *g_nowhere = 1;
}

[[gnu::noinline]] void crashByAbort()
{
    std::abort();
}

[[gnu::noinline]] int crashDeep(int depth)
{
    if (depth == 0)
        crashByNullWrite();
    else
        crashDeep(depth - 1);
    return depth + int(g_nowhere == nullptr); // keeps the recursion from becoming a loop
}

void emitLogLines()
{
    QMessageLogger().warning("plain warning");
    QMessageLogger("launcher.cpp", 42, "void emitLines()").debug("with context");
    QMessageLogger("launcher.cpp", 43, "void emitLines()").critical("critical line");
    QMessageLogger("launcher.cpp", 44, "void emitLines()").info("info line");
    spdlog::info("spdlog line");
}

} // namespace

int main(int argc, char** argv)
{
    LauncherPrompts prompts;
    StartupOptions options;
    std::string then = "quit";

    std::vector<char*> programArgs{argv[0]};
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--hash-file" && hasValue)
            options.adminHashFile = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--answer" && hasValue)
            prompts.buttons.push_back(std::strcmp(argv[++i], "yes") == 0 ? QMessageBox::Yes : QMessageBox::No);
        else if (a == "--text" && hasValue)
            prompts.texts.emplace_back(QString::fromLocal8Bit(argv[++i]), true);
        else if (a == "--cancel")
            prompts.texts.emplace_back(QString(), false);
        else if (a == "--then" && hasValue)
            then = argv[++i];
        else {
            std::fprintf(stderr, "startup_launcher: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    for (++i; i < argc; ++i)
        programArgs.push_back(argv[i]);
    programArgs.push_back(nullptr);

    options.started = [then] {
        const Vantrel2& flags = Vantrel2::instance();
        say(QStringLiteral("STARTED admin=%1 debug=%2 forced=%3")
                .arg(int(flags.isAdminMode()))
                .arg(int(flags.debug()))
                .arg(int(flags.forcedstart())));
        if (then == "crash")
            crashByNullWrite();
        else if (then == "abort")
            crashByAbort();
        else if (then == "deep-crash")
            crashDeep(100);
        else if (then == "log")
            emitLogLines();
        if (then != "wait")
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    };
    return runVantrel2(int(programArgs.size()) - 1, programArgs.data(), prompts, options);
}
