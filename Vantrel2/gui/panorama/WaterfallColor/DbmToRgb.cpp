#include "DbmToRgb.h"

#include "ColorRampEdit.h"
#include "WorkerPool.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>

namespace {

// Limits in floating point, so that neither an empty bin's -inf nor a NaN reaches an integer
// conversion: NaN counts as the lowest level.
inline float limitLevel(float v) noexcept
{
    v = v >= DbmToRgb::LowestLevel ? v : DbmToRgb::LowestLevel;
    return v <= DbmToRgb::HighestLevel ? v : DbmToRgb::HighestLevel;
}

inline int limitIndex(float f, int last) noexcept
{
    f = f >= 0.0f ? f : 0.0f;
    f = f <= static_cast<float>(last) ? f : static_cast<float>(last);
    return static_cast<int>(f);
}

// Palette index of a whole-decibel level, by render mode.
struct RainbowIndex
{
    float bottom, scale;
    int operator()(int value) const noexcept
    {
        const float x = (static_cast<float>(value) - bottom) * scale;
        return limitIndex(300.0f - x * 300.0f, DbmToRgb::RainbowSize - 1);
    }
};

struct MonochromeIndex
{
    float bottom, scale;
    int operator()(int value) const noexcept
    {
        const float x = (static_cast<float>(value) - bottom) * scale;
        return limitIndex(256.0f - (256.0f - x * 256.0f), DbmToRgb::MonochromeSize - 1);
    }
};

struct CustomIndex
{
    float bottom, scale;
    int size;
    int operator()(int value) const noexcept
    {
        float x = (static_cast<float>(value) - bottom) * scale;
        x = x >= 0.0001f ? x : 0.0001f;
        x = x <= 0.9999f ? x : 0.9999f;
        return limitIndex(static_cast<float>(size) * x, size - 1);
    }
};

inline int wholeDecibels(float level) noexcept
{
    return static_cast<int>(limitLevel(level));
}

// Levels are whole decibels from -150 to 50 once limited: each row first maps those 201 levels
// through the palette, then every bin is one lookup.
constexpr int LevelCount = 201;

template <typename Index>
void fillLevelColors(QRgb* levelColors, const QRgb* palette, Index index) noexcept
{
    for (int level = 0; level < LevelCount; ++level)
        levelColors[level] = palette[index(level + static_cast<int>(DbmToRgb::LowestLevel))];
}

// Bins 0 .. readTo-1 were read as a range; a bin read since its last conversion (range, or flag
// 1) starts again from this colour, any other keeps the larger.
void mergeRow(const QRgb* colors, QRgb* out, std::uint32_t* reset, int readTo, int n) noexcept
{
    const int read = std::min(readTo, n);
    std::memcpy(out, colors, sizeof(QRgb) * static_cast<std::size_t>(read));
    for (int i = read; i < n; ++i) {
        const QRgb kept = out[i] & (reset[i] - 1u);
        out[i] = std::max(kept, colors[i]);
    }
    std::memset(reset, 0, sizeof(std::uint32_t) * static_cast<std::size_t>(n));
    // Bins read beyond this row keep their mark for a longer one.
    for (int i = n; i < readTo; ++i)
        reset[i] = 1;
}

} // namespace

DbmToRgb::DbmToRgb(ColorRampEdit* rampEditor, WorkerPool* pool)
    : m_rampEditor(rampEditor),
      m_pool(pool ? pool : WorkerPool::instance()),
      m_input(new float[Capacity]()),
      m_output(new QRgb[Capacity]()),
      m_reset(new std::uint32_t[Capacity]()),
      m_work(new float[Capacity]()),
      m_colors(new QRgb[Capacity]())
{
    setAutoDelete(false);
    if (m_rampEditor)
        connect(m_rampEditor, &ColorRampEdit::closing, this, [this] { dropRampEditor(); }, Qt::DirectConnection);
    buildRainbow();
    buildMonochrome();
}

DbmToRgb::~DbmToRgb()
{
    m_running.store(false, std::memory_order_release);
    // A queued task still runs (and returns at once); wait until none touches this object.
    while (m_tasks.load(std::memory_order_acquire) != 0)
        QThread::yieldCurrentThread();
}

void DbmToRgb::dropRampEditor()
{
    const bool running = m_running.exchange(false, std::memory_order_acq_rel);
    while (m_tasks.load(std::memory_order_acquire) != 0)
        QThread::yieldCurrentThread();
    {
        RecursiveSpinLocker locked(m_lock);
        m_rampEditor = nullptr;
    }
    m_running.store(running, std::memory_order_release);
}

void DbmToRgb::buildRainbow()
{
    m_rainbow.resize(RainbowSize);
    for (int i = 0; i < RainbowSize; ++i) {
        QColor color;
        if (i < 240) {
            color.setHsv(i, 255, 255, 255);
        } else {
            const double d = 300 - i;
            color.setHsv(240, 255, static_cast<int>(d / 60.0 * 255.0), 255);
        }
        m_rainbow[i] = color.rgba();
    }
}

void DbmToRgb::buildMonochrome()
{
    m_monochrome.resize(MonochromeSize);
    const int hue = m_monochromeColor.hsvHue();
    for (int j = 0; j < MonochromeSize; ++j) {
        QColor color;
        if (j < 127)
            color.setHsv(hue, 255, 2 * j, 255);
        else
            color.setHsv(hue, std::min(258 - 2 * (j - 127), 255), 255, 255);
        m_monochrome[j] = color.rgba();
    }
}

void DbmToRgb::setRunning(bool on)
{
    bool expected = !on;
    m_running.compare_exchange_strong(expected, on, std::memory_order_acq_rel);
}

void DbmToRgb::setSize(int n)
{
    n = std::clamp(n, 0, static_cast<int>(Capacity));
    RecursiveSpinLocker locked(m_lock);
    if (n != m_size) {
        m_size = n;
        m_valid.store(false, std::memory_order_release);
    }
}

bool DbmToRgb::push(const float* row, int n)
{
    if (!row)
        return false;
    n = std::clamp(n, 0, static_cast<int>(Capacity));
    {
        RecursiveSpinLocker locked(m_lock);
        std::memcpy(m_input.get(), row, sizeof(float) * static_cast<std::size_t>(n));
        m_valid.store(true, std::memory_order_release);
    }
    // A task still waiting converts the row just copied.
    if (m_pending.exchange(true, std::memory_order_acq_rel))
        return true;
    m_tasks.fetch_add(1, std::memory_order_acq_rel);
    if (m_pool->tryPost([this] { runTask(); }))
        return true;
    m_pending.store(false, std::memory_order_release);
    m_tasks.fetch_sub(1, std::memory_order_acq_rel);
    m_refused.fetch_add(1, std::memory_order_relaxed);
    logRefusal();
    return false;
}

void DbmToRgb::logRefusal()
{
    const auto now = std::chrono::steady_clock::now();
    if (m_lastRefusalLog.time_since_epoch().count() != 0
        && now - m_lastRefusalLog < std::chrono::seconds(10))
        return;
    m_lastRefusalLog = now;
    qWarning("Waterfall colouring: the worker pool refused a row (%llu so far)",
             static_cast<unsigned long long>(m_refused.load(std::memory_order_relaxed)));
}

void DbmToRgb::runTask() noexcept
{
    // Cleared before converting: a push from now on posts a new task.
    m_pending.store(false, std::memory_order_release);
    process();
    // The last touch of this object.
    m_tasks.fetch_sub(1, std::memory_order_acq_rel);
}

void DbmToRgb::run()
{
    process();
}

void DbmToRgb::process()
{
    if (!m_running.load(std::memory_order_acquire) || !m_valid.load(std::memory_order_acquire))
        return;
    // One conversion at a time; the display's lock is held only to copy the row in and to merge
    // the colours out, so a push waits for a copy, not for a whole conversion.
    std::lock_guard<std::mutex> working(m_workMutex);
    const int lowest = static_cast<int>(LowestLevel);
    QRgb* levelColors = m_levelColors.data();
    int n = 0;
    {
        RecursiveSpinLocker locked(m_lock);
        if (!m_valid.load(std::memory_order_relaxed))
            return;
        n = m_size;
        if (m_renderMode == 0) {
            fillLevelColors(levelColors, m_rainbow.constData(), RainbowIndex{m_bottom, m_scale});
        } else if (m_renderMode == 1) {
            fillLevelColors(levelColors, m_monochrome.constData(), MonochromeIndex{m_bottom, m_scale});
        } else {
            if (!m_rampEditor)
                return;
            m_rampEditor->lock();
            const QVector<QRgb>& table = m_rampEditor->colorTable();
            const bool empty = table.isEmpty();
            if (!empty)
                fillLevelColors(levelColors, table.constData(), CustomIndex{m_bottom, m_scale, table.size()});
            m_rampEditor->unlock();
            if (empty)
                return;
        }
        std::memcpy(m_work.get(), m_input.get(), sizeof(float) * static_cast<std::size_t>(n));
    }

    const float* in = m_work.get();
    QRgb* colors = m_colors.get();
    for (int i = 0; i < n; ++i)
        colors[i] = levelColors[wholeDecibels(in[i]) - lowest];

    RecursiveSpinLocker locked(m_lock);
    mergeRow(colors, m_output.get(), m_reset.get(), m_readTo, n);
    m_readTo = 0;
}

QRgb DbmToRgb::getColor(int value)
{
    value = std::clamp(value, static_cast<int>(LowestLevel), static_cast<int>(HighestLevel));
    if (m_renderMode == 0)
        return m_rainbow[RainbowIndex{m_bottom, m_scale}(value)];
    if (m_renderMode == 1)
        return m_monochrome[MonochromeIndex{m_bottom, m_scale}(value)];
    if (!m_rampEditor || m_rampEditor->colorTable().isEmpty())
        return m_rainbow[RainbowIndex{m_bottom, m_scale}(value)];
    const QVector<QRgb>& table = m_rampEditor->colorTable();
    return table[CustomIndex{m_bottom, m_scale, table.size()}(value)];
}

void DbmToRgb::setMonochromeColor(const QColor& color)
{
    if (color == m_monochromeColor)
        return;
    m_monochromeColor = color;
    buildMonochrome();
}

void DbmToRgb::setLevels(float bottom, float top)
{
    m_bottom = bottom;
    if (top - bottom < 30.0f)
        top = bottom + 30.0f;
    m_top = top;
    m_scale = 1.0f / (top - bottom);
}
