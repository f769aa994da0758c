/*
 * Keeps one shared instance; its destructor clears the pointer for later calls.
 */
#include "EqSync.h"

namespace {

EqSync* g_eqSync = nullptr;

} // namespace

EqSync* EqSync::instance()
{
    if (!g_eqSync)
        g_eqSync = new EqSync;
    return g_eqSync;
}

EqSync::~EqSync()
{
    if (g_eqSync == this)
        g_eqSync = nullptr;
}
