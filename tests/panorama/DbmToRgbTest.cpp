/*
 * Checks how rows of dB levels become colours, against a plain HSV formula and against getColor
 * for single levels. Rows go in through push, which also queues a conversion in the worker pool;
 * process converts in the test's own thread, and both need the converter running. Colours come out
 * through takeColor or takeColors under the converter's lock, and a read marks its bins so that
 * the next conversion overwrites them instead of keeping the larger colour. Where timing matters,
 * tests hold, fill or drain a small pool to fix the order of its tasks.
 */
#include "ColorRampEdit.h"
#include "DbmToRgb.h"
#include "WorkerPool.h"

#include <QApplication>
#include <QSet>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Hue 0..359, saturation and value 0..255: the textbook HSV to RGB conversion.
QRgb hsvFormula(int hue, int saturation, int value)
{
    const double v = value / 255.0;
    const double s = saturation / 255.0;
    const double c = v * s;
    // The integer part of h picks one of six 60 degree sectors, and x is the channel that rises or
    // falls within it. Hue 90 at full saturation and value: h = 1.5, x = 0.5, sector 1, so (128,
    // 255, 0).
    const double h = hue / 60.0;
    const double x = c * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
    case 0: r = c; g = x; break;
    case 1: r = x; g = c; break;
    case 2: g = c; b = x; break;
    case 3: g = x; b = c; break;
    case 4: r = x; b = c; break;
    default: r = c; b = x; break;
    }
    const double m = v - c;
    return qRgb(static_cast<int>(std::lround((r + m) * 255)), static_cast<int>(std::lround((g + m) * 255)),
                static_cast<int>(std::lround((b + m) * 255)));
}

::testing::AssertionResult near(QRgb actual, QRgb expected, int tolerance)
{
    const int dr = std::abs(qRed(actual) - qRed(expected));
    const int dg = std::abs(qGreen(actual) - qGreen(expected));
    const int db = std::abs(qBlue(actual) - qBlue(expected));
    // The actual colour must be opaque too, so a bin still at 0 does not pass for black.
    if (dr <= tolerance && dg <= tolerance && db <= tolerance && qAlpha(actual) == 255)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << QColor::fromRgba(actual).name(QColor::HexArgb).toStdString() << " expected near "
           << QColor::fromRgb(expected).name().toStdString();
}

template <typename Condition>
bool waitFor(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tried before the clock, so one that already holds succeeds at once. It may
    // run many times, which matters for conditions that read bins, as a read marks them.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Blocks the single worker of a pool until released.
class WorkerHold
{
public:
    explicit WorkerHold(WorkerPool& pool)
    {
        EXPECT_TRUE(pool.tryPost([this] {
            m_holding = true;
            while (!m_release.load())
                std::this_thread::yield();
        }));
        // Once the task runs it has left the queue, so the queue's full capacity is free for the
        // test when the constructor returns.
        EXPECT_TRUE(waitFor([this] { return m_holding.load(); }));
    }
    ~WorkerHold() { release(); }
    void release() { m_release = true; }

private:
    std::atomic<bool> m_holding{false};
    std::atomic<bool> m_release{false};
};

QRgb readBin(DbmToRgb& converter, int i)
{
    converter.lock();
    const QRgb c = converter.takeColor(i);
    converter.unlock();
    return c;
}

// Pushes a row and waits until bin 0 reads 'expected' (each read marks the bin for overwrite).
bool pushAndWait(DbmToRgb& converter, const std::vector<float>& row, QRgb expected)
{
    if (!converter.push(row.data(), static_cast<int>(row.size())))
        return false;
    return waitFor([&] {
        converter.lock();
        const QRgb c = converter.takeColor(0);
        converter.unlock();
        return c == expected;
    });
}

class DbmToRgbTest : public ::testing::Test
{
protected:
    ColorRampEdit editor;
    WorkerPool pool{2, 64};
};

} // namespace

TEST_F(DbmToRgbTest, WorkedNumbersInEachPalette)
{
    DbmToRgb converter(&editor, &pool);
    // The range is 70 wide, so -95 gives x = 35 / 70 = 0.5, the middle of each table: entry 150 of
    // 300, 128 of 256 and 500 of 1000.
    converter.setLevels(-130, -60);
    converter.setRenderMode(0);
    EXPECT_EQ(converter.getColor(-95), converter.rainbowPalette()[150]);
    converter.setRenderMode(1);
    EXPECT_EQ(converter.getColor(-95), converter.monochromePalette()[128]);
    EXPECT_TRUE(near(converter.getColor(-95), hsvFormula(240, 255, 255), 0));
    converter.setRenderMode(2);
    EXPECT_EQ(converter.getColor(-95), editor.colorTable()[500]);
    EXPECT_EQ(converter.getColor(-150), editor.colorTable()[0]);   // x below 0.0001
    EXPECT_EQ(converter.getColor(50), editor.colorTable()[999]);   // x above 0.9999
    converter.setRenderMode(7);
    EXPECT_EQ(converter.getColor(-95), editor.colorTable()[500]);

    // Out-of-range levels count as the nearest bound.
    for (int mode : {0, 1, 2}) {
        converter.setRenderMode(mode);
        converter.setLevels(-200, 100);
        EXPECT_EQ(converter.getColor(80), converter.getColor(50)) << "mode " << mode;
        EXPECT_EQ(converter.getColor(-300), converter.getColor(-150)) << "mode " << mode;
        // With levels 300 apart, 50 falls at 250 / 300 and not at the end of the table. The
        // different colour at 40 shows that the equal ones above come from limiting the level to
        // -150..50.
        EXPECT_NE(converter.getColor(40), converter.getColor(50)) << "mode " << mode;
    }
}

TEST_F(DbmToRgbTest, PalettesFollowTheHsvFormula)
{
    DbmToRgb converter(&editor, &pool);
    const QVector<QRgb>& rainbow = converter.rainbowPalette();
    ASSERT_EQ(rainbow.size(), 300);
    for (int i = 0; i < 240; ++i)
        EXPECT_TRUE(near(rainbow[i], hsvFormula(i, 255, 255), 1)) << "entry " << i;
    // The last 60 entries keep hue 240 and fade toward black without reaching it: entry 299 has
    // value 255 / 60 = 4.25, cut to 4.
    for (int i = 240; i < 300; ++i)
        EXPECT_TRUE(near(rainbow[i], hsvFormula(240, 255, static_cast<int>((300 - i) / 60.0 * 255)), 1))
            << "entry " << i;
    EXPECT_EQ(rainbow[299], qRgb(0, 0, 4));
    EXPECT_EQ(rainbow[0], qRgb(255, 0, 0));

    auto checkMonochrome = [&](int hue) {
        const QVector<QRgb>& mono = converter.monochromePalette();
        ASSERT_EQ(mono.size(), 256);
        // The lower half brightens from black in steps of 2 up to 252, then the saturation falls
        // toward white. Entry 255 has 258 - 2 * 128 = 2 left, so red ends near (255, 253, 253).
        for (int j = 0; j < 127; ++j)
            EXPECT_TRUE(near(mono[j], hsvFormula(hue, 255, 2 * j), 1)) << "hue " << hue << " entry " << j;
        for (int j = 127; j < 256; ++j)
            EXPECT_TRUE(near(mono[j], hsvFormula(hue, std::min(258 - 2 * (j - 127), 255), 255), 1))
                << "hue " << hue << " entry " << j;
    };
    checkMonochrome(240);

    const QRgb entry5 = converter.monochromePalette()[5];
    converter.setMonochromeColor(Qt::blue);
    EXPECT_EQ(converter.monochromePalette()[5], entry5);
    converter.setMonochromeColor(Qt::red);
    checkMonochrome(0);
    EXPECT_EQ(converter.monochromePalette()[128], qRgb(255, 0, 0));
    EXPECT_TRUE(near(converter.monochromePalette()[255], qRgb(255, 253, 253), 1));

    // Without a hue the ramp runs through greys.
    converter.setMonochromeColor(QColor(128, 128, 128));
    const QRgb grey = converter.monochromePalette()[200];
    EXPECT_EQ(qRed(grey), qGreen(grey));
    EXPECT_EQ(qGreen(grey), qBlue(grey));
}

TEST_F(DbmToRgbTest, ColourRangeIsNeverNarrowerThanThirtyDecibels)
{
    DbmToRgb converter(&editor, &pool);
    EXPECT_EQ(converter.bottom(), 0.0f);
    EXPECT_EQ(converter.top(), 100.0f);
    EXPECT_EQ(converter.scale(), 1.0f);
    // The levels are 10 apart, so the top is moved up to -100 + 30 = -70 while the bottom stays.
    // Before the first setLevels the scale is 1, not 1 / (top - bottom).
    converter.setLevels(-100, -90);
    EXPECT_EQ(converter.bottom(), -100.0f);
    EXPECT_EQ(converter.top(), -70.0f);
    EXPECT_FLOAT_EQ(converter.scale(), 1.0f / 30.0f);
    converter.setLevels(-120, -40);
    EXPECT_EQ(converter.top(), -40.0f);
    EXPECT_FLOAT_EQ(converter.scale(), 1.0f / 80.0f);
}

TEST_F(DbmToRgbTest, NonFiniteAndOutOfRangeLevelsAreLimited)
{
    DbmToRgb converter(&editor, &pool);
    converter.setRunning(true);
    converter.lock();
    // Wider than the limits -150 and 50, so both fall inside the table and a level limited
    // elsewhere would show another colour.
    converter.setLevels(-200, 100);
    converter.unlock();
    converter.setSize(5);
    const float inf = std::numeric_limits<float>::infinity();
    // Casting NaN or 1e30 to int is undefined in C++, so such levels have to be limited before the
    // cast; NaN counts as the lowest level.
    const std::vector<float> row = {std::numeric_limits<float>::quiet_NaN(), -inf, inf, 1e30f, -1e30f};
    ASSERT_TRUE(converter.push(row.data(), 5));
    const QRgb lowest = converter.getColor(-150);
    const QRgb highest = converter.getColor(50);
    const QRgb expected[] = {lowest, lowest, highest, highest, lowest};
    ASSERT_TRUE(waitFor([&] { return readBin(converter, 4) == lowest && readBin(converter, 2) == highest; }));
    converter.process();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(readBin(converter, i), expected[i]) << "bin " << i;
}

// Each bin gets the colour of its level cut to whole decibels toward zero, in every palette.
TEST_F(DbmToRgbTest, RowsConvertAsSingleLevelsDo)
{
    DbmToRgb converter(&editor, &pool);
    std::vector<float> row;
    // Steps of 0.25 are exact in a float, so the loop makes 961 levels without drift. They reach
    // 20 beyond the limits at both ends.
    for (float v = -170.0f; v <= 70.0f; v += 0.25f)
        row.push_back(v);
    const int n = static_cast<int>(row.size());
    converter.setSize(n);
    converter.push(row.data(), n); // not running: the pool task does nothing
    for (int mode : {0, 1, 2}) {
        converter.lock();
        converter.setRenderMode(mode);
        converter.setLevels(-127.5f, -61.0f);
        // Marks the bins as read; otherwise a larger colour from the previous palette would
        // survive the conversion in this mode.
        for (int i = 0; i < n; ++i)
            converter.takeColor(i);
        converter.unlock();
        converter.setRunning(true);
        converter.process();
        converter.setRunning(false);
        for (int i = 0; i < n; ++i) {
            // Limited first, then cut: -127.75 becomes -127, where rounding down would give -128.
            const float limited = std::min(std::max(row[i], -150.0f), 50.0f);
            ASSERT_EQ(readBin(converter, i), converter.getColor(static_cast<int>(std::trunc(limited))))
                << "mode " << mode << " level " << row[i];
        }
    }
}

TEST_F(DbmToRgbTest, KeepsTheLargerColourUntilTheBinIsRead)
{
    DbmToRgb converter(&editor, &pool);
    converter.setRunning(true);
    converter.setSize(1);
    converter.setLevels(-150, -50); // three rainbow entries per decibel
    int yellowLevel = 1000, greenLevel = 1000;
    for (int v = -150; v <= 50; ++v) {
        const QRgb c = converter.getColor(v);
        // Neighbouring levels are three hues apart and may step over pure yellow or green, hence
        // the margin of 15.
        if (qRed(c) >= 240 && qGreen(c) >= 240 && qBlue(c) == 0)
            yellowLevel = v;
        if (qRed(c) <= 15 && qGreen(c) == 255 && qBlue(c) <= 15)
            greenLevel = v;
    }
    ASSERT_NE(yellowLevel, 1000);
    ASSERT_NE(greenLevel, 1000);
    const QRgb yellow = converter.getColor(yellowLevel);
    const QRgb green = converter.getColor(greenLevel);

    // Conversions run directly here: the pool is not involved.
    converter.setRunning(false);
    const float y = static_cast<float>(yellowLevel);
    const float g = static_cast<float>(greenLevel);
    converter.push(&y, 1);
    converter.setRunning(true);
    converter.process();
    converter.push(&g, 1);
    converter.process();
    // Colours compare as numbers with red above green above blue, so yellow beats green and stays
    // although the green row is newer. This read marks the bin, and the same green row then
    // replaces it.
    EXPECT_EQ(readBin(converter, 0), yellow);
    converter.process();
    EXPECT_EQ(readBin(converter, 0), green);
    converter.setRunning(false);
    EXPECT_TRUE(waitFor([&] { return converter.refusedPushes() == 0; }));
}

// A frame read of bins 0 .. n-1 marks them as reading each of them would: read bins start again,
// the others keep the larger colour, and a read longer than the row still counts once it grows.
TEST_F(DbmToRgbTest, RangeReadMarksTheBinsItCovers)
{
    // One worker: once a task posted after a push has run, the push's own task has too, so no late
    // conversion of an earlier row lands after a read.
    WorkerPool single{1, 64};
    DbmToRgb converter(&editor, &single);
    auto drain = [&single] {
        std::atomic<bool> ran{false};
        ASSERT_TRUE(single.tryPost([&ran] { ran = true; }));
        ASSERT_TRUE(waitFor([&ran] { return ran.load(); }));
    };
    converter.setLevels(-150, -50);
    QRgb yellow = 0, green = 0;
    for (int v = -150; v <= 50; ++v) {
        const QRgb c = converter.getColor(v);
        if (qRed(c) >= 240 && qGreen(c) >= 240 && qBlue(c) == 0)
            yellow = c;
        if (qRed(c) <= 15 && qGreen(c) == 255 && qBlue(c) <= 15)
            green = c;
    }
    ASSERT_GT(yellow, green);
    auto levelOf = [&](QRgb c) {
        for (int v = -150; v <= 50; ++v)
            if (converter.getColor(v) == c)
                return static_cast<float>(v);
        return 0.0f;
    };
    const float y = levelOf(yellow), g = levelOf(green);
    auto convert = [&](int n, float level) {
        const std::vector<float> row(static_cast<std::size_t>(n), level);
        // Off during the push, so that a pool task that starts at once finds nothing to do. It may
        // also start after the switch back on, which is why drain waits for it before the next
        // read.
        converter.setRunning(false);
        converter.setSize(n);
        converter.push(row.data(), n);
        converter.setRunning(true);
        converter.process();
        drain();
    };
    auto read = [&](int n) {
        converter.lock();
        // The pointer gives the whole row whatever n is; n decides which bins are marked. The four
        // bins are copied before unlock, as a worker may change them after it.
        const QRgb* c = converter.takeColors(n);
        std::vector<QRgb> out(c, c + 4);
        converter.unlock();
        return out;
    };
    using Row = std::vector<QRgb>;

    convert(4, y);
    EXPECT_EQ(read(4), Row(4, yellow));
    convert(4, g);
    EXPECT_EQ(read(4), Row(4, green));
    convert(4, y);
    read(2);
    convert(4, g);
    // Bins 0 and 1 were read, so green replaces yellow there; 2 and 3 were not and keep the larger
    // yellow. Reading 0 bins looks without marking.
    EXPECT_EQ(read(0), (Row{green, green, yellow, yellow}));
    convert(4, y);
    read(4);
    // The short row overwrites bins 0 and 1 alone. The marks on 2 and 3 have to last until the row
    // is 4 long again, where green then replaces yellow.
    convert(2, g);
    convert(4, g);
    EXPECT_EQ(read(4), Row(4, green));
    // Bin by bin and as a range mark alike.
    convert(4, y);
    converter.lock();
    converter.takeColor(3);
    converter.takeColors(1);
    converter.unlock();
    convert(4, g);
    EXPECT_EQ(read(0), (Row{green, yellow, yellow, green}));
    converter.setRunning(false);
}

TEST_F(DbmToRgbTest, SizeChangeInvalidatesAndCountsAreLimited)
{
    DbmToRgb converter(&editor, &pool);
    EXPECT_EQ(converter.size(), 4096);
    EXPECT_FALSE(converter.isValid());
    std::vector<float> row(20000, 40.0f);
    EXPECT_TRUE(converter.push(row.data(), 4096));
    EXPECT_TRUE(converter.isValid());
    converter.setSize(4096);
    EXPECT_TRUE(converter.isValid());
    converter.setSize(100);
    EXPECT_FALSE(converter.isValid());

    // With a new size the next conversion does nothing until a push.
    converter.setRunning(true);
    const QRgb before = readBin(converter, 0);
    converter.process();
    EXPECT_EQ(readBin(converter, 0), before);

    converter.setSize(20000);
    EXPECT_EQ(converter.size(), DbmToRgb::Capacity);
    converter.setSize(-1);
    EXPECT_EQ(converter.size(), 0);
    converter.setSize(20000);
    // More levels than Capacity are accepted and the surplus is ignored; the last bin, Capacity -
    // 1, has to get its colour as well.
    EXPECT_TRUE(converter.push(row.data(), 20000));
    EXPECT_TRUE(pushAndWait(converter, row, converter.getColor(40)));
    EXPECT_TRUE(waitFor([&] { return readBin(converter, DbmToRgb::Capacity - 1) == converter.getColor(40); }));
    EXPECT_TRUE(converter.push(row.data(), -1));
    EXPECT_FALSE(converter.push(nullptr, 10));
    converter.setRunning(false);
}

TEST_F(DbmToRgbTest, RefusedPushReturnsFalseAndTheNextPushConverts)
{
    WorkerPool small(1, 2);
    DbmToRgb converter(&editor, &small);
    converter.setRunning(true);
    converter.setSize(1);
    const std::vector<float> low = {-150.0f};
    const std::vector<float> high = {50.0f};
    {
        WorkerHold hold(small);
        // Fill the queue behind the held worker.
        std::atomic<int> ran{0};
        // With the one worker held, two tasks fit before tryPost refuses, so the push below meets
        // a full queue.
        while (small.tryPost([&ran] { ++ran; })) {
        }
        bool posted = true;
        EXPECT_NO_THROW(posted = converter.push(high.data(), 1));
        EXPECT_FALSE(posted);
        EXPECT_EQ(converter.refusedPushes(), 1u);
        // The row itself was stored; what failed was the queueing, and the next push brings a
        // conversion again.
        EXPECT_TRUE(converter.isValid());
        hold.release();
        // The single worker gets to these tasks after the held one has returned, so when both have
        // run no task refers to hold or ran any longer.
        EXPECT_TRUE(waitFor([&] { return ran.load() == 2; }));
    }
    EXPECT_TRUE(pushAndWait(converter, low, converter.getColor(-150)));
    EXPECT_TRUE(pushAndWait(converter, high, converter.getColor(50)));
    converter.setRunning(false);
}

TEST_F(DbmToRgbTest, DestructionWaitsForQueuedConversions)
{
    WorkerPool single(1, 8);
    auto converter = std::make_unique<DbmToRgb>(&editor, &single);
    converter->setRunning(true);
    const std::vector<float> row(4096, -50.0f);
    // A plain pointer, because the unique_ptr is being reset while the worker looks. The object
    // stays alive that long: its destructor waits for the conversion queued behind this very task.
    DbmToRgb* watched = converter.get();
    std::atomic<bool> holding{false};
    // The worker stays busy until the destructor has begun (it switches the converter off), so
    // the conversion below is still queued when the destructor starts.
    ASSERT_TRUE(single.tryPost([&] {
        holding = true;
        while (watched->isRunning())
            std::this_thread::yield();
    }));
    ASSERT_TRUE(waitFor([&] { return holding.load(); }));
    ASSERT_TRUE(converter->push(row.data(), 4096));
    converter.reset();
    // A task run after the destruction would show up under the address sanitizer.
    std::atomic<bool> drained{false};
    ASSERT_TRUE(single.tryPost([&] { drained = true; }));
    EXPECT_TRUE(waitFor([&] { return drained.load(); }));
}

TEST_F(DbmToRgbTest, PushesWhileWorkersConvertAndTheEditorRepaints)
{
    WorkerPool four(4, 64);
    DbmToRgb converter(&editor, &four);
    converter.setRunning(true);
    constexpr int bins = 2048;
    converter.setSize(bins);
    editor.resize(300, 60);
    editor.setColorMode(1);
    std::vector<float> row(bins);
    QSet<QRgb> known = {0};
    auto learnTable = [&] {
        editor.lock();
        for (QRgb c : editor.colorTable())
            known.insert(c);
        editor.unlock();
    };
    learnTable();
    // The custom palette from the start: a worker may convert the first row at once.
    converter.lock();
    converter.setRenderMode(2);
    converter.setLevels(-150, 50);
    converter.unlock();
    for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < bins; ++i)
            row[i] = static_cast<float>(-150 + (i + round) % 200);
        // A refused push does no harm here: the bins then keep colours of an earlier row, which
        // are in the set.
        converter.push(row.data(), bins);
        converter.lock();
        converter.setRenderMode(2);
        converter.setLevels(-150, 50);
        int strangers = 0;
        // A colour outside the set would mean a torn or mixed read. Colours of earlier tables stay
        // in the set, as bins may still hold them after a switch.
        for (int i = 0; i < bins; ++i)
            strangers += known.contains(converter.takeColor(i)) ? 0 : 1;
        converter.unlock();
        ASSERT_EQ(strangers, 0) << "round " << round;
        if (round % 20 == 0) {
            editor.setColorMode(round / 20 % 3);
            editor.grab(); // paints, which rewrites the table under its lock
            learnTable();
        }
    }
    converter.setRunning(false);
}

// The options dialog, and with it the ramp editor, may go before the displays at shut-down: the
// conversion queued in custom mode is waited for, and later ones do without the editor.
TEST_F(DbmToRgbTest, AConverterOutlivesItsRampEditor)
{
    WorkerPool single(1, 8);
    auto own = std::make_unique<ColorRampEdit>();
    DbmToRgb converter(own.get(), &single);
    converter.setRunning(true);
    converter.lock();
    converter.setRenderMode(2);
    converter.setLevels(-150, 50);
    converter.unlock();
    const std::vector<float> row(4096, -50.0f);

    std::atomic<bool> holding{false}, sawStop{false};
    ASSERT_TRUE(single.tryPost([&] {
        holding = true;
        // The time limit keeps a failure from hanging the test: if nothing switches the converter
        // off, the loop ends and sawStop is false.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (converter.isRunning() && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        sawStop = !converter.isRunning();
    }));
    ASSERT_TRUE(waitFor([&] { return holding.load(); }));
    ASSERT_TRUE(converter.push(row.data(), 4096)); // queued behind the busy worker
    // Destroying the editor switches the converter off, waits for the conversion queued behind the
    // busy worker, and switches it on again. That wait also means sawStop has been written when
    // reset returns.
    own.reset();
    EXPECT_TRUE(sawStop.load());
    EXPECT_TRUE(converter.isRunning());

    ASSERT_TRUE(converter.push(row.data(), 4096));
    std::atomic<bool> drained{false};
    ASSERT_TRUE(single.tryPost([&] { drained = true; }));
    ASSERT_TRUE(waitFor([&] { return drained.load(); }));
    // Without the editor a row converted in custom mode leaves the bin at 0, whereas getColor
    // falls back to the rainbow table.
    EXPECT_EQ(readBin(converter, 0), 0u);
    const QRgb custom = converter.getColor(-95);
    converter.setRenderMode(0);
    EXPECT_EQ(custom, converter.getColor(-95)); // the rainbow stands in
}
