// The CTCSS switches by mode, the squelch control and indicator that follow them, and the
// general-coverage transmit flag.
#include "CtcssControl.h"
#include "FreeTx.h"
#include "sqlControl.h"
#include "Modulation.h"
#include "vtrCommand.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Pins the values a new control has before any setter or apply(): off, mode 0, both tones 0 and
// level 15. The first constructor argument is the transceiver number, kept unsigned, and no
// QObject parent is set, so the creator owns the control.
TEST(CtcssControl, StartsWithItsDefaults)
{
    vtrCommand command;
    sqlControl sql;
    QWidget indicator;
    CtcssControl ctcss(3, &command, &sql, &indicator);
    EXPECT_EQ(ctcss.command, &command);
    EXPECT_EQ(ctcss.sqlControl, &sql);
    EXPECT_EQ(ctcss.indicator, &indicator);
    EXPECT_EQ(ctcss.trx, 3u);
    EXPECT_FALSE(ctcss.enabled);
    EXPECT_EQ(ctcss.mode, 0);
    EXPECT_EQ(ctcss.rxTone, 0);
    EXPECT_EQ(ctcss.txTone, 0);
    EXPECT_EQ(ctcss.level, 15);
    EXPECT_EQ(ctcss.parent(), nullptr);
}

// In the table transmit is on when enabled and the mode is not 1, and receive is on when enabled
// and the mode is not 2. Mode 7 gives the same result as mode 0. Squelch and indicator follow the
// receive switch: mode 2 while enabled sends "tx 2 1", "rx 2 0" and detects nothing.
TEST(CtcssControl, ApplySendsTransmitThenReceiveEnableByMode)
{
    const struct {
        int mode;
        bool enabled;
        QStringList sent;
        bool detecting;
    } cases[] = {
        {0, true, {"tx 2 1", "rx 2 1"}, true},
        {0, false, {"tx 2 0", "rx 2 0"}, false},
        {1, true, {"tx 2 0", "rx 2 1"}, true},
        {1, false, {"tx 2 0", "rx 2 0"}, false},
        {2, true, {"tx 2 1", "rx 2 0"}, false},
        {2, false, {"tx 2 0", "rx 2 0"}, false},
        {7, true, {"tx 2 1", "rx 2 1"}, true},
        {7, false, {"tx 2 0", "rx 2 0"}, false},
    };
    for (const auto& c : cases) {
        vtrCommand command, radio;
        // The second vtrCommand parses the text that the first one sends, so the lists below hold
        // what a receiver of the commands would understand, in order of arrival.
        QObject::connect(&command, &vtrCommand::sCommand, &radio, &vtrCommand::setCommand);
        QStringList sent;
        QObject::connect(&radio, &vtrCommand::sCtcssTxEnable,
            [&](quint32 trx, bool on) { sent << QString("tx %1 %2").arg(trx).arg(on); });
        QObject::connect(&radio, &vtrCommand::sCtcssEnable,
            [&](quint32 trx, bool on) { sent << QString("rx %1 %2").arg(trx).arg(on); });
        sqlControl sql;
        sql.modulation = Modulation::NFM;
        sql.ctcssSql = !c.detecting; // so that every case changes it
        QWidget host;
        auto* indicator = new QWidget(&host);
        // Starts opposite to the expected state, so an apply() that leaves the indicator alone
        // fails in each case.
        indicator->setVisible(!c.detecting);

        CtcssControl ctcss(2, &command, &sql, indicator);
        ctcss.mode = c.mode;
        ctcss.enabled = c.enabled;
        ctcss.apply();
        EXPECT_EQ(sent, c.sent) << c.mode << ' ' << c.enabled;
        EXPECT_EQ(sql.ctcssSql, c.detecting) << c.mode << ' ' << c.enabled;
        // The host is never shown, so isVisible() would be false in all cases; isHidden() reads
        // the widget's own flag.
        EXPECT_EQ(!indicator->isHidden(), c.detecting) << c.mode << ' ' << c.enabled;
    }
}

TEST(CtcssControl, WorksWithoutIndicator)
{
    vtrCommand command;
    sqlControl sql;
    CtcssControl ctcss(0, &command, &sql, nullptr);
    // Mode stays at its default 0, where receive detection follows enabled, so the squelch flag
    // must be set even with a null indicator.
    ctcss.enabled = true;
    ctcss.apply();
    EXPECT_TRUE(sql.ctcssSql);
}

TEST(FreeTx, OneInstanceChildOfTheApplication)
{
    FreeTx* first = FreeTx::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(FreeTx::instance(), first);
    EXPECT_EQ(first->parent(), QCoreApplication::instance());
    EXPECT_FALSE(first->genTx);
}

} // namespace
