#pragma once

#include "AtuControl.h"
#include "AudioManagers.h"
#include "ConfigDirectory.h"
#include "KeepGlDriverLoaded.h"
#include "KeySequence.h"
#include "LineOutManager.h"
#include "LineOutManagerOptions.h"
#include "LoaderFixture.h"
#include "RpxManager.h"
#include "RpxSettings.h"
#include "SensorsControl.h"
#include "SettingsWorkingCopy.h"
#include "SoundOut.h"
#include "SoundOutOptions.h"
#include "SoundOutStatusbar.h"
#include "SpotServer.h"
#include "SpotSettings.h"
#include "SyncControl.h"
#include "SyncOptions.h"
#include "TrafficManager.h"
#include "VacManager.h"
#include "VacManagerOptions.h"
#include "vtrCommand.h"
#include "vtrMainWindow.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QMutex>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace mainwindowtest {

// Every Qt warning of a test fails it.
class WarningTrap
{
public:
    WarningTrap() { s_previous = qInstallMessageHandler(&WarningTrap::handle); }
    ~WarningTrap() { qInstallMessageHandler(s_previous); }
    static QStringList take()
    {
        QMutexLocker lock(&s_lock);
        QStringList out = s_warnings;
        s_warnings.clear();
        return out;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        // The settings working copy reports a missing check file on every first read: expected.
        const bool firstRead = text.contains(QLatin1String("Failed to open MD5 file!"));
        if ((type == QtWarningMsg || type == QtCriticalMsg) && !firstRead) {
            QMutexLocker lock(&s_lock);
            s_warnings << text;
        }
        if (s_previous)
            s_previous(type, context, text);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline QMutex s_lock;
    static inline QStringList s_warnings;
};

// Keeps the calls a recording plug-in hands over when it goes.
class CallsCatcher : public QObject
{
    Q_OBJECT
public slots:
    void take(const QStringList& list) { calls = list; }

public:
    QStringList calls;
};

// The program's objects live as long as the process and lend their pages and status-bar widgets
// to the window, which deletes them with itself: the program makes one window. The cases of this
// executable each make their own, so before a window goes the lent widgets are taken back into a
// holder, where the next window finds them as a window of a process of its own would; the holder
// goes at the end of the run, while the application still exists.
class LentWidgets : public ::testing::Environment
{
public:
    static void takeBack()
    {
        QWidget* lent[] = {SoundOut::instance()->options(),        SoundOut::instance()->statusbar(),
                           TrafficManager::instance()->widget(),   SensorsControl::instance()->readoutWidget(),
                           AtuControl::instance()->widget(),       SyncControl::instance()->options(),
                           KeySequence::instance(),                SpotServer::instance().settings(),
                           VacManager::instance()->options(),      LineOutManager::instance()->options(),
                           RpxManager::instance()->settingsPage()};
        if (!s_holder)
            s_holder = new QWidget;
        for (QWidget* widget : lent) {
            if (widget && widget->parent() != s_holder)
                widget->setParent(s_holder);
        }
    }
    void TearDown() override { delete s_holder.data(); }

private:
    static inline QPointer<QWidget> s_holder;
};

// A program folder with the plug-ins a test asks for, and the window built on it.
class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vtrMainWindow::setProgramFolder(folder.root());
        handAudioManagersToBridge();
        // The settings read shows the window again after a delay; shown under the offscreen
        // platform, its panoramas find no GL context. Tests on an X server shorten it.
        m_delays = vtrMainWindow::delays;
        vtrMainWindow::delays.viewModeShow = 3600 * 1000;
    }
    void TearDown() override
    {
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            vtr::test::keepGlDriverLoaded(); // shown panoramas made GL contexts
        dropWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        vtrMainWindow::delays = m_delays;
        vtrMainWindow::setProgramFolder(QString());
        EXPECT_EQ(WarningTrap::take(), QStringList());
        // A window's close quits the application, after which Qt ends every event loop of the
        // process at once until the application runs again: run it for one turn, so the next
        // case of this process starts as in a process of its own.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    }
    vtrMainWindow& build()
    {
        dropWindow();
        window = std::make_unique<vtrMainWindow>();
        return *window;
    }
    // Deletes the window, the program objects' widgets taken back first.
    void dropWindow()
    {
        if (window)
            LentWidgets::takeBack();
        window.reset();
    }
    template <typename T = QWidget>
    T* child(const char* name) const
    {
        T* found = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The preamplifier step checked in the list, -1 with none.
    int checkedPreamp() const
    {
        const QList<QAction*>& steps = window->preampActions();
        for (int i = 0; i < steps.size(); ++i)
            if (steps[i]->isChecked())
                return i;
        return -1;
    }

    WarningTrap trap;
    vtrMainWindow::Delays m_delays;
    loadertest::ProgramFolder folder;
    std::unique_ptr<vtrMainWindow> window;
};

// Starts a case from no settings at all.
inline void clearSettings()
{
    SettingsWorkingCopy::resolve();
    SettingsWorkingCopy::removeFiles();
    QDir().mkpath(configDirectory());
}

// The radio's side of a command object: a second one decodes what it sends; subclasses choose the
// commands written down, each as "name args".
class CommandDecoder
{
public:
    explicit CommandDecoder(vtrCommand* source)
    {
        QObject::connect(source, &vtrCommand::sCommand, &decoder, &vtrCommand::setCommand);
    }
    QStringList take() { return std::exchange(lines, QStringList()); }

protected:
    template <typename Signal, typename Slot>
    void on(Signal signal, Slot slot)
    {
        QObject::connect(&decoder, signal, &decoder, slot);
    }
    template <typename... Args>
    void add(const char* name, Args... args)
    {
        QStringList parts{QLatin1String(name)};
        (parts << ... << QVariant(args).toString());
        lines << parts.join(QLatin1Char(' '));
    }

private:
    vtrCommand decoder{false, false};
    QStringList lines;
};

} // namespace mainwindowtest
