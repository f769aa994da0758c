/*
 * Makes sidetone processors without a QObject parent, leaving ownership to the shared pointer.
 */
#include "CwCoreManager.h"

#include "CwCoreProcessor.h"

std::shared_ptr<CwCoreAbstract> CwCoreManager::createCore()
{
    return std::make_shared<CwCoreProcessor>();
}
