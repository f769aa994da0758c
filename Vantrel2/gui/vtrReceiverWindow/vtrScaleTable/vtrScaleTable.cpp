/*
 * Shows and edits a frequency as a row of digit items. The value is kept as an integer number of
 * tenths, so position 0 is the tenths digit and position p weighs 10 to the power p. setFreq()
 * limits the value to the bounds and emits changedFreq2() alone, while a step or clear made on a
 * digit emits changedFreq() as well, which lets a listener tell user edits from values set by
 * code. Both paths end in updateDigits(), which splits the value over the items.
 */
#include "vtrScaleTable.h"

#include "CheckedConnect.h"
#include "ScaleFreqItem.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>

#include <cmath>

// All three arguments are ignored, so the widget starts without a parent.
vtrScaleTable::vtrScaleTable(bool, bool, QWidget*) : QWidget(nullptr)
{
    m_bigFont = font();
    m_bigFont.setFamily(QStringLiteral("DS-Digital"));
    m_bigFont.setPointSize(37);
    m_smallFont = m_bigFont;
    m_smallFont.setPointSize(static_cast<int>(37 * 0.67));

    const QFontMetrics big(m_bigFont);
    const QFontMetrics small(m_smallFont);
    // Positions 0 to 3, the tenths up to the hundreds, use the small font. The fixed width of a
    // "0" keeps the row from shifting as digits change.
    for (int p = 0; p < Digits; ++p) {
        const bool isSmall = p < 4;
        auto* item = new ScaleFreqItem(isSmall ? m_smallFont : m_bigFont, false, this);
        const QFontMetrics& metrics = isSmall ? small : big;
        item->setFixedWidth(metrics.horizontalAdvance(QLatin1Char('0')));
        item->setMinimumHeight(metrics.height());
        m_digits[static_cast<std::size_t>(p)] = item;
    }
    for (auto& separator : m_separators) {
        separator = new ScaleFreqItem(m_smallFont, true, this);
        separator->setFixedWidth(small.horizontalAdvance(QLatin1Char('.')));
    }

    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    int column = 0;
    // The expanding spacers at both ends keep the digits centred. Large digits span both rows,
    // while the small ones sit in the lower row only.
    m_layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, column++, 2, 1);
    for (int p : {10, 9, 8, 7})
        m_layout->addWidget(digitItem(p), 0, column++, 2, 1);
    m_layout->addWidget(m_separators[0], 0, column++, 2, 1);
    for (int p : {6, 5, 4})
        m_layout->addWidget(digitItem(p), 0, column++, 2, 1);
    m_layout->addWidget(m_separators[1], 1, column++);
    for (int p : {3, 2, 1})
        m_layout->addWidget(digitItem(p), 1, column++);
    m_layout->addWidget(m_separators[2], 1, column++);
    m_layout->addWidget(digitItem(0), 1, column++);
    m_layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, column, 2, 1);

    updateDigits(m_value);
    for (ScaleFreqItem* item : m_digits) {
        CHECKED_CONNECT(item, SIGNAL(changedNumber(int)), this, SLOT(updateNumber(int)));
        CHECKED_CONNECT(item, SIGNAL(emptyLowNumber()), this, SLOT(emptyLowNumber()));
    }
}

vtrScaleTable::~vtrScaleTable() = default;

qint64 vtrScaleTable::power(int p)
{
    qint64 result = 1;
    for (int i = 0; i < p; ++i)
        result *= 10;
    return result;
}

void vtrScaleTable::setFreqMin(double freq)
{
    const double v = freq * 10;
    if (std::isnan(v))
        return;
    // The range is checked before the cast because converting a double that does not fit the
    // integer type is undefined. An unusable minimum becomes 0, which means no lower bound; the
    // current value is not adjusted here.
    m_minimum = (v < 0 || v >= static_cast<double>(Limit)) ? 0 : static_cast<qint64>(v);
}

void vtrScaleTable::setFreqMax(double freq)
{
    const double v = freq * 10;
    if (std::isnan(v))
        return;
    m_maximum = (v < 0 || v > static_cast<double>(Limit)) ? Limit : static_cast<qint64>(v);
}

void vtrScaleTable::setFreq(double freq)
{
    const double v = freq * 10;
    if (std::isnan(v))
        return;
    // Comparing as doubles first also catches infinities, so the cast sees only values within the
    // bounds. It truncates: 100.19 becomes 1001 tenths, shown as 100.1.
    if (static_cast<double>(m_minimum) > v)
        m_value = m_minimum;
    else if (v > static_cast<double>(m_maximum))
        m_value = m_maximum;
    else
        m_value = static_cast<qint64>(v);
    updateDigits(m_value);
    emit changedFreq2(m_value / 10.0);
}

int vtrScaleTable::senderDigit() const
{
    QObject* from = sender();
    for (int p = 0; p < Digits; ++p) {
        if (m_digits[static_cast<std::size_t>(p)] == from)
            return p;
    }
    return -1;
}

void vtrScaleTable::updateNumber(int num)
{
    const int p = senderDigit();
    if (p < 0)
        return;
    // Working on the whole number gives carry and borrow: 995 (99.5) stepped up at position 1
    // becomes 1005 (100.5). A step that would cross a bound is dropped, not shortened.
    const qint64 candidate = m_value + num * power(p);
    if (candidate >= m_minimum && candidate <= m_maximum)
        m_value = candidate;
    // Needed even after a dropped step, because the item has already changed its own digit and
    // must be set back.
    updateDigits(m_value);
    emit changedFreq(m_value / 10.0);
    emit changedFreq2(m_value / 10.0);
}

void vtrScaleTable::emptyLowNumber()
{
    const int i = senderDigit();
    if (i < 0)
        return;
    // Rebuilds the number with the places below the sender zeroed, the sender's own digit staying:
    // 12345 cleared from position 3 gives 12000, or 1200.0.
    qint64 v = 0;
    for (int p = 0; p < Digits; ++p) {
        if (p < i)
            m_digitValues[static_cast<std::size_t>(p)] = 0;
        v += m_digitValues[static_cast<std::size_t>(p)] * power(p);
    }
    // The cleared value stays within the bounds.
    m_value = qBound(m_minimum, v, m_maximum);
    updateDigits(m_value);
    emit changedFreq(m_value / 10.0);
    emit changedFreq2(m_value / 10.0);
}

void vtrScaleTable::updateDigits(qint64 v)
{
    for (int p = 0; p < Digits; ++p) {
        // The top position keeps its whole quotient, without the modulo, so the places always add
        // up to v again in emptyLowNumber().
        const qint64 place = v / power(p);
        m_digitValues[static_cast<std::size_t>(p)] = p == Digits - 1 ? place : place % 10;
    }
    // Runs from the highest place down, so zeros count as leading until the first non-zero digit;
    // for a value of 0 every item is marked insignificant.
    bool significant = false;
    for (int p = Digits - 1; p >= 0; --p) {
        ScaleFreqItem* item = m_digits[static_cast<std::size_t>(p)];
        const int digit = static_cast<int>(m_digitValues[static_cast<std::size_t>(p)]);
        item->setDigit(digit);
        significant = significant || digit != 0;
        item->setSignificant(significant);
        item->update();
    }
}

QString vtrScaleTable::shownText() const
{
    QString text;
    // Leading zeros are included and the dots follow the layout's groups: 14074000.0 reads
    // "0014.074.000.0".
    for (int p = Digits - 1; p >= 0; --p) {
        text += QString::number(m_digits[static_cast<std::size_t>(p)]->digit());
        if (p == 7 || p == 4 || p == 1)
            text += QLatin1Char('.');
    }
    return text;
}
