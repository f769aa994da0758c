/*
 * Turns readings written by other threads into Qt signals on the GUI thread and shows the supply
 * values in labels. A setter stores the reading in m_readings, then wakes the timer if it sleeps.
 * Each tick collects the changes, smooths voltage and current, emits the signals and counts quiet
 * ticks until the timer may stop. The voltage, current and temperature signals also lead back to
 * this object's show methods, which write the label texts. Timer, averaging windows and labels
 * belong to the GUI thread; m_asleep is the link between it and the writers.
 */
#include "SensorsControl.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimerEvent>
#include <QWidget>

namespace {

constexpr int tickMs = 16;

QString oneDecimal(float value) { return QStringLiteral("%1").arg(double(value), 0, 'f', 1); }

QLabel* makeLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setVisible(false);
    return label;
}

} // namespace

// Writes into a ring of N slots. Until the ring is full, only the slots filled so far count: 12
// and then 14 give means of 12 and 13. The sum is rebuilt on each call, so rounding errors do not
// pile up.
template <std::size_t N> float SensorsControl::MovingMean<N>::push(float v)
{
    values[next] = v;
    next = (next + 1) % N;
    if (count < N)
        ++count;
    float sum = 0.0f;
    for (std::size_t k = 0; k < count; ++k)
        sum += values[k];
    return sum / float(count);
}

SensorsControl* SensorsControl::instance()
{
    static SensorsControl object;
    return &object;
}

SensorsControl::SensorsControl()
{
    // Widgets need the application object, so the first call of instance() must come after its
    // creation.
    m_readout = new QWidget;
    auto* layout = new QHBoxLayout(m_readout);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    m_labelU = makeLabel(m_readout, "LabelUpit");
    m_labelU->setMinimumWidth(60);
    m_labelI = makeLabel(m_readout, "LabelIpit");
    m_labelI->setMinimumWidth(50);
    m_labelThermometerIcon = makeLabel(m_readout, "LabelTermometrIcon");
    m_labelThermometerIcon->setScaledContents(true);
    m_labelThermometer = makeLabel(m_readout, "LabelTermometr");
    layout->addWidget(m_labelU);
    layout->addSpacing(10);
    layout->addWidget(m_labelI);
    layout->addSpacing(10);
    layout->addWidget(m_labelThermometerIcon);
    layout->addWidget(m_labelThermometer);

    m_timer.start(tickMs, this);
    // Sender and receiver live in the same thread, so the label text is set before the emit in
    // tick returns.
    connect(this, &SensorsAbstract::uChanged, this, &SensorsControl::showUpit);
    connect(this, &SensorsAbstract::iChanged, this, &SensorsControl::showIpit);
    connect(this, &SensorsAbstract::temperatureChanged, this, &SensorsControl::showTemperature);
}

// m_readout is null if the window has already deleted it, and deleting null does nothing.
SensorsControl::~SensorsControl()
{
    // The program's object outlives the application object; widgets cannot be destroyed then.
    if (QCoreApplication::instance())
        delete m_readout.data();
}

// The reading is stored before the sleep mark is tested, an order the other setters share.
// Reversed, the timer could fall asleep between the two steps and leave the reading unannounced
// until another write.
void SensorsControl::setRxAdc(uint receiver, float re, float im)
{
    m_readings.setRxAdc(receiver, re, im);
    wakeIfAsleep();
}
void SensorsControl::rxAdc(uint receiver, float& re, float& im) const
{
    m_readings.rxAdc(receiver, re, im);
}
void SensorsControl::setRxDbm(uint receiver, uint channel, float value)
{
    m_readings.setRxDbm(receiver, channel, value);
    wakeIfAsleep();
}
float SensorsControl::rxDbm(uint receiver, uint channel) const
{
    return m_readings.rxDbm(receiver, channel);
}
void SensorsControl::setPowerRms(float value)
{
    m_readings.setPowerRms(value);
    wakeIfAsleep();
}
float SensorsControl::powerRms() const { return m_readings.powerRms(); }
void SensorsControl::setPowerPeak(float value)
{
    m_readings.setPowerPeak(value);
    wakeIfAsleep();
}
float SensorsControl::powerPeak() const { return m_readings.powerPeak(); }
void SensorsControl::setSwr(float value)
{
    m_readings.setSwr(value);
    wakeIfAsleep();
}
float SensorsControl::swr() const { return m_readings.swr(); }
void SensorsControl::setU(float value)
{
    m_readings.setU(value);
    wakeIfAsleep();
}
float SensorsControl::u() const { return m_readings.u(); }
void SensorsControl::setI(float value)
{
    m_readings.setI(value);
    wakeIfAsleep();
}
float SensorsControl::i() const { return m_readings.i(); }
void SensorsControl::setTemperature(float value)
{
    m_readings.setTemperature(value);
    wakeIfAsleep();
}
float SensorsControl::temperature() const { return m_readings.temperature(); }
void SensorsControl::setWfmStereo(uint receiver, bool state)
{
    m_readings.setWfmStereo(receiver, state);
    wakeIfAsleep();
}
bool SensorsControl::wfmStereo(uint receiver) const { return m_readings.wfmStereo(receiver); }
bool SensorsControl::enableU() const { return m_readings.shown(SensorReadings::Readout::U); }
bool SensorsControl::enableI() const { return m_readings.shown(SensorReadings::Readout::I); }
bool SensorsControl::enableTemperature() const
{
    return m_readings.shown(SensorReadings::Readout::Temperature);
}
void SensorsControl::setSwrCoeff(float value)
{
    m_readings.setSwrOffset(value);
    wakeIfAsleep();
}

void SensorsControl::setEnableU(bool state)
{
    m_readings.setShown(SensorReadings::Readout::U, state);
    // The means advance by one value per tick even without new readings, so a read-out just
    // switched on needs a running timer.
    startTicks();
    if (m_labelU)
        m_labelU->setVisible(state);
}

void SensorsControl::setEnableI(bool state)
{
    m_readings.setShown(SensorReadings::Readout::I, state);
    startTicks();
    if (m_labelI)
        m_labelI->setVisible(state);
}

void SensorsControl::setEnableTemperature(bool state)
{
    m_readings.setShown(SensorReadings::Readout::Temperature, state);
    if (m_labelThermometer)
        m_labelThermometer->setVisible(state);
    if (m_labelThermometerIcon)
        m_labelThermometerIcon->setVisible(state);
    // Temperature is otherwise announced only when it changes; repeating the last announced value
    // fills the label at once.
    emit temperatureChanged(m_readings.temperatureSent());
}

void SensorsControl::stopTimer()
{
    // startTicks checks this flag, so a wake-up already in the queue cannot restart the timer.
    // Clearing the sleep mark keeps later writers from queueing more.
    m_stopped = true;
    m_asleep.store(false, std::memory_order_seq_cst);
    m_timer.stop();
}

void SensorsControl::wakeIfAsleep()
{
    // The load keeps the usual case, a running timer, cheap. If several writers see the mark, only
    // the one whose exchange returns true queues the call. It is queued because a timer has to be
    // started in its object's own thread.
    if (m_asleep.load(std::memory_order_seq_cst) && m_asleep.exchange(false, std::memory_order_seq_cst))
        QMetaObject::invokeMethod(this, [this] { startTicks(); }, Qt::QueuedConnection);
}

void SensorsControl::startTicks()
{
    // Also restarts the quiet count, so the timer runs through a full quiet spell before it may
    // sleep again.
    m_asleep.store(false, std::memory_order_seq_cst);
    m_quietTicks = 0;
    if (!m_stopped && !m_timer.isActive())
        m_timer.start(tickMs, this);
}

void SensorsControl::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        tick();
    else
        SensorsAbstract::timerEvent(event);
}

void SensorsControl::clearReadings()
{
    // The start values are read from a new object, so they are defined in one place. They go in
    // through the setters, which leave the sent copies alone, so the next collect sees the
    // difference. The SWR offset and the shown flags keep their settings.
    const SensorReadings fresh;
    for (uint r = 0; r < SensorReadings::receivers; ++r) {
        float re = 0.0f, im = 0.0f;
        fresh.rxAdc(r, re, im);
        m_readings.setRxAdc(r, re, im);
        m_readings.setWfmStereo(r, fresh.wfmStereo(r));
        for (uint c = 0; c < SensorReadings::channels; ++c)
            m_readings.setRxDbm(r, c, fresh.rxDbm(r, c));
    }
    m_readings.setPowerRms(fresh.powerRms());
    m_readings.setPowerPeak(fresh.powerPeak());
    m_readings.setSwr(fresh.swr());
    m_readings.setU(fresh.u());
    m_readings.setI(fresh.i());
    m_readings.setTemperature(fresh.temperature());
    // The supply read-outs show their means: the old readings must not linger in them.
    m_uWindow = {};
    m_iWindow = {};
    wakeIfAsleep();
}

void SensorsControl::tick()
{
    SensorReadings::Update& up = m_update;
    m_readings.collect(up);

    // Emitted outside the lock: receivers may call back into the object.
    if (up.rms)
        emit powerRmsChanged(up.rmsValue);
    if (up.peak)
        emit powerPeakChanged(up.peakValue);
    if (up.swr)
        emit powerSwrChanged(up.swrValue);
    // Decides whether the timer may sleep, not what is emitted. The means are emitted on every
    // tick while shown, so they count as news only when they differ from the last one. After a
    // step from 12 to 13 V the mean of 8 moves to 12.125 and reaches 13 on the eighth tick.
    bool news = up.rms || up.peak || up.swr || up.temperature;
    if (up.uShown) {
        const float mean = m_uWindow.push(up.uValue);
        news = news || mean != m_lastU;
        m_lastU = mean;
        emit uChanged(mean);
    }
    if (up.iShown) {
        const float mean = m_iWindow.push(up.iValue);
        news = news || mean != m_lastI;
        m_lastI = mean;
        emit iChanged(mean);
    }
    if (up.temperature)
        emit temperatureChanged(up.temperatureValue);
    for (uint r = 0; r < SensorReadings::receivers; ++r) {
        if (up.adc[r]) {
            // collect repeats a pair with a non-zero imaginary part on every tick; without this
            // comparison such repeats would keep the timer awake for good.
            news = news || up.adcRe[r] != m_lastAdcRe[r] || up.adcIm[r] != m_lastAdcIm[r];
            m_lastAdcRe[r] = up.adcRe[r];
            m_lastAdcIm[r] = up.adcIm[r];
            emit rxAdcChanged(r, up.adcRe[r], up.adcIm[r]);
        }
        if (up.stereo[r]) {
            news = true;
            emit wfmStereoChanged(r, up.stereoValue[r]);
        }
        for (uint c = 0; c < SensorReadings::channels; ++c) {
            if (up.dbm[r][c]) {
                news = true;
                emit rxDbmChanged(r, c, up.dbmValue[r][c]);
            }
        }
    }

    // Repeats only, for longer than the moving means span: mark the hub asleep, and stop at the
    // next tick if that one, which reads everything written before the mark, is quiet too.
    if (news) {
        m_quietTicks = 0;
        m_asleep.store(false, std::memory_order_seq_cst);
        return;
    }
    // The limit must stay above the longest window, 14 ticks for the current.
    if (++m_quietTicks <= 20)
        return;
    // The 21st quiet tick sets the mark and the 22nd, about 350 ms after the last news, stops the
    // timer if the mark is still set. A writer in between clears it, so the timer runs on. After
    // the stop the mark stays set, which is how the next writer knows to wake the timer.
    if (!m_asleep.load(std::memory_order_seq_cst))
        m_asleep.store(true, std::memory_order_seq_cst);
    else
        m_timer.stop();
}

void SensorsControl::showUpit(float value)
{
    if (m_labelU)
        m_labelU->setText(QLatin1String(" U:") + oneDecimal(value) + QLatin1Char('V'));
}

void SensorsControl::showIpit(float value)
{
    if (m_labelI)
        m_labelI->setText(QLatin1String(" I:") + oneDecimal(value) + QLatin1Char('A'));
}

void SensorsControl::showTemperature(float value)
{
    if (!m_labelThermometer)
        return;
    // Readings of -100 or below count as a failed sensor. Not-a-number ends here too, since the
    // setter stores it as -200.
    if (value > -100.0f)
        m_labelThermometer->setText(
            oneDecimal(value) + QLatin1String(" <span style=\" vertical-align:super;\">o</span>C"));
    else
        m_labelThermometer->setText(QStringLiteral("ERROR"));
}
