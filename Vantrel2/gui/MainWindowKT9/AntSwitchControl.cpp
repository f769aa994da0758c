/*
 * Offers the antenna choice for receive and transmit, on HF and VHF, as four pairs of a combo box
 * and a button group. Both views of a pair lead into follow, which brings them into step and emits
 * that pair's change signal. The combo box is the leading view: a new choice from elsewhere is
 * first put into it and handled when its own signal returns. The VHF mode slots choose which range
 * is visible, and that range decides which pair the receive helpers act on. The last two receive
 * choices are kept so that selectRx can switch back and forth.
 */
#include "AntSwitchControl.h"

#include "CheckedConnect.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>

namespace {

// Indexed like the combo and group arrays: 0 HF receive, 1 HF transmit, 2 VHF receive, 3 VHF
// transmit. The switch in follow and the limits in stepRx depend on this order and these sizes.
constexpr int counts[4] = {4, 4, 2, 2};
constexpr int selectableEnabled = Qt::ItemIsSelectable | Qt::ItemIsEnabled; // 33

} // namespace

AntSwitchControl::AntSwitchControl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AntSwitchControl"));
    auto* grid = new QGridLayout(this);
    m_rxLabel = new QLabel(QStringLiteral("HF RX"), this);
    m_txLabel = new QLabel(QStringLiteral("HF TX"), this);
    grid->addWidget(m_rxLabel, 0, 0);
    grid->addWidget(m_txLabel, 1, 0);
    for (int w = 0; w < 4; ++w) {
        m_combo[w] = new QComboBox(this);
        m_group[w] = new QButtonGroup(this);
        m_group[w]->setExclusive(true);
        // Even pairs are receive and go in row 0, odd ones transmit in row 1, so HF and VHF share
        // a row.
        const int row = w % 2;
        grid->addWidget(m_combo[w], row, 1);
        for (int i = 0; i < counts[w]; ++i) {
            m_combo[w]->addItem(QStringLiteral("A%1").arg(i + 1));
            auto* b = new QPushButton(QStringLiteral("A%1").arg(i + 1), this);
            b->setCheckable(true);
            m_group[w]->addButton(b, i);
            // HF buttons take columns 2 to 5 and VHF buttons start at 6, so the ranges never share
            // a cell.
            grid->addWidget(b, row, 2 + i + (w >= 2 ? 4 : 0));
            if (w == 0)
                m_rxButtons.append(b);
        }
        // Matches the combo box, which selects its first item by itself. Both happen before the
        // signals are connected, so building the widget emits no antenna change.
        m_group[w]->button(0)->setChecked(true);
    }
    // VHF views start hidden.
    for (int w = 2; w < 4; ++w) {
        m_combo[w]->hide();
        for (QAbstractButton* b : m_group[w]->buttons())
            b->hide();
    }
    CHECKED_CONNECT(m_combo[0], qOverload<int>(&QComboBox::currentIndexChanged), this,
                    &AntSwitchControl::setRxAntSw);
    CHECKED_CONNECT(m_combo[1], qOverload<int>(&QComboBox::currentIndexChanged), this,
                    &AntSwitchControl::setTxAntSw);
    CHECKED_CONNECT(m_combo[2], qOverload<int>(&QComboBox::currentIndexChanged), this,
                    &AntSwitchControl::setRxVhfAntSw);
    CHECKED_CONNECT(m_combo[3], qOverload<int>(&QComboBox::currentIndexChanged), this,
                    &AntSwitchControl::setTxVhfAntSw);
    // idClicked comes from user clicks and not from setChecked, so the button updates in follow do
    // not loop back.
    CHECKED_CONNECT(m_group[0], &QButtonGroup::idClicked, this,
                    &AntSwitchControl::setRxAntSw);
    CHECKED_CONNECT(m_group[1], &QButtonGroup::idClicked, this,
                    &AntSwitchControl::setTxAntSw);
    CHECKED_CONNECT(m_group[2], &QButtonGroup::idClicked, this,
                    &AntSwitchControl::setRxVhfAntSw);
    CHECKED_CONNECT(m_group[3], &QButtonGroup::idClicked, this,
                    &AntSwitchControl::setTxVhfAntSw);
}

void AntSwitchControl::follow(int which, int index)
{
    // Also drops the -1 that a combo box reports when it has no selection.
    if (index < 0 || index >= counts[which])
        return;
    // Clicking A3 while the combo box shows A1 enters with index 2 and sets the combo box. Its
    // signal calls this method again with the combo box as sender, and that inner call checks the
    // button and emits; the outer one then returns, so the change is emitted once. An index
    // already selected skips the detour and is still emitted.
    if (sender() == m_combo[which]) {
        if (QAbstractButton* b = m_group[which]->button(index))
            b->setChecked(true);
    } else if (m_combo[which]->currentIndex() != index) {
        m_combo[which]->setCurrentIndex(index); // comes back through the combo's signal
        return;
    } else if (QAbstractButton* b = m_group[which]->button(index)) {
        b->setChecked(true);
    }
    switch (which) {
    case 0:
        // Only the range in view feeds the history, so a change to the hidden HF pair during VHF
        // reception leaves it alone.
        if (m_rxRange == Hf)
            rememberRx(index);
        emit rxAntChanged(index);
        break;
    case 1:
        emit txAntChanged(index);
        break;
    case 2:
        if (m_rxRange == Vhf)
            rememberRx(index);
        emit rxVhfAntChanged(index);
        break;
    default:
        emit txVhfAntChanged(index);
        break;
    }
}

void AntSwitchControl::setRxAntSw(int index) { follow(0, index); }
void AntSwitchControl::setTxAntSw(int index) { follow(1, index); }
void AntSwitchControl::setRxVhfAntSw(int index) { follow(2, index); }
void AntSwitchControl::setTxVhfAntSw(int index) { follow(3, index); }

void AntSwitchControl::rememberRx(int index)
{
    // Newest first, two at most. Repeating the newest entry must not push out the older one, which
    // selectRx needs for switching back: [1, 0] stays as it is for 1 and becomes [2, 1] for 2.
    if (!m_recent.isEmpty() && m_recent.first() == index)
        return;
    m_recent.prepend(index);
    while (m_recent.size() > 2)
        m_recent.removeLast();
}

int AntSwitchControl::selectRx(int index)
{
    int chosen = index;
    if (m_recent.isEmpty()) {
        m_recent.append(index);
    } else if (m_recent.size() == 1) {
        // With a single entry there is nothing to switch back to, so asking for it again just
        // selects it.
        if (m_recent.first() != index)
            m_recent.prepend(index);
    } else if (m_recent.first() == index) {
        // Asking for the current antenna again means going back to the previous one: with [2, 0],
        // index 2 returns 0 and leaves [0, 2], and a second call with 0 returns to 2.
        chosen = m_recent[1];
        m_recent.swapItemsAt(0, 1);
    } else {
        m_recent.prepend(index);
    }
    while (m_recent.size() > 2)
        m_recent.removeLast();
    // The history is already updated here, so when the combo box's signal reaches rememberRx the
    // chosen index is first and nothing is added twice.
    if (m_rxRange == Vhf)
        m_combo[2]->setCurrentIndex(chosen);
    else
        m_combo[0]->setCurrentIndex(chosen);
    return chosen;
}

int AntSwitchControl::checkedRx() const
{
    return m_group[m_rxRange == Vhf ? 2 : 0]->checkedId();
}

int AntSwitchControl::checkedTx() const
{
    return m_group[m_txRange == Vhf ? 3 : 1]->checkedId();
}

void AntSwitchControl::stepRx()
{
    if (m_rxRange == Hf) {
        const int next = checkedRx() + 1;
        // Wraps after the last antenna, A4 on HF and A2 on VHF below; the limits are one less than
        // the sizes in counts.
        setRxAntSw(next > 3 ? 0 : next);
    } else {
        const int next = checkedRx() + 1;
        setRxVhfAntSw(next > 1 ? 0 : next);
    }
}

void AntSwitchControl::onRxVhfMode(uint trx, bool state)
{
    if (trx != 0)
        return;
    // Only the visible range changes. Each pair keeps its own selection and no antenna signal is
    // emitted, so returning to a range shows its earlier choice.
    m_rxRange = state ? Vhf : Hf;
    m_combo[2]->setVisible(state);
    m_combo[0]->setVisible(!state);
    for (QAbstractButton* b : m_group[2]->buttons())
        b->setVisible(state);
    for (QAbstractButton* b : m_group[0]->buttons())
        b->setVisible(!state);
    m_rxLabel->setText(state ? QStringLiteral("VHF RX") : QStringLiteral("HF RX"));
}

void AntSwitchControl::onTxVhfMode(uint trx, bool state)
{
    if (trx != 0)
        return;
    m_txRange = state ? Vhf : Hf;
    m_combo[3]->setVisible(state);
    m_combo[1]->setVisible(!state);
    for (QAbstractButton* b : m_group[3]->buttons())
        b->setVisible(state);
    for (QAbstractButton* b : m_group[1]->buttons())
        b->setVisible(!state);
    m_txLabel->setText(state ? QStringLiteral("VHF TX") : QStringLiteral("HF TX"));
}

void AntSwitchControl::onRxAntEnable(int index, bool enable)
{
    // The list holds the HF receive buttons only, so the VHF ones are not affected.
    if (index >= 0 && index < m_rxButtons.size())
        m_rxButtons[index]->setEnabled(enable);
}

void AntSwitchControl::onTxHfEnableChanged(int index, bool state)
{
    auto* model = qobject_cast<QStandardItemModel*>(m_combo[1]->model());
    if (!model)
        return;
    for (int i = 0; i < model->rowCount(); ++i) {
        // A negative index applies the state to every HF transmit antenna; otherwise only the
        // matching row passes.
        if (index >= 0 && i != index)
            continue;
        const QModelIndex item = model->index(i, 0);
        // QStandardItem keeps its flags under the role just below Qt::UserRole, so writing 0 there
        // makes the entry neither selectable nor enabled in the drop-down list.
        model->setData(item, state ? selectableEnabled : 0, Qt::UserRole - 1);
        model->setData(item, state ? QColor(Qt::white) : QColor(Qt::gray), Qt::ForegroundRole);
        if (QAbstractButton* b = m_group[1]->button(i))
            b->setEnabled(state);
    }
}
