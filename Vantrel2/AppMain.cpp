#include "AppMain.h"

#include "AdminPassphrase.h"
#include "AmateurRegion.h"
#include "AudioManagers.h"
#include "Bridge.h"
#include "CheckedConnect.h"
#include "Common.h"
#include "HighResTimer.h"
#include "ConfigDirectory.h"
#include "CrashHandler.h"
#include "CwKeyControl.h"
#include "DisplayLoss.h"
#include "DriveControl.h"
#include "EqSync.h"
#include "FontManager.h"
#include "GlobalConstants.h"
#include "Logging.h"
#include "ManagerLanguages.h"
#include "MicSync.h"
#include "PluginAbstract.h"
#include "PluginLoader.h"
#include "PromptService.h"
#include "SettingsImport.h"
#include "SignalAnalyzerManager.h"
#include "SingleApplication.h"
#include "SplashScreen.h"
#include "StartupFlags.h"
#include "StyleSheetControl.h"
#include "SurfaceFormat.h"
#include "TerminationSignals.h"
#include "WorkerPool.h"
#include "WriteFailure.h"

#include <QDebug>
#include <QDir>
#include <QMainWindow>
#include <QPointer>
#include <QTemporaryFile>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <spdlog/spdlog.h>

#include <cerrno>
#include <cstdio>
#include <memory>

// Built by the main window's library, which the program links.
QMainWindow* createMainWindow();
void endMainWindowWithoutDisplay(QMainWindow* window);

namespace {

// Makes 'service' the process-wide prompt service for the life of the start-up function.
class PromptScope
{
public:
    explicit PromptScope(vtr::PromptService& service) : m_previous(&vtr::prompts())
    {
        vtr::setPromptService(&service);
    }
    ~PromptScope() { vtr::setPromptService(m_previous); }
    PromptScope(const PromptScope&) = delete;
    PromptScope& operator=(const PromptScope&) = delete;

private:
    vtr::PromptService* m_previous;
};

void setApplicationAttributes()
{
    QCoreApplication::setAttribute(Qt::AA_UseOpenGLES, false);
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL, true);
    QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL, false);
    QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
    // Without a GPU, Mesa's software rasteriser draws the views; with a thread per core it spends
    // more on handing tiles around than on the pixels of these small frames. One thread unless
    // the user chose otherwise; hardware drivers do not read it.
    if (!qEnvironmentVariableIsSet("LP_NUM_THREADS"))
        qputenv("LP_NUM_THREADS", "1");
}

// A log-out, a service manager or Ctrl-C (SIGTERM, SIGINT) at any moment: before the main window
// exists the request ends every question being asked (an event loop started after it returns at
// once) and the start stops at its next step; once the window exists it closes as its close
// button closes it, writing the settings.
class Termination : public QObject
{
public:
    Termination()
    {
        connect(&m_signals, &vtr::TerminationSignals::terminationRequested, this, [this] {
            m_requested = true;
            if (m_window)
                QMetaObject::invokeMethod(m_window, &QWidget::close, Qt::QueuedConnection);
            else
                QCoreApplication::exit(0);
        });
    }

    // Whether the program is to end, also for a signal caught while no event loop ran.
    bool requested()
    {
        m_signals.deliverPending();
        return m_requested;
    }
    void setWindow(QWidget* window) { m_window = window; }

private:
    vtr::TerminationSignals m_signals;
    QPointer<QWidget> m_window;
    bool m_requested = false;
};

// The administrator gate: false when the program is to end.
bool passAdminGate(vtr::PromptService& prompts, const QString& hashFile, Termination& termination)
{
    Vantrel2& flags = Vantrel2::instance();
    if (!flags.admin())
        return true;
    AdminPassphrase passphrase;
    if (!passphrase.load(hashFile))
        qWarning("No administrator pass phrase is installed in %s", qPrintable(hashFile));
    if (flags.checkAdminMode(passphrase))
        return true;

    QString typed;
    const bool ok = prompts.getText(nullptr, QStringLiteral("Set Password"), QStringLiteral("Password:"),
                                    QLineEdit::Password, &typed);
    if (termination.requested())
        return false;
    if (ok && flags.acceptTypedPassphrase(typed, passphrase))
        return true;
    prompts.critical(nullptr, QStringLiteral("Vantrel2"), QStringLiteral("Incorrect password!"));
    return false;
}

void applyDarkStyleSheet(QApplication& app)
{
    const QString sheet = StyleSheetControl::readStyleSheet(darkStyleSheet);
    if (!sheet.isNull())
        app.setStyleSheet(sheet);
}

// Loads the extension plug-ins below the program folder and hands each the Bridge. No plug-in
// found (the normal case) is only worth a warning.
void loadExtensionPlugins()
{
    try {
        PluginLoader::instance()->load(QCoreApplication::applicationDirPath());
        for (PluginAbstract* plugin : PluginLoader::instance()->plugins())
            plugin->init(Bridge::instance());
    } catch (const std::exception& e) {
        qWarning() << Q_FUNC_INFO << e.what();
    }
}

// Whether files can be made in 'folder' (made first when missing); 'error' gets the system's
// reason when not.
bool canWriteIn(const QString& folder, int* error)
{
    QDir().mkpath(folder);
    QTemporaryFile probe(folder + QLatin1String("/.write-test-XXXXXX"));
    errno = 0;
    if (probe.open())
        return true;
    *error = errno;
    return false;
}

// The default logger, with the log file when it can be had. A configuration folder that cannot
// be written, or a log file that cannot be opened, is told in a box, and the program goes on:
// without the log file, and, in that folder, without keeping its settings.
std::shared_ptr<spdlog::logger> startLogging(vtr::PromptService& prompts)
{
    const QString folder = configDirectory();
    int error = 0;
    QString text;
    if (!canWriteIn(folder, &error)) {
        text = QCoreApplication::translate("main", "The configuration folder %1 cannot be written: %2.\n"
                                                   "Settings changed now will not be kept, and no log file "
                                                   "is written.")
                   .arg(QDir::toNativeSeparators(folder), writeFailureReason(folder, error));
    } else {
        try {
            return setupLogging(logFilePath());
        } catch (const spdlog::spdlog_ex& e) {
            text = QCoreApplication::translate("main", "The log file %1 cannot be opened: %2\n"
                                                       "The program goes on without it.")
                       .arg(QDir::toNativeSeparators(logFilePath()), QString::fromLocal8Bit(e.what()));
        }
    }
    std::shared_ptr<spdlog::logger> logger = setupLogging(QString());
    spdlog::warn("{}", text.toStdString());
    prompts.warning(nullptr, QStringLiteral("Vantrel2"), text);
    return logger;
}

} // namespace

int runVantrel2(int argc, char** argv, vtr::PromptService& prompts, const StartupOptions& options)
{
    crash::install();
    // Until the application object exists a termination request waits in the signals' pipe.
    vtr::TerminationSignals::catchEarly();
    setApplicationAttributes();
    PromptScope promptScope(prompts);

    vtr::SingleApplication app(argc, argv);
    // Before anything can ask a question.
    Termination termination;
    vtr::DisplayLoss displayLoss;
    Common::initialize();
    crash::setDumpPath(configDirectory() + QLatin1String("/backtrace.dump"));
    logFilePath();

    importHomeSettings();

    Vantrel2& flags = Vantrel2::instance();
    flags.parseArguments(QCoreApplication::arguments());
    const QString hashFile = options.adminHashFile.isEmpty() ? AdminPassphrase::defaultHashFile()
                                                             : options.adminHashFile;
    if (!passAdminGate(prompts, hashFile, termination) || termination.requested())
        return 0;
    // isRunning() comes first: in the first instance it also takes the lock and listens.
    if (app.isRunning() && !flags.forcedstart() && Vantrel2::askOtherInstances())
        return 0;

    try {
        std::shared_ptr<spdlog::logger> logger = startLogging(prompts);

        // No processor-dispatch call: the signal-processing layer picks its kernels when it loads.
        WorkerPool::instance();
        QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
        HighResTimer::instance()->startTicks();

        vtr::installProgramSurfaceFormat();

        loadApplicationFonts();
        std::unique_ptr<ManagerLanguages> languages(ManagerLanguages::instance());
        auto splash = std::make_unique<SplashScreen>();
        splash->start();
        MicSync::instance();
        std::unique_ptr<AmateurRegion> bandPlan(AmateurRegion::instance());
        Q_CHECK_PTR(bandPlan.get());
        applyDarkStyleSheet(app);
        SignalAnalyzerManager::instance();
        std::unique_ptr<FontManager> fonts(FontManager::instance());
        std::unique_ptr<DriveControl> drive(DriveControl::instance());
        std::unique_ptr<CwKeyControl> cwKeyControl(CwKeyControl::instance());
        std::unique_ptr<EqSync> eqSync(EqSync::instance());

        handAudioManagersToBridge();
        loadExtensionPlugins();

        // What the window's construction has to tell (a device that does not open, a settings
        // file put aside) is told over the window once it is up.
        vtr::NoticeHold notices;
        std::unique_ptr<QMainWindow> window;
        if (!termination.requested())
            window.reset(createMainWindow());
        int exitCode = 0;
        if (window) {
            CHECKED_CONNECT(&app, SIGNAL(commitDataRequest(QSessionManager&)), window.get(), SLOT(endOsSession()));
            termination.setWindow(window.get());
            displayLoss.setEnd([w = window.get()] { endMainWindowWithoutDisplay(w); });
            app.setActivationWindow(window.get());
            // The sheet in force was applied before the window's widgets were polished; re-applying
            // it would polish every widget again. Windows built meanwhile only need the news.
            StyleSheetControl::instance()->announceStyle();
            if (termination.requested()) {
                splash->finish();
                splash.reset();
                window->close(); // its settings were read: written back as at every close
            } else {
                window->show();
                splash->finish();
                splash.reset();
                QTimer::singleShot(0, window.get(), [&notices, w = window.get()] { notices.release(w); });
                if (options.started)
                    options.started();
                exitCode = QApplication::exec();
            }
        }

        displayLoss.setEnd(nullptr);
        spdlog::shutdown();
        window.reset();
        // The window's deferred deletions, with no event loop after it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        eqSync.reset();
        cwKeyControl.reset();
        drive.reset();
        fonts.reset();
        bandPlan.reset();
        languages.reset();
        logger.reset();
        return exitCode;
    } catch (const spdlog::spdlog_ex& e) {
        std::printf("any failed: %s\n", e.what());
        std::fflush(stdout);
        return 1;
    } catch (...) {
        return 1;
    }
}
