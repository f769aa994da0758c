// The radio commands of the control core: datagrams, payloads, waits and what they store.
#include "ControlMarlet2.h"
#include "DeviceLog.h"

#include "AntennaSwitcherAbstract.h"
#include "DeviceFilterControl.h"
#include "DeviceManagerAbstract.h"
#include "DspMarlet2DX.h"
#include "Options.h"
#include "PanSpectrumMarlet2.h"
#include "SensorsAbstract.h"
#include "StreamMarlet2.h"
#include "SwrMeterControl.h"
#include "UdpCmd2.h"

#include <QtDebug>
#include <QtEndian>

#include <spdlog/spdlog.h>

#include <cmath>
#include <limits>

namespace {

// Offset of the payload in requests and answers alike. command() fills bytes 0 to 13, so the
// header can't be shorter than 14 bytes.
constexpr int kHeader = UdpCmd2::kHeaderSize;
constexpr int kPeriod = 40; // ms, commands sent without waiting

// Gives 0 for a datagram too short to hold the word, so a missing field reads the same as a zero
// one. Check the length first where that matters.
quint32 readU32(const QByteArray& d, int at)
{
    return d.size() >= at + 4 ? qFromLittleEndian<quint32>(d.constData() + at) : 0;
}

quint16 readU16(const QByteArray& d, int at)
{
    return d.size() >= at + 2 ? qFromLittleEndian<quint16>(d.constData() + at) : 0;
}

// Whether an answer carries this payload length and, when asked, result word 1.
bool answerIs(const QByteArray& reply, int payload, bool resultOne)
{
    // The datagram may be longer than needed, but its length word at byte 4 must match exactly.
    // Byte 10 holds the result in an answer, where a request has its accessory word.
    return reply.size() >= kHeader + payload && readU16(reply, 4) == payload
        && (!resultOne || readU32(reply, 10) == 1);
}

} // namespace

// Builds a request with a zero-filled payload that the caller may overwrite in place. Code 0x07
// with payload 24 gives length bytes 24 and 0, and kHeader + 24 bytes in total.
QByteArray ControlMarlet2::command(quint16 code, int payload, bool accessory)
{
    // The null pointer and size 0 select the other overload, which writes length 0; the real
    // length is patched in below.
    QByteArray d = command(code, nullptr, 0, accessory);
    d[4] = char(payload & 0xFF);
    d[5] = char((payload >> 8) & 0xFF);
    d.append(QByteArray(payload, '\0'));
    return d;
}

// Layout, little-endian: two fixed bytes, code at 2, payload length at 4, address at 6, accessory
// word at 10, then the payload from kHeader on.
QByteArray ControlMarlet2::command(quint16 code, const char* payload, int size, bool accessory, quint32 address)
{
    char header[kHeader] = {};
    header[0] = char(0x32);
    header[1] = char(0xFF);
    qToLittleEndian<quint16>(code, header + 2);
    qToLittleEndian<quint16>(quint16(size), header + 4);
    qToLittleEndian<quint32>(address, header + 6);
    // The sense is inverted: accessory commands carry 0 here, commands to the radio itself carry
    // 1.
    qToLittleEndian<quint32>(accessory ? 0u : 1u, header + 10);
    QByteArray d(header, kHeader);
    if (size > 0)
        d.append(payload, size);
    return d;
}

QByteArray ControlMarlet2::single(quint16 code, quint32 value)
{
    char p[4];
    qToLittleEndian<quint32>(value, p);
    return command(code, p, 4);
}

bool ControlMarlet2::sendSingle(quint16 code, quint32 value)
{
    QByteArray d = single(code, value);
    return m_udp->send(d, false, kPeriod);
}

// On success the buffer that held the request holds the answer, which is why it is returned.
// Callers still have to check its length and result word.
std::optional<QByteArray> ControlMarlet2::query(QByteArray request, int period)
{
    if (!m_opened.load() || !m_udp->send(request, true, period))
        return std::nullopt;
    return request;
}

// Units of 0.1 Hz, at most 160 MHz. Everything that is not a frequency from 0 to the limit (a
// negative value, NaN, infinity) is sent as the limit, as the unsigned conversion would.
quint64 ControlMarlet2::rxFrequencyWord(double hz)
{
    const double tenths = hz * 10.0;
    // The negated comparison is deliberate in effect: NaN fails every comparison, so it lands here
    // with the negative values instead of reaching an undefined conversion to integer.
    if (!(tenths >= 0.0) || tenths >= double(kFrequencyLimit))
        return kFrequencyLimit;
    // Fractions below 0.1 Hz are cut off: 7100000.57 Hz becomes 71000005.
    return quint64(tenths);
}

// Signed: only values above the limit are cut; NaN and infinities are sent as the limit.
qint64 ControlMarlet2::txFrequencyWord(double hz)
{
    const double tenths = hz * 10.0;
    if (std::isnan(tenths) || std::isinf(tenths) || tenths >= double(kFrequencyLimit))
        return qint64(kFrequencyLimit);
    // Converting a double below the 64-bit range to an integer is undefined, so such values are
    // pinned to the minimum. Negative infinity has already gone out as the limit above.
    if (tenths <= double(std::numeric_limits<qint64>::min()))
        return std::numeric_limits<qint64>::min();
    return qint64(tenths);
}

// Scales percent to 0..255, rounding down: 50 gives 127.5 and so 127, 100 gives 255, 150 is cut to
// 255 and -5 to 0.
quint32 ControlMarlet2::driveWord(int percent)
{
    const double v = std::trunc(double(percent) / 100.0 * 255.0);
    return quint32(std::clamp(v, 0.0, 255.0));
}

// Same range and rounding as driveWord(): level 50 gives 127, and anything from 101 up is cut to
// 255.
quint32 ControlMarlet2::monitorWord(int level)
{
    const double v = std::trunc(double(level) * 2.55);
    return quint32(std::clamp(v, 0.0, 255.0));
}

// Stores the frequency, then, if the channel is open, routes antennas, sends the frequency and
// refreshes the preamp, the last two steps depending on the stored value being new already.
void ControlMarlet2::setRxFreq(int receiver, double frequency, bool force)
{
    if (receiver < 0 || receiver > 1)
        return;
    // Told before the early returns, so the filter control hears of unchanged frequencies and of
    // those set while the channel is closed.
    m_filterControl->setRxFreq(quint32(receiver), 0, frequency);
    double& stored = m_rxFreq[receiver];
    if (frequency == stored && !force)
        return;
    // Has to be worked out before the next line, because stored is a reference into m_rxFreq.
    // Going from 79 to 81 MHz on receiver 0 makes it true; receiver 1 never does.
    const bool crossed80 = receiver == 0 && ((stored < 80e6) != (frequency < 80e6));
    stored = frequency;
    if (!m_opened.load())
        return;
    if (receiver == 0) {
        // The antenna side changes at 60 MHz, while the LNA bit changes at 80 MHz, so the two
        // tests can't be merged.
        const bool vhf = frequency > 60e6;
        if (vhf != m_vhfSide) {
            m_vhfSide = vhf;
            routeAntennas();
        }
    }
    char payload[8];
    qToLittleEndian<quint64>(rxFrequencyWord(frequency), payload);
    // The receiver number travels in the address word, not in the payload.
    QByteArray d = command(0x08, payload, 8, false, quint32(receiver));
    if (!m_udp->send(d, false, kPeriod)) {
        qWarning().nospace() << "Marlet2::setRxFreq(" << receiver << "," << frequency << "): Can't set frequency!";
        return;
    }
    // The preamp index is unchanged, so force is needed to get the command out again with the LNA
    // bit for the new side of 80 MHz.
    if (crossed80)
        setPreamp(uint(m_preamp), true);
}

void ControlMarlet2::setPreamp(uint preamp, bool force)
{
    if (preamp > 3)
        return;
    if (int(preamp) == m_preamp && !force)
        return;
    m_preamp = int(preamp);
    // Done before the open test, so the level correction follows the index even when nothing can
    // be sent.
    updatePreampCorrection();
    if (!m_opened.load()) {
        qCDebug(marlet2::deviceLog) << "Marlet2::setPreamp(): device isn't opened!";
        return;
    }
    // Index 2 with the LNA on goes out as 0x82 at 145 MHz and as 0x02 at 14 MHz.
    const quint32 lna = (m_vhfLna && m_rxFreq[0] > 80e6) ? 0x80u : 0u;
    if (!sendSingle(0x05, lna | preamp))
        qWarning().nospace() << "Marlet2::setPreamp(" << preamp << "): Can't set preamp!";
}

void ControlMarlet2::setMic(uint input, bool force)
{
    m_micRequested = input;
    // Inputs from 2 up are remembered in m_micRequested but neither applied nor sent.
    if (input >= 2 || (input == m_micApplied && !force))
        return;
    m_micApplied = input;
    if (m_opened.load() && !sendSingle(0x21, input))
        qWarning().nospace() << "Marlet2::setMic(" << input << "): Can't set mic id!";
}

void ControlMarlet2::setMuteSDR(uint state)
{
    // The stream reduces the state to muted or not, while the radio is sent the number itself.
    m_stream->radioMute.store(state != 0);
    if (!sendSingle(0x04, state))
        qWarning().nospace() << "Marlet2::setMuteSDR(" << state << "): Can't set mic id!";
}

// The transceiver index matters to setTxAnt(), which takes the band from that transceiver's own
// frequency. With both MOX and tone on, MOX decides.
void ControlMarlet2::routeAntennas()
{
    const int m = trxMoxTransceiver();
    const int t = trxToneTransceiver();
    if (m >= 0)
        setTxAnt(uint(m));
    else if (t >= 0)
        setTxAnt(uint(t));
    else
        setRxAnt();
}

namespace {

int switcherRxHf(DeviceManagerAbstract* manager)
{
    // The main window fills the switcher in; until then the first antenna is the one in use.
    return manager && manager->antennaSwitcher ? manager->antennaSwitcher->rxHfIndex() : 0;
}

// Encodes two selections in the radio's switch value. With the receive box at index 1 and the
// switcher at 0 the result is 3; with both selected it is 0, and with neither it is 1, not 0.
quint32 antennaSwitchValue(bool a, bool b)
{
    if (!a && !b)
        return 1;
    if (a && !b)
        return 3;
    if (!a && b)
        return 2;
    return 0;
}

} // namespace

// Sends two commands, 0x1E and then 0x15; the second is skipped if the first could not be sent.
// Receiver 0 alone decides the band here.
void ControlMarlet2::setRxAnt()
{
    if (!m_manager || !m_opened.load())
        return;
    const Ui_Options& ui = m_options->ui;
    const bool vhf = m_rxFreq[0] > 60e6;
    quint32 bits = 0;
    // The thresholds differ by band: VHF sets the bit from index 1, HF only from index 2. HF index
    // 1 is expressed through the switch value of command 0x15 instead.
    if (vhf ? ui.cbRxVhfAntSw->currentIndex() > 0 : ui.cbRxHfAntSw->currentIndex() > 1)
        bits |= 1;
    if (vhf ? ui.cbTxVhfAntSw->currentIndex() > 0 : ui.cbTxHfAntSw->currentIndex() > 1)
        bits |= 2;
    if (!sendSingle(0x1E, bits)) {
        qWarning() << Q_FUNC_INFO << __LINE__ << "Can't set ADCIN DACOUT!";
        return;
    }
    // Built from the HF selections on VHF as well.
    const quint32 sw = antennaSwitchValue(ui.cbRxHfAntSw->currentIndex() >= 1, switcherRxHf(m_manager) >= 1);
    if (!sendSingle(0x15, sw))
        qWarning() << Q_FUNC_INFO << __LINE__ << "Can't set ant switch!";
}

// Differs from setRxAnt() in two points: the band comes from the receiver paired with the
// transceiver, and on HF the transmit bit follows the antenna switcher, not the transmit box of
// the options page.
void ControlMarlet2::setTxAnt(uint transceiver)
{
    if (!m_manager || !m_opened.load())
        return;
    const Ui_Options& ui = m_options->ui;
    // Index 1 selects the second receiver; any other value falls back to the first, so the array
    // index stays valid.
    const bool vhf = m_rxFreq[transceiver == 1 ? 1 : 0] > 60e6;
    const int switcher = switcherRxHf(m_manager);
    quint32 bits = 0;
    if (vhf ? ui.cbRxVhfAntSw->currentIndex() > 0 : ui.cbRxHfAntSw->currentIndex() > 1)
        bits |= 1;
    if (vhf ? ui.cbTxVhfAntSw->currentIndex() > 0 : switcher > 1)
        bits |= 2;
    if (!sendSingle(0x1E, bits)) {
        qWarning() << Q_FUNC_INFO << __LINE__ << "Can't set ADCIN DACOUT!";
        return;
    }
    const quint32 sw = antennaSwitchValue(ui.cbRxHfAntSw->currentIndex() >= 1, switcher >= 1);
    if (!sendSingle(0x15, sw))
        qWarning() << Q_FUNC_INFO << __LINE__ << "Can't set ant switch!";
}

void ControlMarlet2::changedAntSw(int)
{
    routeAntennas();
}

void ControlMarlet2::setTxFreq(double value)
{
    // The SWR meter follows the frequency even while the channel is closed, and gets it without
    // the tone offset.
    m_swrMeter->setFrequency(value);
    if (!m_opened.load())
        return;
    // A tone shifts the transmit frequency up by 700 Hz: 14100000 Hz goes out as 141007000 tenths.
    // setTone() calls this at both ends of a tone so that the shift comes and goes with it.
    const double f = value + (m_tone ? 700.0 : 0.0);
    spdlog::debug("{} {} : ({})", Q_FUNC_INFO, __LINE__, txFrequencyWord(f) / 10);
    char payload[8];
    qToLittleEndian<qint64>(txFrequencyWord(f), payload);
    QByteArray d = command(0x09, payload, 8);
    if (!m_udp->send(d, false, kPeriod))
        qWarning() << Q_FUNC_INFO << __LINE__ << "Can't set frequency!";
}

void ControlMarlet2::setDrive(int percent, bool force)
{
    if (percent == m_drive && !force)
        return;
    m_drive = percent;
    // Command 0x17 serves both drives. Sending this one during a tone would replace the tone's
    // level, so it waits in m_drive.
    if (!m_opened.load() || m_tone)
        return;
    const quint32 v = driveWord(percent);
    // The protection gets the level after rounding to the radio's steps: 50 percent becomes 127 /
    // 255, about 0.498.
    m_protection.setDrive(std::clamp(float(v) / 255.0f, 0.0f, 1.0f));
    spdlog::info("{} {} : ({}, {})", Q_FUNC_INFO, __LINE__, v, force);
    sendSingle(0x17, v);
}

void ControlMarlet2::setToneDrive(int percent, bool force)
{
    if (percent == m_toneDrive && !force)
        return;
    m_toneDrive = percent;
    // The counterpart of the test in setDrive(): outside a tone the value is only stored, and
    // setTone() sends it with force once m_tone is set.
    if (!m_opened.load() || !m_tone)
        return;
    // The tuner gets the plain fraction, 0.5 for 50 percent, while the protection below gets the
    // rounded one.
    m_atu.setTuneDrive(float(std::clamp(percent * 0.01, 0.0, 1.0)));
    const quint32 v = driveWord(percent);
    spdlog::info("{} {} : ({}, {})", Q_FUNC_INFO, __LINE__, v, force);
    m_protection.setTuneDrive(std::clamp(float(v) / 255.0f, 0.0f, 1.0f));
    sendSingle(0x17, v);
}

// m_pa keeps the wish and the command carries the effective state, so callers pass m_pa back with
// force whenever m_tone changes.
void ControlMarlet2::setPA(bool on, bool force)
{
    if (on == m_pa && !force)
        return;
    m_pa = on;
    if (!m_opened.load())
        return;
    const bool allowed = !m_tone || m_options->ui.chbEnablePaInTone->isChecked();
    sendSingle(0x24, m_pa && allowed ? 1 : 0);
}

void ControlMarlet2::changedEnablePaInTone(bool)
{
    // Outside a tone the box has no effect on the amplifier, so nothing needs sending. The state
    // is read from the box, not from the argument.
    if (m_opened.load() && m_tone)
        sendSingle(0x24, m_pa && m_options->ui.chbEnablePaInTone->isChecked() ? 1 : 0);
}

void ControlMarlet2::setMonValue(int level, bool force)
{
    if (level == m_monLevel && !force)
        return;
    m_monLevel = level;
    if (m_opened.load())
        sendSingle(0x19, monitorWord(level));
}

void ControlMarlet2::changeMonEnable(bool state)
{
    if (m_opened.load())
        sendSingle(0x18, state ? 1 : 0);
}

void ControlMarlet2::setBandScope(bool enable, quint64 frequency, quint32 decimation, bool force)
{
    if (enable == m_bandScope.enable && frequency == m_bandScope.frequency
        && decimation == m_bandScope.decimation && !force)
        return;
    // Compared with the decimation last sent, not last requested. Spectrum data gathered at
    // another decimation is dropped.
    if (decimation != m_bandScopeSent.decimation && m_dsp) {
        if (auto spectrum = m_dsp->bandScopeSpectrum())
            spectrum.lock()->reset();
    }
    m_bandScope = {enable, frequency, decimation};
    m_filterControl->setBandScopeEnable(enable);
    if (!m_opened.load())
        return;
    m_bandScopeSent = m_bandScope;
    // Payload: enable at byte 0, the low byte of the decimation at 1, two zero bytes, then the
    // frequency at 4 in units of 0.1 Hz.
    char p[12] = {};
    p[0] = char(enable ? 1 : 0);
    p[1] = char(decimation & 0xFF);
    qToLittleEndian<quint64>(frequency * 10u, p + 4);
    QByteArray d = command(0x22, p, 12);
    if (!m_udp->send(d, false, kPeriod))
        qWarning() << "Marlet2::setBandScope(): Can't set bandScope param!";
}

void ControlMarlet2::setExtCtrl(QVector<quint8> values)
{
    m_extBits = values;
    if (!m_opened.load())
        return;
    QByteArray d = command(0x07, values.size());
    // Fits because command() has just allocated exactly values.size() zero bytes after the header.
    std::copy(values.cbegin(), values.cend(), d.begin() + kHeader);
    if (!m_udp->send(d, false, kPeriod))
        qWarning() << "ControlMarlet2::setExtCtrl(): Can't set ExtCtrl!";
}

void ControlMarlet2::offExtCtrl()
{
    if (!m_opened.load())
        return;
    // The payload stays zero, which clears as many outputs as were last set. m_extBits is left
    // alone, so the earlier setting is still known.
    QByteArray d = command(0x07, m_extBits.size());
    if (!m_udp->send(d, false, kPeriod))
        qWarning() << "ControlMarlet2::setExtCtrl(): Can't set ExtCtrl!";
}

void ControlMarlet2::setCw(SDR::CwParam param)
{
    if (!m_opened.load())
        return;
    qCDebug(marlet2::deviceLog) << Q_FUNC_INFO << "cw enable: " << param.state << ", breakIN: " << param.breakIn;
    char p[52];
    // The order of these 13 words is the order on the wire. A further field needs the array size,
    // the loop bound, the buffer and the payload size of 52 changed together.
    const quint32 values[13] = {param.state,         param.iambic,   param.revPaddle, param.breakIn,
                                param.breakInValue,  param.pttDelay, param.typeB ? 1u : 0u,
                                param.speed,         param.pitch,    param.ramp,      param.dot,
                                param.dash,          param.pause};
    for (int i = 0; i < 13; ++i)
        qToLittleEndian<quint32>(values[i], p + 4 * i);
    QByteArray d = command(0x20, p, 52);
    m_udp->send(d, false, kPeriod);
}

void ControlMarlet2::setKeyer(bool state)
{
    // The straight key is bit 3, so key down sends 8. The paddles use bits 0 and 1 of the same
    // command.
    if (m_opened.load() && !sendSingle(0x23, quint32(state) << 3))
        qWarning() << "ControlMarlet2::changedVoxThreshold(): Can't set keyer1 !";
}

void ControlMarlet2::setKeyer(bool dash, bool dot)
{
    // Dash is bit 0 and dot is bit 1: both pressed send 3, both released send 0.
    if (m_opened.load() && !sendSingle(0x23, quint32(dash) | (quint32(dot) << 1)))
        qWarning() << "ControlMarlet2::changedVoxThreshold(): Can't set keyer2 !";
}

void ControlMarlet2::setKeyer(quint32 transmitter, bool state)
{
    // Transmitter 1 can't be keyed while a single receiver is active; transmitter 0 is always let
    // through.
    if (transmitter != 0 && m_activeReceivers == 1)
        return;
    if (!m_opened.load())
        return;
    // Sends the stored drive again ahead of the key bit, on release as well as on press. During a
    // tone setDrive() sends nothing, so the tone's level stays.
    setDrive(m_drive, true);
    if (!sendSingle(0x23, quint32(state) << 3))
        qWarning() << "ControlMarlet2::changedVoxThreshold(): Can't set keyer1 !";
}

// Applies the same transmitter test as the straight key but doesn't resend the drive.
void ControlMarlet2::setKeyer(quint32 transmitter, bool dash, bool dot)
{
    if (transmitter != 0 && m_activeReceivers == 1)
        return;
    setKeyer(dash, dot);
}

void ControlMarlet2::setVoxEnable(bool state)
{
    // The transceiver is told only when the signal came from the options page box. A direct call,
    // or another sender, just sets the radio.
    if (sender() == m_options->ui.chbVoxEnable)
        trxSetVoxAvalible(state);
    if (m_opened.load())
        sendSingle(0x26, state ? 1 : 0);
}

// The argument is ignored because the command carries the levels of both microphones, so both
// boxes are read each time.
void ControlMarlet2::changedVoxThreshold(double)
{
    if (!m_opened.load())
        return;
    const double t1 = m_options->ui.sbVoxThresholdMic1->value();
    const double t2 = m_options->ui.sbVoxThresholdMic2->value();
    const double full = 2147483647.0;
    // Each microphone gets two levels, the set threshold and one 12 dB below it, about a quarter
    // of the amplitude.
    const double levels[4] = {t1, t1 - 12.0, t2, t2 - 12.0};
    char p[16];
    for (int i = 0; i < 4; ++i) {
        // Turns decibels into a share of the 32-bit full scale: -20 dB is 0.1, or 214748364. A
        // setting above 0 dB would overflow qint32, hence the clamp.
        const double v = std::clamp(std::pow(10.0, levels[i] / 20.0) * full, -full, full);
        qToLittleEndian<qint32>(qint32(v), p + 4 * i);
    }
    QByteArray d = command(0x27, p, 16);
    if (!m_udp->send(d, false, kPeriod))
        qWarning() << "ControlMarlet2::changedVoxThreshold(): Can't set threshold!";
}

void ControlMarlet2::setPllforStart(bool state)
{
    QByteArray d = single(0x1D, state ? 1 : 0);
    // Waits for an answer, unlike the commands sent through sendSingle(), so the call can block
    // for the given period.
    if (!m_udp->send(d, true, 300))
        qWarning().nospace() << "ControlMarlet2::setPll(" << state << "): Can't set ref!";
}

void ControlMarlet2::setDevLpf(bool state)
{
    if (m_opened.load() && !sendSingle(0x1B, state ? 1 : 0))
        qWarning().nospace() << "ControlMarlet2::setUseLpf(" << state << "): Can't set LPF!";
}

// The same code 0x61 sets the tuner's state when it has a payload and reads it when it has none,
// as in readAtuIndicator().
void ControlMarlet2::setAtu(bool state)
{
    if (!m_opened.load())
        return;
    char p[4];
    qToLittleEndian<quint32>(state ? 1 : 0, p);
    QByteArray d = command(0x61, p, 4, true);
    d[4] = char(1); // only the flag's first byte is counted
    m_udp->send(d, true, 100);
}

void ControlMarlet2::readAtuIndicator()
{
    const auto reply = query(command(0x61, 0, true), 100);
    // Without a valid four-byte answer no signal goes out, so silence isn't reported as status 0.
    if (reply && answerIs(*reply, 4, false))
        emit atuStatus(readU32(*reply, kHeader));
}

int ControlMarlet2::checkVersion()
{
    if (!m_opened.load())
        return -2;
    // Cleared before the request, so a probe without an answer doesn't leave the earlier version
    // standing.
    m_radioVersion.reset();
    QByteArray request = command(0x1A, 0);
    // Pads the datagram to 1042 bytes; the length word in its header stays 0.
    request.resize(1042);
    const auto reply = query(request, 300);
    if (!reply)
        return -2;
    if (m_manager && m_manager->sensors) {
        // Current sensing depends on the word at byte 26, voltage sensing is switched on for any
        // answer. In an answer too short for that word it reads as 0.
        m_manager->sensors->setEnableI(readU16(*reply, 26) != 0);
        m_manager->sensors->setEnableU(true);
    }
    const quint16 a = readU16(*reply, 22);
    const quint16 b = readU16(*reply, 24);
    m_radioVersion = a;
    // With a = 72, b of 8 gives 0, 7 gives 2 and 9 gives 3. With a = 71, b of 8 or more gives 1
    // and less gives 3. With a = 73, b of 7 gives 2, 8 gives 3 and 9 gives -1.
    if (a == 72)
        return b == 8 ? 0 : (b < 8 ? 2 : 3);
    if (a < 72)
        return b >= 8 ? 1 : 3;
    if (b < 8)
        return 2;
    return b == 8 ? 3 : -1;
}

// Sends a hand-built probe, whose first byte is 0 instead of the 0x32 that command() writes. Any
// answer within the short wait counts as yes; its content isn't examined.
bool ControlMarlet2::isBootLoader()
{
    QByteArray probe(1218, '\0');
    probe[1] = char(0xFF);
    probe[2] = char(0x05);
    return m_udp->send(probe, true, 20);
}

ControlMarlet2::PaInfo ControlMarlet2::readPaInfo()
{
    return queryPaInfo().value_or(PaInfo{});
}

std::optional<ControlMarlet2::PaInfo> ControlMarlet2::queryPaInfo()
{
    const auto reply = query(command(0x54, 0), 100);
    if (!reply || !answerIs(*reply, 5, true))
        return std::nullopt;
    const char* p = reply->constData() + kHeader;
    // Byte 3 of the answer is skipped; the board number is byte 4.
    return PaInfo{quint8(p[0]), quint8(p[1]), quint8(p[2]), quint8(p[4])};
}

std::optional<ControlMarlet2::AtuInfo> ControlMarlet2::readAtuInfo()
{
    const auto reply = query(command(0x5A, 0, true), 100);
    // Ten payload bytes are required though eight are used: four single bytes, then the serial
    // number as a little-endian word.
    if (!reply || !answerIs(*reply, 10, true))
        return std::nullopt;
    const char* p = reply->constData() + kHeader;
    return AtuInfo{quint8(p[0]), quint8(p[1]), quint8(p[2]), quint8(p[3]), readU32(*reply, kHeader + 4)};
}

std::optional<kv::atu::AtuParam> ControlMarlet2::readAtuParam()
{
    const auto reply = query(command(0x5F, 0, true), 500);
    if (!reply || !answerIs(*reply, 6, true))
        return std::nullopt;
    kv::atu::AtuParam param;
    // L and C are 16-bit words at payload bytes 0 and 2, D is the single byte at 4.
    // writeAtuParam() uses the same layout and code, so the two must change together.
    param.L = readU16(*reply, kHeader);
    param.C = readU16(*reply, kHeader + 2);
    param.D = quint8(reply->at(kHeader + 4));
    return param;
}

bool ControlMarlet2::writeAtuParam(const kv::atu::AtuParam& param)
{
    char p[6] = {};
    qToLittleEndian<quint16>(param.L, p);
    qToLittleEndian<quint16>(param.C, p + 2);
    p[4] = char(param.D);
    QByteArray d = command(0x5F, p, 6, true);
    const auto reply = query(d, 100);
    return reply && readU32(*reply, 10) == 1;
}

void ControlMarlet2::finishUpdate()
{
    if (!m_opened.load())
        return;
    QByteArray d = command(0x3C, 0);
    m_udp->send(d, false, kPeriod);
}

void ControlMarlet2::setMox(bool s)
{
    if (s) {
        const int t = trxMoxTransceiver();
        // Antennas, drive and amplifier are set before command 0x06 switches the radio to
        // transmit. Without a keyed transceiver the index is -1, which is raised to 0 for the
        // unsigned parameter.
        setTxAnt(uint(std::max(t, 0)));
        setDrive(trxDrive(t), true);
        setPA(m_pa, true);
    }
    qDebug() << Q_FUNC_INFO << s;
    if (m_dsp)
        m_dsp->setTx(s, true);
    m_stream->setTx(s);
    if (s)
        m_stream->resetTx();
    else
        m_stream->resetRx();
    monSetTx(s);
    const int m = trxMoxTransceiver();
    // Without a keyed transceiver, as after MOX ends, the protection keeps the transmitter it had.
    if (m >= 0)
        m_protection.setTransmitter(quint32(m));
    m_protection.setMode(s ? 1 : 0);
    if (!sendSingle(0x06, s ? 1 : 0)) {
        qWarning().nospace() << "Marlet2::setRxTxMode(" << s << "): Can't set trx mode!";
        return;
    }
    if (s) {
        const double f = trxTxFrequency();
        setTxFreq(f);
        // A frequency that isn't finite is stored as -1. The clamp keeps the conversion to a
        // 64-bit integer defined for huge values.
        m_atuMemory.setFrequency(std::isfinite(f) ? qint64(std::clamp(f, -1e15, 1e15)) : -1);
        if (m_atu.isEnabled())
            writeAtuMemoryCell();
    } else {
        // Comes after command 0x06 with 0, so the transmit routing holds until the radio has been
        // told to stop transmitting.
        setRxAnt();
    }
}

void ControlMarlet2::writeAtuMemoryCell()
{
    // With no stored entry for the frequency, a default AtuParam is written, so the tuner doesn't
    // keep the values of another frequency.
    writeAtuParam(m_atuMemory.lookup().value_or(kv::atu::AtuParam{}));
}

void ControlMarlet2::setTone(bool s)
{
    // Must come first: setToneDrive() sends only while this is true, setDrive() only while it is
    // false, and setPA() and setTxFreq() choose their values by it.
    m_tone = s;
    if (s) {
        const int t = trxToneTransceiver();
        setTxAnt(uint(std::max(t, 0)));
        setToneDrive(trxToneDrive(t), true);
        setPA(m_pa, true);
    } else if (m_atu.isEnabled()) {
        // A tone that ends while the tuner is in use also ends its tuning run, before the radio is
        // told to stop transmitting.
        abortTuning();
    }
    if (m_dsp) {
        m_dsp->setTx(s, true);
        m_dsp->setTxToneMode(s);
    }
    qDebug() << Q_FUNC_INFO << s;
    if (s)
        m_stream->resetTx();
    else
        m_stream->resetRx();
    // With the tuner in use, neither the transmitter nor the mode of the protection is set from
    // here.
    if (!m_atu.isEnabled()) {
        const int t = trxToneTransceiver();
        if (t >= 0)
            m_protection.setTransmitter(quint32(t));
        // Mode 2 marks a tone and 0 idle; setMox() uses 1 for normal transmission.
        m_protection.setMode(s ? 2 : 0);
    }
    if (!sendSingle(0x06, s ? 1 : 0))
        return;
    m_stream->setTx(s);
    if (!s) {
        // m_tone is false by now, so the amplifier returns to the state asked for and command 0x17
        // goes back to the normal drive. Both need force, since the stored values haven't changed.
        setPA(m_pa, true);
        setDrive(m_drive, true);
        setRxAnt();
    }
    const double f = trxTxFrequency();
    setTxFreq(f);
    m_atuMemory.setFrequency(std::isfinite(f) ? qint64(std::clamp(f, -1e15, 1e15)) : -1);
    if (!s)
        return;
    if (m_atu.isEnabled()) {
        // Tuning starts last, once antennas, drive and frequency have been sent. The lock is
        // signalled before the start, and abortTuning() undoes the pair in reverse order.
        emit m_atu.lock();
        m_atu.start(quint32(std::max(trxToneTransceiver(), 0)));
    } else if (m_options->ui.pbAtuInfo->isVisible()) {
        writeAtuMemoryCell();
    }
}

// Does nothing when the tuner is not enabled, so no unlock is signalled in that case.
void ControlMarlet2::abortTuning()
{
    if (!m_atu.isEnabled())
        return;
    m_atu.stop();
    emit m_atu.unlock();
}
