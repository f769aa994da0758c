/*
 * Keeps a row of band buttons and a combo box on the same selection and announces each change
 * once. A button press goes through onButtonGroup and clickBand, which either asks for the next
 * stack entry or calls setBand; a combo box choice goes to setBand directly. Both user paths first
 * ask for scanning to stop, whereas a direct setBand call does not. setBand moves both controls
 * under the busy flag and then emits bandChanged.
 */
#include "BandWidget.h"

#include "CheckedConnect.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>

namespace {

// Sets a flag for the life of the scope, also when a handler throws.
class BusyScope
{
public:
    explicit BusyScope(bool& flag) : m_flag(flag) { m_flag = true; }
    // The flag is cleared rather than restored, so two scopes on one flag must not nest.
    ~BusyScope() { m_flag = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& m_flag;
};

} // namespace

BandWidget::BandWidget(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
    setObjectName(QStringLiteral("WidgetBand"));
    init();
    m_comboBox->hide();
}

BandWidget::~BandWidget()
{
    // The pointer is null if an adopting parent has already deleted the combo box; if it still has
    // a parent, that parent deletes it.
    if (m_comboBox && !m_comboBox->parent()) {
        m_comboBox->removeEventFilter(this);
        delete m_comboBox;
    }
}

void BandWidget::init()
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(1, 1, 1, 1);
    m_layout->setSpacing(1);

    m_comboBox = new QComboBox;
    m_comboBox->setObjectName(QStringLiteral("ComboBoxTrxBand"));
    m_comboBox->setMaxVisibleItems(100);
    m_comboBox->setLayoutDirection(Qt::RightToLeft);
    m_comboBox->installEventFilter(this);

    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);

    // buttonPressed comes before Qt checks the button on release, so checkedId() still names the
    // old band and setBand does the checking itself.
    CHECKED_CONNECT(m_group, SIGNAL(buttonPressed(int)), this, SLOT(onButtonGroup(int)));
    connectComboBox();
}

void BandWidget::connectComboBox()
{
    // The handle is kept so that setBands can cut this one link while it refills the box.
    m_comboConnection = connect(m_comboBox.data(), QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                                &BandWidget::onComboBoxIndex);
    vtr::checkConnection(bool(m_comboConnection), "CHECKED_CONNECT failed", Q_FUNC_INFO, __FILE__, __LINE__);
}

void BandWidget::onComboBoxIndex(int index)
{
    if (m_busy)
        return;
    emit stopScanningMode();
    setBand(index);
}

void BandWidget::setBands(QList<DeviceFunctionsAbstract::AmatureBand> bands)
{
    m_bands = std::move(bands);

    const QList<QAbstractButton*> old = m_group->buttons();
    for (QAbstractButton* button : old) {
        m_group->removeButton(button);
        button->setParent(nullptr);
        delete button;
    }
    if (m_bands.isEmpty())
        return;

    DeviceFunctionsAbstract::AmatureBand general;
    general.lower = 0;
    general.upper = 1000000000;
    general.name = QStringLiteral("GEN");
    // "GEN" comes last: with 11 bands in the list it gets id 11.
    m_bands.append(general);

    for (int i = 0; i < m_bands.size(); ++i) {
        auto* button = new QPushButton(m_bands.at(i).name, this);
        button->setCheckable(true);
        // The id equals the position in m_bands and in the combo box, so one index serves all
        // three.
        m_group->addButton(button, i);
    }
    m_group->button(0)->setChecked(true);
    for (int i = 0; i < m_bands.size(); ++i)
        m_layout->addWidget(m_group->button(i));

    // Clearing and filling move the current index; still connected, that would stop scanning and
    // announce bands nobody chose.
    disconnect(m_comboConnection);
    m_comboBox->clear();
    for (QAbstractButton* button : m_group->buttons())
        m_comboBox->addItem(button->text());
    m_comboBox->setCurrentIndex(m_group->checkedId());
    connectComboBox();
}

int BandWidget::checkedId() const
{
    return m_group->checkedId();
}

int BandWidget::lastButton() const
{
    return m_group->buttons().size() - 1;
}

void BandWidget::setBand(int index)
{
    // Before the first band list there is nothing to select.
    if (index < 0 || lastButton() < 0)
        return;
    // An index beyond the buttons selects the last one, "GEN": with ids 0 to 11, 20 becomes 11.
    index = std::min(index, lastButton());
    if (index == m_group->checkedId())
        return;
    {
        // The combo box signals at once, and the flag makes onComboBoxIndex ignore that echo. The
        // scope ends before bandChanged, so its handlers find the widget no longer busy.
        BusyScope busy(m_busy);
        m_comboBox->setCurrentIndex(index);
        m_group->button(index)->setChecked(true);
    }
    emit bandChanged(index);
}

void BandWidget::set4K(bool enable)
{
    Q_UNUSED(enable)
    for (int i = 0; i < m_comboBox->count(); ++i) {
        const QString text = m_comboBox->itemText(i);
        // The other text in between makes the item count as changed when its own text returns.
        m_comboBox->setItemText(i, QStringLiteral("  "));
        m_comboBox->setItemText(i, text);
    }
}

void BandWidget::clickBand(int index)
{
    if (lastButton() < 0)
        return;
    // A negative index becomes band 0 here, while setBand ignores it.
    index = std::clamp(index, 0, lastButton());
    if (index == m_comboBox->currentIndex())
        emit switchStack();
    else
        setBand(index);
}

void BandWidget::onButtonGroup(int index)
{
    if (m_busy)
        return;
    emit stopScanningMode();
    clickBand(index);
}

bool BandWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: a combo box being destroyed still sends events, and is no QComboBox then.
    if (event->type() == QEvent::MouseButtonPress && watched == m_comboBox) {
        const Qt::MouseButtons held = static_cast<QMouseEvent*>(event)->buttons();
        // The right button wins if both are held. The event is passed on either way, so the combo
        // box still handles the press.
        if (held & Qt::RightButton)
            emit switchStack();
        else if (held & Qt::MiddleButton)
            emit showBandsWindow();
    }
    return QWidget::eventFilter(watched, event);
}
