#pragma once

#include "ConfigDirectory.h"
#include "KeepGlDriverLoaded.h"
#include "LoaderFixture.h"
#include "SettingsWorkingCopy.h"
#include "vtrCommand.h"
#include "vtrMainWindow.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QMutex>
#include <QStringList>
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
        // The built radio reports a preamplifier step it is handed while not opened: expected.
        const bool closedRadio = text.contains(QLatin1String("setPreamp(): device isn't opened!"));
        if ((type == QtWarningMsg || type == QtCriticalMsg) && !firstRead && !closedRadio) {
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

// A program folder with the plug-ins a test asks for, and the window built on it.
class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vtrMainWindow::setProgramFolder(folder.root());
        // The settings read shows the window again after a delay; shown under the offscreen
        // platform, its panoramas find no GL context. Tests on an X server shorten it.
        m_delays = vtrMainWindow::delays;
        vtrMainWindow::delays.viewModeShow = 3600 * 1000;
    }
    void TearDown() override
    {
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            vtr::test::keepGlDriverLoaded(); // shown panoramas made GL contexts
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        vtrMainWindow::delays = m_delays;
        vtrMainWindow::setProgramFolder(QString());
        EXPECT_EQ(WarningTrap::take(), QStringList());
    }
    vtrMainWindow& build()
    {
        window = std::make_unique<vtrMainWindow>();
        return *window;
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
