/*
 * Pins down the CW parameter record: its default values, its memory layout, its comparison and its
 * passage through QVariant. The comparison ignores the state flag, so the tests check that flag
 * separately wherever it matters. Code that relies on the size or on equality to notice changes is
 * affected when a field is added, and the size check and the table of changes then need an update.
 */
#include "CwParam.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

using SDR::CwParam;

TEST(CwParam, DefaultRecordAndFieldWidths)
{
    const CwParam p;
    EXPECT_EQ(p.speed, 30);
    EXPECT_EQ(p.keyerValueA, 30);
    EXPECT_EQ(p.breakInValue, 100);
    EXPECT_EQ(p.pttDelay, 0);
    EXPECT_EQ(p.keyerValueB, 10);
    EXPECT_EQ(p.pitch, 700);
    EXPECT_EQ(p.dot, 100);
    EXPECT_EQ(p.dash, 300);
    EXPECT_EQ(p.pause, 100);
    EXPECT_EQ(p.panelRatio, 300);
    EXPECT_EQ(p.ramp, 7);
    EXPECT_FALSE(p.state);
    EXPECT_FALSE(p.breakIn);
    EXPECT_TRUE(p.iambic);
    EXPECT_FALSE(p.revPaddle);
    EXPECT_FALSE(p.typeB);

    // Checked at compile time. 22 bytes of values and 5 of flags make 27, and the 2-byte alignment
    // rounds the size up to 28.
    static_assert(std::is_same_v<decltype(p.keyerValueA), qint16>);
    static_assert(std::is_same_v<decltype(p.keyerValueB), qint16>);
    static_assert(std::is_same_v<decltype(p.panelRatio), quint16>);
    // Eleven 16-bit values then five one-byte flags, without padding.
    static_assert(sizeof(CwParam) == 11 * 2 + 5 + 1);
}

TEST(CwParam, EqualityCoversEveryFieldButTheStateFlag)
{
    // Each entry changes one field away from its default, so a field missing from the comparison
    // fails under its own name.
    const std::vector<std::pair<const char*, std::function<void(CwParam&)>>> changes = {
        {"speed", [](CwParam& p) { p.speed = 31; }},
        {"keyerValueA", [](CwParam& p) { p.keyerValueA = -1; }},
        {"breakInValue", [](CwParam& p) { p.breakInValue = 101; }},
        {"pttDelay", [](CwParam& p) { p.pttDelay = 1; }},
        {"keyerValueB", [](CwParam& p) { p.keyerValueB = 11; }},
        {"pitch", [](CwParam& p) { p.pitch = 701; }},
        {"dot", [](CwParam& p) { p.dot = 101; }},
        {"dash", [](CwParam& p) { p.dash = 301; }},
        {"pause", [](CwParam& p) { p.pause = 101; }},
        {"panelRatio", [](CwParam& p) { p.panelRatio = 301; }},
        {"ramp", [](CwParam& p) { p.ramp = 8; }},
        {"breakIn", [](CwParam& p) { p.breakIn = true; }},
        {"iambic", [](CwParam& p) { p.iambic = false; }},
        {"revPaddle", [](CwParam& p) { p.revPaddle = true; }},
        {"typeB", [](CwParam& p) { p.typeB = true; }},
    };
    for (const auto& [field, change] : changes) {
        CwParam p;
        change(p);
        // Both operators are checked, as they could disagree if written separately.
        EXPECT_NE(p, CwParam()) << field;
        EXPECT_FALSE(p == CwParam()) << field;
    }
    CwParam flagged;
    flagged.state = true;
    EXPECT_EQ(flagged, CwParam());
}

TEST(CwParam, TravelsThroughQVariantUnderBothNames)
{
    const int id = SDR::registerCwParamMetaType();
    // Both spellings must give the same id, because Qt looks types up by the name as written in a
    // signal or slot.
    EXPECT_EQ(QMetaType::type("SDR::CwParam"), id);
    EXPECT_EQ(QMetaType::type("CwParam"), id);

    CwParam p;
    p.pitch = 555;
    // Set and read back on its own, since comparing the records would not notice a lost state
    // flag.
    p.state = true;
    const CwParam back = QVariant::fromValue(p).value<CwParam>();
    EXPECT_EQ(back.pitch, 555);
    EXPECT_TRUE(back.state);
}
