/*
 * Turns posted events with type numbers 2000 to 2186 into calls on the registered panel receivers.
 * customEvent() maps an event to a numbered item's press or release, to a Qt key sent through
 * SenderKeyToSystem, or to a direct state change. An item measures how long its key is held; its
 * release or its timer reports a short or long press, which dispatchFunction() passes on through
 * each(). Shift, RX2, swap, RIT and XIT states are kept here too, and their signals tell listeners
 * to read them again.
 */
#include "KeyControl.h"

#include "Clock.h"
#include "KnobControl.h"
#include "PanelReceiverAbstract.h"
#include "SenderKeyToSystem.h"

#include <QEvent>
#include <QTimerEvent>

namespace {

// Must stay above the highest item the ranges reach: {58, 12, 64} ends at 64 + 11 = 75, and
// press() and release() index m_items without a check.
constexpr int itemCount = 76;
constexpr int longPressMs = 800;
constexpr int repeatMs = 200;
constexpr int firstEvent = 2000;
constexpr int lastEvent = 2186;

// Event codes (type - 2000) that come in press/release pairs: 'pairs' keys from 'first' on,
// driving the items from 'item' on.
struct KeyRange
{
    int first;
    int pairs;
    int item;
};
constexpr KeyRange itemRanges[] = {
    {2, 28, 4},  {58, 12, 64}, {104, 1, 48}, {106, 1, 47}, {108, 6, 49},
    {120, 6, 32}, {132, 6, 41}, {158, 4, 55}, {166, 1, 0},  {168, 1, 1},
    {170, 5, 59}, {180, 1, 2},  {182, 1, 38}, {184, 1, 39},
};
// Pairs that inject a key-down / key-up of a Qt key ('item' is the first key's code).
constexpr KeyRange injectedRanges[] = {
    {82, 10, Qt::Key_0}, {102, 1, Qt::Key_Comma}, {144, 1, Qt::Key_Escape},
    {146, 1, Qt::Key_Delete}, {148, 1, Qt::Key_Backspace},
};

qint64 nowMs() { return vtr::currentClock().monotonicMs(); }

} // namespace

// Item

KeyControl::Item::Item(QObject* parent) : QObject(parent) { }

void KeyControl::Item::press()
{
    m_repeatCount = 0;
    m_pressed = true;
    m_pressMs = nowMs();
    m_intervalMs = longPressMs;
    m_dueMs = m_pressMs + longPressMs;
    m_scheduled = true;
    m_timer.start(longPressMs, Qt::PreciseTimer, this);
}

int KeyControl::Item::release()
{
    // Also the way out after step() has already reported the long press, so letting go of that key
    // adds no second action.
    if (!m_pressed)
        return NoAction;
    m_timer.stop();
    m_scheduled = false;
    m_pressed = false;
    // Exactly 800 ms still counts as short. A long result arises here when the release is handled
    // before an overdue timer event, or for an auto-repeat item, which stays pressed while it
    // ticks.
    return nowMs() - m_pressMs > longPressMs ? LongPress : ShortPress;
}

// Due times, not timer events, decide what runs: an early event only re-arms the timer for the
// rest, and a late one makes up the missed repeats in the loop.
void KeyControl::Item::tick()
{
    // A receiver called from timeout() may release the key: the loop then ends.
    while (m_scheduled && nowMs() >= m_dueMs)
        step();
    if (m_scheduled)
        m_timer.start(int(qMax<qint64>(0, m_dueMs - nowMs())), Qt::PreciseTimer, this);
}

void KeyControl::Item::step()
{
    if (!m_autoRepeat) {
        // The state is cleared before timeout() goes out, so a receiver that presses the item
        // again from there keeps its new timing.
        m_timer.stop();
        m_scheduled = false;
        m_pressed = false;
        emit timeout();
        return;
    }
    // The counter moves by 2 on the first two ticks, so the interval shortens at the third.
    if (++m_repeatCount > 3)
        m_intervalMs = repeatMs;
    else
        ++m_repeatCount;
    // Counted from the previous due time so that delays do not add up: a key held from 0 ticks at
    // 800, 1600, 2400, 2600 and 2800 ms. Moved on before the signal, because a receiver may press
    // the item again and set a new due time.
    m_dueMs += m_intervalMs;
    emit timeout();
}

void KeyControl::Item::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        tick();
    else
        QObject::timerEvent(event);
}

// KeyControl

KeyControl* KeyControl::instance()
{
    static KeyControl control;
    return &control;
}

KeyControl::KeyControl(QObject* parent) : QObject(parent)
{
    m_items.reserve(itemCount);
    for (int i = 0; i < itemCount; ++i) {
        Item* item = new Item;
        m_items.append(item);
        connect(item, &Item::timeout, this, &KeyControl::longFunction);
    }
    m_items[62]->setAutoRepeat(true);
    m_items[63]->setAutoRepeat(true);
    // Zooming repeats through these slots; longFunction() also runs on each tick, but
    // dispatchFunction() ignores a long press of 62 and 63.
    connect(m_items[62], &Item::timeout, this, &KeyControl::onZoomAdd);
    connect(m_items[63], &Item::timeout, this, &KeyControl::onZoomSub);
}

KeyControl::~KeyControl() { qDeleteAll(m_items); }

// Null and repeated registrations are dropped. The pointer is kept without ownership, so a
// receiver has to be removed before it is destroyed.
void KeyControl::addReceiver(PanelReceiverAbstract* receiver)
{
    if (receiver && !m_receivers.contains(receiver))
        m_receivers.append(receiver);
}

void KeyControl::removeReceiver(PanelReceiverAbstract* receiver) { m_receivers.removeAll(receiver); }

KeyControl::Item* KeyControl::item(int id) const
{
    return id >= 0 && id < m_items.size() ? m_items[id] : nullptr;
}

// Calls one operation on the receivers in registration order. Adding or removing a receiver during
// the pass takes effect from the next one, so a receiver removed midway may still be called.
template <typename... Args, typename... Values>
void KeyControl::each(void (PanelReceiverAbstract::*operation)(Args...), Values... values)
{
    // A shared copy: a receiver may remove itself while it is called.
    const QVector<PanelReceiverAbstract*> receivers = m_receivers;
    for (PanelReceiverAbstract* receiver : receivers)
        (receiver->*operation)(values...);
}

// Signals only on a real change, so two controls that mirror each other do not loop. The reference
// lets one helper serve single flags and array entries such as m_rit[tuned()].
void KeyControl::storeFlag(bool& flag, bool value, void (KeyControl::*changed)())
{
    if (flag == value)
        return;
    flag = value;
    emit(this->*changed)();
}

// Slots

void KeyControl::setShift(bool enable) { storeFlag(m_shift, enable, &KeyControl::shiftChanged); }
bool KeyControl::shift() { return m_shift; }

void KeyControl::setRx2Enable(bool enable)
{
    if (m_rx2Enable == enable)
        return;
    m_rx2Enable = enable;
    emit rx2EnableChanged();
    emit rx2EnableChanged(enable);
}
bool KeyControl::rx2Enable() { return m_rx2Enable; }

void KeyControl::setRx2Tune(bool enable)
{
    if (!m_rx2Enable && enable)
        return;
    // Signals go out even when the value is unchanged. swapAB(), rit() and xit() read the entry
    // picked by tuned(), so their listeners are told as well.
    m_rx2Tune = enable;
    emit rx2TuneChanged();
    emit swapABChanged();
    emit ritChanged();
    emit xitChanged();
}
bool KeyControl::rx2Tune() { return m_rx2Tune; }

void KeyControl::setSwapAB(bool enable)
{
    storeFlag(m_swapAB[tuned()], enable, &KeyControl::swapABChanged);
}
bool KeyControl::swapAB() { return m_swapAB[tuned()]; }
void KeyControl::setSwapDI(bool enable) { storeFlag(m_swapDI, enable, &KeyControl::swapDIChanged); }
bool KeyControl::swapDI() { return m_swapDI; }
void KeyControl::setRit(bool enable) { storeFlag(m_rit[tuned()], enable, &KeyControl::ritChanged); }
bool KeyControl::rit() { return m_rit[tuned()]; }
void KeyControl::setXit(bool enable) { storeFlag(m_xit[tuned()], enable, &KeyControl::xitChanged); }
bool KeyControl::xit() { return m_xit[tuned()]; }

// Writes one transceiver's entry whichever is tuned; indexes from 2 up are ignored, and rit()
// reads false for them. The signal carries no index.
void KeyControl::setRit(quint32 tranceiver, bool enable)
{
    if (tranceiver < 2)
        storeFlag(m_rit[tranceiver], enable, &KeyControl::ritChanged);
}
bool KeyControl::rit(quint32 tranceiver) { return tranceiver < 2 && m_rit[tranceiver]; }
void KeyControl::setXit(quint32 tranceiver, bool enable)
{
    if (tranceiver < 2)
        storeFlag(m_xit[tranceiver], enable, &KeyControl::xitChanged);
}
bool KeyControl::xit(quint32 tranceiver) { return tranceiver < 2 && m_xit[tranceiver]; }

void KeyControl::switchPlay(int tranceiver) { emit playChanged(quint32(tranceiver)); }
void KeyControl::switchPlayTx(int tranceiver) { emit playTxChanged(quint32(tranceiver)); }
void KeyControl::switchRec(int tranceiver) { emit recChanged(quint32(tranceiver)); }

void KeyControl::update()
{
    emit shiftChanged();
    emit rx2EnableChanged();
    emit rx2TuneChanged();
    emit swapABChanged();
    emit swapDIChanged();
    emit ritChanged();
    emit xitChanged();
}

void KeyControl::setShutDown() { emit shutDown(); }

void KeyControl::longFunction()
{
    const int id = m_items.indexOf(qobject_cast<Item*>(sender()));
    dispatchFunction(id, LongPress);
}

void KeyControl::onZoomAdd() { each(&PanelReceiverAbstract::zoomIn, tuned()); }
void KeyControl::onZoomSub() { each(&PanelReceiverAbstract::zoomOut, tuned()); }

// Events

void KeyControl::press(int id) { m_items[id]->press(); }
void KeyControl::release(int id) { dispatchFunction(id, m_items[id]->release()); }

void KeyControl::customEvent(QEvent* event)
{
    const int type = int(event->type());
    if (type < firstEvent || type > lastEvent)
        return;
    const int code = type - firstEvent;
    for (const KeyRange& r : itemRanges) {
        // Code 7 falls in {2, 28, 4}: offset 5, so item 4 + 5 / 2 = 6, and the odd offset makes it
        // a release.
        if (code >= r.first && code < r.first + 2 * r.pairs) {
            const int id = r.item + (code - r.first) / 2;
            if ((code - r.first) % 2 == 0)
                press(id);
            else
                release(id);
            return;
        }
    }
    for (const KeyRange& r : injectedRanges) {
        if (code >= r.first && code < r.first + 2 * r.pairs) {
            const int key = r.item + (code - r.first) / 2;
            if ((code - r.first) % 2 == 0)
                SenderKeyToSystem::instance()->pressKey(key);
            else
                SenderKeyToSystem::instance()->releaseKey(key);
            return;
        }
    }
    switch (code) {
    case 0:
        // Codes 0 and 152 have no release partner, so items 3 and 40 are dispatched at once as
        // short presses and never timed.
        dispatchFunction(3, ShortPress);
        break;
    case 150:
        setRx2Tune(!m_rx2Tune);
        break;
    case 152:
        dispatchFunction(40, ShortPress);
        break;
    case 154:
        m_swapAB[tuned()] = !m_swapAB[tuned()];
        emit swapABChanged();
        break;
    case 156:
        m_swapDI = !m_swapDI;
        emit swapDIChanged();
        break;
    case 186:
        setRx2Enable(!m_rx2Enable);
        break;
    default: // 1, 151, 153, 155 and 157
        break;
    }
}

// Functions

void KeyControl::dispatchFunction(int id, int mode)
{
    // The cast turns a negative id, such as the -1 longFunction() gets for an unknown sender, into
    // a huge number, so one comparison rejects both ends.
    if (uint(id) >= uint(itemCount) || mode == NoAction)
        return;
    using R = PanelReceiverAbstract;
    const bool isShort = mode == ShortPress;
    const quint32 t = tuned();
    if (id >= 11 && id <= 31) {
        // Long presses take the upper half of the index: item 15 sends 4 when short and 15 - 11 +
        // 21 = 25 when long.
        each(&R::numberedKey, isShort ? id - 11 : id - 11 + 21);
        return;
    }
    if (id >= 64 && id <= 74) {
        // Press length is ignored: a held key sends its index after 800 ms and nothing on release.
        each(&R::selectKey, t, id - 64);
        return;
    }
    switch (id) {
    case 0: isShort ? each(&R::function0, t) : each(&R::function0Long); break;
    case 1: isShort ? each(&R::function1, t) : each(&R::function1Long); break;
    case 2:
        if (isShort) {
            each(&R::function2);
        } else {
            m_shift = !m_shift;
            emit shiftChanged();
        }
        break;
    case 3: each(&R::function3, t); break;
    case 4: isShort ? each(&R::function4, t) : each(&R::function4Long); break;
    case 5: isShort ? each(&R::function5) : each(&R::function5Long); break;
    case 6: each(&R::function6); break;
    case 7: isShort ? each(&R::function7, t) : each(&R::function7Long, t); break;
    case 8: isShort ? each(&R::function8) : each(&R::function8Long); break;
    case 9: isShort ? each(&R::function9) : each(&R::function9Long); break;
    case 10: isShort ? each(&R::function10) : each(&R::function10Long); break;
    // Items 32 to 37 share one long operation without an index, so a receiver cannot tell from the
    // call which key was held.
    case 32: isShort ? each(&R::function32, t) : each(&R::function32To37Long); break;
    case 33: isShort ? each(&R::function33, t) : each(&R::function32To37Long); break;
    case 34: isShort ? each(&R::function34, t) : each(&R::function32To37Long); break;
    case 35: isShort ? each(&R::function35, t) : each(&R::function32To37Long); break;
    case 36: isShort ? each(&R::function36, t) : each(&R::function32To37Long); break;
    case 37: isShort ? each(&R::function37, t) : each(&R::function32To37Long); break;
    case 38:
        if (!isShort) {
            each(&R::function38Long, t);
        } else {
            // Receivers act first; the stored flag then follows the first one's answer. Emptiness
            // is tested after the call, since a receiver may have removed itself during it.
            each(&R::ritSwitch, t);
            if (!m_receivers.isEmpty())
                storeFlag(m_rit[t], m_receivers.first()->ritState(t), &KeyControl::ritChanged);
        }
        break;
    case 39:
        if (!isShort) {
            each(&R::function39Long, t);
        } else {
            each(&R::xitSwitch, t);
            if (!m_receivers.isEmpty())
                storeFlag(m_xit[t], m_receivers.first()->xitState(t), &KeyControl::xitChanged);
        }
        break;
    // Where only short presses count, holding past 800 ms does nothing at all, because the later
    // release reports no action.
    case 40: if (isShort) each(&R::function40, t); break;
    case 41: if (isShort) each(&R::function41, t); break;
    case 42: if (isShort) each(&R::function42, t); break;
    case 43: if (isShort) each(&R::function43, t); break;
    case 44: if (isShort) each(&R::function44, t); break;
    case 45: each(&R::function45, t); break;
    case 46: if (isShort) each(&R::function46, t); break;
    case 47: isShort ? emit playTxChanged(t) : emit playChanged(t); break;
    case 48: emit recChanged(t); break;
    case 49: isShort ? each(&R::function49) : each(&R::function49To50Long); break;
    case 50: isShort ? each(&R::function50) : each(&R::function49To50Long); break;
    case 51: isShort ? each(&R::function51, t) : each(&R::function51To52Long); break;
    case 52: isShort ? each(&R::function52, t) : each(&R::function51To52Long); break;
    case 53: each(&R::function53, t); break;
    case 54: each(&R::function54, t); break;
    case 55: isShort ? each(&R::function55) : each(&R::function55Long); break;
    case 56: isShort ? each(&R::function56, t) : each(&R::function56To57Long); break;
    case 57: isShort ? each(&R::function57) : each(&R::function56To57Long); break;
    case 58: each(&R::function58, t); break;
    case 59: each(&R::function59, t); break;
    case 60: each(&R::function60); break;
    case 61: KnobControl::instance()->switchStep(); break;
    // A quick tap zooms once on release; letting go after the repeats have begun adds no further
    // step.
    case 62: if (isShort) each(&R::zoomIn, t); break; // repeats come from the item's ticks
    case 63: if (isShort) each(&R::zoomOut, t); break;
    case 75:
        if (!isShort)
            each(&R::function75Long);
        else if (m_shift)
            SenderKeyToSystem::instance()->releaseKey(Qt::Key_Enter); // a key-up only
        else
            each(&R::function75);
        break;
    default:
        break;
    }
}
