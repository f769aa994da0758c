/*
 * Builds the full list of texts a newly connected client should receive and puts the shared state
 * into the matching condition, so that a test can compare the two. Both functions must be given
 * the same BurstValues: setBurstState writes them together with fixed values such as drive 50, and
 * expectedBurst repeats those fixed values as literals. A literal changed in one has to be changed
 * in the other. Frequencies and filter edges are read from the state when the list is built, so
 * the state must not change between the client's connection and that call.
 */
#pragma once

#include "RpxTrxState.h"

#include <QStringList>

#include <functional>

namespace rpxtest {

// The burst a newcomer gets, typed from each command's announce rule in registration order,
// and the switch-off texts every new client brings. Frequencies and filters are read
// from the state; everything else is the value the test set.
struct BurstValues
{
    // At most 2, because setBurstState prepares transceivers 0 and 1 and no others.
    uint trxCount = 1;
    bool started = false;
    // Belongs to transceiver 1, so it shows in the burst only when trxCount is 2; transceiver 0
    // stays on cw.
    QString modulation1 = QStringLiteral("cw");
    bool txEnable = true;
    uint cwSpeed = 40;
    uint cwDelay = 10;
    // Belongs to transceiver 0 alone; transceiver 1 is expected at 0.
    int ritOffset0 = 0;
    int volume = -20;
    int sqlLevel = -100;
    // This and velkorChannel are the values of panel 0, the one panel the burst names.
    uint velkorRx = 0;
    uint velkorChannel = 0;
    int ctcssLevel = 20;
};

// The order of the entries is part of the expectation, since the caller compares whole lists. A
// command's texts are completed for all transceivers before those of the next command begin.
inline QStringList expectedBurst(const Korvane::RpxTrxState& s, const BurstValues& v, bool withSwitchOff)
{
    const uint n = v.trxCount;
    QStringList out;
    const auto perTrx = [&](const std::function<QString(uint)>& f) {
        for (uint t = 0; t < n; ++t)
            out << f(t);
    };
    // The channel runs fastest: two transceivers give 0,0 then 0,1 then 1,0 then 1,1.
    const auto perChannel = [&](const std::function<QString(uint, uint)>& f) {
        for (uint t = 0; t < n; ++t)
            for (uint c = 0; c < 2; ++c)
                out << f(t, c);
    };
    const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    // The limits of plus and minus 24000 are half the 48000 that setBurstState passes to
    // setSampleRate, so these numbers belong together.
    out << "protocol:vtr,1.4;" << "device:Marlet2DX;" << "receive_only:false;" << QStringLiteral("trx_count:%1;").arg(n)
        << "channels_count:2;" << "vfo_limits:0,30000000;" << "if_limits:-24000,24000;"
        << "modulations_list:am,sam,dsb,lsb,usb,cw,nfm,digl,digu,wfm,drm;" << (v.started ? "start;" : "stop;");
    // The cast makes arg() print a plain whole number; a double would come out in short form,
    // 14000000 as 1.4e+07.
    perChannel([&](uint t, uint c) { return QStringLiteral("vfo:%1,%2,%3;").arg(t).arg(c).arg(qint64(s.vfo(t, c))); });
    perTrx([&](uint t) { return QStringLiteral("dds:%1,%2;").arg(t).arg(qint64(s.ddsFreq(t))); });
    perChannel([&](uint t, uint c) { return QStringLiteral("if:%1,%2,%3;").arg(t).arg(c).arg(qint64(s.ifFreq(t, c))); });
    perTrx([&](uint t) { return QStringLiteral("modulation:%1,%2;").arg(t).arg(t == 1 ? v.modulation1 : QStringLiteral("cw")); });
    perTrx([&](uint t) {
        int low = 0;
        int high = 0;
        s.rxFilter(t, low, high);
        return QStringLiteral("rx_filter_band:%1,%2,%3;").arg(t).arg(low).arg(high);
    });
    perTrx([&](uint t) { return QStringLiteral("rx_enable:%1,true;").arg(t); });
    perChannel([&](uint t, uint c) { return QStringLiteral("rx_channel_enable:%1,%2,%3;").arg(t).arg(c).arg(flag(c == 0)); });
    perTrx([&](uint t) { return QStringLiteral("tx_enable:%1,%2;").arg(t).arg(flag(v.txEnable)); });
    perTrx([&](uint t) { return QStringLiteral("trx:%1,false;").arg(t); });
    perTrx([&](uint t) { return QStringLiteral("tune:%1,false;").arg(t); });
    out << "iq_samplerate:48000;";
    perTrx([&](uint t) { return QStringLiteral("iq_stop:%1;").arg(t); });
    out << "audio_samplerate:48000;" << "ready;" << QStringLiteral("cw_macros_speed:%1;").arg(v.cwSpeed)
        << QStringLiteral("cw_macros_delay:%1;").arg(v.cwDelay);
    // Two transceivers give rit 0, rit 1, xit 0, xit 1, split 0, split 1.
    for (const char* k : {"rit_enable", "xit_enable", "split_enable"})
        perTrx([&](uint t) { return QStringLiteral("%1:%2,false;").arg(QLatin1String(k)).arg(t); });
    perTrx([&](uint t) { return QStringLiteral("rit_offset:%1,%2;").arg(t).arg(t == 0 ? v.ritOffset0 : 0); });
    perTrx([&](uint t) { return QStringLiteral("xit_offset:%1,0;").arg(t); });
    perTrx([&](uint t) { return QStringLiteral("audio_stop:%1;").arg(t); });
    out << "app_focus:false;" << QStringLiteral("volume:%1;").arg(v.volume);
    perChannel([&](uint t, uint c) { return QStringLiteral("rx_volume:%1,%2,-10;").arg(t).arg(c); });
    perChannel([&](uint t, uint c) { return QStringLiteral("rx_balance:%1,%2,0;").arg(t).arg(c); });
    perTrx([&](uint t) { return QStringLiteral("sql_enable:%1,false;").arg(t); });
    perTrx([&](uint t) { return QStringLiteral("sql_level:%1,%2;").arg(t).arg(v.sqlLevel); });
    out << "drive:50;" << "tune_drive:30;" << "mute:false;";
    perTrx([&](uint t) { return QStringLiteral("rx_mute:%1,false;").arg(t); });
    out << QStringLiteral("velkor_switch_rx:0,%1;").arg(v.velkorRx)
        << QStringLiteral("velkor_switch_channel:0,%1;").arg(v.velkorChannel);
    perTrx([&](uint t) { return QStringLiteral("ctcss_enable:%1,false;").arg(t); });
    perTrx([&](uint t) { return QStringLiteral("ctcss_mode:%1,0;").arg(t); });
    // The receive and transmit tones differ, so a mix-up of the two would show in the comparison.
    perTrx([&](uint t) { return QStringLiteral("ctcss_rx_tone:%1,5;").arg(t); });
    perTrx([&](uint t) { return QStringLiteral("ctcss_tx_tone:%1,7;").arg(t); });
    perTrx([&](uint t) { return QStringLiteral("ctcss_level:%1,%2;").arg(t).arg(v.ctcssLevel); });
    // With one transceiver the tail is trx:0,false; and tune:0,false;. Both texts already stand
    // earlier in the list, so a full burst holds each of them twice.
    if (!withSwitchOff)
        return out;
    // A new client switches transmission and tuning off.
    perTrx([&](uint t) { return QStringLiteral("trx:%1,false;").arg(t); });
    perTrx([&](uint t) { return QStringLiteral("tune:%1,false;").arg(t); });
    return out;
}

// Sets every value the burst carries: the fixed ones and those of 'v'.
inline void setBurstState(Korvane::RpxTrxState& s, const BurstValues& v)
{
    s.setDevice(QStringLiteral("Marlet2DX"));
    s.setSampleRate(48000.0);
    s.setAppFocus(false);
    s.setDrive(50);
    s.setTuneDrive(30);
    s.setMute(false);
    s.setReceiveOnly(false);
    // Only transceiver 1 is switched here, while the expected list has rx_enable true for
    // transceiver 0 as well, so that one has to be on already.
    s.setRxEnable(1, true);
    // Both transceivers are reset even when trxCount is 1, so these values do not linger in
    // transceiver 1 until a later case raises the count.
    for (uint t = 0; t < 2; ++t) {
        s.setTrx(t, false);
        s.setModulation(t, QStringLiteral("cw"));
        s.setRitEnable(t, false);
        s.setXitEnable(t, false);
        s.setSplitEnable(t, false);
        s.setRitOffset(t, 0);
        s.setXitOffset(t, 0);
        s.setChannelEnable(t, 0, true);
        s.setChannelEnable(t, 1, false);
        s.setTune(t, false);
        s.setRxMute(t, false);
        s.setSqlEnable(t, false);
        s.setCtcssEnable(t, false);
        s.setCtcssMode(t, 0);
        s.setCtcssRxTone(t, 5);
        s.setCtcssTxTone(t, 7);
        for (uint c = 0; c < 2; ++c) {
            s.setRxVolume(t, c, -10);
            s.setRxBalance(t, c, 0);
        }
    }
    s.setTrxCount(v.trxCount);
    v.started ? s.start() : s.stop();
    // Must follow the loop above, which puts cw into both transceivers. The same holds for
    // setRitOffset below, because the loop zeroes that offset.
    s.setModulation(1, v.modulation1);
    for (uint t = 0; t < 2; ++t) {
        s.setTxEnable(t, v.txEnable);
        s.setSqlLevel(t, v.sqlLevel);
        s.setCtcssLevel(t, v.ctcssLevel);
    }
    s.setCwMakrosSpeed(v.cwSpeed);
    s.setCwMakrosDelay(v.cwDelay);
    s.setRitOffset(0, v.ritOffset0);
    s.setVolume(v.volume);
    s.setVelkorSwitchRx(0, v.velkorRx);
    s.setVelkorSwitchChannel(0, v.velkorChannel);
}

} // namespace rpxtest
