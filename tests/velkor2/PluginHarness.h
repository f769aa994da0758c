#pragma once

#include "PageHarness.h"

#include "Bridge.h"
#include "KvAudioServer.h"
#include "TestEnv.h"
#include "VelkorAbstract.h"
#include "vtrCommand.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPluginLoader>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace velkor2test {

// Velkor2.so loaded from its folder beside the tests and driven as the program does: attached
// to a host widget's layout with the program's Bridge, its command object paired both ways with
// a program-side one, the key control set on command(), then the manager.
struct Plugin
{
    ScriptedHidApi api;
    ScopedHidApi scope{&api};
    TestManager manager;
    vtrCommand program{false, false};
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    QVBoxLayout* layout = new QVBoxLayout(host.get());
    QPluginLoader loader{QCoreApplication::applicationDirPath() + "/../bin/velkor/Velkor2.so"};
    QObject* root = nullptr;
    VelkorAbstract* plugin = nullptr;
    std::shared_ptr<HidScript> panel;

    explicit Plugin(bool withPanel = true)
    {
        if (withPanel)
            panel = api.addDevice(panelVendor, panelProduct);
    }
    ~Plugin()
    {
        delete root;
        host.reset();
    }

    // Loads, attaches and pairs; with 'managed' also hands over the manager.
    void load(bool managed = true)
    {
        root = loader.instance();
        plugin = qobject_cast<VelkorAbstract*>(root);
        ASSERT_NE(plugin, nullptr) << loader.errorString().toStdString();
        ASSERT_TRUE(plugin->attach(Bridge::instance(), layout, false, false));
        QObject::connect(&program, &vtrCommand::sCommand, plugin, &VelkorAbstract::setCommand);
        QObject::connect(plugin, &VelkorAbstract::sCommand, &program, &vtrCommand::setCommand);
        ASSERT_TRUE(QMetaObject::invokeMethod(plugin->command(), "setCWKeyObject",
                                              Q_ARG(CwKeyControlAbstract*, &manager.keys)));
        if (managed)
            plugin->setManager(&manager);
    }
    kv::vtr2::KvAudioServer& server() { return *kv::vtr2::KvAudioServer::instance(); }
    QTabWidget* tabs() { return host->findChild<QTabWidget*>("Velkor2mainTab"); }
    QWidget* page() { return tabs()->widget(0); }
    template <typename W> W* widget(const char* name) { return page()->findChild<W*>(name); }

    // Checks "Enable" and waits for the retry that opens the panel; forgets what it wrote.
    bool enable()
    {
        widget<QCheckBox>("chbEnable")->setChecked(true);
        if (!vtr::test::waitFor([&] { return panel->isOpen(); }, 10000))
            return false;
        // Open writes everything in one go on this thread: done once the retry returned.
        QCoreApplication::processEvents();
        panel->clearWrites();
        return true;
    }
    // Queues reports and waits until the reader has handled them.
    bool play(std::initializer_list<QByteArray> reports)
    {
        for (const QByteArray& r : reports)
            panel->push(r);
        return readerPassed(*panel);
    }
};

} // namespace velkor2test
