/*
 * Turns the kernel's running counters into load percentages. ProcCounters parses the text files
 * under its root folder and returns false when a value is missing or malformed. SysInfoLinuxImpl
 * takes the processor load from the growth of two counters between readings, so it keeps the
 * previous pair, while the memory load needs a single reading. Concurrent cpuLoad calls are sorted
 * out by an atomic counter rather than a lock, so no caller waits for another.
 */
#include "SysInfoLinuxImpl.h"

#include "Clock.h"

#include <QFile>
#include <QList>

namespace {

constexpr qint64 minIntervalMs = 250;

// A file that cannot be opened gives empty text, which the parsers below then reject as
// incomplete.
QByteArray readProcFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll(); // proc files report size 0; readAll reads to the end
}

bool toCount(const QByteArray& text, quint64& value)
{
    bool ok = false;
    value = text.toULongLong(&ok);
    return ok;
}

} // namespace

ProcCounters::ProcCounters(QString procRoot) : m_root(std::move(procRoot)) {}

bool ProcCounters::systemTime(quint64& total)
{
    // "cpu  user nice system idle iowait irq softirq steal guest guest_nice": guest and
    // guest_nice are already part of user and nice, so only the first eight are summed.
    const QByteArray text = readProcFile(m_root + QLatin1String("/stat"));
    const QByteArray line = text.left(text.indexOf('\n'));
    // simplified() folds the double blank after "cpu", so counter k is fields[k]. At least four
    // counters must be present; the later ones are optional.
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 5 || fields.first() != "cpu")
        return false;
    total = 0;
    for (int k = 1; k < fields.size() && k <= 8; ++k) {
        quint64 v = 0;
        if (!toCount(fields[k], v))
            return false;
        total += v;
    }
    return true;
}

bool ProcCounters::processTime(quint64& total)
{
    // The command name in parentheses may hold blanks; fields after it start with the state
    // (field 3), so utime and stime (fields 14 and 15) are the 12th and 13th after it.
    const QByteArray text = readProcFile(m_root + QLatin1String("/self/stat"));
    // The last parenthesis is searched because the name may itself contain one: in "42 (a) b) S 1"
    // the fields must start at "S".
    const int close = text.lastIndexOf(')');
    if (close < 0)
        return false;
    const QList<QByteArray> fields = text.mid(close + 1).simplified().split(' ');
    if (fields.size() < 13)
        return false;
    quint64 user = 0;
    quint64 kernel = 0;
    if (!toCount(fields[11], user) || !toCount(fields[12], kernel))
        return false;
    total = user + kernel;
    return true;
}

bool ProcCounters::memory(quint64& total, quint64& available)
{
    // Lines "MemTotal:  16315372 kB" and "MemAvailable:  9123456 kB".
    const QByteArray text = readProcFile(m_root + QLatin1String("/meminfo"));
    bool haveTotal = false;
    bool haveAvailable = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QList<QByteArray> parts = raw.simplified().split(' ');
        quint64 kib = 0;
        // Lines without a number in second place are skipped; the two wanted lines may come in
        // either order.
        if (parts.size() < 2 || !toCount(parts[1], kib))
            continue;
        if (parts[0] == "MemTotal:") {
            total = kib * 1024;
            haveTotal = true;
        } else if (parts[0] == "MemAvailable:") {
            available = kib * 1024;
            haveAvailable = true;
        }
    }
    return haveTotal && haveAvailable;
}

SysInfoLinuxImpl::SysInfoLinuxImpl(std::unique_ptr<SysCounters> counters)
    : m_counters(counters ? std::move(counters) : std::make_unique<ProcCounters>())
{
}

SysInfoLinuxImpl::~SysInfoLinuxImpl() = default;

void SysInfoLinuxImpl::initialize()
{
    m_prevSystem = 0;
    m_prevProcess = 0;
}

double SysInfoLinuxImpl::cpuLoad()
{
    int figure = m_usage.load(std::memory_order_relaxed);
    // The caller that finds 0 computes; others arriving meanwhile skip the block and return the
    // figure loaded above. The previous readings are not atomic and rely on this gate.
    if (m_running.fetch_add(1, std::memory_order_acq_rel) == 0) {
        const qint64 now = vtr::currentClock().monotonicMs();
        quint64 system = 0;
        quint64 process = 0;
        // The first reading ignores the interval. If a counter cannot be read, the baseline and
        // time stay unchanged, so the next call tries again without waiting.
        if ((!m_hasRun || now - m_lastRunMs > minIntervalMs) && m_counters->systemTime(system)
            && m_counters->processTime(process)) {
            // The first reading only sets the baseline. Later, 800 more system ticks and 40 more
            // process ticks give 100 * 40 / 800 = 5 percent; fractions are cut off.
            if (m_hasRun) {
                const quint64 systemDelta = system - m_prevSystem;
                const quint64 processDelta = process - m_prevProcess;
                if (systemDelta != 0)
                    m_usage.store(int(100.0 * double(processDelta) / double(systemDelta)),
                                  std::memory_order_relaxed);
            }
            m_prevSystem = system;
            m_prevProcess = process;
            m_lastRunMs = now;
            m_hasRun = true;
            figure = m_usage.load(std::memory_order_relaxed);
        }
    }
    // Runs on both paths, matching the increment; otherwise the count would never return to 0 and
    // the figure would freeze.
    m_running.fetch_sub(1, std::memory_order_acq_rel);
    // The usage starts at -1, meaning not computed yet, and is reported as 0.
    return figure < 0 ? 0.0 : double(figure);
}

double SysInfoLinuxImpl::memoryLoad()
{
    quint64 total = 0;
    quint64 available = 0;
    // Rules out a division by zero and an unsigned wrap in the subtraction. With 16000 total and
    // 4000 available the result is 75.
    if (!m_counters->memory(total, available) || total == 0 || available > total)
        return 0.0;
    return double(total - available) / double(total) * 100.0;
}
