#include "MainWindowKT9.h"

#include "AntSaver.h"

// The transmit antenna that the per-band antenna memory keeps for its current band.
int MainWindowKT9::savedTxAntenna() const
{
    AntSaver* saver = AntSaver::instance();
    return saver->txAnt(uint(std::max(0, saver->currentBand())));
}
