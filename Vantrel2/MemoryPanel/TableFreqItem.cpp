/*
 * Orders frequency cells numerically by their digits, so 7.100.000 comes before 14.074.000.
 */
#include "TableFreqItem.h"

#include <QRegularExpression>

namespace {

qlonglong digitsOf(const QString& text)
{
    static const QRegularExpression notDigit(QStringLiteral("[^0-9]"));
    // Text without digits, or a number too large, gives 0.
    return QString(text).remove(notDigit).toLongLong();
}

} // namespace

TableFreqItem::TableFreqItem(const QString& text)
    : QTableWidgetItem(text)
{
}

bool TableFreqItem::operator<(const QTableWidgetItem& other) const
{
    return digitsOf(text()) < digitsOf(other.text());
}
