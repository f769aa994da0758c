#include "DefaultAddress.h"

namespace marlet2 {

QString defaultDeviceAddressText()
{
    return QString::fromLatin1(kDefaultDeviceAddressText);
}

QHostAddress defaultDeviceAddress()
{
    return QHostAddress(defaultDeviceAddressText());
}

} // namespace marlet2
