/*
 * Builds the control panel with its widgets wired together, and passes the user's actions on as
 * signals or as direct manager calls. The compressor slider and spin box follow each other, while
 * the VOX sliders write to the manager when one is present. Profile buttons only emit a name; the
 * table text changes in markActiveProfile alone. The transmit controls are gathered in one list so
 * that onTrx can switch them together.
 */
#include "CentralWidgetKT9.h"

#include "AntSwitchControl.h"
#include "CheckedConnect.h"
#include "DeviceManagerAbstract.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>

namespace {

// The mark is part of the item text itself, so code that needs the bare name has to strip it
// first, as rowName does.
const QString activeMark = QStringLiteral("* ");

QPushButton* checkButton(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setCheckable(true);
    return b;
}

QSlider* slider(int low, int high, QWidget* parent)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setRange(low, high);
    return s;
}

} // namespace

CentralWidgetKT9::CentralWidgetKT9(DeviceManagerAbstract* manager, QWidget* parent)
    : QWidget(parent), m_manager(manager)
{
    setObjectName(QStringLiteral("CentralWidgetKT9"));
    auto* grid = new QGridLayout(this);
    m_trx = checkButton(QStringLiteral("TRX"), this);
    grid->addWidget(m_trx, 0, 0);

    m_compButton = checkButton(QStringLiteral("COMP"), this);
    // The slider counts tenths of the spin box's unit, because QSlider holds whole numbers only: 0
    // to 200 here stands for 0.0 to 20.0 there.
    m_compSlider = slider(0, 200, this);
    m_compSpin = new QDoubleSpinBox(this);
    m_compSpin->setRange(0.0, 20.0);
    m_compSpin->setDecimals(1);
    grid->addWidget(m_compButton, 0, 1);
    grid->addWidget(m_compSlider, 0, 2);
    grid->addWidget(m_compSpin, 0, 3);

    m_micGroup = new QButtonGroup(this);
    // Button id, position in m_vox and grid row all derive from the same index, so the position
    // found in onVoxThreshold is also the microphone number given to the manager.
    for (int mic = 0; mic < 3; ++mic) {
        auto* select = checkButton(QStringLiteral("VOX %1").arg(mic + 1), this);
        m_micGroup->addButton(select, mic);
        m_vox.append(slider(0, 100, this));
        grid->addWidget(select, 1 + mic, 0);
        grid->addWidget(m_vox[mic], 1 + mic, 1, 1, 3);
    }
    m_voxTimeout = slider(0, 2000, this);
    grid->addWidget(new QLabel(tr("VOX delay"), this), 4, 0);
    grid->addWidget(m_voxTimeout, 4, 1, 1, 3);

    m_ctcssRx = new QComboBox(this);
    m_ctcssTx = new QComboBox(this);
    // Each item's text equals its index, 0 to 50, so the CTCSS slots can pass an index straight
    // through.
    for (int i = 0; i < 51; ++i) {
        m_ctcssRx->addItem(QString::number(i));
        m_ctcssTx->addItem(QString::number(i));
    }
    grid->addWidget(m_ctcssRx, 5, 0);
    grid->addWidget(m_ctcssTx, 5, 1);
    m_tuneDrive = new QLabel(QStringLiteral("T.PWR: 0%"), this);
    grid->addWidget(m_tuneDrive, 5, 2);

    // Ids 0 to 3 belong to the buttons TX A1 to TX A4. A QButtonGroup is exclusive by default, so
    // at most one of them is checked.
    m_txAntGroup = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        auto* b = checkButton(QStringLiteral("TX A%1").arg(i + 1), this);
        m_txAnt.append(b);
        m_txAntGroup->addButton(b, i);
        grid->addWidget(b, 6, i);
    }

    m_rxEqButton = checkButton(QStringLiteral("RX EQ"), this);
    m_txEqButton = checkButton(QStringLiteral("TX EQ"), this);
    m_notchButton = checkButton(QStringLiteral("NOTCH"), this);
    m_speakerButton = checkButton(QStringLiteral("SPK"), this);
    m_vhfLnaButton = checkButton(QStringLiteral("VHF LNA"), this);
    m_wfmStereo = checkButton(QStringLiteral("STEREO"), this);
    m_wfmStereo->hide();
    grid->addWidget(m_rxEqButton, 7, 0);
    grid->addWidget(m_txEqButton, 7, 1);
    grid->addWidget(m_notchButton, 7, 2);
    grid->addWidget(m_speakerButton, 7, 3);
    grid->addWidget(m_vhfLnaButton, 8, 0);
    grid->addWidget(m_wfmStereo, 8, 1);
    m_tuning[0] = checkButton(QStringLiteral("RIT"), this);
    m_tuning[1] = checkButton(QStringLiteral("XIT"), this);
    grid->addWidget(m_tuning[0], 8, 2);
    grid->addWidget(m_tuning[1], 8, 3);
    m_atuControls = checkButton(QStringLiteral("ATU"), this);
    m_atuControls->hide();
    m_atuHidden = new QLabel(tr("No tuner"), this);
    grid->addWidget(m_atuControls, 9, 0);
    grid->addWidget(m_atuHidden, 9, 1);

    m_profiles = new QTableWidget(0, 1, this);
    m_profiles->horizontalHeader()->hide();
    m_profiles->verticalHeader()->hide();
    m_profiles->horizontalHeader()->setStretchLastSection(true);
    m_profiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_profiles->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing in place stays off because the cell text doubles as the profile's identity and may
    // carry the active mark.
    m_profiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_profileName = new QLineEdit(this);
    auto* apply = new QPushButton(tr("Apply"), this);
    auto* update = new QPushButton(tr("Update"), this);
    auto* remove = new QPushButton(tr("Delete"), this);
    auto* add = new QPushButton(tr("Add"), this);
    grid->addWidget(m_profiles, 0, 4, 7, 2);
    grid->addWidget(m_profileName, 7, 4, 1, 2);
    grid->addWidget(apply, 8, 4);
    grid->addWidget(update, 8, 5);
    grid->addWidget(remove, 9, 4);
    grid->addWidget(add, 9, 5);

    m_antSwitch = new AntSwitchControl(this);
    grid->addWidget(m_antSwitch, 10, 0, 1, 6);

    // The controls that only make sense with transmit enabled.
    m_txControls << m_compButton << m_compSlider << m_compSpin << m_voxTimeout << m_ctcssTx
                 << m_tuneDrive << m_txEqButton;
    for (QSlider* s : m_vox)
        m_txControls << s;
    for (QAbstractButton* b : m_micGroup->buttons())
        m_txControls << b;
    for (QPushButton* b : m_txAnt)
        m_txControls << b;
    // The TRX button starts unchecked and so emits nothing by itself; this call gives the controls
    // their disabled start state. It has to follow the filling of m_txControls, since later
    // additions would stay enabled.
    onTrx(false);

    CHECKED_CONNECT(m_trx, &QPushButton::toggled, this, &CentralWidgetKT9::onTrx);
    CHECKED_CONNECT(m_speakerButton, &QPushButton::toggled, this,
                    &CentralWidgetKT9::speakersEnableChanged);
    CHECKED_CONNECT(m_compSlider, &QSlider::valueChanged, this,
                    qOverload<int>(&CentralWidgetKT9::setCompress));
    CHECKED_CONNECT(m_compSpin, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                    qOverload<double>(&CentralWidgetKT9::setCompress));
    for (QSlider* s : m_vox)
        CHECKED_CONNECT(s, &QSlider::valueChanged, this,
                        qOverload<int>(&CentralWidgetKT9::onVoxThreshold));
    CHECKED_CONNECT(m_voxTimeout, &QSlider::valueChanged, this, &CentralWidgetKT9::onVoxTimeout);
    CHECKED_CONNECT(m_profiles, &QTableWidget::cellDoubleClicked, this,
                    &CentralWidgetKT9::onProfile);
    CHECKED_CONNECT(apply, &QPushButton::clicked, this, &CentralWidgetKT9::onProfileApply);
    CHECKED_CONNECT(update, &QPushButton::clicked, this, &CentralWidgetKT9::onProfileUpdate);
    CHECKED_CONNECT(remove, &QPushButton::clicked, this, &CentralWidgetKT9::onProfileDelete);
    CHECKED_CONNECT(add, &QPushButton::clicked, this, &CentralWidgetKT9::onProfileAdd);
}

// Gives the row's text without the active mark: "* Contest" and "Contest" both yield "Contest". A
// row without an item yields an empty string.
QString CentralWidgetKT9::rowName(int row) const
{
    const QTableWidgetItem* item = m_profiles->item(row, 0);
    if (!item)
        return QString();
    QString text = item->text();
    if (text.startsWith(activeMark))
        text.remove(0, activeMark.size());
    return text;
}

// The length test looks at the raw cell text, mark included: "* A" has three characters and yields
// "A", while an unmarked "AB" yields an empty string. The current row must also be selected, as a
// table can have a current cell with no selection.
QString CentralWidgetKT9::selectedProfile() const
{
    const int row = m_profiles->currentRow();
    const QTableWidgetItem* item = row >= 0 ? m_profiles->item(row, 0) : nullptr;
    if (!item || !item->isSelected() || item->text().size() < 3)
        return QString();
    return rowName(row);
}

// The first loop stops at the first marked row and returns early when that row already shows the
// name, leaving texts and scroll position alone. Otherwise the second loop moves the mark: with "*
// A" and "B", the name "B" gives "A" and "* B". A name that is not in the table leaves no row
// marked.
void CentralWidgetKT9::markActiveProfile(const QString& name)
{
    for (int row = 0; row < m_profiles->rowCount(); ++row) {
        QTableWidgetItem* item = m_profiles->item(row, 0);
        if (item && item->text().startsWith(activeMark)) {
            if (rowName(row) == name)
                return;
            break;
        }
    }
    for (int row = 0; row < m_profiles->rowCount(); ++row) {
        QTableWidgetItem* item = m_profiles->item(row, 0);
        if (!item)
            continue;
        if (item->text() == name)
            item->setText(activeMark + name);
        else if (item->text().startsWith(activeMark))
            item->setText(item->text().mid(activeMark.size()));
        m_profiles->scrollToItem(item);
    }
}

// Moves the selection only; applying the profile is a separate step. It stops at the last row
// instead of wrapping, and starts at row 0 when there is no current row: with three rows, 1 goes
// to 2 and 2 stays 2.
void CentralWidgetKT9::onNextProfileSelected()
{
    const int rows = m_profiles->rowCount();
    if (rows == 0)
        return;
    const int row = m_profiles->currentRow();
    m_profiles->selectRow(row < 0 ? 0 : std::min(row + 1, rows - 1));
}

void CentralWidgetKT9::onPrevProfileSelected()
{
    const int rows = m_profiles->rowCount();
    if (rows == 0)
        return;
    const int row = m_profiles->currentRow();
    m_profiles->selectRow(row < 0 ? 0 : std::max(row - 1, 0));
}

// Slider 125 sets the spin box to 12.5, whose signal calls the other overload and sets the slider
// to 125 again. Qt emits valueChanged only for a real change, so the exchange ends there.
void CentralWidgetKT9::setCompress(int value)
{
    m_compSpin->setValue(value / 10.0);
}

void CentralWidgetKT9::setCompress(double value)
{
    m_compSlider->setValue(int(value * 10.0));
}

void CentralWidgetKT9::onCtcssRxTone(int index)
{
    m_ctcssRx->setCurrentIndex(index);
}

void CentralWidgetKT9::onCtcssTxTone(int index)
{
    m_ctcssTx->setCurrentIndex(index);
}

// The slider is identified through sender(), so this works only as a slot of a VOX slider; for
// another caller indexOf gives -1 and nothing is sent.
void CentralWidgetKT9::onVoxThreshold(int value)
{
    const int mic = m_vox.indexOf(qobject_cast<QSlider*>(sender()));
    if (mic >= 0 && m_manager)
        m_manager->setVoxThreshold(uint(mic), value);
}

void CentralWidgetKT9::onVoxThreshold(uint tranceiver, int value)
{
    // There are three sliders, so a higher number would index past the end of m_vox. Setting a new
    // value also fires the slider's signal, which reports it to the manager through the other
    // overload.
    if (tranceiver <= 2)
        m_vox[int(tranceiver)]->setValue(value);
}

void CentralWidgetKT9::onVoxTimeout(int value)
{
    // One slot serves both directions. Called by the slider it reports to the manager; called by
    // anyone else it moves the slider, whose signal then comes back here and takes the first path.
    if (sender() == m_voxTimeout) {
        if (m_manager)
            m_manager->setVoxTimeout(value);
        return;
    }
    m_voxTimeout->setValue(value);
}

void CentralWidgetKT9::onNumPad(double)
{
    if (m_pane)
        m_pane->hide();
}

void CentralWidgetKT9::onTrx(bool state)
{
    // Both the argument and the button must say yes, so onTrx(true) with the button up still
    // leaves the controls disabled.
    const bool enable = state && m_trx->isChecked();
    for (QWidget* w : m_txControls)
        w->setEnabled(enable);
}

void CentralWidgetKT9::onTuneDrive(int value)
{
    m_tuneDrive->setText(QStringLiteral("T.PWR: ") + QString::number(value) + QStringLiteral("%"));
}

void CentralWidgetKT9::onProfile(int row, int)
{
    // Double-clicking skips the selection and length tests of selectedProfile, so a two-character
    // name can be applied this way.
    if (row >= 0 && row < m_profiles->rowCount())
        emit profileChanged(rowName(row));
}

void CentralWidgetKT9::onProfileApply()
{
    const QString name = selectedProfile();
    if (!name.isEmpty())
        emit profileChanged(name);
}

void CentralWidgetKT9::onProfileUpdate()
{
    const QString name = selectedProfile();
    if (!name.isEmpty())
        emit profileUpdated(name);
}

void CentralWidgetKT9::onProfileDelete()
{
    const QString name = selectedProfile();
    if (!name.isEmpty())
        emit profileRemoved(name);
}

void CentralWidgetKT9::onProfileAdd()
{
    // The name comes from the edit field rather than the table and goes out exactly as typed; an
    // empty field sends nothing.
    const QString name = m_profileName->text();
    if (!name.isEmpty())
        emit profileAdded(name);
}

void CentralWidgetKT9::onTxHfEnableChanged(int index, bool state)
{
    // A negative index addresses all the buttons and enables them whatever the state: (-1, false)
    // enables all four, while (2, false) disables only TX A3. The antenna panel gets the same
    // index and resulting state.
    for (int i = 0; i < m_txAnt.size(); ++i)
        if (index < 0 || i == index)
            m_txAnt[i]->setEnabled(state || index < 0);
    m_antSwitch->onTxHfEnableChanged(index, state || index < 0);
}
