// The broadcast schedule as read from a downloaded EiBi file.
#include "FuzzEnv.h"
#include "vtrEiBi.h"

#include <QDateTime>

#include <cmath>

static QString g_path;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vtr::fuzz::init(argc, argv);
    g_path = vtr::fuzz::root() + QStringLiteral("/sked.csv");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vtr::fuzz::writeFile(g_path, vtr::fuzz::bytes(data, size));
    vtrEiBi schedule;
    if (!schedule.load(g_path)) {
        FUZZ_CHECK(schedule.entries().isEmpty()); // a refused file leaves no schedule
        vtr::fuzz::settle();
        return 0;
    }
    const QVector<EiBiEntry>& entries = schedule.entries();
    for (int i = 0; i < entries.size(); ++i) {
        const EiBiEntry& e = entries[i];
        // Sorted by frequency; the time fields hold hhmm values the parser accepted.
        if (i > 0)
            FUZZ_CHECK(!(e.frequency < entries[i - 1].frequency));
        FUZZ_CHECK(e.timeStart >= 0 && e.timeStart <= 2400);
        FUZZ_CHECK(e.timeStop >= 0 && e.timeStop <= 2400);
    }
    // Looking up what is on the air walks every entry with its days and times.
    const QDateTime monday(QDate(2026, 12, 14), QTime(12, 30), Qt::UTC);
    for (int day = 0; day < 7; ++day) {
        const QList<Station> stations = schedule.onAir(monday.addDays(day).addSecs(day * 3 * 3600));
        FUZZ_CHECK(stations.size() <= entries.size());
    }
    vtr::fuzz::settle();
    return 0;
}
