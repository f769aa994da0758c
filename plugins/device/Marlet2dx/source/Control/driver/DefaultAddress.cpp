/*
 * Supplies the default device address and reads addresses typed as text. The parser walks the text
 * once, shifting each finished part into a 32-bit number, and any malformed text yields a null
 * address, which deviceAddressOrDefault() replaces with the default.
 */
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

QHostAddress parseDecimalIpv4(QStringView text)
{
    quint32 address = 0;
    int parts = 0;
    int digits = 0;
    quint32 part = 0;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('.')) {
            // Refuses an empty part, as in "10..0.1", and a fourth dot.
            if (digits == 0 || parts == 3)
                return {};
            address = (address << 8) | part;
            ++parts;
            digits = 0;
            part = 0;
        } else if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) {
            // Leading zeros may pad a part to any width; its value still ends at 255.
            part = part * 10 + quint32(ch.unicode() - '0');
            // Testing after each digit keeps 'part' from overflowing, however long the text is.
            if (part > 255)
                return {};
            ++digits;
        } else {
            return {};
        }
    }
    // The last part has no dot after it, so three counted parts plus pending digits make four.
    if (digits == 0 || parts != 3)
        return {};
    return QHostAddress((address << 8) | part);
}

QHostAddress deviceAddressOrDefault(QStringView text)
{
    const QHostAddress address = parseDecimalIpv4(text);
    return address.isNull() ? defaultDeviceAddress() : address;
}

} // namespace marlet2
