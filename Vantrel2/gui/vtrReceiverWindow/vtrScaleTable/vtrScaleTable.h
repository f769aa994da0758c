#pragma once

#include <QFont>
#include <QWidget>

#include <array>

class QGridLayout;
class ScaleFreqItem;

// A frequency as a row of large digits from gigahertz down to tenths of a hertz. Stepping a digit
// with the wheel or the buttons gives a new frequency within the bounds. Values are tenths of a
// hertz; slots and signals take and give hertz.
class vtrScaleTable : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Digits = 11;
    static constexpr qint64 Limit = 99999999999LL;

    // The flags and the parent are not used.
    vtrScaleTable(bool = false, bool = false, QWidget* = nullptr);
    ~vtrScaleTable() override;

    qint64 value() const { return m_value; }
    qint64 minimum() const { return m_minimum; }
    qint64 maximum() const { return m_maximum; }
    ScaleFreqItem* digitItem(int place) const { return m_digits[static_cast<std::size_t>(place)]; }
    ScaleFreqItem* separatorItem(int i) const { return m_separators[static_cast<std::size_t>(i)]; }
    // The digits as shown, highest first, with "." after the megahertz and kilohertz groups and
    // before the tenths.
    QString shownText() const;

public slots:
    void setFreqMin(double freq);
    void setFreqMax(double freq);
    void setFreq(double freq);
    void updateNumber(int num);
    void emptyLowNumber();

signals:
    void changedFreq(double);
    void changedFreq2(double);

private:
    void updateDigits(qint64 v);
    int senderDigit() const;
    static qint64 power(int p);

    QFont m_bigFont;
    QFont m_smallFont;
    std::array<ScaleFreqItem*, Digits> m_digits{};
    std::array<ScaleFreqItem*, 3> m_separators{};
    qint64 m_value = 0;
    qint64 m_maximum = 5000000000LL;
    qint64 m_minimum = 0;
    std::array<qint64, Digits> m_digitValues{};
    QGridLayout* m_layout = nullptr;
};
