/*
 * Shows a frequency in hertz as a row of digit items that can be changed in place, and keeps a
 * menu of recently held frequencies. Digit edits and setFreq meet in setDigits, which redraws the
 * digits and restarts a timer; once the value has rested for two seconds, addFreqToMenu stores the
 * panorama's state. Entries and menu actions are two lists kept in step, newest first, so an index
 * into one serves the other. Recalling an entry drives the panorama and does not touch the digits
 * here. Nothing is stored or recalled until a panorama is set.
 */
#include "Scale.h"

#include "CheckedConnect.h"
#include "FontManager.h"
#include "ScaleItem.h"
#include "ScalePanoramaAbstract.h"

#include <QAction>
#include <QActionGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSpacerItem>

#include <algorithm>
#include <cmath>

// The quick-memory button icons the style sheets name.
static void initScaleResources()
{
    // The macro must not expand inside a namespace, which is why this is a free function at global
    // scope. It matters when the resource comes from a static library, where the linker could
    // otherwise drop its registration.
    Q_INIT_RESOURCE(scale);
}

namespace {

// An index, not a count: the lists are trimmed before a new entry is prepended, so they grow to
// indexes 0 to 16.
constexpr int maxQuickMemIndex = 16;
constexpr double smallDigitScale = 0.67;

// Positions in m_buttons; they must follow the order of the table in init, which fills that list.
enum ButtonIndex { PrevButton = 0, ListButton = 1, NextButton = 2 };

// Hertz value of one step of a digit: index 0 is one hertz, index 3 gives 1000.
qint64 placeValue(int index)
{
    return qint64(std::pow(10.0, index));
}

} // namespace

Scale::Scale(QWidget* parent)
    : QWidget(parent)
    , m_font(font())
{
    m_font.setFamily(QStringLiteral("DS-Digital"));
    m_font.setPixelSize(37);
    initScaleResources();
    // Reads the pixel size from m_font and creates the items, so it comes after the font setup and
    // before setDigits.
    init();
    setDigits(0);
}

Scale::~Scale()
{
    // The menu and its actions have no parent.
    delete m_menu;
    // The action group is a child of the scale and still alive here, so each action can leave it
    // while being deleted.
    qDeleteAll(m_actions);
}

void Scale::init()
{
    const int size = m_font.pixelSize();
    const int smallSize = int(size * smallDigitScale);
    for (int i = 0; i < digitCount; ++i) {
        auto* item = new ScaleItem(ScaleItem::Digit);
        // Indexes 0 to 2, the hertz digits, are drawn smaller: at size 37 they get int(24.79) =
        // 24.
        item->setPixelSize(i < 3 ? smallSize : size);
        CHECKED_CONNECT(item, SIGNAL(changedNumber(int)), this, SLOT(updateNumber(int)));
        CHECKED_CONNECT(item, SIGNAL(emptyLowNumber()), this, SLOT(emptyLowNumber()));
        m_digits.append(item);
    }
    for (int i = 0; i < 2; ++i) {
        auto* item = new ScaleItem(ScaleItem::Point);
        item->setPixelSize(smallSize);
        m_points.append(item);
    }

    const struct
    {
        const char* name;
        const char* toolTip;
    } buttons[] = {{"ButtonQuickMemPrev", QT_TR_NOOP("Move to previous station.")},
                   {"ButtonQuickMemSw", QT_TR_NOOP("Quick memory list.")},
                   {"ButtonQuickMemNext", QT_TR_NOOP("Move to next station.")}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton;
        button->setObjectName(QLatin1String(b.name));
        button->setToolTip(tr(b.toolTip));
        m_buttons.append(button);
    }

    m_grid = new QGridLayout;
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(0);
    m_grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0, 2, 1);
    m_grid->addWidget(m_digits[8], 0, 2, 2, 1);
    m_grid->addWidget(m_digits[7], 0, 3, 2, 1);
    m_grid->addWidget(m_digits[6], 0, 4, 2, 1);
    m_grid->addWidget(m_points[1], 0, 5, 2, 1);
    m_grid->addWidget(m_digits[5], 0, 6, 2, 1);
    m_grid->addWidget(m_digits[4], 0, 7, 2, 1);
    m_grid->addWidget(m_digits[3], 0, 8, 2, 1);

    m_quickMemWidget = new QWidget;
    m_quickMemWidget->setObjectName(QStringLiteral("WidgetQuickMem"));
    auto* row = new QHBoxLayout(m_quickMemWidget);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(1);
    row->setContentsMargins(3, 3, 3, 3);
    for (QPushButton* button : qAsConst(m_buttons))
        row->addWidget(button);
    // The buttons sit in row 0 above the hertz digits in row 1 and share their columns. The larger
    // digits span both rows.
    m_grid->addWidget(m_quickMemWidget, 0, 9, 1, 6);

    m_grid->addWidget(m_points[0], 1, 9, 1, 1);
    m_grid->addWidget(m_digits[2], 1, 10, 1, 1);
    m_grid->addWidget(m_digits[1], 1, 11, 1, 1);
    m_grid->addWidget(m_digits[0], 1, 12, 1, 1);
    m_grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 15, 1, 1);
    m_grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 15, 2, 1);
    setLayout(m_grid);

    m_menu = new QMenu;
    m_buttons[ListButton]->setMenu(m_menu);
    m_menu->setFont(FontManager::instance()->fitFontHeight(m_menu->font()));

    m_actionGroup = new QActionGroup(this);
    // Exclusive, so checking one entry unchecks the last; checkedIndex relies on there being at
    // most one.
    m_actionGroup->setExclusive(true);
    CHECKED_CONNECT(m_actionGroup, SIGNAL(triggered(QAction*)), this, SLOT(changedCurrentMem(QAction*)));

    m_quickMemTimer.setInterval(2000);
    CHECKED_CONNECT(&m_quickMemTimer, SIGNAL(timeout()), this, SLOT(addFreqToMenu()));

    CHECKED_CONNECT(m_buttons[PrevButton], SIGNAL(clicked()), this, SLOT(quickMemPrev()));
    CHECKED_CONNECT(m_buttons[NextButton], SIGNAL(clicked()), this, SLOT(quickMemNext()));
}

void Scale::setDigitPixelSize(int size)
{
    m_requestedPixelSize = size;
    applyPixelSize(size);
    fitDigits();
}

// Width the visible items would take at a given size, worked out without changing them, so
// fitDigits can try sizes cheaply. It must mirror the grid built in init.
int Scale::neededWidth(int pixelSize) const
{
    const int smallSize = int(pixelSize * smallDigitScale);
    const int big = ScaleItem::widthFor(ScaleItem::Digit, pixelSize);
    const int small = ScaleItem::widthFor(ScaleItem::Digit, smallSize);
    const int point = ScaleItem::widthFor(ScaleItem::Point, smallSize);
    int width = point; // between megahertz and kilohertz
    // isHidden looks at the item's own state, so a digit still counts when only a parent window is
    // hidden.
    for (int i = 3; i < digitCount; ++i)
        width += m_digits[i]->isHidden() ? 0 : big;
    int hertz = 2 * small;
    if (!m_digits[0]->isHidden())
        hertz += small + point;
    const int quickMem = m_quickMemWidget->isHidden() ? 0 : m_quickMemWidget->minimumSizeHint().width();
    const QMargins margins = m_grid->contentsMargins();
    // The hertz digits and the button row are stacked, so the wider of the two counts, not their
    // sum.
    return width + std::max(hertz, quickMem) + margins.left() + margins.right();
}

QSize Scale::sizeHint() const
{
    // Uses the requested size rather than the current one, so digits that were shrunk to fit still
    // ask for the room to grow back.
    return {std::max(neededWidth(m_requestedPixelSize), QWidget::sizeHint().width()), QWidget::sizeHint().height()};
}

// The largest size up to the requested one whose items fit the scale's width. Before the scale
// is shown it has no width of its own yet.
void Scale::fitDigits()
{
    if (!isVisible())
        return;
    int size = m_requestedPixelSize;
    // Each search starts again from the requested size, so widening the scale enlarges the digits
    // too. Below 8 pixels it stops shrinking, even if the items still do not fit.
    while (size > 8 && neededWidth(size) > width())
        --size;
    if (size != m_font.pixelSize())
        applyPixelSize(size);
}

void Scale::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitDigits();
}

void Scale::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Earlier calls to fitDigits return at once while the scale is not visible, so the first real
    // fit happens here.
    fitDigits();
}

void Scale::applyPixelSize(int size)
{
    m_font.setPixelSize(size);
    const int smallSize = int(size * smallDigitScale);
    for (int i = 0; i < digitCount; ++i)
        m_digits[i]->setPixelSize(i < 3 ? smallSize : size);
    for (ScaleItem* point : qAsConst(m_points))
        point->setPixelSize(smallSize);
}

void Scale::setDigitsHeight(int offset)
{
    for (ScaleItem* item : qAsConst(m_digits)) {
        item->setBaselineOffset(offset);
        item->update();
    }
    for (ScaleItem* item : qAsConst(m_points)) {
        item->setBaselineOffset(offset);
        item->update();
    }
}

void Scale::setLock(bool state)
{
    m_lock = state;
    for (ScaleItem* item : qAsConst(m_digits)) {
        item->setLocked(state);
        item->update();
    }
}

void Scale::hideQuickMemory()
{
    m_quickMemWidget->hide();
    fitDigits();
}

void Scale::retranslate()
{
    m_buttons[PrevButton]->setToolTip(tr("Quick Memory. Go back to previous frequency"));
    m_buttons[ListButton]->setToolTip(tr("Quick Memory. Last 16 frequencies"));
    m_buttons[NextButton]->setToolTip(tr("Quick Memory. Go to next frequency"));
}

void Scale::setPanorama(ScalePanoramaAbstract* panorama)
{
    m_panorama = panorama;
}

// Takes effect at the next tuning step; the frequency already shown is not clamped again. The
// fraction is cut off.
void Scale::setFreqMin(double freq)
{
    m_minimum = qint64(freq);
}

void Scale::setFreqMax(double freq)
{
    m_maximum = qint64(freq);
}

qint64 Scale::clamped(qint64 value) const
{
    return qMax(qMin(value, m_maximum), m_minimum);
}

// Sets the frequency from code. Only changedFreq2 is emitted, whereas edits made on the digits
// emit changedFreq as well.
void Scale::setFreq(double freq)
{
    const qint64 value = clamped(qint64(freq));
    setDigits(value);
    emit changedFreq2(double(value));
}

void Scale::setDigits(qint64 value)
{
    m_frequency = value;
    // The top digit takes the whole quotient and the rest is split place by place. The constant is
    // the place value of index 8, so it has to change along with digitCount.
    m_placeDigits[digitCount - 1] = value / 100000000;
    qint64 rest = value % 100000000;
    for (int i = digitCount - 2; i >= 0; --i) {
        const qint64 place = placeValue(i);
        m_placeDigits[i] = rest / place;
        rest %= place;
    }
    // Going down from the top, lit stays true once a nonzero digit is met, which leaves leading
    // zeros unlit. For 7100000 indexes 8 and 7 are unlit, while 6 and below are lit, zeros
    // included.
    bool lit = false;
    for (int i = digitCount - 1; i >= 0; --i) {
        ScaleItem* item = m_digits[i];
        const int number = int(m_placeDigits[i]);
        lit = lit || number != 0;
        // Only the digits that change are drawn again.
        if (item->number() == number && item->isLit() == lit)
            continue;
        item->setNumber(number);
        item->setLit(lit);
        item->update();
    }
    // Starting a running timer begins its interval anew, so frequencies passed through while
    // tuning are not stored.
    m_quickMemTimer.start();
}

qint64 Scale::digitsValue() const
{
    qint64 value = 0;
    for (int i = 0; i < digitCount; ++i)
        value += m_digits[i]->number() * placeValue(i);
    return value;
}

// Gives -1 if the sender is not one of the digits, or if the slot was called directly and there is
// no sender.
int Scale::digitIndex(QObject* sender) const
{
    return m_digits.indexOf(qobject_cast<ScaleItem*>(sender));
}

void Scale::updateNumber(int num)
{
    const int index = digitIndex(sender());
    if (index < 0)
        return;
    // num is a signed change, not the new digit. Adding it to the whole value carries and borrows
    // across digits: index 3 with -1 turns 7100000 into 7099000. A result outside the range is
    // dropped, not clamped.
    const qint64 candidate = placeValue(index) * num + digitsValue();
    if (candidate < m_minimum || candidate > m_maximum)
        return;
    setDigits(candidate);
    emit changedFreq(double(candidate));
    emit changedFreq2(double(candidate));
}

void Scale::emptyLowNumber()
{
    const int index = digitIndex(sender());
    if (index < 0)
        return;
    // Clears the digits below the sender but not the sender itself: from index 3, 7123456 becomes
    // 7123000.
    for (int i = 0; i < index; ++i) {
        m_digits[i]->setNumber(0);
        m_digits[i]->update();
    }
    // Kept inside the tuning range, so the radio is never sent a frequency it cannot take.
    const qint64 value = clamped(digitsValue());
    setDigits(value);
    emit changedFreq(double(value));
    emit changedFreq2(double(value));
}

void Scale::changedCurrentMem(QAction* action)
{
    if (!m_panorama)
        return;
    const int index = m_actions.indexOf(action);
    if (index >= 0)
        recall(index);
}

void Scale::setEnableDec(bool state)
{
    m_enableDecimal = state;
    m_digits[0]->setVisible(state);
    m_points[0]->setVisible(state);
    m_digits[0]->setNumber(0);
    m_digits[0]->update();
    fitDigits();
}

void Scale::setEnableKT9(bool state)
{
    m_kt9 = state;
    m_digits[8]->setVisible(!state);
    fitDigits();
}

void Scale::addFreqToMenu()
{
    // The timer repeats by itself; stopping it gives one attempt for each rest, until setDigits
    // starts it again.
    m_quickMemTimer.stop();
    if (!m_panorama)
        return;
    const double centre = m_panorama->centerFreq();
    const double offset = m_panorama->spectState() ? 0.0 : m_panorama->filterAFreq();
    const double span = m_panorama->span();

    // The span is left out and the doubles are compared exactly, so a state that differs only in
    // span is not stored twice.
    const auto same = [&](const QuickMemEntry& e) { return e.centerFreq == centre && e.offset == offset; };
    if (!m_entries.isEmpty()) {
        const int k = checkedIndex();
        if (k >= 0) {
            // The checked entry is tested as well as the newest, so going back to an older entry
            // at the same centre and offset does not add it again at the top.
            if (same(m_entries.first()) || (k < m_entries.size() && same(m_entries[k])))
                return;
        } else if (same(m_entries.first())) {
            return;
        }
    }

    if (m_entries.size() > maxQuickMemIndex)
        m_entries.removeLast();
    if (m_actions.size() > maxQuickMemIndex) {
        QAction* dropped = m_actions.takeLast();
        m_actionGroup->removeAction(dropped);
        delete dropped;
    }

    const qint64 value = digitsValue();
    // Without the L flag the number is formatted in the C locale, so the split on a point works
    // under any user locale. 7100000 reads 7,100,000.0 Hz in an English one.
    const QString fraction = QString("%1").arg(double(value), 0, 'f', 1).split('.').value(1);
    const QString label = QString("%L1").arg(value, 0, 10) + '.' + fraction + QStringLiteral(" Hz");

    auto* action = new QAction(label, nullptr);
    action->setCheckable(true);
    m_entries.prepend({centre, offset, span});
    m_actions.prepend(action);
    m_actionGroup->addAction(action);
    // Done after joining the group, so that the group unchecks the previous entry. setChecked does
    // not emit triggered, so no recall follows.
    action->setChecked(true);

    // The menu appends, so it is rebuilt to put the newest on top. The actions are not owned by
    // the menu and survive the clear.
    m_menu->clear();
    m_menu->addActions(m_actions);
}

int Scale::checkedIndex() const
{
    QAction* checked = m_actionGroup->checkedAction();
    return checked ? m_actions.indexOf(checked) : -1;
}

// Callers must have checked m_panorama and pass a valid index.
void Scale::recall(int index)
{
    const QuickMemEntry& entry = m_entries[index];
    // When the present span is narrower than the stored one, the offset might lie outside it, so
    // the panorama is centred on the sum instead. Centre 7100000 with offset 40000 becomes centre
    // 7140000 with offset 0.
    if (m_panorama->span() >= entry.span) {
        m_panorama->setCenterFreq(entry.centerFreq, false);
        m_panorama->setFilterAFreq(entry.offset, false);
    } else {
        m_panorama->setCenterFreq(entry.centerFreq + entry.offset, false);
        m_panorama->setFilterAFreq(0, false);
    }
}

void Scale::quickMemPrev()
{
    const int k = checkedIndex();
    // Older entries have higher indexes. At the oldest, or with none checked, nothing happens;
    // there is no wrapping round.
    if (k < 0 || k >= m_actions.size() - 1)
        return;
    m_actions[k + 1]->setChecked(true);
    if (m_panorama)
        recall(k + 1);
}

void Scale::quickMemNext()
{
    const int k = checkedIndex();
    if (k < 1 || k >= m_actions.size())
        return;
    m_actions[k - 1]->setChecked(true);
    // Called explicitly because setChecked alone does not reach changedCurrentMem.
    if (m_panorama)
        recall(k - 1);
}
