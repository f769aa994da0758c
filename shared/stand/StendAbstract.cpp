/*
 * Defines the stand interface's destructor out of line, with the default body.
 */
#include "StendAbstract.h"

StendAbstract::~StendAbstract() = default;
