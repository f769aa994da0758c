/*
 * Encodes text into a queue of elements and plays that queue as timed key-down and key-up runs.
 * Senders append whole texts or messages under m_mutex and wake the timer; each tick uses up one
 * tick of the front run and expands further elements only when no run is left. Speed and callsign
 * markers travel in the same queue, so they act exactly when playback reaches them. The end marker
 * also drives callsign repeats and lets a waiting message in, and an empty queue ends the
 * transmission and restores the base speed.
 */
#include "CwStateMachine.h"

#include <QDebug>

#include <algorithm>

namespace Korvane {

namespace {

// Dots and dashes of the characters that have a code of their own.
const char* morseOf(char c)
{
    static const char* const letters[26] = {
        ".-",   "-...", "-.-.", "-..",  ".",    "..-.", "--.",  "....", "..",   ".---", "-.-",  ".-..", "--",
        "-.",   "---",  ".--.", "--.-", ".-.",  "...",  "-",    "..-",  "...-", ".--",  "-..-", "-.--", "--.."};
    static const char* const digits[10] = {"-----", ".----", "..---", "...--", "....-",
                                           ".....", "-....", "--...", "---..", "----."};
    if (c >= 'A' && c <= 'Z')
        return letters[c - 'A'];
    if (c >= '0' && c <= '9')
        return digits[c - '0'];
    switch (c) {
    case '"': return ".-..-.";
    case '!': return "--..--";
    case ',': return ".-.-.-";
    case '/': return "-..-.";
    case ':': return "---...";
    case ';': return "-.-.-.";
    case '?': return "..--..";
    case '@': return ".--.-.";
    default: return nullptr;
    }
}

std::uint64_t percentOf(unsigned percent, int dotLength)
{
    // Fractions of a tick are cut off: 65 percent of a 34 ms dot is 22.1 and becomes 22.
    const double ticks = percent * 0.01 * dotLength;
    return ticks > 0.0 ? static_cast<std::uint64_t>(ticks) : 0;
}

unsigned limitedPercent(uint value, unsigned low, unsigned high)
{
    return std::max(low, std::min<unsigned>(value, high));
}

} // namespace

CwStateMachine::CwStateMachine(HighResTimer* timer)
    : QObject(nullptr)
{
    m_scratch.reserve(200);
    m_kept.reserve(200);
    setEffectiveSpeed(m_effectiveSpeed.load());
    if (!timer)
        timer = HighResTimer::instance();
    m_timer = timer;
    // The callback captures this, so the destructor has to remove it. Its result tells the timer
    // whether further ticks are needed.
    m_tickId = timer->addOnDemandCallback([this] { return process(); });
}

CwStateMachine::~CwStateMachine()
{
    m_open.store(false);
    // The program's timer may already be gone when a long-lived owner lets go of the sender.
    if (m_timer)
        m_timer->removeCallback(m_tickId);
}

void CwStateMachine::open()
{
    m_open.store(true);
    // Elements may already be queued, left from before close() or added by sendMessage(), which
    // accepts messages while closed.
    wakeTimer();
}

void CwStateMachine::wakeTimer()
{
    if (HighResTimer* timer = m_timer)
        timer->wake();
}

void CwStateMachine::close()
{
    // Cleared before the lock is taken, so a tick waiting for the lock sees it on its second check
    // and cannot key down after the release below. A repeated close() does nothing.
    if (!m_open.exchange(false))
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_lastKey) {
        // The radio and the sidetones follow keyer(): leaving them keyed would hold the carrier.
        m_lastKey = 0;
        emit keyer(false);
    }
}

void CwStateMachine::setCurrentTrx(uint value)
{
    m_currentTrx.store(static_cast<int>(value));
}

int CwStateMachine::limitedSpeed(long long wpm)
{
    return static_cast<int>(std::max(1LL, std::min(wpm, 60LL)));
}

void CwStateMachine::setEffectiveSpeed(int wpm)
{
    m_effectiveSpeed.store(wpm);
    // Whole milliseconds: 30 wpm gives 40, 35 gives 34. The speed must not be zero; callers pass a
    // value limited to 1..60 or the initial 30.
    m_dotLength.store(1200 / wpm);
}

void CwStateMachine::setWpm(uint value)
{
    if (value == static_cast<uint>(m_baseSpeed.load()))
        return;
    // The lock keeps base, offset and effective speed consistent with a speed marker being handled
    // in process(). Elements still queued take the new speed, as their length is computed only
    // when they are expanded.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_baseSpeed.store(static_cast<int>(std::max(1u, std::min(value, 60u))));
    setEffectiveSpeed(limitedSpeed(static_cast<long long>(m_baseSpeed.load()) + m_speedOffset.load()));
}

void CwStateMachine::setMakrosSpeedUp(uint wpm)
{
    setEffectiveSpeed(limitedSpeed(static_cast<long long>(m_effectiveSpeed.load()) + m_speedOffset.load() + wpm));
}

void CwStateMachine::setMakrosSpeedDown(uint wpm)
{
    setEffectiveSpeed(limitedSpeed(static_cast<long long>(m_effectiveSpeed.load()) + m_speedOffset.load()
                                   - static_cast<long long>(wpm)));
}

void CwStateMachine::setDotLength(uint dot_procent)
{
    m_dotPercent.store(limitedPercent(dot_procent, 60, 140));
}

void CwStateMachine::setDashLength(uint dot_procent)
{
    m_dashPercent.store(limitedPercent(dot_procent, 200, 500));
}

void CwStateMachine::setSymbolPause(uint dot_procent)
{
    m_symbolPercent.store(limitedPercent(dot_procent, 60, 140));
}

void CwStateMachine::setCharPause(uint dot_procent)
{
    m_charPercent.store(limitedPercent(dot_procent, 200, 500));
}

void CwStateMachine::setDelayBefore(uint ms)
{
    // 40 ms are added to the request, so 10 gives 50 and 0 gives 40. Near the top of the range the
    // sum would wrap to a tiny delay, so it stays at the maximum instead.
    m_leadIn.store(ms <= ~0u - 40 ? ms + 40 : ~0u);
}

// ---- encoding -----------------------------------------------------------------------------------

void CwStateMachine::encodeChar(QChar c, std::vector<int>& out, bool& joined)
{
    // Markers return without a pause of their own. A space adds a symbol pause and then the
    // character pause at the end; with the preceding character's pause that makes 300 + 100 + 300
    // percent, a word gap of seven dots at the default settings. A character without a code adds
    // only the closing pause.
    const char16_t u = c.toUpper().unicode();
    switch (u) {
    case u'|': joined = !joined; return;
    case u'#': out.push_back(CallsignEnd); return;
    case u'%': out.push_back(CallsignStart); return;
    case u'<': out.push_back(SpeedDown); return;
    case u'>': out.push_back(SpeedUp); return;
    case u'$': out.push_back(Filler); return;
    case u' ': out.push_back(SymbolPause); break;
    default:
        if (const char* code = u < 128 ? morseOf(static_cast<char>(u)) : nullptr) {
            for (const char* p = code; *p; ++p) {
                if (p != code)
                    out.push_back(SymbolPause);
                out.push_back(*p == '.' ? Dot : Dash);
            }
        }
        break;
    }
    // Between vertical bars the characters are separated like the symbols of one character, which
    // runs them together into one sign.
    out.push_back(joined ? SymbolPause : CharPause);
}

void CwStateMachine::encodeText(const QString& text, std::vector<int>& out, bool& joined)
{
    for (const QChar c : text)
        encodeChar(c, out, joined);
}

void CwStateMachine::appendLeadInIfIdle()
{
    const unsigned leadIn = m_leadIn.load();
    // Goes into the key stream, which process() empties before it touches the elements, so the
    // delay precedes the first one.
    if (m_idle.load() && leadIn != 0)
        m_keyStream.push_back(Run{0, leadIn});
}

bool CwStateMachine::send(QString text)
{
    if (text.isEmpty() || !m_open.load())
        return false;
    // A local vector, since m_scratch may be used only with the lock held. The joined state is
    // also a copy and is written back only once the text is accepted.
    std::vector<int> encoded;
    bool joined = m_joined.load();
    encodeText(text, encoded, joined);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!fits(encoded.size())) {
        qWarning() << "CW text of" << encoded.size() << "elements refused: the queue holds" << m_elements.size()
                   << "of" << maxElements;
        return false;
    }
    appendLeadInIfIdle();
    m_elements.insert(m_elements.end(), encoded.begin(), encoded.end());
    m_joined.store(joined);
    wakeTimer();
    return true;
}

bool CwStateMachine::composeMessage(const Message& message)
{
    QString callsign = message.callsign;
    int repeat = m_repeat;
    // A suffix gives the total number of times the callsign is keyed: "CALL$3" splits into CALL
    // and 3, leaving two repeats after the first pass. The repeats are limited to 6, and a suffix
    // that is not a number gives none.
    if (callsign.contains(QLatin1Char('$'))) {
        const QStringList parts = callsign.split(QLatin1Char('$'), Qt::SkipEmptyParts);
        callsign = parts.value(0);
        bool ok = false;
        const int n = parts.isEmpty() ? 0 : parts.last().toInt(&ok);
        repeat = ok ? std::max(0, std::min(n - 1, 6)) : 0;
    }
    const QString before = message.before == QLatin1String("_") ? QString() : message.before;

    m_scratch.clear();
    bool joined = m_joined.load();
    encodeText(before + QLatin1Char('%') + callsign + QLatin1Char('#') + message.after, m_scratch, joined);
    // Checked before any member but the scratch buffer changes, so a refused message leaves the
    // callsign and repeats of the current one intact.
    if (!fits(m_scratch.size())) {
        qWarning() << "CW message for" << callsign << "refused: the queue holds" << m_elements.size() << "of"
                   << maxElements << "elements";
        return false;
    }
    m_callsign = callsign;
    m_repeat = repeat;
    appendLeadInIfIdle();
    m_elements.insert(m_elements.end(), m_scratch.begin(), m_scratch.end());
    m_joined.store(joined);
    wakeTimer();
    return true;
}

bool CwStateMachine::sendMessage(QString before, QString callsign, QString after)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An end marker in the queue means a callsign is still to be finished. There is only one
    // m_callsign and one m_repeat, so a second message must wait until process() has passed that
    // marker.
    if (std::find(m_elements.begin(), m_elements.end(), int(CallsignEnd)) != m_elements.end()) {
        if (m_waiting.size() >= maxWaitingMessages) {
            qWarning() << "CW message for" << callsign << "refused:" << maxWaitingMessages << "already wait";
            return false;
        }
        m_waiting.push_back(Message{before, callsign, after});
        return true;
    }
    return composeMessage(Message{before, callsign, after});
}

void CwStateMachine::insertCallsign(QString text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Without an end marker there is no callsign to correct, and with the marker in front all its
    // characters have already been expanded.
    const auto end = std::find(m_elements.begin(), m_elements.end(), int(CallsignEnd));
    if (end == m_elements.end() || end == m_elements.begin())
        return;
    const auto start = std::find(m_elements.begin(), end, int(CallsignStart));
    const bool started = start == end; // the start marker is gone once the callsign has begun
    // Each plain character ends in one character pause, so the pauses left before the end marker
    // tell how many characters are left. With CALL and two pauses left, the third character is
    // being keyed: one is subtracted, 4 - 1 = 3 count as keyed, and a correction to CAXX becomes
    // CAL + X.
    long long pauses = std::count(started ? m_elements.begin() : start, end, int(CharPause));
    if (started && pauses > 0)
        --pauses; // the character being keyed counts as keyed
    const int keyed = static_cast<int>(std::max(0LL, std::min<long long>(m_callsign.size() - pauses, m_callsign.size())));
    // Characters already on the air cannot be taken back, so they stay even where the new text
    // differs or is shorter.
    const QString corrected = m_callsign.left(keyed) + (text.size() > keyed ? text.mid(keyed) : QString());

    // Everything up to 'cut' stays; then the new characters, then the callsign end and what follows.
    std::size_t cut = 0;
    m_scratch.clear();
    bool joined = m_joined.load();
    if (!started) {
        // Nothing is keyed yet: keep the start marker and encode the whole callsign again behind
        // it.
        cut = static_cast<std::size_t>(start - m_elements.begin()) + 1;
        encodeText(corrected, m_scratch, joined);
    } else {
        const auto pause = std::find(m_elements.begin(), m_elements.end(), int(CharPause));
        // Cut behind the next character pause, so the character being keyed is finished intact,
        // including its gap.
        cut = pause == m_elements.end() ? 0 : static_cast<std::size_t>(pause - m_elements.begin()) + 1;
        encodeText(corrected.mid(keyed), m_scratch, joined);
    }
    const std::size_t endIndex = static_cast<std::size_t>(end - m_elements.begin());
    const std::size_t keptCount = m_elements.size() - endIndex;
    if (cut + m_scratch.size() + keptCount > maxElements) {
        qWarning() << "CW callsign correction" << text << "refused: it would pass" << maxElements << "elements";
        return;
    }
    // The end marker and the text behind it are copied aside first, because the erase below
    // removes them together with the old characters.
    m_kept.assign(m_elements.begin() + static_cast<std::ptrdiff_t>(endIndex), m_elements.end());
    m_elements.erase(m_elements.begin() + static_cast<std::ptrdiff_t>(cut), m_elements.end());
    m_elements.insert(m_elements.end(), m_scratch.begin(), m_scratch.end());
    m_elements.insert(m_elements.end(), m_kept.begin(), m_kept.end());
    m_joined.store(joined);
    // The end signal and any repeats use the corrected callsign.
    m_callsign = corrected;
}

void CwStateMachine::terminate()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_elements.clear();
    m_keyStream.clear();
    // One key-up tick makes process() release a key that is down. It also clears the idle state,
    // so the following tick finds nothing left and reports the finish.
    m_keyStream.push_back(Run{0, 1});
    wakeTimer();
}

// ---- the tick -----------------------------------------------------------------------------------

void CwStateMachine::elementToKeying(int element)
{
    const int dotLength = m_dotLength.load();
    std::uint64_t ticks = 0;
    switch (element) {
    case Dash: ticks = percentOf(m_dashPercent.load(), dotLength); break;
    case Dot: ticks = percentOf(m_dotPercent.load(), dotLength); break;
    case SymbolPause: ticks = percentOf(m_symbolPercent.load(), dotLength); break;
    case CharPause:
    case Filler: ticks = percentOf(m_charPercent.load(), dotLength); break;
    default: return;
    }
    // A run of zero ticks must not be queued: process() decrements before it compares with zero,
    // so the unsigned count would wrap and the run would practically never end. At 30 wpm and 300
    // percent a dash becomes 120 ticks.
    if (ticks)
        m_keyStream.push_back(Run{static_cast<std::uint8_t>(element == Dash || element == Dot), ticks});
}

void CwStateMachine::onProcess()
{
    process();
}

// Under the lock, a tick that finds nothing to do reports it before send() can queue more, and
// send() wakes the timer after it queued.
bool CwStateMachine::process()
{
    if (!m_open.load())
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_open.load()) // closed while this tick waited for the lock
        return false;
    // Loops until a run is ready, so markers take no time of their own and add no gap to the
    // keying.
    while (m_keyStream.empty()) {
        if (m_elements.empty()) {
            onFinish();
            return false;
        }
        const int element = m_elements.front();
        switch (element) {
        case SpeedUp:
        case SpeedDown:
            // The offset itself is not limited, only the resulting speed. Base 58 plus 5 plays at
            // 60, and the opposite marker still leads back to exactly 58.
            m_speedOffset.fetch_add(element == SpeedUp ? 5 : -5);
            setEffectiveSpeed(limitedSpeed(static_cast<long long>(m_baseSpeed.load()) + m_speedOffset.load()));
            m_elements.pop_front();
            break;
        case CallsignStart:
            // Removing the marker is what tells insertCallsign() that the callsign has begun.
            m_elements.pop_front();
            m_joined.store(false);
            break;
        case CallsignEnd: {
            emit endCallsign(QString(m_callsign));
            bool repeated = false;
            if (m_repeat > 0) {
                m_scratch.clear();
                bool joined = m_joined.load();
                // The repeat is put in front of the end marker, which stays queued and is met
                // again after it. Each pass thus emits endCallsign() and uses up one repeat; the
                // leading space gives the word gap.
                encodeText(QLatin1Char(' ') + m_callsign, m_scratch, joined);
                if (fits(m_scratch.size())) {
                    --m_repeat;
                    m_elements.insert(m_elements.begin(), m_scratch.begin(), m_scratch.end());
                    repeated = true;
                } else {
                    qWarning() << "CW callsign repeats of" << m_callsign << "dropped: the queue is full";
                    m_repeat = 0;
                }
            }
            if (!repeated) {
                m_elements.pop_front();
                if (!m_waiting.empty()) {
                    const Message next = m_waiting.front();
                    m_waiting.pop_front();
                    // The lock is already held, as composeMessage() requires. The message is
                    // appended behind whatever text still follows the finished callsign.
                    composeMessage(next);
                }
            }
            m_joined.store(false);
            break;
        }
        default:
            elementToKeying(element);
            m_elements.pop_front();
            break;
        }
    }

    m_idle.store(false);
    Run& run = m_keyStream.front();
    // Neighbouring runs with the same state produce no signal. An E at 30 wpm and default settings
    // is 40 ticks down and 120 up: keyer(true) comes with its first tick and keyer(false) with the
    // 41st.
    if (run.down != m_lastKey) {
        m_lastKey = run.down;
        emit keyer(run.down != 0);
    }
    if (--run.ticks == 0)
        m_keyStream.pop_front();
    return true;
}

void CwStateMachine::onFinish()
{
    // Only the first empty tick after a transmission gets past this, so finish() is emitted once
    // for it.
    if (m_idle.load())
        return;
    m_callsign.clear();
    m_idle.store(true);
    m_joined.store(false);
    // The number serves one transmission: unless it is set again, the next one reports -1.
    const int trx = m_currentTrx.exchange(-1);
    // Speed markers left unbalanced in a text end with the transmission, as the speed returns to
    // the base value.
    m_speedOffset.store(0);
    setEffectiveSpeed(limitedSpeed(m_baseSpeed.load()));
    emit finish(trx);
}

} // namespace Korvane
