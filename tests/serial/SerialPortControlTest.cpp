// SerialPortControl: the port it holds, the signals it passes on, its write slot and the deferred
// deletion of its port.
#include "ScriptedSerialPort.h"
#include "SerialPortControl.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

using vtr::test::ScriptedSerialPort;
using vtr::test::ScriptedSerialPorts;

namespace {

void flushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(SerialPortControl, HoldsAQtSerialPortByDefault)
{
    SerialPortControl control;
    ASSERT_NE(control.port(), nullptr);
    EXPECT_TRUE(control.port()->inherits("QtSerialPortControl"));
}

TEST(SerialPortControl, PassesOnLinesAndWritesThroughItsPort)
{
    const int aliveBefore = ScriptedSerialPort::alive();
    {
        ScriptedSerialPorts scripted;
        auto control = std::make_unique<SerialPortControl>();
        ASSERT_EQ(scripted.count(), 1u);
        ScriptedSerialPort* port = scripted.at(0);
        ASSERT_EQ(control->port(), port);

        QSignalSpy cts(control.get(), &SerialPortControl::ctsChanged);
        QSignalSpy dsr(control.get(), &SerialPortControl::dsrChanged);
        emit port->ctsChanged(true);
        emit port->dsrChanged(false);
        emit port->ctsChanged(false);
        ASSERT_EQ(cts.count(), 2);
        EXPECT_TRUE(cts.at(0).at(0).toBool());
        EXPECT_FALSE(cts.at(1).at(0).toBool());
        ASSERT_EQ(dsr.count(), 1);
        EXPECT_FALSE(dsr.at(0).at(0).toBool());

        // The slot, by name as the forms connect it, writes to the current port.
        ASSERT_TRUE(port->open(0));
        qint64 written = 0;
        ASSERT_TRUE(QMetaObject::invokeMethod(control.get(), "write", Q_RETURN_ARG(qint64, written),
                                              Q_ARG(QByteArray, QByteArray("FA;"))));
        EXPECT_EQ(written, 3);
        EXPECT_EQ(port->written(), QByteArray("FA;"));

        // The port goes with the next deferred deletes, not at once.
        control.reset();
        EXPECT_EQ(ScriptedSerialPort::alive(), aliveBefore + 1);
        flushDeferredDeletes();
        EXPECT_EQ(scripted.at(0), nullptr);
    }
    EXPECT_EQ(ScriptedSerialPort::alive(), aliveBefore);

    // With the scripted ports gone, a new control gets a real port again.
    SerialPortControl control;
    EXPECT_TRUE(control.port()->inherits("QtSerialPortControl"));
}

} // namespace
