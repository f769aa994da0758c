/*
 * Crashes child processes on purpose and checks that the backtrace they leave leads back to source
 * lines. The dump file is parsed into frames of module and offset, the frames of one executable go
 * through addr2line, and the resulting text is searched for a function and its source file. One
 * test makes a launcher crash in chosen ways, the other sends a signal to the running program.
 * Both read the same dump path, and both are skipped under the sanitizers.
 */
#include "StartupProcess.h"
#include "TestEnv.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>

namespace {

#ifdef VTR_UNDER_SANITIZER
// A constant instead of conditional compilation around the tests keeps their bodies compiled in
// both kinds of build.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

QString dumpPath()
{
    return programConfigDir() + QLatin1String("/backtrace.dump");
}

// A return address as module and offset, which, unlike the raw address, does not change with where
// the module was loaded. A line that names no module gives an empty name and offset 0.
struct Frame
{
    QString module;
    quint64 offset;
};

// Parses "0x<address> [<module>+0x<offset>]" lines; fails the test on any other line.
QList<Frame> parseDump(const QByteArray& text)
{
    // The module part is optional, but the space before it is not. The greedy match splits at the
    // last "+0x", so a path may itself contain a plus sign: "0x55d0 /opt/app+0x1a2f" gives
    // "/opt/app" and 0x1a2f.
    static const QRegularExpression line(QStringLiteral("^0x[0-9a-f]+ (?:(.+)\\+0x([0-9a-f]+))?$"));
    QList<Frame> frames;
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& l : lines) {
        const auto m = line.match(l);
        EXPECT_TRUE(m.hasMatch()) << "bad line: " << l.toStdString();
        frames.push_back({m.captured(1), m.captured(2).toULongLong(nullptr, 16)});
    }
    return frames;
}

// "function file:line" for each frame of 'module', resolved by addr2line. Return addresses point
// after the call, so the address before it is resolved as well.
QStringList resolve(const QList<Frame>& frames, const QString& module)
{
    QStringList addresses;
    // Offset 0 is left out because subtracting 1 would wrap around to the largest 64-bit value.
    // Offset 0x1a2f yields two addresses, 0x1a2f and 0x1a2e.
    for (const Frame& f : frames)
        if (f.module == module && f.offset > 0)
            addresses << QStringLiteral("0x%1").arg(f.offset, 0, 16)
                      << QStringLiteral("0x%1").arg(f.offset - 1, 0, 16);
    // Without addresses on its command line, addr2line would read them from standard input and
    // wait there.
    if (addresses.isEmpty())
        return {};
    QProcess addr2line;
    addr2line.start(QStringLiteral("addr2line"), QStringList{"-f", "-C", "-e", module} + addresses);
    EXPECT_TRUE(addr2line.waitForFinished(30000));
    const QStringList out = QString::fromUtf8(addr2line.readAllStandardOutput()).split(QLatin1Char('\n'));
    QStringList result;
    // With -f, addr2line prints two lines per address, the function and then file:line. The final
    // line end leaves one empty string, which the i + 1 bound skips: two addresses give five
    // strings and two results.
    for (int i = 0; i + 1 < out.size(); i += 2)
        result << out[i] + QLatin1Char(' ') + out[i + 1];
    return result;
}

// Both texts must occur in the same entry; a function from one frame and a file from another do
// not count.
bool anyContains(const QStringList& list, const QString& a, const QString& b)
{
    for (const QString& s : list)
        if (s.contains(a) && s.contains(b))
            return true;
    return false;
}

} // namespace

TEST(CrashBacktrace, NullWriteLeavesResolvableDump)
{
    if (kSanitized)
        GTEST_SKIP() << "the sanitizers own the fault signals";
    struct Case
    {
        const char* then;
        int signal;
        int expectedLines; // 0: any number up to 64
        bool reachesMain;  // the stack is shallow enough to show the start-up function
        const char* culprit;
    };
    // The deep crash fills all 64 lines with its innermost frames, so the start-up function must
    // be absent there, while the other two stacks must still show it.
    const Case cases[] = {
        {"crash", SIGSEGV, 0, true, "crashByNullWrite"},
        {"deep-crash", SIGSEGV, 64, false, "crashByNullWrite"},
        {"abort", SIGABRT, 0, true, "crashByAbort"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.then);
        writeFile(dumpPath(), QByteArray(100000, 'x')); // an older dump is replaced, not extended
        StartupProcess run;
        run.startLauncher({"--then", c.then});
        ASSERT_TRUE(run.finish());
        ASSERT_EQ(run.exitStatus(), QProcess::CrashExit);
        // After a crash exit on Unix, QProcess reports the signal number as the exit code.
        EXPECT_EQ(run.exitCode(), c.signal);

        const QByteArray dump = readFile(dumpPath());
        ASSERT_TRUE(dump.startsWith("0x")) << dump.left(200).toStdString();
        EXPECT_TRUE(run.err().contains(dump)) << "the same trace goes to stderr";
        const QList<Frame> frames = parseDump(dump);
        if (c.expectedLines) {
            EXPECT_EQ(frames.size(), c.expectedLines);
        }
        EXPECT_LE(frames.size(), 64);
        // front() is valid here because the dump was required to start with "0x", which gives at
        // least one frame.
        EXPECT_EQ(frames.front().module, QStringLiteral(STARTUP_LAUNCHER)) << "first frame in the handler";

        const QStringList resolved = resolve(frames, QStringLiteral(STARTUP_LAUNCHER));
        EXPECT_TRUE(anyContains(resolved, QString::fromLatin1(c.culprit), QStringLiteral("StartupLauncher.cpp:")))
            << resolved.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(anyContains(resolved, QStringLiteral("crash"), QStringLiteral("CrashHandler.cpp:")));
        EXPECT_EQ(anyContains(resolved, QStringLiteral("runVantrel2"), QStringLiteral("AppMain.cpp:")),
                  c.reachesMain);
    }
}

// A fault signal sent to the real program once it listens for other instances.
TEST(CrashBacktrace, SegvSentToTheProgramLeavesDump)
{
    if (kSanitized)
        GTEST_SKIP() << "the sanitizers own the fault signals";
    StartupProcess run;
    run.startProgram(QStringLiteral(VANTREL2_PROGRAM));
    const QDir runtime(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    // Sockets are listed only with the QDir::System filter; without it the wait would run into its
    // time-out.
    ASSERT_TRUE(vtr::test::waitFor(
        [&] { return !runtime.entryList({"Vantrel2-*.socket"}, QDir::System).isEmpty(); }, 20000))
        << run.err().toStdString();
    ::kill(pid_t(run.pid()), SIGSEGV);
    ASSERT_TRUE(run.finish());
    EXPECT_EQ(run.exitStatus(), QProcess::CrashExit);

    const QList<Frame> frames = parseDump(readFile(dumpPath()));
    ASSERT_FALSE(frames.isEmpty());
    // The signal can arrive at any point of the program's work, so only the handler's own frame is
    // predictable.
    const QStringList resolved = resolve(frames, QStringLiteral(VANTREL2_PROGRAM));
    EXPECT_TRUE(anyContains(resolved, QStringLiteral("crash"), QStringLiteral("CrashHandler.cpp:")))
        << resolved.join(QLatin1Char('\n')).toStdString();
}
