/*
 * Turns key presses into text in the entry and hands the number on as a frequency signal. The text
 * is the only store: digits, the point and the unit keys edit it, and its value is parsed again
 * when it is needed. An edit that changes the text runs textChanged, which enables VFO A and VFO B
 * when the text parses within the range set by setRange. The three VFO slots check the entry
 * again, emit before clearing it, and leave a rejected text in place to be corrected.
 */
#include "NumPadKT9.h"

#include "CheckedConnect.h"
#include "FrequencyValue.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace {

// The shortest text that reads back as 'v', without an exponent (the entry is typed in hertz).
QString plainNumber(double v)
{
    return QString::number(v, 'f', QLocale::FloatingPointShortest);
}

} // namespace

NumPadKT9::NumPadKT9(QWidget* parent) : QWidget(parent), m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("NumPadKT9"));
    auto* grid = new QGridLayout(this);
    m_entry = new QLineEdit(this);
    m_entry->setObjectName(QStringLiteral("lineEditNumPadKT9"));
    grid->addWidget(m_entry, 0, 0, 1, 4);
    for (int id = 0; id <= 10; ++id) {
        auto* b = new QPushButton(id == 10 ? QStringLiteral(".") : QString::number(id), this);
        b->setObjectName(QStringLiteral("buttonNumPadKT9"));
        // Without focus of their own, the keys leave the cursor in the entry, where setNumbers
        // inserts.
        b->setFocusPolicy(Qt::NoFocus);
        m_buttons.append(b);
        m_group->addButton(b, id);
    }
    // 7 8 9 / 4 5 6 / 1 2 3 / . 0
    const int order[] = {7, 8, 9, 4, 5, 6, 1, 2, 3, 10, 0};
    // Three to a row from row 1: i = 9 puts the point at row 4, column 0, and i = 10 the zero
    // beside it, leaving column 2 for CLR.
    for (int i = 0; i < 11; ++i)
        grid->addWidget(m_buttons[order[i]], 1 + i / 3, i % 3);
    auto* hz = new QPushButton(QStringLiteral("Hz"), this);
    auto* khz = new QPushButton(QStringLiteral("kHz"), this);
    auto* mhz = new QPushButton(QStringLiteral("MHz"), this);
    auto* clr = new QPushButton(tr("CLR"), this);
    m_vfoA = new QPushButton(tr("VFO A"), this);
    m_vfoB = new QPushButton(tr("VFO B"), this);
    m_vfo = new QPushButton(tr("SET"), this);
    grid->addWidget(hz, 1, 3);
    grid->addWidget(khz, 2, 3);
    grid->addWidget(mhz, 3, 3);
    grid->addWidget(clr, 4, 2);
    grid->addWidget(m_vfoA, 5, 0);
    grid->addWidget(m_vfoB, 5, 1);
    grid->addWidget(m_vfo, 5, 2, 1, 2);
    m_vfoA->setEnabled(false);
    m_vfoB->setEnabled(false);

    CHECKED_CONNECT(m_group, &QButtonGroup::idClicked, this,
                    &NumPadKT9::setNumbers);
    CHECKED_CONNECT(hz, &QPushButton::clicked, this, &NumPadKT9::setHz);
    CHECKED_CONNECT(khz, &QPushButton::clicked, this, &NumPadKT9::setKHz);
    CHECKED_CONNECT(mhz, &QPushButton::clicked, this, &NumPadKT9::setMHz);
    CHECKED_CONNECT(clr, &QPushButton::clicked, this, &NumPadKT9::clear);
    CHECKED_CONNECT(m_vfoA, &QPushButton::clicked, this, &NumPadKT9::setVFOA);
    CHECKED_CONNECT(m_vfoB, &QPushButton::clicked, this, &NumPadKT9::setVFOB);
    CHECKED_CONNECT(m_vfo, &QPushButton::clicked, this, &NumPadKT9::setVFO);
    CHECKED_CONNECT(m_entry, &QLineEdit::textChanged, this, &NumPadKT9::textChanged);
}

// The text is judged again here because a new range can change its validity without an edit.
void NumPadKT9::setRange(double lowHz, double highHz)
{
    m_low = lowHz;
    m_high = highHz;
    textChanged(m_entry->text());
}

bool NumPadKT9::entryValue(double* hz) const
{
    return kt9::parseInRange(m_entry->text(), m_low, m_high, hz);
}

void NumPadKT9::clear()
{
    m_entry->clear();
    m_entry->setFocus();
}

void NumPadKT9::setVFOA()
{
    double hz = 0.0;
    if (entryValue(&hz)) {
        emit changeVFOA(hz);
        m_entry->clear();
    }
    m_entry->setFocus();
}

void NumPadKT9::setVFOB()
{
    double hz = 0.0;
    if (entryValue(&hz)) {
        emit changeVFOB(hz);
        m_entry->clear();
    }
    m_entry->setFocus();
}

void NumPadKT9::setVFO()
{
    double hz = 0.0;
    if (entryValue(&hz)) {
        emit changeVFO(hz);
        m_entry->clear();
    }
    m_entry->setFocus();
}

void NumPadKT9::setNumbers(int id)
{
    if (id < 0 || id > 10)
        return;
    // insert types at the cursor and replaces any selected text.
    m_entry->insert(id == 10 ? QStringLiteral(".") : QString::number(id));
    m_entry->setFocus();
}

void NumPadKT9::setHz()
{
    bool ok = false;
    // Only rewrites the number plainly: 1e3 becomes 1000 and 007.50 becomes 7.5.
    const double v = m_entry->text().toDouble(&ok);
    if (ok)
        m_entry->setText(plainNumber(v));
}

// With the default range, 14 and the MHz key give 14000000; a second press would give
// 14000000000000, above m_high, so the text stays.
void NumPadKT9::scaleEntry(double factor)
{
    bool ok = false;
    const double hz = m_entry->text().toDouble(&ok) * factor;
    if (ok && std::isfinite(hz) && hz >= m_low && hz <= m_high)
        m_entry->setText(plainNumber(hz));
    m_entry->setFocus();
}

void NumPadKT9::setKHz()
{
    scaleEntry(1000.0);
}

void NumPadKT9::setMHz()
{
    scaleEntry(1000000.0);
}

void NumPadKT9::textChanged(const QString& text)
{
    double hz = 0.0;
    const bool valid = kt9::parseInRange(text, m_low, m_high, &hz);
    m_vfoA->setEnabled(valid);
    m_vfoB->setEnabled(valid);
}
