/*
 * Records a call of open in a property, so tests can prove it never came.
 */
#include "ForeignPlugin.h"

void ForeignPlugin::open(int port, double rate)
{
    setProperty("opened", QString::number(port) + QLatin1Char('/') + QString::number(rate));
}
