/*
 * Remembers one tuner setting per frequency cell and moves the whole table to and from a settings
 * object. Store and lookup both go through cellIndex(), which turns the frequency set beforehand
 * into a table index, so the caller sets the frequency and enables the memory first. Save and load
 * work on the table directly, enabled or not, and share the group and key names.
 */
#include "AtuMemory.h"

#include <QSettings>
#include <QStringList>

namespace kv::atu {

namespace {

const QString kGroup = QStringLiteral("Marlet2DX_ATU");
const QString kCellPrefix = QStringLiteral("cell_");

// The cell number of a subgroup named "cell_<n>" with n written plainly in decimal (no sign, no
// leading zeros) and within the table, else -1.
int cellOfGroup(const QString& name)
{
    if (!name.startsWith(kCellPrefix))
        return -1;
    const QString digits = name.mid(kCellPrefix.size());
    bool ok = false;
    const int n = digits.toInt(&ok);
    // Printing the number back and comparing rejects spellings such as "cell_007", which would
    // otherwise load into the same cell as "cell_7".
    if (!ok || n < 0 || n >= AtuMemory::kCells || QString::number(n) != digits)
        return -1;
    return n;
}

} // namespace

AtuMemory::AtuMemory(QObject* parent)
    : QObject(parent)
{
}

int AtuMemory::cellIndex() const
{
    if (!m_enabled || m_frequency < 0 || m_frequency > kMaxFrequencyHz)
        return -1;
    // Integer division rounds down: 1900000 / 50000 gives cell 38, and 30000000 / 50000 gives 600,
    // the last index of the 601 cells.
    return int(m_frequency / kCellWidthHz);
}

void AtuMemory::store(const AtuParam& param)
{
    const int cell = cellIndex();
    if (cell >= 0)
        m_cells[size_t(cell)] = param;
}

std::optional<AtuParam> AtuMemory::lookup() const
{
    const int cell = cellIndex();
    if (cell < 0)
        return std::nullopt;
    return m_cells[size_t(cell)];
}

void AtuMemory::save(QSettings* settings) const
{
    settings->beginGroup(kGroup);
    for (int n = 0; n < kCells; ++n) {
        const std::optional<AtuParam>& cell = m_cells[size_t(n)];
        if (!cell)
            continue;
        settings->beginGroup(kCellPrefix + QString::number(n));
        settings->setValue(QStringLiteral("L"), int(cell->L));
        settings->setValue(QStringLiteral("C"), int(cell->C));
        settings->setValue(QStringLiteral("D"), cell->D != 0);
        settings->endGroup();
    }
    settings->endGroup();
    settings->sync();
}

void AtuMemory::load(QSettings* settings)
{
    settings->beginGroup(kGroup);
    const QStringList groups = settings->childGroups();
    for (const QString& name : groups) {
        const int n = cellOfGroup(name);
        if (n < 0)
            continue;
        settings->beginGroup(name);
        AtuParam param;
        param.L = quint16(settings->value(QStringLiteral("L"), 0).toLongLong());
        param.C = quint16(settings->value(QStringLiteral("C"), 0).toLongLong());
        // D is reduced to 0 or 1 here; spare is not kept in the file and comes back as 0.
        param.D = settings->value(QStringLiteral("D"), false).toBool() ? 1 : 0;
        m_cells[size_t(n)] = param;
        settings->endGroup();
    }
    settings->endGroup();
}

} // namespace kv::atu
