#pragma once

#include "CatChannel.h"
#include "CatLines.h"
#include "Manager.h"
#include "Options.h"
#include "ScriptedSerialPort.h"

#include <QSettings>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace cattest {

// CAT port inputs as the test sets them, per channel, with the number of reads.
class ScriptedLines : public CatLineSource
{
public:
    ScriptedLines() { setCatLineSource(this); }
    ~ScriptedLines() override { setCatLineSource(nullptr); }
    ScriptedLines(const ScriptedLines&) = delete;
    ScriptedLines& operator=(const ScriptedLines&) = delete;

    CatModemLines read(unsigned channel, int) override
    {
        if (channel >= cts.size())
            return {};
        ++reads[channel];
        return {cts[channel], dsr[channel]};
    }

    std::array<std::atomic<bool>, 4> cts{};
    std::array<std::atomic<bool>, 4> dsr{};
    std::array<std::atomic<int>, 4> reads{};
};

// One channel wired as the plug-in wires it: scripted auxiliary ports and CAT lines, the real
// manager (two transceivers) holding a recording key control, and the program's side.
class WorkerChannel
{
public:
    explicit WorkerChannel(unsigned index = 0)
    {
        manager.setTranceivers(2);
        manager.cwKeyControl = &key;
        program.command.setCWKeyObject(&key);
        control = std::make_unique<Control>(index, &plugin, nullptr);
        control->setManager(&manager);
        // A loaded machine can take longer than the channel's own 200 ms to start the worker and
        // open a pseudo-terminal; the wait ends as soon as the open succeeds or fails.
        control->setOpenWait(10000);
    }

    Ui::SorrelV1Options& ui() { return control->page()->ui; }
    vtr::test::ScriptedSerialPort* ptt() { return ports.at(0); }
    vtr::test::ScriptedSerialPort* footSwitch() { return ports.at(1); }

    // One tick of the plug-in's line poll for this channel.
    void poll()
    {
        std::lock_guard<std::mutex> lock(control->portLock());
        control->pollCatLines();
    }

    // Selects (adding it when missing) the CAT port name and ticks "Enable CAT".
    bool enableCat(const QString& name)
    {
        int index = ui().cbPortName->findText(name);
        if (index < 0) {
            ui().cbPortName->addItem(name);
            index = ui().cbPortName->count() - 1;
        }
        ui().cbPortName->setCurrentIndex(index);
        ui().chbEnable->setChecked(true);
        return control->catOpen();
    }

    vtr::test::ScriptedSerialPorts ports;
    ScriptedLines lines;
    CallLog calls;
    vtrCommand plugin;
    ProgramSide program{plugin, calls};
    RecordingKey key{calls};
    Manager manager;
    std::unique_ptr<Control> control;
};

// Settings in a file of their own, positioned in the plug-in's group.
class GroupSettings
{
public:
    GroupSettings(const QString& file, const char* group)
        : settings(file, QSettings::IniFormat)
    {
        settings.beginGroup(QLatin1String(group));
    }
    QSettings* operator->() { return &settings; }
    QSettings* get() { return &settings; }

    QSettings settings;
};

} // namespace cattest

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{' << list.join(QStringLiteral(", ")).toStdString() << '}';
}
