#pragma once

#include "NullCwCore.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace lineout_test {

// A CW core that records what reaches it and leaves the samples alone.
class RecordingCore : public vtr::test::NullCwCore
{
public:
    bool process(CwSampleBlock) override { processed.fetch_add(1); return true; }
    void enable() override { std::lock_guard<std::mutex> g(lock); events << QStringLiteral("enable"); }
    void disable() override { std::lock_guard<std::mutex> g(lock); events << QStringLiteral("disable"); }
    // The flag is logged as a number, so dash(true) gives "dash 1".
    void dash(bool s) override { std::lock_guard<std::mutex> g(lock); events << QStringLiteral("dash %1").arg(s); }
    void dot(bool s) override { std::lock_guard<std::mutex> g(lock); events << QStringLiteral("dot %1").arg(s); }
    void key(bool s) override { std::lock_guard<std::mutex> g(lock); events << QStringLiteral("key %1").arg(s); }
    void setCwParam(SDR::CwParam p) override { params.push_back(p); }

    // Copies and clears under one lock, so an event arriving in between cannot be lost. Each call
    // returns what was logged since the previous one.
    QStringList takeEvents()
    {
        std::lock_guard<std::mutex> g(lock);
        QStringList out = events;
        events.clear();
        return out;
    }

    std::mutex lock;
    QStringList events;
    std::vector<SDR::CwParam> params;
    std::atomic<int> processed{0};
};

class RecordingCores : public CwCoreManagerAbstract
{
public:
    std::shared_ptr<CwCoreAbstract> createCore() override
    {
        auto core = std::make_shared<RecordingCore>();
        made.push_back(core);
        return core;
    }
    // Shares ownership in order of creation, so a core can still be examined after its channel is
    // gone.
    std::vector<std::shared_ptr<RecordingCore>> made;
};

// A 1000 Hz full-scale sine on both channels, continuous across blocks.
struct Sine
{
    void fill(std::vector<float>& out)
    {
        // Two samples per frame; the bound i + 1 skips an odd last sample and copes with an empty
        // block. One period is 48 frames.
        for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
            const float v = static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * double(frame++) / 48000.0));
            out[i] = v;
            out[i + 1] = v;
        }
    }
    std::uint64_t frame = 0;
};

// Runs a tool; its standard output, or an empty text when it failed.
inline QString run(const QString& program, const QStringList& args, QString* errors = nullptr)
{
    QProcess p;
    p.start(program, args);
    // A tool that does not start, exceeds 60 s or exits with an error gives an empty text, and
    // *errors is then left unchanged.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    if (errors)
        *errors = QString::fromLocal8Bit(p.readAllStandardError());
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

} // namespace lineout_test
