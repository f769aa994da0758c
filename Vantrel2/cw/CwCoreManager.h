#pragma once

#include "CwCoreAbstract.h"

// The program's one factory of CW sidetone processors (handed out by Bridge::cwCoreManager).
class CwCoreManager : public CwCoreManagerAbstract
{
    Q_OBJECT

public:
    using CwCoreManagerAbstract::CwCoreManagerAbstract;

    // A new, independent processor, enabled, with the keyer defaults.
    std::shared_ptr<CwCoreAbstract> createCore() override;
};
