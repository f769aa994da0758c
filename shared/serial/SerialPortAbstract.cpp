/*
 * Supplies the constructor, the destructor and defaults for the two operations that are not pure.
 */
#include "SerialPortAbstract.h"

SerialPortAbstract::SerialPortAbstract(QObject* parent)
    : QObject(parent)
{
}

SerialPortAbstract::~SerialPortAbstract() = default;

bool SerialPortAbstract::waitForReadyRead(int /*msecs*/)
{
    return true;
}

bool SerialPortAbstract::failed()
{
    return false;
}
