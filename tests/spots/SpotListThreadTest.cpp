// Three threads add spots while the GUI thread takes snapshots and ages the list.
#include "SpotServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

TEST(SpotListThreads, AddsFromThreeThreadsAgainstSnapshotsAndAgeing)
{
    SpotServer& list = SpotServer::instance();
    list.clear();
    // 40 is well below the number of different callsigns the writers use, so adds keep evicting
    // while snapshots are taken.
    list.setMaximumSpots(40);

    std::atomic<int> running{3};
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t) {
        writers.emplace_back([&list, &running, t] {
            // t % 2 gives threads 0 and 2 the same prefix, and i % 60 repeats, so there are 2 * 60
            // = 120 callsigns in all.
            for (int i = 0; i < 2000; ++i) {
                // Overlapping callsigns: re-spots and new ones from every thread.
                const QString call = QStringLiteral("T%1X%2").arg(t % 2).arg(i % 60);
                list.add(Spot(call, QStringLiteral("LSB"), quint64(7000000 + i), QColor(1, 2, 3),
                              QStringLiteral("Telnet")));
            }
            // Counted down after a writer's last add, which ends the loop below.
            --running;
        });
    }
    int snapshots = 0;
    while (running.load() > 0) {
        const std::list<Spot> copy = list.spots();
        EXPECT_LE(copy.size(), 40u);
        // A failed insert means one snapshot held a callsign twice.
        std::set<QString> seen;
        for (const Spot& s : copy)
            EXPECT_TRUE(seen.insert(s.callsign).second) << s.callsign.toStdString();
        list.age();
        ++snapshots;
    }
    // The writers hold references to locals, so they must be joined before the test returns.
    for (std::thread& w : writers)
        w.join();
    EXPECT_GT(snapshots, 0);
    EXPECT_LE(list.spots().size(), 40u);
    list.clear();
    list.setMaximumSpots(50);
}
