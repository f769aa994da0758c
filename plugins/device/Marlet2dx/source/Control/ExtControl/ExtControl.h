#pragma once

#include <QObject>
#include <QVector>

#include <array>

class DeviceManagerAbstract;
class Options;
class QCheckBox;

// The radio's seven external-control outputs per band, once for receive and once for transmit,
// as the "Ext Ctrl" tab of the options page shows them. The check boxes are the table; every
// change emits the 26-byte map the radio takes and is mirrored to the device manager, and the
// manager's changes are set on the boxes.
class ExtControl : public QObject
{
    Q_OBJECT

public:
    static constexpr int kBands = 13; // 160, 80, 60, 40, 30, 20, 17, 15, 12, 10, 6, 2 m, "Gen"
    static constexpr int kBits = 7;
    static constexpr int kMapSize = 2 * kBands;

    explicit ExtControl(QObject* parent = nullptr);

    // Takes the 182 grid boxes and the enable box from the page by their object names and
    // connects their toggles.
    void initOpt(Options* options);
    // Mirrors changes to 'manager' and follows its changes (not owned).
    void setManager(DeviceManagerAbstract* manager);

    // Bytes 0..12: receive bits of band rows 0..12; bytes 13..25: transmit bits. All zero while
    // the enable box is unchecked.
    QVector<quint8> map() const;

signals:
    void extCtrl(QVector<quint8> map);

public slots:
    void rxChanged(bool state);
    void setExtCtrlEnabled(bool state);
    void setExtCtrlEnabledFromManager(bool state);
    void setExtCtrlStateChangedRXFromManager(uint band, uint bit_index, bool enable);
    void setExtCtrlStateChangedTXFromManager(uint band, uint bit_index, bool enable);

private:
    using Grid = std::array<std::array<QCheckBox*, kBits>, kBands>;

    static quint8 rowBits(const Grid& grid, int row);
    static bool find(const Grid& grid, const QObject* box, uint* band, uint* bit);

    Grid rxBoxes{};
    Grid txBoxes{};
    QCheckBox* enableBox = nullptr;
    DeviceManagerAbstract* manager = nullptr;
};
