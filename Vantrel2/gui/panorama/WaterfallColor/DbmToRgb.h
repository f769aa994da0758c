#pragma once

#include "RecursiveSpinLock.h"

#include <QColor>
#include <QRunnable>
#include <QThread>
#include <QVector>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

class ColorRampEdit;
class WorkerPool;

// Turns rows of waterfall levels (dB, one per bin) into rows of packed colours on the worker
// pool, through the rainbow, monochrome or custom palette. Between two reads by the display the
// output keeps, per bin, the larger packed colour of all conversions, so short signals between
// two repaints are not lost.
//
// GUI thread: setSize, push, and, between lock() and unlock(), setRenderMode, setMonochromeColor,
// setLevels and takeColor. At most one conversion per converter waits in the pool; it converts
// the latest pushed row. Destruction waits for a conversion that is queued or running.
//
// The QThread and QRunnable bases are the class's published shape (its meta-object and base
// classes), not how it runs: nothing starts it as a thread or hands it to a QThreadPool.
// Conversions are tasks of the worker pool (runTask); run() only converts once on the caller's
// thread.
class DbmToRgb : public QThread, public QRunnable
{
    Q_OBJECT

public:
    static constexpr int Capacity = 16384;
    static constexpr int RainbowSize = 300;
    static constexpr int MonochromeSize = 256;
    static constexpr float LowestLevel = -150.0f;
    static constexpr float HighestLevel = 50.0f;

    // The ramp editor supplies the custom palette; when it goes first, the converter waits for
    // the conversion in flight and does without it (the custom palette gives no colours). A null
    // pool means the process-wide one.
    explicit DbmToRgb(ColorRampEdit* rampEditor, WorkerPool* pool = nullptr);
    ~DbmToRgb() override;

    // Conversions run only while switched on.
    void setRunning(bool on);
    bool isRunning() const { return m_running.load(std::memory_order_acquire); }

    // n is limited to 0 .. Capacity; a different size waits for the next push.
    void setSize(int n);
    int size() const { return m_size; }
    bool isValid() const { return m_valid.load(std::memory_order_acquire); }

    // Copies n values (limited to 0 .. Capacity) and has them converted on the pool. False when
    // nothing is copied (a null row) or the pool refused the task; the row copied stays valid
    // and the next push converts the row then current.
    bool push(const float* row, int n);

    void run() override;

    void lock() noexcept { m_lock.lock(); }
    void unlock() noexcept { m_lock.unlock(); }

    // Called while holding lock().
    void setRenderMode(int mode) { m_renderMode = mode; }
    int renderMode() const { return m_renderMode; }
    void setMonochromeColor(const QColor& color);
    QColor monochromeColor() const { return m_monochromeColor; }
    // The colour range is never narrower than 30 dB.
    void setLevels(float bottom, float top);
    float bottom() const { return m_bottom; }
    float top() const { return m_top; }
    float scale() const { return m_scale; }
    // Colour of bin i, 0 <= i < Capacity; the next conversion overwrites the bin. Inline, so that
    // a display's read loop into its own line buffer vectorises (mark it '#pragma GCC ivdep': the
    // compiler cannot know that the line does not overlap the converter's rows).
    QRgb takeColor(int i) noexcept
    {
        Q_ASSERT(i >= 0 && i < Capacity);
        m_reset[i] = 1;
        return m_output[i];
    }
    // Colours of bins 0 .. n-1 (n limited to 0 .. Capacity), valid until unlock(): the frame read
    // of a whole row, marking the bins read as one range rather than bin by bin.
    const QRgb* takeColors(int n) noexcept
    {
        n = n < 0 ? 0 : n > Capacity ? Capacity : n;
        m_readTo = n > m_readTo ? n : m_readTo;
        return m_output.get();
    }

    const QVector<QRgb>& rainbowPalette() const { return m_rainbow; }
    const QVector<QRgb>& monochromePalette() const { return m_monochrome; }

    // Conversions the pool refused so far.
    std::uint64_t refusedPushes() const { return m_refused.load(std::memory_order_relaxed); }

public slots:
    void process();
    QRgb getColor(int value);

private:
    void buildRainbow();
    void buildMonochrome();
    void runTask() noexcept;
    void dropRampEditor();
    void logRefusal();

    ColorRampEdit* m_rampEditor;
    WorkerPool* m_pool;
    QColor m_monochromeColor = Qt::blue;
    std::atomic<bool> m_running{false};
    int m_size = 4096;
    std::atomic<bool> m_valid{false};
    std::unique_ptr<float[]> m_input;
    std::unique_ptr<QRgb[]> m_output;
    // Words rather than bytes: a byte store may alias anything and would keep the display's
    // read loop from being vectorised.
    std::unique_ptr<std::uint32_t[]> m_reset;
    // Bins 0 .. m_readTo-1 were read as a range since the last merge.
    int m_readTo = 0;
    // The conversion's own copy of the row and its colours, under m_workMutex.
    std::unique_ptr<float[]> m_work;
    std::unique_ptr<QRgb[]> m_colors;
    std::mutex m_workMutex;
    float m_bottom = 0.0f;
    float m_top = 100.0f;
    float m_scale = 1.0f;
    int m_renderMode = 0;
    QVector<QRgb> m_rainbow;
    QVector<QRgb> m_monochrome;
    // The colour of each whole-decibel level for the row being converted.
    std::array<QRgb, 201> m_levelColors{};
    RecursiveSpinLock m_lock;

    // A conversion is waiting in the pool; tasks queued or running.
    std::atomic<bool> m_pending{false};
    std::atomic<int> m_tasks{0};
    std::atomic<std::uint64_t> m_refused{0};
    std::chrono::steady_clock::time_point m_lastRefusalLog{};
};
