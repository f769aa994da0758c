// A client's RPX text frame, through the parser and commands written on the text-command
// framework's entry grammar, into the state mirror. The commands below only turn arguments into
// numbers and hand them on unchecked, as a client's values arrive: the mirror must hold its
// ranges by itself.
#include "FuzzEnv.h"
#include "RpxParser.h"
#include "RpxTrxState.h"

#include <cmath>
#include <functional>

using namespace Korvane;

namespace {

// One table-driven command: a keyword, the number of arguments it takes and a handler. parse()
// picks out the entries for the keyword, turns their arguments into 64-bit integers and calls the
// handler once for each entry that converts completely.
class Command : public RpxParserCommandAbsract
{
public:
    using Handler = std::function<void(RpxTrxState&, const QList<qlonglong>&)>;

    Command(RpxParser* parser, RpxTrxState* state, QString keyword, int args, Handler handler)
        : RpxParserCommandAbsract(parser, state)
        , m_keyword(std::move(keyword))
        , m_args(args)
        , m_handler(std::move(handler))
    {
        // The parser gets this object's address, so the command must stay where it was built for
        // as long as the parser may call it.
        parser->addCommand(this);
    }

    bool parse(QStringList& entries) override
    {
        // Both passes run and keep their results in locals. Joined in a single || expression, a
        // bare keyword in the frame would leave the entries with arguments unprocessed.
        const bool bare = consumeBare(entries, m_keyword, [this] { announce(); });
        const bool took = consumeEntries(entries, m_keyword, 2, 2, [this](const Entry& entry) {
            FUZZ_CHECK(entry.parts.size() == 2);
            FUZZ_CHECK(entry.parts.first() == m_keyword);
            // Handlers index their list without looking at its size, so this exact match is what
            // keeps a[2] of a three-argument command in range.
            if (entry.args.size() != m_args)
                return;
            QList<qlonglong> values;
            for (const QString& arg : entry.args) {
                qlonglong v = 0;
                // One argument that is no number drops the whole entry; the handler never sees a
                // partly filled list.
                if (!toLongLong(arg, v))
                    return;
                values << v;
            }
            m_handler(*state(), values);
        });
        return bare || took;
    }

private:
    QString m_keyword;
    int m_args;
    Handler m_handler;
};

uint u(qlonglong v)
{
    // Keeps the low 32 bits: -1 becomes 4294967295, far beyond any transceiver, while 4294967296
    // wraps to 0 and addresses the first one.
    return uint(quint64(v));
}

int i(qlonglong v)
{
    // Narrows without clamping, so large values reach the setters as whatever int is left,
    // 4294967297 as 1.
    return int(v);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vtr::fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // State and parser are new for each input, so no frame depends on an earlier one. They are
    // declared before the commands that point to them and therefore outlive them.
    RpxTrxState state(false);
    RpxParser parser;
    state.setTrxCount(2);
    state.setSampleRate(312500.0);
    using L = const QList<qlonglong>&;
    // The number after each keyword must be greater than the highest index its lambda reads: "vfo"
    // uses a[0] to a[2] and so needs 3.
    Command commands[] = {
        {&parser, &state, "trx_count", 1, [](RpxTrxState& s, L a) { s.setTrxCount(u(a[0])); }},
        {&parser, &state, "vfo", 3, [](RpxTrxState& s, L a) { s.setVfo(u(a[0]), u(a[1]), a[2]); }},
        {&parser, &state, "vfo2", 3, [](RpxTrxState& s, L a) { s.setVfo2(u(a[0]), u(a[1]), a[2]); }},
        {&parser, &state, "dds", 2, [](RpxTrxState& s, L a) { s.setDdsFreq(u(a[0]), double(a[1])); }},
        {&parser, &state, "if", 3, [](RpxTrxState& s, L a) { s.setIfFreq(u(a[0]), u(a[1]), double(a[2])); }},
        {&parser, &state, "trx", 2, [](RpxTrxState& s, L a) { s.setTrx(u(a[0]), a[1] != 0); }},
        {&parser, &state, "tune", 2, [](RpxTrxState& s, L a) { s.setTune(u(a[0]), a[1] != 0); }},
        {&parser, &state, "rit_offset", 2, [](RpxTrxState& s, L a) { s.setRitOffset(u(a[0]), i(a[1])); }},
        {&parser, &state, "xit_offset", 2, [](RpxTrxState& s, L a) { s.setXitOffset(u(a[0]), i(a[1])); }},
        {&parser, &state, "rx_filter", 3, [](RpxTrxState& s, L a) { s.setRxFilter(u(a[0]), i(a[1]), i(a[2])); }},
        {&parser, &state, "sql_level", 2, [](RpxTrxState& s, L a) { s.setSqlLevel(u(a[0]), i(a[1])); }},
        {&parser, &state, "rx_volume", 3, [](RpxTrxState& s, L a) { s.setRxVolume(u(a[0]), u(a[1]), i(a[2])); }},
        {&parser, &state, "rx_balance", 3, [](RpxTrxState& s, L a) { s.setRxBalance(u(a[0]), u(a[1]), i(a[2])); }},
        {&parser, &state, "channel_enable", 3, [](RpxTrxState& s, L a) { s.setChannelEnable(u(a[0]), u(a[1]), a[2] != 0); }},
        {&parser, &state, "smeter", 3, [](RpxTrxState& s, L a) { s.setSmeter(u(a[0]), u(a[1]), float(a[2])); }},
        {&parser, &state, "drive", 1, [](RpxTrxState& s, L a) { s.setDrive(i(a[0])); }},
        {&parser, &state, "volume", 1, [](RpxTrxState& s, L a) { s.setVolume(i(a[0])); }},
        {&parser, &state, "cw_speed", 1, [](RpxTrxState& s, L a) { s.setCwMakrosSpeed(u(a[0])); }},
        {&parser, &state, "cw_delay", 1, [](RpxTrxState& s, L a) { s.setCwMakrosDelay(u(a[0])); }},
        {&parser, &state, "ctcss_rx_tone", 2, [](RpxTrxState& s, L a) { s.setCtcssRxTone(u(a[0]), i(a[1])); }},
        {&parser, &state, "ctcss_level", 2, [](RpxTrxState& s, L a) { s.setCtcssLevel(u(a[0]), i(a[1])); }},
        {&parser, &state, "velkor_rx", 2, [](RpxTrxState& s, L a) { s.setVelkorSwitchRx(u(a[0]), u(a[1])); }},
        {&parser, &state, "velkor_channel", 2, [](RpxTrxState& s, L a) { s.setVelkorSwitchChannel(u(a[0]), u(a[1])); }},
    };
    (void)commands;

    // The length is passed along because the input bytes carry no terminating zero.
    parser.parse(QString::fromUtf8(reinterpret_cast<const char*>(data), int(size)));

    FUZZ_CHECK(state.trxCount() <= RpxTrxState::maxTrxCount);
    // The bound is inclusive on purpose: with two transceivers the loop asks for 0, 1 and 2, so
    // the getters also meet an index just past the last. The count is read from the state because
    // a trx_count entry may have changed it.
    for (uint trx = 0; trx <= state.trxCount(); ++trx) {
        for (uint channel = 0; channel < 3; ++channel) {
            // The handlers pass on converted integers, which are never NaN, so one found here
            // would have arisen within the mirror.
            FUZZ_CHECK(!std::isnan(state.vfo(trx, channel)));
            (void)state.smeter(trx, channel);
            (void)state.rxVolume(trx, channel);
            (void)state.rxBalance(trx, channel);
        }
        int low = 0, high = 0;
        (void)state.rxFilter(trx, low, high);
        (void)state.ritOffset(trx);
    }
    vtr::fuzz::settle();
    return 0;
}
