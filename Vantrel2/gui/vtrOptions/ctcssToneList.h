#pragma once

#include <QStringList>

// One text per CTCSS tone, in tone-number order ("67.0" .. "254.1").
QStringList ctcssToneList();
