/*
 * Builds the antenna menus and turns the choices made in them into signals. build() fills the
 * selectors from the name lists and trxCount, so those are set before it and settings or profiles
 * are read after it. A selector change runs through a private slot, and the slots keep two rules
 * together: an antenna picked for transmission cannot be marked RX ONLY, and a marked one is
 * greyed in the TX HF selectors. While RX ANT is on, RxAntControl holds the normal receive index
 * for the way back.
 */
#include "AntSwitcher.h"

#include "CheckedConnect.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWidgetAction>

namespace {

// QStandardItemModel, the default model of a QComboBox, keeps an item's flags under this role, so
// setItemData() can grey a single entry. The value 33 is 1 plus 32; writing 0 takes both flags
// away.
constexpr int kItemFlagsRole = Qt::UserRole - 1;
constexpr int kItemEnabledFlags = 33; // selectable | enabled
constexpr int kRxOnlyRestoreMs = 800;

QComboBox *newSelector()
{
    auto *combo = new QComboBox;
    combo->setObjectName("cbAntSwitcher");
    // The menu-like popup of some styles draws a disabled (RX ONLY) item like the others; the
    // styled delegate shows it greyed.
    combo->setItemDelegate(new QStyledItemDelegate(combo));
    return combo;
}

} // namespace

QPointer<AntSwitcher> AntSwitcher::s_instance;

// The QPointer turns null when the switcher is destroyed, so a later call creates a new one
// instead of returning a dead object. No parent is set here.
AntSwitcher *AntSwitcher::instance()
{
    if (!s_instance)
        s_instance = new AntSwitcher;
    return s_instance;
}

AntSwitcher::AntSwitcher()
{
    rxAntControl = new RxAntControl(this);

    m_row = new QWidget;
    auto *rowLayout = new QHBoxLayout(m_row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);

    buttonAnt = new QPushButton(tr("ANT"), m_row);
    buttonAnt->setObjectName("ButtonAntSw");
    buttonAnt->setToolTip(tr("Antenna switch"));
    buttonAnt->setCheckable(true);
    buttonRxAnt = new QPushButton(tr("RX ANT"), m_row);
    buttonRxAnt->setObjectName("ButtonRxAnt");
    buttonRxAnt->setToolTip(tr("Receive on RX antenna"));
    buttonRxAnt->setCheckable(true);
    buttonRxAntMenu = new QPushButton(m_row);
    buttonRxAntMenu->setObjectName("ButtonRxAntMenu");
    rowLayout->addWidget(buttonAnt);
    rowLayout->addSpacing(2);
    rowLayout->addWidget(buttonRxAnt);
    rowLayout->addWidget(buttonRxAntMenu);

    menuRxAnt = new QMenu;
    menuRxAnt->setObjectName("MenuRxAnt");
    buttonAnt->setMenu(menuRxAnt);

    auto *title = new QLabel(tr("Antenna switch"));
    title->setObjectName("LabelAntSwitchTitle");
    auto *titleAction = new QWidgetAction(menuRxAnt);
    titleAction->setDefaultWidget(title);
    menuRxAnt->addAction(titleAction);
    menuRxAnt->addSeparator();

    savePerBandBox = new QCheckBox(tr("Save per band"));
    auto *boxAction = new QWidgetAction(menuRxAnt);
    boxAction->setDefaultWidget(savePerBandBox);
    menuRxAnt->addAction(boxAction);
    menuRxAnt->addSeparator();

    rxHfCombo = newSelector();
    addRow(menuRxAnt, tr("RX HF:"), rxHfCombo);

    m_rxOnlyGrid = new QWidget;
    m_rxOnlyLayout = new QGridLayout(m_rxOnlyGrid);
    m_rxOnlyLayout->setContentsMargins(4, 4, 4, 4);
    m_rxOnlyLayout->setSpacing(4);
    m_rxOnlyAction = new QWidgetAction(menuRxAnt);
    m_rxOnlyAction->setDefaultWidget(m_rxOnlyGrid);
    menuRxAnt->addAction(m_rxOnlyAction);
    menuRxAnt->addSeparator();

    rxVhfCombo = newSelector();
    addRow(menuRxAnt, tr("RX VHF:"), rxVhfCombo);
    txVhfCombo = newSelector();
    addRow(menuRxAnt, tr("TX VHF:"), txVhfCombo);

    m_antennaMenu = new QMenu;
    rxAntCombo = newSelector();
    addRow(m_antennaMenu, tr("Antenna:"), rxAntCombo);
    buttonRxAntMenu->setMenu(m_antennaMenu);

    // Connected while the selectors are still empty, so filling them in build() already reaches
    // these slots.
    connect(rxHfCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &AntSwitcher::onRxHfIndex);
    connect(rxVhfCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &AntSwitcher::onRxVhfIndex);
    connect(txVhfCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &AntSwitcher::onTxVhfIndex);
    connect(rxAntCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &AntSwitcher::onRxAntChanged);
    connect(buttonRxAnt, &QPushButton::toggled, this, &AntSwitcher::onRxAnt);
    // Locks the antenna menu while RX ANT is on: the operator switches it off before picking
    // another antenna there.
    connect(buttonRxAnt, &QPushButton::toggled, buttonRxAntMenu, &QWidget::setDisabled);
    // antChanged leaves as rxHfChanged, like an ordinary choice, while antRestore leaves as a
    // signal of its own, so a listener can tell the return apart.
    connect(rxAntControl, &RxAntControl::antChanged, this, &AntennaSwitcherAbstract::rxHfChanged);
    connect(rxAntControl, &RxAntControl::antRestore, this, &AntSwitcher::restoreHfAnt);
    // Slots run in connection order: directly connected listeners learn the new box state before
    // onSavePerBand() levels the TX selectors.
    connect(savePerBandBox, &QCheckBox::toggled, this, &AntSwitcher::savePerBandChanged);
    connect(savePerBandBox, &QCheckBox::toggled, this, &AntSwitcher::onSavePerBand);

    m_rxOnlyRestore = new QTimer(this);
    m_rxOnlyRestore->setSingleShot(true);
    m_rxOnlyRestore->setInterval(kRxOnlyRestoreMs);
    // pendingRxOnly is read when the timer fires, not when it starts.
    connect(m_rxOnlyRestore, &QTimer::timeout, this, [this] { buttonRxAnt->setChecked(pendingRxOnly); });

    m_row->setVisible(false);
}

AntSwitcher::~AntSwitcher()
{
    // Buttons do not own their menus; the row may sit in the main window's layout by now.
    delete menuRxAnt;
    delete m_antennaMenu;
    // Null, and harmless to delete, when a parent has already destroyed the row.
    delete m_row;
}

// The action takes over the row widget and is itself a child of the menu, so deleting the menu
// deletes the selector too.
QWidgetAction *AntSwitcher::addRow(QMenu *menu, const QString &label, QComboBox *combo)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(4);
    layout->addWidget(new QLabel(label, row));
    layout->addWidget(combo);
    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(row);
    menu->addAction(action);
    return action;
}

// Stores the number only; the TX HF rows follow at the next build().
void AntSwitcher::setTrxCount(int count)
{
    if (count != trxCount)
        trxCount = count;
}

void AntSwitcher::build()
{
    for (TrxRow &row : m_trxRows) {
        // The old row lives on until the event loop deletes it, so its signal is cut here and
        // cannot reach onTxHfIndex() any more.
        disconnect(row.connection);
        menuRxAnt->removeAction(row.action);
        row.action->deleteLater(); // deletes its row and selector with it
    }
    m_trxRows.clear();
    txHfCombos.clear();

    // On a rebuild with RX ANT off, clearing sends -1 through the slots and refilling sends 0. The
    // first fill of RX HF sends nothing, because lastHfIndex is already 0.
    rxHfCombo->clear();
    rxVhfCombo->clear();
    txVhfCombo->clear();
    rxAntCombo->clear();

    qDeleteAll(rxOnlyButtons);
    rxOnlyButtons.clear();
    // The deleted buttons have left the grid by themselves; the spacers remain and are taken out
    // here.
    while (QLayoutItem *item = m_rxOnlyLayout->takeAt(0))
        delete item;

    for (int n = 1; n <= trxCount; ++n) {
        TrxRow row;
        row.combo = newSelector();
        row.combo->addItems(txHfAntennas);
        row.action = new QWidgetAction(menuRxAnt);
        row.row = new QWidget;
        auto *layout = new QHBoxLayout(row.row);
        layout->setContentsMargins(4, 4, 4, 0);
        layout->setSpacing(4);
        layout->addWidget(new QLabel(tr("TRX") + QString::number(n) + tr(" HF:"), row.row));
        layout->addWidget(row.combo);
        row.action->setDefaultWidget(row.row);
        // Inserting before the RX ONLY grid puts the rows in the order TRX1, TRX2 between RX HF
        // and that grid.
        menuRxAnt->insertAction(m_rxOnlyAction, row.action);
        // Connected after the names are in, so the jump to index 0 while filling is not sent as a
        // transmit choice.
        row.connection = connect(row.combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                                 &AntSwitcher::onTxHfIndex);
        m_trxRows.append(row);
        txHfCombos.append(row.combo);
    }

    rxHfCombo->addItems(rxHfAntennas);
    rxVhfCombo->addItems(rxVhfAntennas);
    txVhfCombo->addItems(txVhfAntennas);
    rxAntCombo->addItems(rxHfAntennas);
    // The last of several antennas is no RX ANT target: four names leave entries 0 to 2. The RX
    // ONLY buttons below drop their last one too, because entry k and button k must mean the same
    // antenna.
    if (rxAntCombo->count() > 1)
        rxAntCombo->removeItem(rxAntCombo->count() - 1);

    for (const QString &name : rxHfAntennas) {
        auto *button = new QPushButton(" " + name + " RX ONLY ");
        button->setObjectName("ButtonRxOnly");
        button->setCheckable(true);
        CHECKED_CONNECT(button, SIGNAL(toggled(bool)), this, SLOT(onRxOnly(bool)));
        rxOnlyButtons.append(button);
    }
    if (rxOnlyButtons.size() > 1)
        delete rxOnlyButtons.takeLast();

    for (int k = 0; k < rxOnlyButtons.size(); ++k) {
        m_rxOnlyLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), k, 0);
        m_rxOnlyLayout->addWidget(rxOnlyButtons[k], k, 1);
    }

    const bool any = !rxHfAntennas.isEmpty() || !txHfAntennas.isEmpty() || !rxVhfAntennas.isEmpty()
                     || !txVhfAntennas.isEmpty();
    // A widget without a parent would open as a window of its own here, so the row needs its place
    // in a layout before this call.
    m_row->setVisible(any);

    // The TX selectors start on index 0 without having run onTxHfIndex(), so the first antenna is
    // barred by hand.
    for (int k = 0; k < rxOnlyButtons.size(); ++k)
        rxOnlyButtons[k]->setEnabled(k != 0);
    syncRxAntButton();
}

// RX ANT is usable only while the antenna shown in rxAntCombo has an enabled RX ONLY button; no
// selection (-1) disables it.
void AntSwitcher::syncRxAntButton()
{
    if (rxOnlyButtons.isEmpty())
        return;
    const int k = rxAntCombo->currentIndex();
    buttonRxAnt->setEnabled(k >= 0 && k < rxOnlyButtons.size() && rxOnlyButtons[k]->isEnabled());
}

bool AntSwitcher::isRxAntOn() const
{
    return buttonRxAnt->isChecked();
}

bool AntSwitcher::isSavePerBand() const
{
    return savePerBandBox->isChecked();
}

bool AntSwitcher::isRxOnly(int index) const
{
    return index >= 0 && index < rxOnlyButtons.size() && rxOnlyButtons[index]->isChecked();
}

// The radio control takes these as indexes into its name lists: no current item reads as 0.
int AntSwitcher::rxHfIndex()
{
    return qMax(0, rxHfCombo->currentIndex());
}

int AntSwitcher::txHfIndex(uint trx)
{
    if (trx >= uint(txHfCombos.size()))
        return 0;
    return qMax(0, txHfCombos[int(trx)]->currentIndex());
}

int AntSwitcher::rxVhfIndex()
{
    return qMax(0, rxVhfCombo->currentIndex());
}

int AntSwitcher::txVhfIndex()
{
    return qMax(0, txVhfCombo->currentIndex());
}

// Selectors speak only on a change, so this sends the current indices once regardless. Empty
// selectors are skipped, and TX HF is not announced.
void AntSwitcher::postInit()
{
    if (rxHfCombo->count() > 0)
        emit rxHfChanged(rxHfCombo->currentIndex());
    if (rxVhfCombo->count() > 0)
        emit rxVhfChanged(rxVhfCombo->currentIndex());
    if (txVhfCombo->count() > 0)
        emit txVhfChanged(txVhfCombo->currentIndex());
}

// An index out of range leaves the selection as it is. Setting the index already shown emits
// nothing, which keeps a choice that is sent out and fed back from going round.
static void selectIfValid(QComboBox *combo, int index)
{
    if (index >= 0 && index < combo->count())
        combo->setCurrentIndex(index);
}

void AntSwitcher::setRxHfIndex(int index)
{
    selectIfValid(rxHfCombo, index);
}

// Without a transceiver number there is no selector to address; the overload below does the work.
void AntSwitcher::setTxHfIndex(int) {}

// Unlike the receive setters, an index past the list clears the selection: 5 with three names
// gives -1. A change runs through onTxHfIndex(), so with the per-band box off it spreads to the
// other transceivers.
void AntSwitcher::setTxHfIndex(uint trx, uint index)
{
    if (trx < uint(txHfCombos.size()))
        txHfCombos[int(trx)]->setCurrentIndex(index < uint(txHfCombos[int(trx)]->count()) ? int(index) : -1);
}

void AntSwitcher::setRxVhfIndex(int index)
{
    selectIfValid(rxVhfCombo, index);
}

void AntSwitcher::setTxVhfIndex(int index)
{
    selectIfValid(txVhfCombo, index);
}

void AntSwitcher::setVFOA(double) {}
void AntSwitcher::setVFOB(double) {}
void AntSwitcher::setSplit(bool) {}

void AntSwitcher::setRxOnlyAnt(int index, bool state)
{
    if (index >= 0 && index < rxOnlyButtons.size())
        rxOnlyButtons[index]->setChecked(state);
}

// Respects the same limit as a click: nothing happens while the shown antenna is barred from RX
// ONLY.
void AntSwitcher::switchRxAnt()
{
    if (buttonRxAnt->isEnabled())
        buttonRxAnt->toggle();
}

void AntSwitcher::onTxVhfMode(uint trx, bool state)
{
    emit txVhfMode(trx, state);
}

void AntSwitcher::onRxVhfMode(uint trx, bool state)
{
    emit rxVhfMode(trx, state);
}

// With RX ANT on, a change here is neither sent nor stored, because lastHfIndex has to keep the
// antenna to return to. Example: lastHfIndex is 2 and RX ANT uses 0; a fed-back 0 moves the
// selector, yet onRxAnt(false) still restores 2.
void AntSwitcher::onRxHfIndex(int index)
{
    if (index == rxAntControl->lastHfIndex || rxAntControl->active)
        return;
    // Stored before the signal, so the same index coming back during the emit stops at the test
    // above.
    rxAntControl->lastHfIndex = index;
    emit rxAntControl->antChanged(index);
}

void AntSwitcher::onTxHfIndex(int index)
{
    const int trx = txHfCombos.indexOf(qobject_cast<QComboBox *>(sender()));
    if (trx < 0)
        return;
    // With the box off, one choice counts for all transceivers. Each copy that changes a selector
    // enters this slot again until all agree, so the nested calls emit first: TRX1 set to 2 sends
    // (1, 2), then (0, 2).
    if (!savePerBandBox->isChecked()) {
        for (QComboBox *combo : qAsConst(txHfCombos))
            combo->setCurrentIndex(index);
    }
    refreshRxOnlyAvailability();
    emit txHfChanged(uint(trx), uint(index));
}

// Compares by position, so index j has to mean the same antenna in the transmit and receive lists.
// With transmitters on 0 and 2 and three buttons, button 1 stays enabled. Every button is
// reported, changed or not, and a barred one keeps its check mark.
void AntSwitcher::refreshRxOnlyAvailability()
{
    for (QPushButton *button : qAsConst(rxOnlyButtons))
        button->setEnabled(true);
    for (int j = 0; j < rxOnlyButtons.size(); ++j) {
        bool used = false;
        for (const QComboBox *combo : qAsConst(txHfCombos))
            used = used || combo->currentIndex() == j;
        rxOnlyButtons[j]->setEnabled(!used);
        emit rxAntEnable(j, !used);
    }
    syncRxAntButton();
}

void AntSwitcher::onRxVhfIndex(int index)
{
    emit rxVhfChanged(index);
}

void AntSwitcher::onTxVhfIndex(int index)
{
    emit txVhfChanged(index);
}

// A negative index means the whole list: -1 with four entries covers 0 to 3. Disabled entries are
// closed to the operator, but setCurrentIndex() still accepts them.
void AntSwitcher::setItemsEnabled(QComboBox *combo, int index, bool enabled)
{
    if (index >= combo->count())
        return;
    const int first = index < 0 ? 0 : index;
    const int last = index < 0 ? combo->count() - 1 : index;
    for (int i = first; i <= last; ++i) {
        combo->setItemData(i, enabled ? kItemEnabledFlags : 0, kItemFlagsRole);
        combo->setItemData(i, QColor(enabled ? Qt::white : Qt::gray), Qt::ForegroundRole);
    }
}

void AntSwitcher::onRxOnly(bool state)
{
    const int k = rxOnlyButtons.indexOf(qobject_cast<QPushButton *>(sender()));
    if (k < 0)
        return;
    emit rxAntChanged(k, state);

    // RX ANT mirrors the mark of the shown antenna. Its toggle runs onRxAnt(), which sets the same
    // button to the state it already has, so the two slots do not chase each other.
    const int shown = rxAntCombo->currentIndex();
    if (shown >= 0 && shown < rxOnlyButtons.size())
        buttonRxAnt->setChecked(rxOnlyButtons[shown]->isChecked());

    // Everything is freed first and the marked antennas are barred again, so no stale grey entry
    // remains. With 1 and 2 marked, listeners get (-1, true), (1, false), (2, false) and must
    // apply them in that order.
    for (QComboBox *combo : qAsConst(txHfCombos))
        setItemsEnabled(combo, -1, true);
    emit txHfEnableChanged(-1, true);
    for (int j = 0; j < rxOnlyButtons.size(); ++j) {
        if (!rxOnlyButtons[j]->isChecked())
            continue;
        for (QComboBox *combo : qAsConst(txHfCombos))
            setItemsEnabled(combo, j, false);
        emit txHfEnableChanged(j, false);
    }
}

void AntSwitcher::onRxAnt(bool state)
{
    if (rxOnlyButtons.isEmpty())
        return;
    // Done before the switch, so the antenna is already barred for transmission when reception
    // moves to it.
    const int shown = rxAntCombo->currentIndex();
    if (shown >= 0 && shown < rxOnlyButtons.size())
        rxOnlyButtons[shown]->setChecked(state);
    // The flag changes before the signal because onRxHfIndex() judges a fed-back index by it.
    if (state != rxAntControl->active) {
        rxAntControl->active = state;
        if (state)
            emit rxAntControl->antChanged(rxAntControl->rxAntIndex);
        else
            emit rxAntControl->antRestore(rxAntControl->lastHfIndex);
    }
    emit rxOnlyChanged(state);
}

// The RX ANT button takes the state of the newly shown antenna. Going from a marked 1 to an
// unmarked 2 turns RX ANT off; between two marked ones it stays on and antChanged(2) goes out
// below. Selections made while build() has no buttons are ignored.
void AntSwitcher::onRxAntChanged(int index)
{
    if (index < 0 || index >= rxOnlyButtons.size())
        return;
    buttonRxAnt->setEnabled(rxOnlyButtons[index]->isEnabled());
    buttonRxAnt->setChecked(rxOnlyButtons[index]->isChecked());
    if (index != rxAntControl->rxAntIndex) {
        rxAntControl->rxAntIndex = index;
        if (rxAntControl->active)
            emit rxAntControl->antChanged(index);
    }
}

// Switching the box off gives every transceiver the antenna of the first.
void AntSwitcher::onSavePerBand(bool state)
{
    if (state || txHfCombos.size() < 2)
        return;
    const int first = txHfCombos.first()->currentIndex();
    for (QComboBox *combo : qAsConst(txHfCombos))
        combo->setCurrentIndex(first);
}

// Each text is blanked and put back, since the item model reports no change when the same text is
// written again. The current index stays, so no choice is sent.
void AntSwitcher::refreshComboTexts()
{
    QList<QComboBox *> combos{rxHfCombo, rxVhfCombo, txVhfCombo, rxAntCombo};
    combos += txHfCombos;
    for (QComboBox *combo : qAsConst(combos)) {
        for (int i = 0; i < combo->count(); ++i) {
            const QString text = combo->itemText(i);
            combo->setItemText(i, "  ");
            combo->setItemText(i, text);
        }
    }
}

// The fallback serves a missing key only. A stored value that is no number, negative or past the
// list becomes 0: with three entries, 5 gives 0.
int AntSwitcher::readIndex(QSettings *settings, const QString &key, const QComboBox *combo, int fallback)
{
    bool ok = false;
    const int index = settings->value(key, fallback).toInt(&ok);
    return ok && index >= 0 && index < combo->count() ? index : 0;
}

void AntSwitcher::readSettings(QSettings *settings)
{
    settings->beginGroup("AntSwitcher");
    if (rxHfCombo->count() > 0)
        rxHfCombo->setCurrentIndex(readIndex(settings, "RX_HF", rxHfCombo, 0));
    for (int t = 0; t < txHfCombos.size(); ++t)
        txHfCombos[t]->setCurrentIndex(readIndex(settings, "TX_HF" + QString::number(t), txHfCombos[t], 0));
    if (rxVhfCombo->count() > 0)
        rxVhfCombo->setCurrentIndex(readIndex(settings, "RX_VHF", rxVhfCombo, 0));
    if (txVhfCombo->count() > 0)
        txVhfCombo->setCurrentIndex(readIndex(settings, "TX_VHF", txVhfCombo, 0));
    if (rxAntCombo->count() > 0)
        rxAntCombo->setCurrentIndex(readIndex(settings, "RX_ANT", rxAntCombo, 0));
    savePerBandBox->setChecked(settings->value("SavePerBand", true).toBool());
    // Only noted here; the timer started below applies it 800 ms later.
    pendingRxOnly = settings->value("RxOnly", false).toBool();
    settings->endGroup();

    m_rxOnlyRestore->start();
}

void AntSwitcher::writeSettings(QSettings *settings)
{
    // isHidden() tells the row's own state, set by build(), so a hidden window around it does not
    // stop the saving.
    if (m_row->isHidden())
        return;
    const bool rxAntOn = buttonRxAnt->isChecked();
    settings->beginGroup("AntSwitcher");
    if (rxHfCombo->count() > 0)
        settings->setValue("RX_ANT", rxAntCombo->currentIndex());
    settings->setValue("RxOnly", rxAntOn);
    // Turned off for the saving, so a listener to restoreHfAnt can bring the normal antenna back
    // into the selector before RX_HF is written. The state read above is put back at the end.
    buttonRxAnt->setChecked(false);
    if (rxHfCombo->count() > 0)
        settings->setValue("RX_HF", rxHfCombo->currentIndex());
    for (int t = 0; t < txHfCombos.size(); ++t)
        settings->setValue("TX_HF" + QString::number(t), txHfCombos[t]->currentIndex());
    if (rxVhfCombo->count() > 0)
        settings->setValue("RX_VHF", rxVhfCombo->currentIndex());
    if (txVhfCombo->count() > 0)
        settings->setValue("TX_VHF", txVhfCombo->currentIndex());
    for (int k = 0; k < rxOnlyButtons.size(); ++k)
        settings->setValue("RX_ONLY" + QString::number(k), rxOnlyButtons[k]->isChecked());
    settings->setValue("SavePerBand", savePerBandBox->isChecked());
    settings->endGroup();
    buttonRxAnt->setChecked(rxAntOn);
}

// Unlike writeSettings(), this saves the selectors as they stand, without switching RX ANT, and
// stores neither its state nor the per-band box.
void AntSwitcher::writeProfile(QSettings *settings)
{
    if (m_row->isHidden())
        return;
    settings->beginGroup("AntSwitcher");
    if (rxHfCombo->count() > 0)
        settings->setValue("RX_HF", rxHfCombo->currentIndex());
    for (int t = 0; t < txHfCombos.size(); ++t)
        settings->setValue("TX_HF" + QString::number(t), txHfCombos[t]->currentIndex());
    if (rxVhfCombo->count() > 0)
        settings->setValue("RX_VHF", rxVhfCombo->currentIndex());
    if (txVhfCombo->count() > 0)
        settings->setValue("TX_VHF", txVhfCombo->currentIndex());
    for (int k = 0; k < rxOnlyButtons.size(); ++k)
        settings->setValue("RX_ONLY" + QString::number(k), rxOnlyButtons[k]->isChecked());
    if (rxHfCombo->count() > 0)
        settings->setValue("RX_ANT", rxAntCombo->currentIndex());
    settings->endGroup();
}

// The current index is the fallback, so a key missing from the profile leaves its selector alone.
void AntSwitcher::readProfile(QSettings *settings)
{
    if (m_row->isHidden())
        return;
    settings->beginGroup("AntSwitcher");
    if (rxHfCombo->count() > 0)
        rxHfCombo->setCurrentIndex(readIndex(settings, "RX_HF", rxHfCombo, rxHfCombo->currentIndex()));
    for (int t = 0; t < txHfCombos.size(); ++t) {
        // A profile sets two transceivers at most, the second only with the per-band box on; with
        // it off, onTxHfIndex() copies a change of the first to the others.
        if (t > 1 || (t == 1 && !savePerBandBox->isChecked()))
            break;
        txHfCombos[t]->setCurrentIndex(
            readIndex(settings, "TX_HF" + QString::number(t), txHfCombos[t], txHfCombos[t]->currentIndex()));
    }
    if (rxVhfCombo->count() > 0)
        rxVhfCombo->setCurrentIndex(readIndex(settings, "RX_VHF", rxVhfCombo, rxVhfCombo->currentIndex()));
    if (txVhfCombo->count() > 0)
        txVhfCombo->setCurrentIndex(readIndex(settings, "TX_VHF", txVhfCombo, txVhfCombo->currentIndex()));
    if (rxAntCombo->count() > 0)
        rxAntCombo->setCurrentIndex(readIndex(settings, "RX_ANT", rxAntCombo, rxAntCombo->currentIndex()));
    settings->endGroup();
}
