/*
 * Checks the key derivation against known results, the loading of stored passphrase records, and
 * the command-line tool that writes them. A record is one text of four fields joined by '$',
 * beginning with the algorithm name and the iteration count. The tests pass records through files
 * in a fresh directory: load() accepts or refuses a file, and matches() then tries a passphrase
 * against what was loaded. The last test joins both ends, as the class must accept the file that
 * the tool wrote.
 */
#include "AdminPassphrase.h"
#include "StartupProcess.h"
#include "TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

// Reference values: RFC 7914 section 11, and Python's hashlib.pbkdf2_hmac for a key longer than
// one SHA-256 block.
TEST(AdminPassphrase, Pbkdf2MatchesReferenceVectors)
{
    struct Case
    {
        QByteArray password, salt;
        int iterations, bytes;
        const char* hex;
    };
    // SHA-256 yields 32 bytes per block, so 64 bytes take two whole blocks and 40 bytes take one
    // block plus the first 8 bytes of the second. The 100-byte password exceeds HMAC's 64-byte
    // block and is therefore hashed before use.
    const Case cases[] = {
        {"passwd", "salt", 1, 64,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
        {"Password", "NaCl", 80000, 64,
         "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
         "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
        {QByteArray(100, 'k'), "NaCl", 3, 40,
         "c59d6ebf62a532411bd5d636667cdf91ccdf6ccb1049fc1e6df8601b0c8c8595e1e213e2eeabb4c3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdminPassphrase::pbkdf2Sha256(c.password, c.salt, c.iterations, c.bytes).toHex(),
                  QByteArray(c.hex));
}

TEST(AdminPassphrase, MalformedFilesAreRefused)
{
    const QString dir = vtr::test::freshDir(QStringLiteral("hashes"));
    const QByteArray good = AdminPassphrase::makeRecord(QStringLiteral("0123456789abcdef"), 1000);
    // Trimming keeps a line end, if the record has one, out of the last field, so the pieces can
    // be joined again into records with a single defect.
    const QList<QByteArray> parts = good.trimmed().split('$');
    const QByteArray bad[] = {
        "",
        "sha1$1000$" + parts[2] + '$' + parts[3],
        "pbkdf2-sha256$999$" + parts[2] + '$' + parts[3],
        // A damaged count would keep every start busy for hours.
        "pbkdf2-sha256$10000001$" + parts[2] + '$' + parts[3],
        "pbkdf2-sha256$2147483647$" + parts[2] + '$' + parts[3],
        "pbkdf2-sha256$99999999999$" + parts[2] + '$' + parts[3],
        "pbkdf2-sha256$1000$" + parts[2] + "$@@@@",
        "pbkdf2-sha256$1000$" + parts[2] + '$' + parts[3].left(20),
        "pbkdf2-sha256$1000$" + parts[2],
    };
    AdminPassphrase p;
    for (const QByteArray& content : bad) {
        writeFile(dir + QLatin1String("/h"), content);
        EXPECT_FALSE(p.load(dir + QLatin1String("/h"))) << content.toStdString();
        // This is the passphrase the good record was made from, so a refused file must leave
        // nothing behind that accepts it.
        EXPECT_FALSE(p.matches(QStringLiteral("0123456789abcdef")));
    }
    EXPECT_FALSE(p.load(dir + QLatin1String("/missing")));
    // The largest count still loads (it is not used here: a derivation would take minutes).
    writeFile(dir + QLatin1String("/h"), "pbkdf2-sha256$10000000$" + parts[2] + '$' + parts[3]);
    EXPECT_TRUE(p.load(dir + QLatin1String("/h")));
    writeFile(dir + QLatin1String("/h"), good);
    ASSERT_TRUE(p.load(dir + QLatin1String("/h")));
    EXPECT_TRUE(p.matches(QStringLiteral("0123456789abcdef")));
    EXPECT_FALSE(p.matches(QStringLiteral("0123456789abcdeF")));
}

TEST(AdminPassphrase, InstallerToolWritesAHashTheProgramAccepts)
{
    const QString dir = vtr::test::freshDir(QStringLiteral("tool"));
    struct Case
    {
        QByteArray input;
        int exitCode;
    };
    // The refused case runs first: both cases use the same file name, and a file left by the
    // accepted one would spoil the check that none was written. The inputs have 15 and 16
    // characters, one on each side of the minimum length.
    for (const Case& c : {Case{"0123456789abcde\n", 1}, Case{"0123456789abcdef\n", 0}}) {
        const QString file = dir + QLatin1String("/admin.pbkdf2");
        QProcess tool;
        tool.start(QStringLiteral(ADMIN_PASSPHRASE_TOOL), {"--iterations", "2000", file});
        ASSERT_TRUE(tool.waitForStarted(10000));
        tool.write(c.input);
        // Ends the tool's standard input, so it cannot wait for more.
        tool.closeWriteChannel();
        ASSERT_TRUE(tool.waitForFinished(30000));
        EXPECT_EQ(tool.exitCode(), c.exitCode) << c.input.toStdString();
        EXPECT_EQ(QFile::exists(file), c.exitCode == 0);
    }
    // The tool writes no file the program would refuse.
    for (const char* count : {"999", "10000001"}) {
        // Both counts lie just outside the range load() accepts, 1000 to 10000000. A separate name
        // keeps admin.pbkdf2 intact for the checks below.
        const QString refused = dir + QLatin1String("/refused.pbkdf2");
        QProcess tool;
        tool.start(QStringLiteral(ADMIN_PASSPHRASE_TOOL), {"--iterations", count, refused});
        ASSERT_TRUE(tool.waitForStarted(10000));
        tool.write("0123456789abcdef\n");
        tool.closeWriteChannel();
        ASSERT_TRUE(tool.waitForFinished(30000));
        EXPECT_EQ(tool.exitCode(), 2) << count;
        EXPECT_FALSE(QFile::exists(refused)) << count;
    }
    const QByteArray record = readFile(dir + QLatin1String("/admin.pbkdf2"));
    EXPECT_TRUE(record.startsWith("pbkdf2-sha256$2000$"));
    EXPECT_FALSE(record.contains("0123456789abcdef"));
    AdminPassphrase p;
    ASSERT_TRUE(p.load(dir + QLatin1String("/admin.pbkdf2")));
    EXPECT_TRUE(p.matches(QStringLiteral("0123456789abcdef")));
}
