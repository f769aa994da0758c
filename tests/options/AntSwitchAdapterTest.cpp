/*
 * Drives an adapter that turns two selector boxes into signals for an antenna number and a port
 * switch, once for receive and once for transmit. A Rig writes these signals to one list as short
 * texts, and take() hands the list over and empties it, so an expectation covers what happened
 * since the last take, in order. The first test goes from the selectors to the signals, the second
 * from the setters to the selectors.
 */
#include "AntSwitchAdapter.h"

#include <gtest/gtest.h>

#include <QComboBox>

namespace {

// The two HF selectors of the form and an adapter over them; every signal is logged in order.
struct Rig
{
    Rig()
    {
        rx.addItems({"A2", "A3", "ADC IN"});
        tx.addItems({"A2", "A3", "DAC OUT"});
        adapter = std::make_unique<AntSwitchAdapter>(&rx, &tx);
        QObject::connect(adapter.get(), &AntSwitchAdapter::rxHfChanged, [this](uint i) { log << "rx" + QString::number(i); });
        QObject::connect(adapter.get(), &AntSwitchAdapter::txHfChanged, [this](uint i) { log << "tx" + QString::number(i); });
        QObject::connect(adapter.get(), &AntSwitchAdapter::adcInChanged, [this](bool s) { log << QString("adc") + (s ? "+" : "-"); });
        QObject::connect(adapter.get(), &AntSwitchAdapter::dacOutChanged, [this](bool s) { log << QString("dac") + (s ? "+" : "-"); });
    }
    QStringList take()
    {
        QStringList out;
        out.swap(log);
        return out;
    }
    // Members are destroyed in reverse order, so the adapter goes before the boxes it was given.
    QComboBox rx, tx;
    std::unique_ptr<AntSwitchAdapter> adapter;
    QStringList log;
};

} // namespace

TEST(AntSwitchAdapter, SelectorChoicesSplitIntoAntennaAndPort)
{
    Rig r;
    struct Step
    {
        QComboBox *box;
        int index;
        QStringList emitted;
    };
    // The steps build on each other. Leaving index 2 reports the new antenna first and then the
    // port going off, as in rx0, adc-; the last step gives tx0 alone because the port is already
    // off.
    const Step steps[] = {
        {&r.rx, 1, {"rx1"}},
        {&r.rx, 2, {"adc+"}},
        {&r.rx, 0, {"rx0", "adc-"}},
        {&r.tx, 2, {"dac+"}},
        {&r.tx, 1, {"tx1", "dac-"}},
        {&r.tx, 0, {"tx0"}},
    };
    for (const Step &s : steps) {
        s.box->setCurrentIndex(s.index);
        EXPECT_EQ(r.take(), s.emitted) << s.box->itemText(2).toStdString() << " " << s.index;
    }
    EXPECT_FALSE(r.adapter->adcIn());
    EXPECT_FALSE(r.adapter->dacOut());

    // Choosing the port twice announces it twice; an antenna afterwards turns it off once.
    QMetaObject::invokeMethod(r.adapter.get(), "onRx", Q_ARG(int, 2));
    // The slot is called by name because a box set to its current index again would emit nothing.
    QMetaObject::invokeMethod(r.adapter.get(), "onRx", Q_ARG(int, 2));
    QMetaObject::invokeMethod(r.adapter.get(), "onRx", Q_ARG(int, 1));
    QMetaObject::invokeMethod(r.adapter.get(), "onRx", Q_ARG(int, 7));
    EXPECT_EQ(r.take(), QStringList({"adc+", "adc+", "rx1", "adc-"}));
}

TEST(AntSwitchAdapter, AntennaSetWhilePortIsOnWaitsForThePortToGoOff)
{
    Rig r;
    r.adapter->setAdcIn(true);
    EXPECT_EQ(r.rx.currentIndex(), 2);
    EXPECT_EQ(r.take(), QStringList({"adc+"}));
    r.adapter->setAdcIn(true);  // already on: the selector stays
    EXPECT_EQ(r.take(), QStringList());

    r.adapter->setRxHfSw(1);
    EXPECT_EQ(r.rx.currentIndex(), 2);
    EXPECT_EQ(r.adapter->rxAntenna(), 1u);
    EXPECT_EQ(r.take(), QStringList());
    // Turning the port off through the setter moves the selector to the remembered antenna and
    // logs rx1 without adc-.
    r.adapter->setAdcIn(false);
    EXPECT_EQ(r.rx.currentIndex(), 1);
    EXPECT_EQ(r.take(), QStringList({"rx1"}));

    // Out of range, or the remembered antenna: nothing moves.
    r.adapter->setRxHfSw(2);
    r.adapter->setRxHfSw(1);
    EXPECT_EQ(r.rx.currentIndex(), 1);
    EXPECT_EQ(r.take(), QStringList());
    r.adapter->setRxHfSw(0);
    EXPECT_EQ(r.rx.currentIndex(), 0);
    EXPECT_EQ(r.take(), QStringList({"rx0"}));

    // The transmit side the same way.
    r.adapter->setDacOut(true);
    r.adapter->setTxHfSw(1);
    EXPECT_EQ(r.tx.currentIndex(), 2);
    r.adapter->setDacOut(false);
    EXPECT_EQ(r.tx.currentIndex(), 1);
    EXPECT_EQ(r.take(), QStringList({"dac+", "tx1"}));

    // emitStates announces both selectors again.
    r.adapter->setAdcIn(true);
    // Drops the adc+ of the setter, so that the next list holds what emitStates sends.
    r.take();
    r.adapter->emitStates();
    EXPECT_EQ(r.take(), QStringList({"adc+", "tx1"}));
}
