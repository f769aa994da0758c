/*
 * Checks the three synchronisation objects that hold settings for NFM, the microphone inputs and
 * CW and announce real changes. All three are singletons, so their values survive from one test to
 * the next. The NfmSync and CwSync tests therefore put back the defaults they alter, and the
 * MicSync tests begin by resetting the list. The test of the NFM defaults relies on running before
 * anything has left a different value behind.
 */
#include "CwSync.h"
#include "MicSync.h"
#include "NfmSync.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Receives NfmSync's mode signal through a string-form connection, as the windows do.
class ModeReceiver : public QObject
{
    Q_OBJECT
public:
    // Keeps the arrival order, so that a test can compare the whole sequence of receiver and mode
    // pairs.
    QList<QPair<int, NfmSync::CtcssTone>> received;

public slots:
    void onCtcssModeChanged(int receiver, NfmSync::CtcssTone mode) { received.append({receiver, mode}); }
};

// A queued connection looks the argument type up by the name written in the signature, so this
// name must be the qualified one. Being a namespace constant, it is registered before any test
// runs.
const int toneType = qRegisterMetaType<NfmSync::CtcssTone>("NfmSync::CtcssTone");

} // namespace

TEST(NfmSync, StartsWithTheDefaultsOfEveryReceiver)
{
    NfmSync* sync = NfmSync::instance();
    // The application object owns the instance and deletes it, so it has to exist before the first
    // call to instance().
    EXPECT_EQ(sync->parent(), QCoreApplication::instance());
    EXPECT_EQ(NfmSync::instance(), sync);
    for (int r = 0; r < NfmSync::receiverCount; ++r) {
        EXPECT_FALSE(sync->burstTone(r) || sync->rptr(r) || sync->ctcss(r));
        EXPECT_EQ(sync->ctcssMode(r), NfmSync::CtcssRxTx);
        EXPECT_EQ(sync->burstToneFreq(r), 1750);
        EXPECT_EQ(sync->burstToneTimeout(r), 800);
        EXPECT_EQ(sync->rptrShift(r), -600);
        EXPECT_EQ(sync->ctcssRxId(r), 1);
        EXPECT_EQ(sync->ctcssTxId(r), 1);
        EXPECT_EQ(sync->ctcssTxLevel(r), 15);
    }
}

TEST(NfmSync, EverySetterAnnouncesOnlyRealChangesOfValidReceivers)
{
    NfmSync* sync = NfmSync::instance();
    // Setter, the value it stores, its signal, and the getter read back as int.
    const struct
    {
        const char* name;
        std::function<void(int, int)> set;
        std::function<int(int)> get;
        QSignalSpy* spy;
        int defaultValue;
        int newValue;
    } fields[] = {
        {"burstTone", [=](int r, int v) { sync->setBurstTone(r, v != 0); },
         [=](int r) { return int(sync->burstTone(r)); }, new QSignalSpy(sync, &NfmSync::burstToneChanged), 0, 1},
        {"rptr", [=](int r, int v) { sync->setRptr(r, v != 0); }, [=](int r) { return int(sync->rptr(r)); },
         new QSignalSpy(sync, &NfmSync::rptrChanged), 0, 1},
        {"ctcss", [=](int r, int v) { sync->setCtcss(r, v != 0); }, [=](int r) { return int(sync->ctcss(r)); },
         new QSignalSpy(sync, &NfmSync::ctcssChanged), 0, 1},
        {"ctcssMode", [=](int r, int v) { sync->setCtcssMode(r, NfmSync::CtcssTone(v)); },
         [=](int r) { return int(sync->ctcssMode(r)); }, new QSignalSpy(sync, &NfmSync::ctcssModeChanged), 0, 2},
        {"burstToneFreq", [=](int r, int v) { sync->setBurstToneFreq(r, v); },
         [=](int r) { return sync->burstToneFreq(r); }, new QSignalSpy(sync, &NfmSync::burstToneFreqChanged), 1750, 2100},
        {"burstToneTimeout", [=](int r, int v) { sync->setBurstToneTimeout(r, v); },
         [=](int r) { return sync->burstToneTimeout(r); }, new QSignalSpy(sync, &NfmSync::burstToneTimeoutChanged), 800, 500},
        {"rptrShift", [=](int r, int v) { sync->setRptrShift(r, v); }, [=](int r) { return sync->rptrShift(r); },
         new QSignalSpy(sync, &NfmSync::rptrShiftChanged), -600, 600},
        {"ctcssRxId", [=](int r, int v) { sync->setCtcssRxId(r, v); }, [=](int r) { return sync->ctcssRxId(r); },
         new QSignalSpy(sync, &NfmSync::ctcssRxIdChanged), 1, 12},
        {"ctcssTxId", [=](int r, int v) { sync->setCtcssTxId(r, v); }, [=](int r) { return sync->ctcssTxId(r); },
         new QSignalSpy(sync, &NfmSync::ctcssTxIdChanged), 1, 30},
        {"ctcssLevel", [=](int r, int v) { sync->setCtcssLevel(r, v); }, [=](int r) { return sync->ctcssTxLevel(r); },
         new QSignalSpy(sync, &NfmSync::ctcssLevelChanged), 15, 40},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.name);
        // Takes over the spy that the table row created with new.
        const std::unique_ptr<QSignalSpy> spy(f.spy);
        // Counts as unchanged just because receiver 1 still has its default; a value left over
        // from another test would make this an announcement.
        f.set(1, f.defaultValue); // unchanged
        f.set(10, f.newValue);    // invalid receivers
        f.set(-1, f.newValue);
        EXPECT_EQ(spy->count(), 0);
        // An invalid receiver reads as 0, not as the default: burstToneFreq gives 1750 for
        // receiver 0 but 0 for receiver 10.
        EXPECT_EQ(f.get(10), 0);
        EXPECT_EQ(f.get(-1), 0);

        f.set(1, f.newValue);
        f.set(1, f.newValue);
        ASSERT_EQ(spy->count(), 1);
        EXPECT_EQ(spy->at(0).at(0).toInt(), 1);
        EXPECT_EQ(spy->at(0).at(1).toInt(), f.newValue);
        EXPECT_EQ(f.get(1), f.newValue);
        EXPECT_EQ(f.get(0), f.defaultValue); // other receivers keep theirs
        // Puts the shared object back so that later rows and tests find the defaults.
        f.set(1, f.defaultValue);
    }
}

TEST(NfmSync, ModeSignalConnectsByItsQualifiedSignature)
{
    NfmSync* sync = NfmSync::instance();
    ModeReceiver receiver;
    // String-form connections compare the signature text, so the enum must be spelled with its
    // class on both sides. A mismatch shows up at run time as a failed connection, not as a
    // compile error.
    ASSERT_TRUE(QObject::connect(sync, SIGNAL(ctcssModeChanged(int, NfmSync::CtcssTone)), &receiver,
                                 SLOT(onCtcssModeChanged(int, NfmSync::CtcssTone))));
    sync->setCtcssMode(3, NfmSync::CtcssTx);
    // Returning to the default is a real change too, which gives the second entry and leaves the
    // shared object as it was.
    sync->setCtcssMode(3, NfmSync::CtcssRxTx);
    EXPECT_EQ(receiver.received,
              (QList<QPair<int, NfmSync::CtcssTone>>{{3, NfmSync::CtcssTx}, {3, NfmSync::CtcssRxTx}}));

    // Through a queued connection as well.
    ModeReceiver queued;
    ASSERT_TRUE(QObject::connect(sync, SIGNAL(ctcssModeChanged(int, NfmSync::CtcssTone)), &queued,
                                 SLOT(onCtcssModeChanged(int, NfmSync::CtcssTone)), Qt::QueuedConnection));
    sync->setCtcssMode(4, NfmSync::CtcssRx);
    // The slot runs when the event loop delivers the call, so the list stays empty until this
    // line.
    QCoreApplication::processEvents();
    ASSERT_EQ(queued.received.size(), 1);
    EXPECT_EQ(queued.received.first().second, NfmSync::CtcssRx);
    sync->setCtcssMode(4, NfmSync::CtcssRxTx);
}

TEST(MicSync, KeepsTheSelectionAndOneValuePerInput)
{
    MicSync* mic = MicSync::instance();
    EXPECT_EQ(MicSync::instance(), mic);
    QSignalSpy index(mic, &MicSync::currentIndexChanged);
    QSignalSpy value(mic, &MicSync::valueChanged);

    // Moves the selection off 0 first, so that the reset has something to undo. The clears below
    // drop what was recorded up to then.
    mic->setCurrentIndex(2);
    mic->reset(4); // three microphones plus one: index 0, all values 0, no signals
    index.clear();
    value.clear();
    EXPECT_EQ(mic->currentIndex(), 0u);
    EXPECT_EQ(mic->values(), (QVector<int>{0, 0, 0, 0}));

    mic->setValue(2, -6);
    mic->setValue(2, -6);
    mic->setValue(4, 10); // beyond the list
    // Three calls, one signal: the repeat changes nothing, and index 4 is outside a list of four,
    // which ends at 3.
    ASSERT_EQ(value.count(), 1);
    EXPECT_EQ(value.at(0).at(0).toUInt(), 2u);
    EXPECT_EQ(value.at(0).at(1).toInt(), -6);
    EXPECT_EQ(mic->count(), 4);

    value.clear();
    mic->setCurrentIndex(0); // the current one: not even the value is announced
    EXPECT_EQ(index.count() + value.count(), 0);
    // Selecting another input announces the index and then lets listeners pick up the value stored
    // for it, here the -6 set above.
    mic->setCurrentIndex(2);
    ASSERT_EQ(index.count(), 1);
    ASSERT_EQ(value.count(), 1);
    EXPECT_EQ(value.at(0).at(1).toInt(), -6);
}

TEST(MicSync, IndexBeyondTheListIsKeptAndReadsZero)
{
    MicSync* mic = MicSync::instance();
    // Also removes the values the previous test left in the shared object.
    mic->reset(0); // the list is still empty before the receivers are set up
    QSignalSpy index(mic, &MicSync::currentIndexChanged);
    QSignalSpy value(mic, &MicSync::valueChanged);
    // The index is accepted although no entry exists for it, and the value announced with it falls
    // back to 0.
    mic->setCurrentIndex(3);
    EXPECT_EQ(mic->currentIndex(), 3u);
    ASSERT_EQ(index.count(), 1);
    ASSERT_EQ(value.count(), 1);
    EXPECT_EQ(value.at(0).at(0).toUInt(), 3u);
    EXPECT_EQ(value.at(0).at(1).toInt(), 0);
    EXPECT_EQ(mic->value(3), 0);
    // uint(-1) wraps to the largest unsigned number, the extreme case of an index outside the
    // list.
    EXPECT_EQ(mic->value(uint(-1)), 0);
}

TEST(CwSync, AnnouncesOnlyARecordThatDiffers)
{
    // Needed for the spy to store the record in a QVariant and for value() to unpack it below.
    SDR::registerCwParamMetaType();
    CwSync* sync = CwSync::instance();
    EXPECT_EQ(CwSync::instance(), sync);
    EXPECT_TRUE(sync->cwParam() == SDR::CwParam());
    QSignalSpy changed(sync, &CwSync::cwParamChanged);

    SDR::CwParam same;
    // A record that differs in this field alone counts as equal, so setting it announces nothing.
    same.state = true; // not part of the comparison
    sync->setCwParam(same);
    EXPECT_EQ(changed.count(), 0);

    SDR::CwParam faster;
    faster.speed = 35;
    sync->setCwParam(faster);
    // The second call passes an equal record and adds no signal.
    sync->setCwParam(faster);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<SDR::CwParam>().speed, 35);
    EXPECT_EQ(sync->cwParam().speed, 35);
    // Restores the default record, because the instance outlives this test.
    sync->setCwParam(SDR::CwParam());
}

#include "SyncTest.moc"
