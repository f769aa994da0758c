/*
 * Registers the soundcard resources on the first call; later calls do nothing.
 */
#include "SoundCardResources.h"

#include <QtGlobal>

void initSoundCardResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(soundcard);
        return true;
    }();
    Q_UNUSED(registered)
}
