// QtSerialPortControl on a socat pseudo-terminal pair: bytes, port settings as the kernel holds
// them, and the failure paths.
#include "PtyPair.h"
#include "QtSerialPortControl.h"
#include "TestEnv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QMetaObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <termios.h>

#include <vector>

using vtr::test::PtyPair;

namespace {

// The descriptor through which this process holds 'path' open (-1 if none). Reading the
// terminal's settings through it needs no second open, which an exclusive port refuses.
int openDescriptorOf(const QString& path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& entry : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (QFileInfo(fds.filePath(entry)).symLinkTarget() == target)
            return entry.toInt();
    }
    return -1;
}

termios termiosOf(const QString& path)
{
    termios tio{};
    const int fd = openDescriptorOf(path);
    EXPECT_GE(fd, 0) << "no descriptor for " << path.toStdString();
    if (fd >= 0) {
        EXPECT_EQ(tcgetattr(fd, &tio), 0);
    }
    return tio;
}

// Reads from 'port' until 'expected' bytes came or five seconds passed.
QByteArray readBytes(QtSerialPortControl& port, int expected)
{
    QByteArray data;
    QDeadlineTimer deadline(5000);
    while (data.size() < expected && !deadline.hasExpired()) {
        port.waitForReadyRead(50);
        data += port.readAll();
    }
    return data;
}

QByteArray everyByte()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

struct OpenPair
{
    PtyPair pty;
    QtSerialPortControl a;
    QtSerialPortControl b;

    bool open(int modeA = QIODevice::ReadWrite, int modeB = QIODevice::ReadWrite)
    {
        if (!pty.ok())
            return false;
        a.setPortName(pty.first());
        b.setPortName(pty.second());
        const bool openedA = a.open(modeA);
        const bool openedB = b.open(modeB);
        EXPECT_TRUE(openedA) << a.errorString().toStdString();
        EXPECT_TRUE(openedB) << b.errorString().toStdString();
        return openedA && openedB;
    }
};

TEST(QtSerialPortControl, BytesCrossThePairUnchanged)
{
    OpenPair pair;
    ASSERT_TRUE(pair.open());
    // Terminals without modem lines refuse DTR/RTS; the open still succeeds and leaves no error.
    EXPECT_EQ(pair.a.errorString(), QStringLiteral("No error"));

    // All 256 values, XON/XOFF and NUL included, pass untouched with flow control off.
    const QByteArray bytes = everyByte();
    EXPECT_EQ(pair.a.write(bytes), bytes.size());
    EXPECT_EQ(readBytes(pair.b, bytes.size()), bytes);

    // The string-form slot reaches the port's own write.
    qint64 written = 0;
    ASSERT_TRUE(QMetaObject::invokeMethod(&pair.b, "write", Q_RETURN_ARG(qint64, written),
                                          Q_ARG(QByteArray, QByteArray("ping\r"))));
    EXPECT_EQ(written, 5);
    EXPECT_EQ(readBytes(pair.a, 5), QByteArray("ping\r"));
}

// The port stops reading from the terminal once 4096 bytes wait in its buffer; the rest stays
// with the terminal until they are taken.
TEST(QtSerialPortControl, ReadBufferHoldsAtMost4096Bytes)
{
    OpenPair pair;
    ASSERT_TRUE(pair.open());
    QByteArray bytes;
    for (int i = 0; i < 40; ++i)
        bytes += everyByte();
    ASSERT_EQ(pair.b.write(bytes), bytes.size());

    // Wait until bytes sit in the terminal and stay there while events run: the port has stopped
    // taking them.
    const int fd = openDescriptorOf(pair.pty.first());
    ASSERT_GE(fd, 0);
    int lastPending = -1;
    int stableRounds = 0;
    ASSERT_TRUE(vtr::test::waitFor([&] {
        int pending = 0;
        if (ioctl(fd, FIONREAD, &pending) != 0)
            return false;
        stableRounds = (pending > 0 && pending == lastPending) ? stableRounds + 1 : 0;
        lastPending = pending;
        return stableRounds >= 3;
    }));
    const QByteArray first = pair.a.readAll();
    EXPECT_EQ(first.size(), 4096);
    EXPECT_EQ(first + readBytes(pair.a, bytes.size() - first.size()), bytes);
}

TEST(QtSerialPortControl, SettingsReachTheTerminal)
{
    OpenPair pair;
    ASSERT_TRUE(pair.open());
    QtSerialPortControl& port = pair.a;
    const QString path = pair.pty.first();

    struct Rate
    {
        int index;
        int baud;
        speed_t speed;
    };
    for (const Rate& r : {Rate{0, 1200, B1200}, Rate{1, 2400, B2400}, Rate{2, 4800, B4800}, Rate{3, 9600, B9600},
                          Rate{4, 19200, B19200}, Rate{5, 38400, B38400}, Rate{6, 57600, B57600},
                          Rate{7, 115200, B115200}, Rate{8, 9600, B9600}, Rate{99, 9600, B9600},
                          Rate{-1, 9600, B9600}}) {
        SCOPED_TRACE(r.index);
        EXPECT_TRUE(port.setBaudRate(r.index));
        EXPECT_EQ(port.baudRate(), r.baud);
        const termios tio = termiosOf(path);
        EXPECT_EQ(cfgetospeed(&tio), r.speed);
        EXPECT_EQ(cfgetispeed(&tio), r.speed);
    }

    EXPECT_TRUE(port.setStopBits(2));
    EXPECT_EQ(port.stopBits(), 2);
    EXPECT_TRUE(termiosOf(path).c_cflag & CSTOPB);
    EXPECT_TRUE(port.setStopBits(0));
    EXPECT_EQ(port.stopBits(), 0);
    EXPECT_FALSE(termiosOf(path).c_cflag & CSTOPB);

    EXPECT_TRUE(port.setFlowControl(1));
    EXPECT_EQ(port.flowControl(), 1);
    EXPECT_TRUE(termiosOf(path).c_cflag & CRTSCTS);
    EXPECT_TRUE(port.setFlowControl(2));
    EXPECT_EQ(port.flowControl(), 2);
    {
        const termios tio = termiosOf(path);
        EXPECT_FALSE(tio.c_cflag & CRTSCTS);
        EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), tcflag_t(IXON | IXOFF));
    }
    EXPECT_TRUE(port.setFlowControl(0));
    {
        const termios tio = termiosOf(path);
        EXPECT_FALSE(tio.c_cflag & CRTSCTS);
        EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), tcflag_t(0));
    }

    // Indices outside the tables are refused and change nothing, on the port or the terminal.
    ASSERT_TRUE(port.setStopBits(2));
    ASSERT_TRUE(port.setFlowControl(1));
    const termios before = termiosOf(path);
    for (int bad : {-1, 3}) {
        EXPECT_FALSE(port.setStopBits(bad)) << bad;
        EXPECT_FALSE(port.setFlowControl(bad)) << bad;
    }
    EXPECT_EQ(port.stopBits(), 2);
    EXPECT_EQ(port.flowControl(), 1);
    const termios after = termiosOf(path);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
}

// A pseudo-terminal keeps eight data bits without parity whatever it is asked, so the data-bit
// and parity tables are checked on a closed port, whose values an open applies.
TEST(QtSerialPortControl, DataBitsAndParityMapByTheirTables)
{
    QtSerialPortControl port;
    EXPECT_EQ(port.dataBits(), 3);
    EXPECT_EQ(port.parity(), 0);
    for (int index : {0, 1, 2, 3}) {
        EXPECT_TRUE(port.setDataBits(index)) << index;
        EXPECT_EQ(port.dataBits(), index);
    }
    for (int index : {1, 2, 3, 4, 0}) {
        EXPECT_TRUE(port.setParity(index)) << index;
        EXPECT_EQ(port.parity(), index);
    }
    ASSERT_TRUE(port.setDataBits(1));
    ASSERT_TRUE(port.setParity(1));
    for (int bad : {-1, 4, 99})
        EXPECT_FALSE(port.setDataBits(bad)) << bad;
    for (int bad : {-1, 5, 99})
        EXPECT_FALSE(port.setParity(bad)) << bad;
    EXPECT_EQ(port.dataBits(), 1);
    EXPECT_EQ(port.parity(), 1);
}

// A setting the open terminal refuses is reported as refused, not as done.
TEST(QtSerialPortControl, RefusedSettingReportsFalse)
{
    OpenPair pair;
    ASSERT_TRUE(pair.open());
    EXPECT_FALSE(pair.a.setDataBits(1));
    EXPECT_EQ(pair.a.dataBits(), 3);
    EXPECT_EQ(termiosOf(pair.pty.first()).c_cflag & CSIZE, tcflag_t(CS8));
}

// Settings made while closed are applied when the port opens.
TEST(QtSerialPortControl, SettingsMadeBeforeOpenApplyAtOpen)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    QtSerialPortControl port;
    port.setPortName(pty.first());
    EXPECT_TRUE(port.setBaudRate(7));
    EXPECT_TRUE(port.setStopBits(2));
    EXPECT_TRUE(port.setFlowControl(1));
    ASSERT_TRUE(port.open(QIODevice::ReadOnly));
    const termios tio = termiosOf(pty.first());
    EXPECT_EQ(cfgetospeed(&tio), speed_t(B115200));
    EXPECT_TRUE(tio.c_cflag & CSTOPB);
    EXPECT_TRUE(tio.c_cflag & CRTSCTS);
    port.close();
    port.close();
    EXPECT_EQ(openDescriptorOf(pty.first()), -1);
}

TEST(QtSerialPortControl, FailedOpenAndShortWriteAreReported)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());

    QtSerialPortControl missing;
    missing.setPortName(QDir::tempPath() + QStringLiteral("/no-such-serial-port"));
    EXPECT_FALSE(missing.open(QIODevice::ReadWrite));
    EXPECT_NE(missing.errorString(), QStringLiteral("No error"));

    // A port opened for reading takes no bytes: the count comes back as it is, with a debug line.
    QtSerialPortControl port;
    port.setPortName(pty.first());
    ASSERT_TRUE(port.open(QIODevice::ReadOnly));
    static QStringList debugLines;
    debugLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtDebugMsg)
            debugLines << text;
    });
    const qint64 written = port.write("abc");
    qInstallMessageHandler(previous);
    EXPECT_EQ(written, -1);
    ASSERT_FALSE(debugLines.isEmpty());
    EXPECT_TRUE(debugLines.first().contains(QLatin1String("QtSerialPortControl::write")));
    EXPECT_TRUE(debugLines.first().contains(QLatin1String(" failed to write data, ")));
}

// The object polls its lines only while a timer runs on it; both remembered states start high, so
// the first tick on a terminal without modem lines reports both low, once.
TEST(QtSerialPortControl, TimerEventsReportLineChanges)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    QtSerialPortControl port;
    port.setPortName(pty.first());
    ASSERT_TRUE(port.open(QIODevice::ReadOnly));
    QSignalSpy cts(&port, &SerialPortAbstract::ctsChanged);
    QSignalSpy dsr(&port, &SerialPortAbstract::dsrChanged);
    EXPECT_FALSE(port.cts());
    EXPECT_FALSE(port.dsr());

    QTest::qWait(20);
    EXPECT_EQ(cts.count() + dsr.count(), 0);

    const int timer = port.startTimer(1);
    ASSERT_TRUE(dsr.wait(5000) || dsr.count() == 1);
    QTest::qWait(20);
    port.killTimer(timer);
    ASSERT_EQ(cts.count(), 1);
    ASSERT_EQ(dsr.count(), 1);
    EXPECT_FALSE(cts.at(0).at(0).toBool());
    EXPECT_FALSE(dsr.at(0).at(0).toBool());
}

} // namespace
