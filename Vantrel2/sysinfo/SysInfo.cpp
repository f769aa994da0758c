/*
 * Defines the interface's virtual destructor, which lets implementations be deleted through it.
 */
#include "SysInfo.h"

SysInfo::~SysInfo() = default;
