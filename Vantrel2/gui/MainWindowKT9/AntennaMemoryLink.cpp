#include "MainWindowKT9.h"

// The per-band antenna memory is not part of this build yet: every band starts on antenna 0.
int MainWindowKT9::savedTxAntenna() const
{
    return 0;
}
