#pragma once

#include "SysInfo.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <memory>

// The operating system's time and memory counters.
class SysCounters
{
public:
    virtual ~SysCounters() = default;
    // Processor time of all cores, idle included, since boot (clock ticks).
    virtual bool systemTime(quint64& total) = 0;
    // Processor time of this process, user and kernel, since it started (clock ticks).
    virtual bool processTime(quint64& total) = 0;
    // Physical memory and the part of it available to programs, in bytes.
    virtual bool memory(quint64& total, quint64& available) = 0;
};

// SysCounters read from /proc, or from a folder laid out like it.
class ProcCounters : public SysCounters
{
public:
    explicit ProcCounters(QString procRoot = QStringLiteral("/proc"));
    bool systemTime(quint64& total) override;
    bool processTime(quint64& total) override;
    bool memory(quint64& total, quint64& available) override;

private:
    QString m_root;
};

// SysInfo on Linux. The counters are read at most once every 250 ms (injectable clock); when
// several threads ask at once, one computes and the others get the last figure.
class SysInfoLinuxImpl : public SysInfo
{
public:
    // Null counters means /proc.
    explicit SysInfoLinuxImpl(std::unique_ptr<SysCounters> counters = nullptr);
    ~SysInfoLinuxImpl() override;

    void initialize() override;
    double cpuLoad() override;
    double memoryLoad() override;

private:
    std::unique_ptr<SysCounters> m_counters;
    std::atomic<int> m_usage{-1};
    std::atomic<int> m_running{0};
    bool m_hasRun = false;
    qint64 m_lastRunMs = 0;
    quint64 m_prevSystem = 0;
    quint64 m_prevProcess = 0;
};
