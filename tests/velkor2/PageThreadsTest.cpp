// The page's PTT and paddle handlers run on the panel's reader thread while the GUI thread
// changes the widgets they act on: also run under ThreadSanitizer.
#include "PageFixture.h"

#include "ScriptedSerialPort.h"

#include <atomic>
#include <thread>

using namespace velkor2test;

TEST(Velkor2PageThreads, WidgetsChangeWhileThePanelStreamsPttAndPaddles)
{
    vtr::test::ScriptedSerialPorts ports;
    PageFixture f;
    f.page->setReceiverCount(2);
    ASSERT_TRUE(f.open());

    std::atomic<bool> stop{false};
    std::thread panelSide([&] {
        for (int i = 0; !stop; ++i) {
            f.panel->push(contacts(i & 1, i & 2, i & 4));
            if (i % 16 == 15)
                readerPassed(*f.panel, 1000);
        }
    });
    for (int i = 0; i < 2000; ++i) {
        f.ui().cbPttTransfer->setCurrentIndex(i % 3);
        f.ui().chbEnableComPort->setChecked(i & 4);
        f.ui().chbDTR->setChecked(i & 8);
        f.ui().chbRTS->setChecked(i & 16);
        // The receiver also lights an LED: a write to the panel, rarer so the link's lock does
        // not order everything else.
        if (i % 50 == 0)
            f.page->setReceiverCount(i % 100 == 0 ? 1 : 2);
        if (i % 25 == 0)
            f.ui().cbReceiver->setCurrentIndex((i / 25) & 1);
        std::this_thread::yield();
    }
    stop = true;
    panelSide.join();
    ASSERT_TRUE(readerPassed(*f.panel));
    f.ui().chbEnable->setChecked(false);
    EXPECT_FALSE(f.manager.keys.log.take().isEmpty());
}
