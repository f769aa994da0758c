/*
 * Defines the interface's destructor once, out of line, with the default body.
 */
#include "SensorsAbstract.h"

SensorsAbstract::~SensorsAbstract() = default;
