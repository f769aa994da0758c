#pragma once

#include <QString>

// The operator's text for an amplifier-protection alarm code (bits 24..31 of the radio's status
// word), translated. Codes 0 and 1 mean no alarm and give an empty text.
QString paAlarmText(int code);
