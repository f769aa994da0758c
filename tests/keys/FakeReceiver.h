/*
 * Lets a test check which operations a panel asks for by comparing plain strings. Macros generate
 * most overrides by argument shape, and every override ends in add, which appends one entry to a
 * list owned by the caller. Receivers given the same list keep their calls in one common order,
 * told apart by tag.
 */
#pragma once

#include "PanelReceiverAbstract.h"

#include <QString>
#include <QStringList>

namespace vtr::test {

// A panel receiver that writes every call into a shared log as "<tag>:R<n>(<args>)", n being the
// operation's number (1 to 67, in declaration order). The state answers are settable.
class FakeReceiver : public PanelReceiverAbstract
{
public:
    // The log is neither copied nor owned: it must be non-null and outlive the receiver.
    FakeReceiver(QStringList* log, QString tag) : m_log(log), m_tag(std::move(tag)) { }

    // One answer serves every trx; the queries log the number but do not choose by it.
    bool ritAnswer = false;
    bool xitAnswer = false;

// The number is written by hand at each use, so inserting an operation means renumbering. With tag
// "a", function10Long logs "a:R5()".
#define VTR_OP0(n, name) \
    void name() override { add(n, QString()); }
#define VTR_OPT(n, name) \
    void name(quint32 trx) override { add(n, QString::number(trx)); }
// Takes a signed value, so stepsVox(-3) with tag "a" logs "a:R63(-3)".
#define VTR_OPI(n, name) \
    void name(int value) override { add(n, QString::number(value)); }

    VTR_OP0(1, function0Long)
    VTR_OP0(2, function1Long)
    VTR_OP0(3, function5Long)
    VTR_OP0(4, unusedA)
    VTR_OP0(5, function10Long)
    VTR_OP0(6, function9Long)
    VTR_OP0(7, function32To37Long)
    VTR_OP0(8, function55Long)
    VTR_OP0(9, function56To57Long)
    VTR_OP0(10, function4Long)
    VTR_OP0(11, function51To52Long)
    VTR_OP0(12, function75Long)
    VTR_OP0(13, function49To50Long)
    VTR_OPT(14, function0)
    VTR_OPT(15, function1)
    VTR_OPT(16, function3)
    VTR_OPT(17, function4)
    VTR_OP0(18, function5)
    VTR_OP0(19, function6)
    VTR_OPT(20, function7)
    VTR_OPT(21, function7Long)
    VTR_OP0(22, function8)
    VTR_OP0(23, function9)
    VTR_OP0(24, function10)
    VTR_OP0(25, function55)
    VTR_OP0(26, function57)
    VTR_OP0(27, function60)
    VTR_OP0(28, function2)
    VTR_OP0(29, function8Long)
    VTR_OP0(30, function49)
    VTR_OP0(31, function50)
    VTR_OPT(32, function40)
    VTR_OPT(33, function33)
    VTR_OPT(34, function34)
    VTR_OPT(35, function35)
    VTR_OPT(36, function36)
    VTR_OPT(37, function37)
    VTR_OPT(38, function32)
    VTR_OPT(39, function58)
    VTR_OPT(40, function56)
    VTR_OPT(41, function59)
    VTR_OPT(42, unusedB)
    VTR_OPT(43, zoomIn)
    VTR_OPT(44, zoomOut)
    VTR_OPT(45, function51)
    VTR_OPT(46, function52)
    VTR_OPT(47, function53)
    VTR_OPT(48, function54)
    VTR_OPT(49, function41)
    VTR_OPT(50, function42)
    VTR_OPT(51, function43)
    VTR_OPT(52, function44)
    VTR_OPT(53, function45)
    VTR_OPT(54, function46)
    VTR_OPT(55, ritSwitch)
    VTR_OPT(56, xitSwitch)
    bool ritState(quint32 trx) override
    {
        // Queries are logged too, so an expected log must include each state read.
        add(57, QString::number(trx));
        return ritAnswer;
    }
    bool xitState(quint32 trx) override
    {
        add(58, QString::number(trx));
        return xitAnswer;
    }
    VTR_OPT(59, function38Long)
    VTR_OPT(60, function39Long)
    VTR_OPI(61, numberedKey)
    void selectKey(quint32 trx, int index) override
    {
        // Two arguments are joined by a comma without a space: selectKey(0, 3) gives "0,3".
        add(62, QStringLiteral("%1,%2").arg(trx).arg(index));
    }
    VTR_OPI(63, stepsVox)
    VTR_OPI(64, stepsComp)
    VTR_OPI(65, stepsNb1)
    VTR_OPI(66, stepsNb2)
    VTR_OP0(67, function75)

#undef VTR_OP0
#undef VTR_OPT
#undef VTR_OPI

private:
    void add(int n, const QString& args)
    {
        // Each arg() fills the lowest marker left, so a tag must not itself contain a percent sign
        // followed by a digit.
        m_log->append(QStringLiteral("%1:R%2(%3)").arg(m_tag).arg(n).arg(args));
    }

    QStringList* m_log;
    QString m_tag;
};

} // namespace vtr::test
