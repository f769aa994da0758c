// Runs the program's real start-up with scripted answers, for the start-up tests. Not a product.
//
//   startup_launcher [--hash-file F] [--answer yes|no]... [--text T | --cancel]...
//                    [--then quit|wait|log|report|teardown|crash|abort|deep-crash] -- <program arguments>
//
// Every question is printed as "PROMPT <title>|<text>[|<informative text>]"; once the main
// window is shown the launcher prints "STARTED admin=<0|1> debug=<0|1> forced=<0|1>" and does
// what --then says. "report" prints "REPORT <name>=<value>" lines about the state start-up left
// (fonts, language, style sheet, the objects it made, the style changes the main window received)
// and, once the windows were told to update after the style announcement, "REPORT later ..." and
// quits. "teardown" prints whether start-up made
// the equalizer relay, then "GONE <name>" as shut-down deletes the window and the services.
#include "AppMain.h"
#include "DriveControl.h"
#include "EqSync.h"
#include "FontManager.h"
#include "GlobalConstants.h"
#include "ManagerLanguages.h"
#include "PromptService.h"
#include "StartupFlags.h"
#include "StyleSheetControl.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSplashScreen>
#include <QTimer>

#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Qt's hook table for debugging tools: slot 1 holds the table's size, slots 3 and 4 functions
// called by every QObject's constructor and destructor.
extern quintptr qtHookData[];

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
// everything else. A notice is printed as "NOTICE <over>|<title>|<text>", <over> naming its
// parent's class and whether it is on screen ("vtrMainWindow:shown"), or "none".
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

    void showNotice(const Message& box) override
    {
        const QString over = box.parent ? QLatin1String(box.parent->metaObject()->className())
                + QLatin1String(box.parent->isVisible() ? ":shown" : ":hidden")
                                        : QStringLiteral("none");
        say(QStringLiteral("NOTICE %1|%2|%3").arg(over, box.title, oneLine(box.text)));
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

// The objects made on the GUI thread that are still alive, in the order they were made.
class ObjectLog
{
public:
    static ObjectLog& instance()
    {
        static ObjectLog log;
        return log;
    }

    void install()
    {
        m_guiThread = std::this_thread::get_id();
        if (qtHookData[1] < 5) {
            std::fprintf(stderr, "startup_launcher: no object hooks in this Qt\n");
            return;
        }
        qtHookData[3] = reinterpret_cast<quintptr>(&ObjectLog::added);
        qtHookData[4] = reinterpret_cast<quintptr>(&ObjectLog::removed);
    }

    // Class names of the live objects of 'classes', in the order made.
    QStringList alive(const QStringList& classes)
    {
        std::lock_guard<std::mutex> g(m_lock);
        QStringList names;
        for (QObject* object : m_objects) {
            const QString name = QLatin1String(object->metaObject()->className());
            if (classes.contains(name))
                names << name;
        }
        return names;
    }

private:
    // Called inside QObject's constructor and destructor: must not make objects of its own.
    static void added(QObject* object)
    {
        ObjectLog& log = instance();
        if (std::this_thread::get_id() != log.m_guiThread)
            return;
        std::lock_guard<std::mutex> g(log.m_lock);
        log.m_objects.push_back(object);
    }
    static void removed(QObject* object)
    {
        ObjectLog& log = instance();
        std::lock_guard<std::mutex> g(log.m_lock);
        const auto it = std::find(log.m_objects.begin(), log.m_objects.end(), object);
        if (it != log.m_objects.end())
            log.m_objects.erase(it);
    }

    std::mutex m_lock;
    std::vector<QObject*> m_objects;
    std::thread::id m_guiThread;
};

// Counts the style changes delivered to the main window: a sheet applied while it exists sends it
// one.
class StyleChangeCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::StyleChange && object->inherits("vtrMainWindow"))
            ++count;
        return false;
    }
};

StyleChangeCounter* g_styleChanges = nullptr;

// Runs as the application object is made, when the report asks for it.
void countStyleChanges()
{
    if (g_styleChanges)
        qApp->installEventFilter(g_styleChanges);
}
Q_COREAPP_STARTUP_FUNCTION(countStyleChanges)

QString sheetName(const QString& sheet)
{
    if (sheet.isEmpty())
        return QStringLiteral("none");
    if (sheet == StyleSheetControl::readStyleSheet(darkStyleSheet))
        return QStringLiteral("dark");
    if (sheet == StyleSheetControl::readStyleSheet(grayStyleSheet))
        return QStringLiteral("gray");
    return QStringLiteral("other");
}

int splashWidgets(bool visibleOnly)
{
    const auto widgets = QApplication::allWidgets();
    return int(std::count_if(widgets.begin(), widgets.end(), [visibleOnly](QWidget* w) {
        return qobject_cast<QSplashScreen*>(w) && (!visibleOnly || w->isVisible());
    }));
}

// Once, after the windows were told to update, or after a bound when they never are.
void reportLater(bool updated)
{
    static bool reported = false;
    if (std::exchange(reported, true))
        return;
    say(QStringLiteral("REPORT later %1splash-widgets=%2 sheet=%3")
            .arg(updated ? QString() : QStringLiteral("(no update) "))
            .arg(splashWidgets(false))
            .arg(sheetName(qApp->styleSheet())));
    QCoreApplication::quit();
}

// What start-up left behind once the main window is shown.
void reportStartedState(const QStringList& sheetsAnnounced)
{
    const QStringList watched{"FontManager", "ManagerLanguages", "SplashScreen", "MicSync",
                              "AmateurRegion", "DriveControl", "vtrMainWindow"};
    // First, before anything below could make one of them.
    say(QStringLiteral("REPORT objects=%1").arg(ObjectLog::instance().alive(watched).join(QLatin1Char(','))));
    say(QStringLiteral("REPORT drive-sync=%1").arg(DriveControl::instance()->sync() ? 1 : 0));
    say(QStringLiteral("REPORT font=%1").arg(QApplication::font().pointSize()));
    say(QStringLiteral("REPORT language=%1 translated=%2")
            .arg(QLocale::languageToString(ManagerLanguages::instance()->currentLanguage()),
                 QCoreApplication::translate("StartupLauncher", "Language")));
    say(QStringLiteral("REPORT sheet=%1").arg(sheetName(qApp->styleSheet())));
    say(QStringLiteral("REPORT announced=%1").arg(sheetsAnnounced.join(QLatin1Char(','))));
    say(QStringLiteral("REPORT main-window-restyled=%1").arg(g_styleChanges ? g_styleChanges->count : -1));
    say(QStringLiteral("REPORT splash-visible=%1").arg(splashWidgets(true)));
    QTimer::singleShot(5000, qApp, [] { reportLater(false); });
}

// Reports the relay start-up made (without making one) and watches shut-down delete the window
// and the services.
void watchTeardown()
{
    const bool made = !ObjectLog::instance().alive({"EqSync"}).isEmpty();
    EqSync* eqSync = EqSync::instance();
    say(QStringLiteral("REPORT eqsync-made=%1 sync=%2").arg(int(made)).arg(int(eqSync->sync())));
    const auto gone = [](QObject* object, const QString& name) {
        QObject::connect(object, &QObject::destroyed, [name] { say(QStringLiteral("GONE ") + name); });
    };
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            gone(w, QStringLiteral("window"));
    gone(eqSync, QStringLiteral("EqSync"));
    gone(FontManager::instance(), QStringLiteral("FontManager"));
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

    // The style sheet each style announcement left in force.
    QStringList sheetsAnnounced;
    StyleChangeCounter styleChanges;
    if (then == "report") {
        g_styleChanges = &styleChanges;
        ObjectLog::instance().install();
        StyleSheetControl* styles = StyleSheetControl::instance();
        QObject::connect(styles, &StyleSheetControl::styleChanged, [&sheetsAnnounced] {
            sheetsAnnounced << sheetName(qApp->styleSheet());
        });
        // Each sheet applied schedules one; the first is enough.
        QObject::connect(styles, &StyleSheetControl::updateGuiControls, [] { reportLater(true); });
    }
    if (then == "teardown")
        ObjectLog::instance().install();
    options.started = [then, &sheetsAnnounced] {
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
        else if (then == "report")
            reportStartedState(sheetsAnnounced);
        else if (then == "teardown")
            watchTeardown();
        if (then != "wait" && then != "report")
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    };
    return runVantrel2(int(programArgs.size()) - 1, programArgs.data(), prompts, options);
}
