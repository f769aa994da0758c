/*
 * Ties the external-control check boxes of the options page to the device manager and to the bit
 * map sent out as extCtrl. initOpt() finds and connects the boxes, and setManager() attaches the
 * manager. A user's click passes through rxChanged(), which tells the manager and emits the whole
 * map; a change reported by the manager sets the box, and that toggle takes the same way. Band row
 * and bit column mean the same in the grids, the manager calls and the map.
 */
#include "ExtControl.h"

#include "CheckedConnect.h"
#include "DeviceManagerAbstract.h"
#include "Options.h"

#include <QCheckBox>

namespace {

// Object-name tokens of the band rows, in row order.
const char* const kBandTokens[ExtControl::kBands] = {"160", "80", "60", "40", "30", "20", "17",
                                                     "15",  "12", "10", "6",  "2",  "Gen"};

} // namespace

ExtControl::ExtControl(QObject* parent)
    : QObject(parent)
{
}

void ExtControl::initOpt(Options* options)
{
    for (int band = 0; band < kBands; ++band) {
        for (int bit = 0; bit < kBits; ++bit) {
            // Object names count bits from 1: row 0, bit 0 is chbExtCtrlRx160_1. The tokens must
            // match the form, since findChild gives null for an unknown name.
            const QString suffix = QStringLiteral("%1_%2").arg(QLatin1String(kBandTokens[band])).arg(bit + 1);
            rxBoxes[band][bit] = options->findChild<QCheckBox*>(QStringLiteral("chbExtCtrlRx") + suffix);
            txBoxes[band][bit] = options->findChild<QCheckBox*>(QStringLiteral("chbExtCtrlTx") + suffix);
        }
    }
    enableBox = options->findChild<QCheckBox*>(QStringLiteral("chbExtCtrlEnable"));

    CHECKED_CONNECT(enableBox, SIGNAL(toggled(bool)), this, SLOT(setExtCtrlEnabled(bool)));
    for (const Grid* grid : {&rxBoxes, &txBoxes}) {
        for (const auto& row : *grid) {
            for (QCheckBox* box : row)
                CHECKED_CONNECT(box, SIGNAL(toggled(bool)), this, SLOT(rxChanged(bool)));
        }
    }
}

void ExtControl::setManager(DeviceManagerAbstract* newManager)
{
    // Setting the same manager again must not connect its signals twice, or each report would be
    // handled twice.
    if (newManager == manager)
        return;
    manager = newManager;
    if (!manager)
        return;
    CHECKED_CONNECT(manager, SIGNAL(extCtrlEnableChanged(bool)), this, SLOT(setExtCtrlEnabledFromManager(bool)));
    CHECKED_CONNECT(manager, SIGNAL(extCtrlStateChangedRX(quint32, quint32, bool)), this,
                    SLOT(setExtCtrlStateChangedRXFromManager(quint32, quint32, bool)));
    CHECKED_CONNECT(manager, SIGNAL(extCtrlStateChangedTX(quint32, quint32, bool)), this,
                    SLOT(setExtCtrlStateChangedTXFromManager(quint32, quint32, bool)));
}

quint8 ExtControl::rowBits(const Grid& grid, int row)
{
    quint8 bits = 0;
    for (int bit = 0; bit < kBits; ++bit) {
        // Boxes 1 and 3 checked give 1 + 4 = 5.
        if (grid[row][bit]->isChecked())
            bits |= quint8(1u << bit);
    }
    return bits;
}

QVector<quint8> ExtControl::map() const
{
    QVector<quint8> bytes(kMapSize, 0);
    // With control disabled the map is all zero, whatever the boxes show; the check also covers a
    // call before initOpt().
    if (!enableBox || !enableBox->isChecked())
        return bytes;
    for (int row = 0; row < kBands; ++row) {
        // Receive rows come first, transmit rows kBands bytes later.
        bytes[row] = rowBits(rxBoxes, row);
        bytes[kBands + row] = rowBits(txBoxes, row);
    }
    return bytes;
}

bool ExtControl::find(const Grid& grid, const QObject* box, uint* band, uint* bit)
{
    for (int row = 0; row < kBands; ++row) {
        for (int column = 0; column < kBits; ++column) {
            if (grid[row][column] == box) {
                *band = uint(row);
                *bit = uint(column);
                return true;
            }
        }
    }
    return false;
}

void ExtControl::rxChanged(bool state)
{
    if (manager) {
        // Receive and transmit boxes share this slot, so the sender decides which manager call is
        // made.
        const QObject* box = sender();
        uint band = 0;
        uint bit = 0;
        if (find(rxBoxes, box, &band, &bit))
            manager->setExtCtrlRX(band, bit, state);
        else if (find(txBoxes, box, &band, &bit))
            manager->setExtCtrlTX(band, bit, state);
    }
    emit extCtrl(map());
}

void ExtControl::setExtCtrlEnabled(bool state)
{
    // The sender here is the enable box, found in neither grid, so this call just emits the map;
    // the argument is not used.
    rxChanged(true);
    if (manager)
        manager->setExtCtrlEnable(state);
}

void ExtControl::setExtCtrlEnabledFromManager(bool state)
{
    // setChecked() emits toggled() only on a real change, which ends the round trip between box
    // and manager.
    if (enableBox)
        enableBox->setChecked(state);
}

void ExtControl::setExtCtrlStateChangedRXFromManager(uint band, uint bit_index, bool enable)
{
    if (band < uint(kBands) && bit_index < uint(kBits) && rxBoxes[band][bit_index])
        rxBoxes[band][bit_index]->setChecked(enable);
}

void ExtControl::setExtCtrlStateChangedTXFromManager(uint band, uint bit_index, bool enable)
{
    if (band < uint(kBands) && bit_index < uint(kBits) && txBoxes[band][bit_index])
        txBoxes[band][bit_index]->setChecked(enable);
}
