/*
 * Registers the appearance and font resources with Qt once per process.
 */
#include "AppearanceResources.h"

#include <QtGlobal>

#include <mutex>

void initAppearanceResources()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Q_INIT_RESOURCE(appearance);
        Q_INIT_RESOURCE(fonts);
    });
}
