// The memory-channel file ("mem_base.ini") the memory panel fills its table from. One panel for
// the run, as the program has one; each input empties its table and loads the file again.
#include "FuzzEnv.h"
#include "MemoryPanel.h"

#include <QTableWidget>

static MemoryPanel* g_panel = nullptr;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vtr::fuzz::init(argc, argv, vtr::fuzz::App::Widgets);
    g_panel = new MemoryPanel(vtr::fuzz::root() + QStringLiteral("/mem_base.ini"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vtr::fuzz::writeFile(g_panel->filePath(), vtr::fuzz::bytes(data, size));
    QTableWidget* table = g_panel->table();
    table->setRowCount(0);
    g_panel->loadFromFile();
    const int rows = table->rowCount();
    FUZZ_CHECK(table->columnCount() >= 3);
    // What the panel saves it reads back: every row it took survives a save and a load.
    if (rows > 0 && g_panel->saveToFile()) {
        table->setRowCount(0);
        g_panel->loadFromFile();
        FUZZ_CHECK(table->rowCount() == rows);
    }
    // The rows go with the input that made them; left for the next one they would look to
    // libFuzzer like a leak of this input and set off a leak scan every time.
    table->setRowCount(0);
    // The save's staging and check files have names of their own each time: what Qt kept of
    // them would look like a leak of this input and start a leak scan after every one.
    vtr::fuzz::endInput();
    return 0;
}
