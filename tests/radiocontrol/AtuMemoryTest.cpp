// The tuner memory: its 50 kHz cells and its INI file in a temporary folder.
#include "AtuMemory.h"

#include "TestEnv.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <cstdint>

using kv::atu::AtuMemory;
using kv::atu::AtuParam;

namespace {

// Exercises a frequency-indexed store of tuner settings, first in memory, then through an INI
// file. Store and lookup act on the frequency set beforehand, so the helpers set it before each
// call. Nothing is stored or found while a memory is off, so tests that store for real enable it
// first; loading works before enabling. File tests keep each writing QSettings in an inner scope,
// because its destruction flushes the file before the next object reads it.
AtuParam param(quint16 l, quint16 c, quint8 d) { return AtuParam{l, c, d, 0}; }

std::optional<AtuParam> at(AtuMemory& memory, qint64 hz)
{
    memory.setFrequency(hz);
    return memory.lookup();
}

void storeAt(AtuMemory& memory, qint64 hz, const AtuParam& p)
{
    memory.setFrequency(hz);
    memory.store(p);
}

// Each call passes a different name, so one test's file never feeds another.
QString iniPath(const char* test)
{
    return vtr::test::freshDir(QString::fromLatin1(test)) + QStringLiteral("/atu_base_dx.ini");
}

void writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    // A failed assertion leaves only this helper; the calling test runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

TEST(AtuMemory, CellsCover50kHzUpTo30MHz)
{
    AtuMemory memory;
    EXPECT_EQ(memory.frequency(), 1900000);

    // Off: nothing is stored or found.
    storeAt(memory, 7000000, param(1, 2, 1));
    // Enabling before the lookup shows that the earlier store was dropped, not merely hidden while
    // the memory was off.
    memory.setEnabled(true);
    EXPECT_FALSE(at(memory, 7000000));

    // The cell is hz / 50000 rounded down: 49999 shares cell 0 with 0 Hz, while 50000 opens cell
    // 1, which reaches to 99999.
    storeAt(memory, 49999, param(10, 11, 0));
    EXPECT_EQ(at(memory, 0), param(10, 11, 0));
    EXPECT_FALSE(at(memory, 50000));
    storeAt(memory, 50000, param(20, 21, 1));
    EXPECT_EQ(at(memory, 99999), param(20, 21, 1));
    // 30000000 / 50000 = 600, the last cell. It holds this single frequency, as 29999999 still
    // belongs to cell 599.
    storeAt(memory, 30000000, param(30, 31, 1));
    EXPECT_EQ(at(memory, 30000000), param(30, 31, 1));
    EXPECT_FALSE(at(memory, 29999999));

    // The range must be checked on the frequency, not the quotient: 30000001 / 50000 is still 600,
    // and -1 / 50000 truncates to 0. Either would overwrite a valid cell, which the two lookups
    // after the loop would reveal.
    for (qint64 outside : {qint64(30000001), qint64(-1), qint64(-50000), qint64(INT64_MIN)}) {
        SCOPED_TRACE(outside);
        storeAt(memory, outside, param(99, 99, 1));
        EXPECT_FALSE(at(memory, outside));
    }
    EXPECT_EQ(at(memory, 0), param(10, 11, 0));
    EXPECT_EQ(at(memory, 30000000), param(30, 31, 1));

    memory.setEnabled(false);
    EXPECT_FALSE(at(memory, 0));
}

TEST(AtuMemory, FileRoundTrip)
{
    const QString path = iniPath("atu-roundtrip");
    AtuMemory memory;
    memory.setEnabled(true);
    // 65535 is the largest quint16, so a signed 16-bit conversion on the way to the file or back
    // would show.
    storeAt(memory, 49999, param(65535, 0, 1));
    storeAt(memory, 50000, param(1, 2, 0));
    storeAt(memory, 30000000, param(300, 400, 1));
    {
        QSettings settings(path, QSettings::IniFormat);
        memory.save(&settings);
    }

    // Integers and booleans, one subgroup per stored cell.
    QSettings raw(path, QSettings::IniFormat);
    raw.beginGroup("Marlet2DX_ATU");
    EXPECT_EQ(raw.childGroups(), QStringList({"cell_0", "cell_1", "cell_600"}));
    // Comparing as text pins the written form: "true" here, where a stored 1 would also convert to
    // a true boolean.
    EXPECT_EQ(raw.value("cell_0/L").toString(), "65535");
    EXPECT_EQ(raw.value("cell_0/D").toString(), "true");
    EXPECT_EQ(raw.value("cell_1/D").toString(), "false");
    raw.endGroup();

    AtuMemory loaded;
    {
        QSettings settings(path, QSettings::IniFormat);
        loaded.load(&settings);
    }
    loaded.setEnabled(true);
    // 10 Hz finds what was stored at 49999 Hz, since the file keeps the cell number and not the
    // frequency.
    EXPECT_EQ(at(loaded, 10), param(65535, 0, 1));
    EXPECT_EQ(at(loaded, 50000), param(1, 2, 0));
    EXPECT_EQ(at(loaded, 30000000), param(300, 400, 1));
    EXPECT_FALSE(at(loaded, 100000));
}

// Only "cell_<n>" with n in 0..600 written plainly is read; a missing key reads as zero, "L"
// and "C" keep their low 16 bits; cells the file lacks keep their content.
TEST(AtuMemory, LoadReadsItsOwnSubgroupsOnly)
{
    const QString path = iniPath("atu-foreign");
    // The backslash in an INI key is the QSettings group separator, so cell_5\C is read as key C
    // in subgroup cell_5.
    writeText(path, "[Marlet2DX_ATU]\n"
                    "cell_5\\C=7\n"
                    "cell_5\\D=true\n"
                    "cell_6\\L=70000\n"
                    "cell_6\\C=-1\n"
                    "cell_6\\D=false\n"
                    "cell_601\\L=1\n"
                    "cell_07\\L=1\n"
                    "Cell_8\\L=1\n"
                    "cell_-1\\L=1\n"
                    "cell_+9\\L=1\n"
                    "[Other]\n"
                    "cell_3\\L=1\n");
    AtuMemory memory;
    memory.setEnabled(true);
    // Cells 3, 5 and 9 start filled: 5 must be replaced, while 3 appears only under another group
    // and 9 only with a plus sign, so both must survive.
    storeAt(memory, 3 * 50000, param(33, 33, 0));
    storeAt(memory, 5 * 50000, param(55, 55, 0));
    storeAt(memory, 9 * 50000, param(99, 99, 1));
    {
        QSettings settings(path, QSettings::IniFormat);
        memory.load(&settings);
    }
    // The file gives no L for cell 5, so L becomes 0 and does not keep the earlier 55: a cell is
    // replaced whole.
    EXPECT_EQ(at(memory, 5 * 50000), param(0, 7, 1));
    // 70000 - 65536 = 4464 for L, and -1 becomes 65535 for C.
    EXPECT_EQ(at(memory, 6 * 50000), param(70000 & 0xFFFF, 0xFFFF, 0));
    EXPECT_EQ(at(memory, 3 * 50000), param(33, 33, 0));
    EXPECT_EQ(at(memory, 9 * 50000), param(99, 99, 1));
    // Cell 600 stays empty because cell_601 is skipped, not clamped to the last cell.
    for (int cell : {7, 8, 600})
        EXPECT_FALSE(at(memory, cell * 50000)) << cell;

    // A file without the group changes nothing.
    const QString empty = iniPath("atu-nogroup");
    writeText(empty, "[Other]\nx=1\n");
    QSettings settings(empty, QSettings::IniFormat);
    memory.load(&settings);
    EXPECT_EQ(at(memory, 5 * 50000), param(0, 7, 1));
}

// Saving writes what the memory holds and removes nothing.
TEST(AtuMemory, SavingLeavesOtherSubgroupsInTheFile)
{
    const QString path = iniPath("atu-keep");
    writeText(path, "[Marlet2DX_ATU]\ncell_4\\L=44\ncell_601\\L=1\n[Other]\nkey=value\n");
    {
        // An empty memory must not clear the group either, so it is saved first.
        AtuMemory empty;
        QSettings settings(path, QSettings::IniFormat);
        empty.save(&settings);
    }
    {
        AtuMemory memory;
        memory.setEnabled(true);
        storeAt(memory, 2 * 50000, param(2, 2, 0));
        QSettings settings(path, QSettings::IniFormat);
        memory.save(&settings);
    }
    QSettings raw(path, QSettings::IniFormat);
    EXPECT_EQ(raw.value("Marlet2DX_ATU/cell_4/L").toInt(), 44);
    EXPECT_EQ(raw.value("Marlet2DX_ATU/cell_601/L").toInt(), 1);
    EXPECT_EQ(raw.value("Marlet2DX_ATU/cell_2/L").toInt(), 2);
    EXPECT_EQ(raw.value("Other/key").toString(), "value");
}

} // namespace
