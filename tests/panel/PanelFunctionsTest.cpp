/*
 * Checks the fixed tables that give panel keys and dials their functions. A function is identified
 * by its row index, so the tests pin chosen rows by number and probe the range checks at both
 * ends. The submenu lists refer to key functions by the same index, and each function also records
 * its submenu, so the two descriptions are compared with each other. Inserting or moving a row
 * therefore shows up here.
 */
#include "PanelFunctions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using namespace PanelFunctions;

// Row 0 is the unused entry in both tables, and a changed position is as much a failure as a
// changed text.
TEST(PanelFunctions, TablesHoldEveryFunctionWithNameAndCaption)
{
    EXPECT_STREQ(keyFunctions[0].name, "Unused");
    EXPECT_STREQ(keyFunctions[0].caption, "NO");
    EXPECT_STREQ(dialFunctions[0].name, "Unused");
    EXPECT_STREQ(dialFunctions[0].caption, "NO");
    // A few rows spread over the tables, including the ones with odd spellings.
    EXPECT_STREQ(keyFunctions[17].name, "Agc Up");
    EXPECT_STREQ(keyFunctions[17].caption, "AgcU");
    EXPECT_STREQ(keyFunctions[45].name, "B<->A");
    EXPECT_STREQ(keyFunctions[45].caption, "Swap");
    EXPECT_STREQ(keyFunctions[51].name, "Listen RX1 in right channel - RX2 in left");
    EXPECT_STREQ(keyFunctions[52].caption, "SR.M");
    EXPECT_STREQ(keyFunctions[62].name, "Fine tune");
    EXPECT_STREQ(keyFunctions[62].caption, "FINE");
    EXPECT_STREQ(dialFunctions[9].name, "IF");
    EXPECT_STREQ(dialFunctions[10].caption, "RF");
    EXPECT_STREQ(dialFunctions[13].name, "XIT Offset");
    EXPECT_STREQ(dialFunctions[13].caption, "Xit");
    // The pointer is tested before its first character, so a null entry fails the expectation
    // instead of crashing, and an empty text fails too.
    for (const KeyFunction& f : keyFunctions)
        EXPECT_TRUE(f.name && *f.name && f.caption && *f.caption);
    for (const DialFunction& f : dialFunctions)
        EXPECT_TRUE(f.name && *f.name && f.caption && *f.caption);
    EXPECT_FALSE(isKeyFunction(-1));
    // Key indexes run from 0 to 62, so 63 is the first one outside; for dials it is 14.
    EXPECT_FALSE(isKeyFunction(63));
    EXPECT_TRUE(isKeyFunction(62));
    EXPECT_FALSE(isDialFunction(14));
    EXPECT_TRUE(isDialFunction(13));
}

TEST(PanelFunctions, SubmenusHoldEveryKeyFunctionButUnusedOnce)
{
    EXPECT_STREQ(submenuTitles[0], "Main");
    EXPECT_STREQ(submenuTitles[1], "VFO/RX2");
    EXPECT_STREQ(submenuTitles[2], "Audio");
    EXPECT_STREQ(submenuTitles[3], "DSP");
    // First and last entries by name: "Main" from "Agc Up" to "Zoom Out", "VFO/RX2" from "A->B"
    // to "Fine tune", "Audio" from "Listen both RX1, RX2" to "VOX", "DSP" from "ANF" to "NF".
    const std::pair<const char*, const char*> ends[] = {{"Agc Up", "Zoom Out"},
                                                         {"A->B", "Fine tune"},
                                                         {"Listen both RX1, RX2", "VOX"},
                                                         {"ANF", "NF"}};
    // A multiset keeps repeats, so a function listed in two submenus is counted twice instead of
    // being merged.
    std::multiset<int> seen;
    for (int s = 0; s < 4; ++s) {
        const SubmenuOrder& order = submenuOrders[s];
        EXPECT_STREQ(keyFunctions[order.functions[0]].name, ends[s].first);
        EXPECT_STREQ(keyFunctions[order.functions[order.count - 1]].name, ends[s].second);
        for (int f : order) {
            seen.insert(f);
            // The position of the list must equal the submenu stored in the function's own row.
            EXPECT_EQ(keyFunctions[f].submenu, Submenu(s)) << f;
        }
    }
    // With each index from 1 to 62 found once below, a total of 62 leaves no room for the unused
    // entry or a stray index.
    EXPECT_EQ(seen.size(), 62u);
    for (int f = 1; f < keyFunctionCount; ++f)
        EXPECT_EQ(seen.count(f), 1u) << f;
    EXPECT_EQ(keyFunctions[0].submenu, NoSubmenu);
}
