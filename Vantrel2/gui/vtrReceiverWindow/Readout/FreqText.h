#pragma once

#include <QString>

// A frequency in hertz with its digits grouped by threes (a blank or, with pointSeparator, a "."
// between groups), followed by one decimal when withFraction is set: 14 074 000.0. A value
// beyond the 64-bit range shows as the nearest end of it, a value that is not a number as 0.
QString formatFreq(double hz, bool withFraction, bool pointSeparator);

// Reads a frequency back from a memory-table text: everything but digits and "." is dropped, the
// rest read as a number. False (and 0) when it does not read.
bool readFreqText(const QString& text, double* hz);
