/*
 * Holds constant tables in which an entry's position is its function number. The order arrays list
 * key function numbers for each submenu, and submenuOrders gathers those arrays by Submenu value.
 * The two range checks at the end tell whether a number may index its table.
 */
#pragma once

#include <array>

// The key and dial functions of the control panels: a function is stored by its index in these
// tables; the caption is written on the key or dial picture, the name is its tool tip and menu
// entry. The texts are fixed (not translated).
namespace PanelFunctions {

// The reassignment menu's submenus of the key functions, in menu order.
enum Submenu { NoSubmenu = -1, Main = 0, VfoRx2 = 1, Audio = 2, Dsp = 3 };

// The submenu given here must agree with the order array that lists the function; the compiler
// does not compare the two.
struct KeyFunction
{
    const char* name;
    const char* caption;
    Submenu submenu;
};

struct DialFunction
{
    const char* name;
    const char* caption;
};

// Change a count together with its table: a surplus row fails to compile, but a missing one leaves
// null texts at the end.
inline constexpr int keyFunctionCount = 63;
inline constexpr int dialFunctionCount = 14;

// Add new functions at the end. Inserting a row shifts the later numbers, which changes the
// meaning of stored assignments and of the order arrays. Row 0 stands for no function and has no
// submenu.
inline constexpr std::array<KeyFunction, keyFunctionCount> keyFunctions{{
    {"Unused", "NO", NoSubmenu},
    {"Band Up", "BU", Main},
    {"Band Down", "BD", Main},
    {"Mode Up", "MU", Main},
    {"Mode Down", "MD", Main},
    {"Volume Up", "V+", Audio},
    {"Volume Down", "V-", Audio},
    {"Mute", "Mute", Audio},
    {"BIN", "BIN", Dsp},
    {"NR", "NR", Dsp},
    {"ANF", "ANF", Dsp},
    {"NB1", "NB1", Dsp},
    {"NB2", "NB2", Dsp},
    {"Filter Up", "FU", Main},
    {"Filter Down", "FD", Main},
    {"SQL", "SQL", Dsp},
    {"PA", "PA", Main},
    {"Agc Up", "AgcU", Main},
    {"Agc Down", "AgcD", Main},
    {"Preamp Up", "PrU", Main},
    {"Preamp Down", "PrD", Main},
    {"Step Up", "StU", Main},
    {"Step Down", "StD", Main},
    {"Zoom In", "ZM+", Main},
    {"Zoom Out", "ZM-", Main},
    {"MOX", "MOX", Main},
    {"Tune", "Tun", Main},
    {"WF", "WF", Main},
    {"Power On/Off", "PWR", Main},
    {"Switch DDS/IF", "D/I", VfoRx2},
    {"Switch Receiver", "SR", VfoRx2},
    {"Change VFOA/VFOB", "A/B", VfoRx2},
    {"SubRX On/Off", "VfB", VfoRx2},
    {"RIT On/Off", "Rit", VfoRx2},
    {"RIT Reset", "Rt0", VfoRx2},
    {"IF as RIT", "IfR", VfoRx2},
    {"XIT On/Off", "Xit", VfoRx2},
    {"XIT Reset", "Xt0", VfoRx2},
    {"Split", "Spl", VfoRx2},
    {"TX / Play", "T/P", Audio},
    {"Voice recording", "V/R", Audio},
    {"RX ANT", "RxA", Main},
    {"LOCK", "Lock", VfoRx2},
    {"A->B", "A->B", VfoRx2},
    {"B->A", "B->A", VfoRx2},
    {"B<->A", "Swap", VfoRx2},
    {"APF", "APF", Dsp},
    {"Listen both RX1, RX2", "V.D", Audio},
    {"Listen RX1 only", "V.RX1", Audio},
    {"Listen RX2 only", "V.RX2", Audio},
    {"Listen RX1 in left channel - RX2 in right", "V.R1L", Audio},
    {"Listen RX1 in right channel - RX2 in left", "V.R1R", Audio},
    {"Switch RX and mute former", "SR.M", Audio},
    {"RX2 On/Off", "RX2", VfoRx2},
    {"Listen both VFO A/B", "V.AB", Audio},
    {"Listen VFO A only", "V.A", Audio},
    {"Listen VFO B only", "V.B", Audio},
    {"Listen VFO A in left channel - VFO B in right", "V.AL", Audio},
    {"Listen VFO A in right channel - VFO B in left", "V.AR", Audio},
    {"VOX", "VOX", Audio},
    {"NF", "NF", Dsp},
    {"Adaptive tune", "AD.T", VfoRx2},
    {"Fine tune", "FINE", VfoRx2},
}};

// Numbered independently of the key functions: 3 is SQL here but Mode Up there. Positions must
// stay fixed here too.
inline constexpr std::array<DialFunction, dialFunctionCount> dialFunctions{{
    {"Unused", "NO"},
    {"Volume", "Vol"},
    {"Mic Gain", "Mic"},
    {"SQL", "SQL"},
    {"Filter Low", "FL"},
    {"Filter High", "FH"},
    {"Filter Width", "FW"},
    {"Filter Shift", "FS"},
    {"Drive", "Drv"},
    {"IF", "IF"},
    {"RF Gain", "RF"},
    {"CW Speed", "CWS"},
    {"RIT Offset", "Rit"},
    {"XIT Offset", "Xit"},
}};

// Submenu titles (translated by the page) and their key functions in menu order.
inline constexpr std::array<const char*, 4> submenuTitles{{"Main", "VFO/RX2", "Audio", "DSP"}};
// Menu order is free of numeric order: 17 and 18 put Agc Up and Agc Down first, ahead of Band Up
// and Band Down (1 and 2).
inline constexpr std::array<int, 20> mainOrder{
    {17, 18, 1, 2, 13, 14, 3, 4, 25, 16, 28, 19, 20, 41, 21, 22, 26, 27, 23, 24}};
// Opens with the VFO copies and the swap (43 to 45) and closes with the two tuning modes (61 and
// 62).
inline constexpr std::array<int, 17> vfoRx2Order{
    {43, 44, 45, 31, 35, 42, 53, 33, 34, 32, 38, 29, 30, 36, 37, 61, 62}};
// The RX1/RX2 listening choices (47 to 51) come before those for VFO A/B (54 to 58).
inline constexpr std::array<int, 17> audioOrder{
    {47, 48, 49, 50, 51, 54, 55, 56, 57, 58, 7, 52, 39, 40, 5, 6, 59}};
// Together the four arrays name each function from 1 to 62 exactly once (20 + 17 + 17 + 8), and
// leave out 0. Keep this so when adding a function.
inline constexpr std::array<int, 8> dspOrder{{10, 46, 8, 9, 11, 12, 15, 60}};

// A non-owning view that lets arrays of different lengths share one table; begin() and end() make
// it usable in a range-based for loop.
struct SubmenuOrder
{
    const int* functions;
    int count;
    const int* begin() const { return functions; }
    const int* end() const { return functions + count; }
};

// Rows follow the Submenu values, so index Dsp (3) gives dspOrder. NoSubmenu is -1 and must not be
// used as an index.
inline constexpr std::array<SubmenuOrder, 4> submenuOrders{{
    {mainOrder.data(), int(mainOrder.size())},
    {vfoRx2Order.data(), int(vfoRx2Order.size())},
    {audioOrder.data(), int(audioOrder.size())},
    {dspOrder.data(), int(dspOrder.size())},
}};

// 0 (Unused) passes; -1 and 63 do not.
inline bool isKeyFunction(int f) { return f >= 0 && f < keyFunctionCount; }
inline bool isDialFunction(int f) { return f >= 0 && f < dialFunctionCount; }

} // namespace PanelFunctions
