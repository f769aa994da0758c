// vtr-cat-host [--plugin FILE] PORT
//
// Loads the TS-480 CAT plug-in, hands it the device manager, a running high-resolution timer and
// a key control that prints what it is asked, pairs it with a program-side command object, starts
// the "radio" and opens channel 0 on PORT (a serial device or one end of a pseudo-terminal pair).
// Every command the plug-in sends to the program is printed, one line each.
#include "CatAbstract.h"
#include "CwKeyControlAbstract.h"
#include "HighResTimer.h"
#include "Manager.h"
#include "PromptService.h"
#include "vtrCommand.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QHBoxLayout>
#include <QPluginLoader>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace {

// A connected socket pair that carries signals into the event loop: the handler writes to end 0
// and main() watches end 1. It is global because a signal handler gets no context argument.
int s_signalPipe[2] = {-1, -1};

// Runs in signal context, where very little may be called; write() is allowed there, Qt calls are
// not. The byte's value does not matter, only that end 1 becomes readable.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(s_signalPipe[0], &byte, 1);
}

void print(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    // Output to a pipe is block-buffered, so without the flush a reader would not see a line until
    // much later.
    std::fflush(stdout);
}

// Stands in for a real key output. Flags are printed as 0 or 1, so setKey(0, 2, true) gives
// "setKey(0,2,1)".
class PrintingKeyControl : public CwKeyControlAbstract
{
public:
    void setKey(uint transmitter, uint src, bool key) override
    {
        print(QStringLiteral("setKey(%1,%2,%3)").arg(transmitter).arg(src).arg(int(key)));
    }
    void setPaddles(uint transmitter, uint src, bool dash, bool dot) override
    {
        print(QStringLiteral("setPaddles(%1,%2,%3,%4)").arg(transmitter).arg(src).arg(int(dash)).arg(int(dot)));
    }
    void setTrx(uint tranceiver, uint ptt, bool state) override
    {
        print(QStringLiteral("setTrx(%1,%2,%3)").arg(tranceiver).arg(ptt).arg(int(state)));
    }
};

// No one to click a dialog: messages go to the error stream.
class PrintingPrompts : public vtr::PromptService
{
public:
    // Answers Ok whichever buttons the box offers, so the caller goes on at once.
    QMessageBox::StandardButton messageBox(const Message& box) override
    {
        std::fputs(qPrintable(box.title + QStringLiteral(": ") + box.text.trimmed() + QLatin1Char('\n')), stderr);
        return QMessageBox::Ok;
    }
    // False means cancelled, as with a dialog the user closes; the output string is not touched.
    bool getText(QWidget*, const QString&, const QString&, QLineEdit::EchoMode, QString*) override { return false; }
    bool getItem(QWidget*, const QString&, const QString&, const QStringList&, int, bool, QString*) override
    {
        return false;
    }
    // An empty name is what Qt's file dialogs return on Cancel; the two methods after this one do
    // the same.
    QString getOpenFileName(QWidget*, const QString&, const QString&, const QString&, QString*,
                            QFileDialog::Options) override
    {
        return {};
    }
    QString getSaveFileName(QWidget*, const QString&, const QString&, const QString&, QString*,
                            QFileDialog::Options) override
    {
        return {};
    }
    QString getExistingDirectory(QWidget*, const QString&, const QString&, QFileDialog::Options) override
    {
        return {};
    }
    // A default QColor is invalid, which is how Qt's colour dialog reports Cancel.
    QColor getColor(const QColor&, QWidget*, const QString&, QColorDialog::ColorDialogOptions) override
    {
        return {};
    }
};

// A command travels as a list inside a QVariant: the items 5, 0 and true print as "command 5 0
// true". A variant that cannot be turned into a list prints the word alone.
QString describe(const QVariant& command)
{
    QStringList parts;
    for (const QVariant& item : command.toList())
        parts << item.toString();
    return QStringLiteral("command ") + parts.join(QLatin1Char(' '));
}

} // namespace

// Under LeakSanitizer: the offscreen platform plug-in keeps its screen objects until exit.
extern "C" const char* __lsan_default_suppressions()
{
    // Each line hides leaks whose call stack passes through the named library, so a leak made
    // elsewhere but allocated by way of Qt's GUI library is hidden too.
    return "leak:libqoffscreen.so\nleak:libQt5Gui.so\n";
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // SIGTERM and SIGINT end the event loop, so the plug-in is destroyed in order.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_signalPipe) != 0)
        return 1;
    // Needs the application object and the socket pair, and has to be ready before the handlers
    // are installed below. The byte is not read back, as the first one already ends the loop.
    QSocketNotifier signalNotifier(s_signalPipe[1], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serves the TS-480 CAT plug-in's channel 0 on a serial port."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("plugin"), QStringLiteral("The plug-in file."), QStringLiteral("file"),
                      QStringLiteral(VTR_CAT_PLUGIN_DEFAULT)});
    parser.addPositionalArgument(QStringLiteral("port"), QStringLiteral("Serial device or pseudo-terminal path."));
    parser.process(app);
    // showHelp() ends the process with status 2, so exactly one argument exists after this check.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    const QString portName = parser.positionalArguments().constFirst();

    // Installed before the plug-in is loaded, so that a message raised during loading is printed
    // too instead of opening a dialog that nobody can close.
    PrintingPrompts prompts;
    vtr::setPromptService(&prompts);

    // These objects are declared ahead of the plug-in and live until main() returns. The plug-in
    // gets pointers to them through the manager, so it has to be deleted first.
    Manager manager;
    HighResTimer timer;
    PrintingKeyControl keyControl;
    manager.highResTimer = &timer;
    manager.cwKeyControl = &keyControl;
    timer.startTicks();

    QPluginLoader loader(parser.value(QStringLiteral("plugin")));
    QObject* object = loader.instance();
    // The metacast looks the interface up by its identifier string and returns a pointer already
    // adjusted to it, or null when the object does not implement it. The static_cast is right only
    // because of that; casting the QObject pointer by way of void* could give a wrong address.
    auto* cat = object ? static_cast<CatAbstract*>(object->qt_metacast("Korvane.Vantrel2.plugin")) : nullptr;
    if (!cat) {
        std::fprintf(stderr, "cannot load the CAT plug-in: %s\n", qPrintable(loader.errorString()));
        return 1;
    }

    // The two sides are wired crosswise: what one emits as sCommand arrives at the other's
    // setCommand. The third connection also prints the plug-in's commands, but not those of the
    // program side.
    vtrCommand program(false, false);
    QObject::connect(&program, SIGNAL(sCommand(QVariant)), object, SLOT(setCommand(QVariant)));
    QObject::connect(object, SIGNAL(sCommand(QVariant)), &program, SLOT(setCommand(QVariant)));
    QObject::connect(cat, &CatAbstract::sCommand, &app, [](const QVariant& command) { print(describe(command)); });

    // Gives the plug-in a layout for its controls; the page itself is not shown.
    QWidget page;
    auto* layout = new QHBoxLayout(&page);
    cat->attach(layout, false, false);
    cat->setManager(&manager);
    cat->setChannels(1);
    program.setCWKeyObject(&keyControl);
    program.setTxChannels(1);
    program.start(true);

    // The port reaches the plug-in by way of its settings, as in a normal start, from an INI file
    // in a folder that is removed at exit. Both values must be set before readSettings().
    QTemporaryDir folder;
    QSettings settings(folder.filePath(QStringLiteral("options.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("TS480/Options0/CAT_Name"), portName.toLatin1());
    settings.setValue(QStringLiteral("TS480/Options0/Enable"), true);
    cat->readSettings(&settings);
    // Deleted by hand on this path as well, while the manager, timer and key control still exist.
    if (!manager.catEnable(0)) {
        std::fprintf(stderr, "channel 0 could not open %s\n", qPrintable(portName));
        delete object;
        return 1;
    }
    // Printed once the channel is open, so a script that started this program can wait for the
    // line before it talks to the port.
    print(QStringLiteral("channel 0 open on ") + portName);

    const int rc = app.exec();
    // The plug-in goes first, with the timer still running and the objects it was given still
    // alive.
    delete object;
    timer.stopTicks();
    return rc;
}
