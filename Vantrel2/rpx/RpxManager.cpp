#include "RpxManager.h"

RpxManager* RpxManager::instance()
{
    static RpxManager manager;
    return &manager;
}

RpxManager::RpxManager()
    : QThread(nullptr)
    , m_state(true)
{
}

RpxManager::~RpxManager()
{
    if (isRunning()) {
        quit();
        wait();
    }
}
