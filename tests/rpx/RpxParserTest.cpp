#include "RpxParser.h"

#include <QSet>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Korvane::RpxParser;
using Korvane::RpxParserCommandAbsract;

namespace {

// A command for the tests: logs what it took ("keyword(arguments)") and answers every entry.
class TestCommand : public RpxParserCommandAbsract
{
public:
    TestCommand(RpxParser* parser, QString keyword, int minParts, int maxParts, QStringList* log)
        : RpxParserCommandAbsract(parser, nullptr)
        , m_keyword(std::move(keyword))
        , m_minParts(minParts)
        , m_maxParts(maxParts)
        , m_log(log)
    {
    }

    bool parse(QStringList& entries) override
    {
        if (m_minParts == 0)
            return consumeBare(entries, m_keyword, [this] {
                m_log->append(m_keyword);
                emit message(m_keyword + ';');
            });
        return consumeEntries(entries, m_keyword, m_minParts, m_maxParts, [this](const Entry& entry) {
            // The test commands take at most two arguments, all integers.
            if (entry.parts.size() != 2 || entry.args.size() > 2)
                return;
            QStringList values;
            for (const QString& arg : entry.args) {
                int v = 0;
                if (!toInt(arg, v))
                    return;
                values << QString::number(v);
            }
            m_log->append(QString("%1(%2)").arg(m_keyword, values.join(',')));
            emit message(QString("%1:%2;").arg(m_keyword, values.join(',')));
        });
    }

private:
    QString m_keyword;
    int m_minParts;
    int m_maxParts;
    QStringList* m_log;
};

struct Fixture
{
    Fixture()
    {
        // Registered in this order: start, vfo, dds, then a command taking 1-3 parts.
        for (auto [keyword, min, max] : {std::tuple{"start", 0, 0}, {"vfo", 2, 2}, {"dds", 2, 2}, {"rit", 1, 3}}) {
            commands.push_back(std::make_unique<TestCommand>(&parser, keyword, min, max, &log));
            parser.addCommand(commands.back().get());
        }
    }

    RpxParser parser;
    QStringList log;
    std::vector<std::unique_ptr<TestCommand>> commands;
};

} // namespace

TEST(RpxParser, FramesReachTheCommandsInRegistrationOrder)
{
    struct Row
    {
        const char* frame;
        QStringList handled;
    };
    const Row rows[] = {
        {"START;", {"start"}},
        {"start; ", {"start"}},
        {"start", {"start"}},
        {" start;", {}},
        {"start:;", {}},
        {"start:0;", {}},
        {"bogus:1;", {}},
        {"dds:1,2,3;", {}},              // too many arguments: consumed, silent
        {"dds:0:1;", {}},                // more parts than dds takes
        {"rit:0:1;", {}},                // left to a later command: rit takes it, ignores it
        {"dds:0,7;vfo:0,1;", {"vfo(0,1)", "dds(0,7)"}},
        {"dds:0;dds:1;", {"dds(0)", "dds(1)"}},
        {"dds:0;dds:0;", {"dds(0)", "dds(0)"}},
        {"dds:14.0;", {}},               // not an integer
        {"dds;dds:;", {}},
        {"", {}},
        {";;;", {}},
        {"Vfo:0,1;DDS:2;start", {"start", "vfo(0,1)", "dds(2)"}},
    };
    for (const Row& row : rows) {
        Fixture f;
        QSignalSpy answers(&f.parser, &Korvane::RpxParserAbstract::message);
        f.parser.parse(row.frame);
        EXPECT_EQ(f.log, row.handled) << row.frame;
        EXPECT_EQ(answers.count(), row.handled.size()) << row.frame;
    }
}

TEST(RpxParser, NullAndRepeatedRegistrationsAreIgnored)
{
    Fixture f;
    f.parser.addCommand(nullptr);
    f.parser.addCommand(f.commands.front().get());
    EXPECT_EQ(f.parser.commands().size(), 4);
    QSignalSpy answers(&f.parser, &Korvane::RpxParserAbstract::message);
    f.parser.parse("start;");
    EXPECT_EQ(answers.count(), 1);
    EXPECT_EQ(answers.at(0).at(0).toString(), "start;");
}

// The entries a command leaves keep their order for the next one, and what nobody took is
// dropped: the entries a command sees are exactly the ones left.
TEST(RpxParser, ACommandSeesOnlyWhatEarlierCommandsLeft)
{
    Fixture f;
    struct Seen : RpxParserCommandAbsract
    {
        using RpxParserCommandAbsract::RpxParserCommandAbsract;
        bool parse(QStringList& entries) override
        {
            seen = entries;
            return false;
        }
        QStringList seen;
    } tail(&f.parser, nullptr);
    f.parser.addCommand(&tail);
    f.parser.parse("x:1;vfo:0,1;dds:3;dds:0:1;y;start");
    EXPECT_EQ(tail.seen, QStringList({"x:1", "dds:0:1", "y"})); // more parts than dds takes
}

// A large frame costs work in proportion to its entries: the parser offers the remaining list to
// each command once, and a command takes its entries in one walk, rebuilding the live list once
// instead of removing entries from it one by one (which made 50,000 entries take seconds). Counts,
// not time: the parser's speed is measured by bench_rpx.
TEST(RpxParser, ALargeFrameIsTakenInLinearTime)
{
    // Counts the calls and the entries offered to it; the walk records the live list's size at
    // every entry it takes.
    struct Counting : RpxParserCommandAbsract
    {
        using RpxParserCommandAbsract::RpxParserCommandAbsract;
        bool parse(QStringList& entries) override
        {
            ++calls;
            offered += entries.size();
            return consumeEntries(entries, QStringLiteral("dds"), 2, 2, [&](const Entry&) {
                ++taken;
                liveSizes.insert(entries.size());
            });
        }
        int calls = 0;
        qint64 offered = 0;
        qint64 taken = 0;
        QSet<int> liveSizes;
    };
    for (const int n : {25000, 50000}) {
        SCOPED_TRACE(n);
        RpxParser parser;
        Counting first(&parser, nullptr);
        Counting last(&parser, nullptr);
        parser.addCommand(&first);
        parser.addCommand(&last);
        QString frame;
        frame.reserve(n * 30);
        for (int i = 0; i < n; ++i)
            frame += QStringLiteral("unknown:%1;").arg(i);
        for (int i = 0; i < n; ++i)
            frame += QStringLiteral("dds:%1;").arg(i);
        parser.parse(frame);
        EXPECT_EQ(first.calls, 1);
        EXPECT_EQ(first.offered, 2 * n);
        EXPECT_EQ(first.taken, n);
        EXPECT_EQ(first.liveSizes, QSet<int>{2 * n}) << "the live list shrank entry by entry";
        EXPECT_EQ(last.calls, 1);
        EXPECT_EQ(last.offered, n) << "what the first command took was gone for the next";
        EXPECT_EQ(last.taken, 0);
    }

    // The registered commands still take every known entry of a large frame, in order.
    Fixture f;
    QString frame;
    for (int i = 0; i < 50000; ++i)
        frame += QStringLiteral("unknown:%1;").arg(i);
    for (int i = 0; i < 50000; ++i)
        frame += QStringLiteral("dds:%1;").arg(i);
    f.parser.parse(frame);
    ASSERT_EQ(f.log.size(), 50000);
    EXPECT_EQ(f.log.front(), "dds(0)");
    EXPECT_EQ(f.log.back(), "dds(49999)");
}

TEST(RpxParserNumbers, CLocaleBaseTenOnly)
{
    int i = 5;
    EXPECT_FALSE(RpxParserCommandAbsract::toInt("14.0", i));
    EXPECT_FALSE(RpxParserCommandAbsract::toInt("0x10", i));
    EXPECT_FALSE(RpxParserCommandAbsract::toInt("1,5", i));
    EXPECT_EQ(i, 5);
    EXPECT_TRUE(RpxParserCommandAbsract::toInt("-73", i));
    EXPECT_EQ(i, -73);
    uint u = 0;
    EXPECT_FALSE(RpxParserCommandAbsract::toUInt("-1", u));
    qlonglong ll = 0;
    EXPECT_TRUE(RpxParserCommandAbsract::toLongLong("14000000000", ll));
    EXPECT_EQ(ll, 14000000000LL);
    double d = 0;
    EXPECT_FALSE(RpxParserCommandAbsract::toDouble("1,5", d));
    EXPECT_TRUE(RpxParserCommandAbsract::toDouble("1.5", d));
    EXPECT_EQ(d, 1.5);
    // No surrounding blanks.
    EXPECT_FALSE(RpxParserCommandAbsract::toInt(" 5", i));
    EXPECT_FALSE(RpxParserCommandAbsract::toUInt("5 ", u));
    EXPECT_FALSE(RpxParserCommandAbsract::toLongLong("\t5", ll));
    EXPECT_FALSE(RpxParserCommandAbsract::toDouble(" 1.5", d));
}
