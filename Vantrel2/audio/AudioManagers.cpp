/*
 * Gives the Bridge functions instead of pointers, so this call itself fetches no singleton; the
 * casts select the abstract types handed over.
 */
#include "AudioManagers.h"

#include "Bridge.h"
#include "LineOutManager.h"
#include "SoundOut.h"
#include "VacManager.h"

void handAudioManagersToBridge()
{
    Bridge::instance()->setAudioManagers({
        [] { return static_cast<SoundOutAbstract*>(SoundOut::instance()); },
        [] { return static_cast<VacManagerAbstract*>(VacManager::instance()); },
        [] { return static_cast<LineOutManagerAbstract*>(LineOutManager::instance()); },
    });
}
