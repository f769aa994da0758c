#pragma once

#include "AtuParam.h"

#include <QObject>

#include <array>
#include <optional>

class QSettings;

namespace kv::atu {

// The tuner's setting remembered per 50 kHz of frequency: cell n covers n * 50000 Hz up to but
// excluding (n + 1) * 50000 Hz, and the last cell holds exactly 30 MHz. Kept in "atu_base_dx.ini".
class AtuMemory : public QObject
{
    Q_OBJECT

public:
    static constexpr int kCells = 601;
    static constexpr qint64 kCellWidthHz = 50000;
    static constexpr qint64 kMaxFrequencyHz = 30000000;

    explicit AtuMemory(QObject* parent = nullptr);

    // The frequency the next store or lookup refers to, in hertz.
    void setFrequency(qint64 hz) { m_frequency = hz; }
    qint64 frequency() const { return m_frequency; }

    void setEnabled(bool state) { m_enabled = state; }
    bool isEnabled() const { return m_enabled; }

    // Both act on the cell of frequency() while the memory is enabled and the frequency lies in
    // 0..30 MHz; otherwise store does nothing and lookup answers empty.
    void store(const AtuParam& param);
    std::optional<AtuParam> lookup() const;

    // Group "Marlet2DX_ATU", one subgroup "cell_<n>" per stored cell with the keys "L", "C" and
    // "D". Saving writes the stored cells and removes nothing; loading fills the cells it finds
    // and leaves the others as they are.
    void save(QSettings* settings) const;
    void load(QSettings* settings);

private:
    // The cell of frequency(), or -1 when the memory is off or the frequency is out of range.
    int cellIndex() const;

    qint64 m_frequency = 1900000;
    bool m_enabled = false;
    std::array<std::optional<AtuParam>, kCells> m_cells;
};

} // namespace kv::atu
