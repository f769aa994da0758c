/*
 * Runs one RpxTrxState under two threads and then compares what its signals reported with what its
 * getters return. The slots are connected without a context object, so they run directly in
 * whichever thread emits, and LastSignals keeps the newest value per key under its own mutex. The
 * comparison starts once the second thread has finished. Keys such as "dds:2" are spelled out both
 * in the slots and in the checks, so the two must change together.
 */
#include "RpxTrxState.h"

#include "ManualClock.h"
#include "StreamServers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <map>
#include <mutex>
#include <thread>

using Korvane::RpxTrxState;

namespace {

// The last value each signal carried, per key; recorded while the state emits.
struct LastSignals
{
    std::mutex mutex;
    std::map<QString, QString> last;

    void note(const QString& key, const QString& value)
    {
        std::lock_guard<std::mutex> lock(mutex);
        last[key] = value;
    }
};

} // namespace

// The GUI thread writes frequencies, the count and the tables while a second thread makes the
// server's calls. Bounded, free of races and deadlocks, and each key's last signal carries the
// value finally stored.
TEST(RpxStateThreads, GuiWriterAndServerCallsAgree)
{
    vtr::test::ManualClock clock;
    vtr::test::ScopedClock scoped(&clock);
    clock.advance(RpxTrxState::vfoHoldOffMs);
    IqServer::instance();

    RpxTrxState state(false);
    state.setTrxCount(4);
    LastSignals lastSignals;
    // Going through qint64 keeps the whole hertz: QString::number on a double writes six
    // significant digits, so 14002996 and 14002999 would both read 1.4003e+07.
    QObject::connect(&state, &RpxTrxState::ddsFreqChanged, [&](uint trx, double v) {
        lastSignals.note(QString("dds:%1").arg(trx), QString::number(qint64(v)));
    });
    QObject::connect(&state, &RpxTrxState::trxChanged, [&](uint trx, bool v) {
        lastSignals.note(QString("trx:%1").arg(trx), QString::number(v));
    });
    QObject::connect(&state, &RpxTrxState::tuneChanged, [&](uint trx, bool v) {
        lastSignals.note(QString("tune:%1").arg(trx), QString::number(v));
    });
    QObject::connect(&state, &RpxTrxState::vfoChanged, [&](uint trx, uint channel, qlonglong v) {
        lastSignals.note(QString("vfo:%1,%2").arg(trx).arg(channel), QString::number(v));
    });
    QObject::connect(&state, &RpxTrxState::trxCountChanged, [&](uint v) {
        lastSignals.note("count", QString::number(v));
    });
    QObject::connect(&state, &RpxTrxState::rxVolumeChanged, [&](uint trx, uint channel, int v) {
        lastSignals.note(QString("volume:%1,%2").arg(trx).arg(channel), QString::number(v));
    });

    constexpr int rounds = 3000;
    auto server = std::async(std::launch::async, [&] {
        qint64 seen = 0;
        for (int i = 0; i < rounds; ++i) {
            const uint trx = uint(i % 4);
            state.setTrx(trx, i % 3 == 0);
            state.setTune(trx, i % 5 == 0);
            // These values lie in 3500000..3502999 and those of the GUI loop's setDdsFreq in
            // 14000000..14002999, so the two calls never write the same number.
            state.setDdsFreq(trx, 3500000.0 + i);
            state.appendPendingCwText(trx, "cq");
            // Multiples of 7 reach a given transceiver every 28 rounds, so at most seven "cq"
            // gather before a take.
            if (i % 7 == 0)
                seen += state.takePendingCwText(trx).size();
            // The functor calls back into the state, so trx and setTrx have to work while their
            // caller is already inside withLock.
            state.withLock([](RpxTrxState& s) {
                if (!s.trx(1))
                    s.setTrx(1, true);
                return 0;
            });
            seen += qint64(state.ddsFreq(trx)) + qint64(state.vfo(trx, 0)) + state.pendingCwTexts().size()
                + qint64(state.smeter(trx, 0)) + state.transmittingTrx();
        }
        return seen;
    });

    for (int i = 0; i < rounds; ++i) {
        const uint trx = uint(i % 4);
        state.setVfo(trx, uint(i % 2), 7000000 + 37 * i);
        state.setDdsFreq(trx, 14000000.0 + i);
        // The count goes to 2 at i = 0, 100, 200 and back to 4 at 50, 150, 250, so for stretches
        // calls for transceivers 2 and 3 arrive beyond it. The loop's last change, at 2950, is to
        // 4.
        if (i % 50 == 0)
            state.setTrxCount(i % 100 == 0 ? 2 : 4);
        state.setRxVolume(trx, 1, -(i % 60));
        state.setSmeter(trx, 0, -float(i % 120));
        state.setVelkorSwitchRx(uint(i % 20), trx);
    }
    state.setTrxCount(4);

    ASSERT_EQ(server.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "deadlock";
    server.get();

    std::map<QString, QString> last;
    {
        std::lock_guard<std::mutex> lock(lastSignals.mutex);
        last = lastSignals.last;
    }
    // A key that was never signalled is passed over; only announced values are compared.
    const auto expectLast = [&](const QString& key, const QString& stored) {
        const auto it = last.find(key);
        if (it != last.end()) {
            EXPECT_EQ(it->second, stored) << key.toStdString();
        }
    };
    for (uint trx = 0; trx < 4; ++trx) {
        const QString t = QString::number(trx);
        expectLast("dds:" + t, QString::number(qint64(state.ddsFreq(trx))));
        expectLast("trx:" + t, QString::number(state.trx(trx)));
        expectLast("tune:" + t, QString::number(state.tune(trx)));
        for (uint channel = 0; channel < 2; ++channel)
            expectLast(QString("vfo:%1,%2").arg(trx).arg(channel), QString::number(qint64(state.vfo(trx, channel))));
        expectLast("volume:" + t + ",1", QString::number(state.rxVolume(trx, 1)));
    }
    EXPECT_EQ(last["count"], "4");
    // Transceiver 0 has its text taken in round 2996, its last one, and must still be listed:
    // entries stand for transceivers, not for waiting text.
    EXPECT_EQ(state.pendingCwTexts().size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(state.pendingCwTexts()[i].trx, i);
}
