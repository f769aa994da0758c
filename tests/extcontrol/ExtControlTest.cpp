// ExtControl on a real options page with the program's manager.
#include "ExtControl.h"

#include "Manager.h"
#include "OptionsTestSupport.h"

#include <QCheckBox>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

using vtr::test::makeOptions;

namespace {

const char* const kBands[] = {"160", "80", "60", "40", "30", "20", "17", "15", "12", "10", "6", "2", "Gen"};

QCheckBox* box(Options* options, const char* direction, int band, int bit)
{
    const QString name = QStringLiteral("chbExtCtrl%1%2_%3").arg(direction, kBands[band]).arg(bit + 1);
    return options->findChild<QCheckBox*>(name);
}

class ExtControlPage : public ::testing::Test
{
protected:
    ExtControlPage()
    {
        qRegisterMetaType<QVector<quint8>>();
        manager.setBands(13);
        ext.initOpt(options.get());
        QObject::connect(&ext, &ExtControl::extCtrl, [this](const QVector<quint8>& m) { maps.push_back(m); });
    }

    QCheckBox* enable() { return options->ui.chbExtCtrlEnable; }

    vtr::test::OptionsPtr options = makeOptions();
    Manager manager;
    ExtControl ext;
    std::vector<QVector<quint8>> maps;
};

// Bit j of byte r is receive box (r, j), of byte 13 + r transmit box (r, j); nothing while off.
TEST_F(ExtControlPage, MapFollowsTheBoxes)
{
    struct Bit
    {
        const char* direction;
        int band;
        int bit;
    };
    const Bit set[] = {{"Rx", 0, 0}, {"Rx", 3, 2}, {"Rx", 3, 6}, {"Rx", 12, 4},
                       {"Tx", 0, 1}, {"Tx", 5, 3}, {"Tx", 12, 0}, {"Tx", 12, 6}};
    for (const Bit& b : set)
        box(options.get(), b.direction, b.band, b.bit)->setChecked(true);
    // The "Gen" row's transmit boxes are hidden on the page, and still count.
    for (int bit = 0; bit < 7; ++bit)
        box(options.get(), "Tx", 12, bit)->hide();

    const QVector<quint8> zeros(26, 0);
    EXPECT_EQ(ext.map(), zeros);
    EXPECT_EQ(maps.size(), size_t(std::size(set)));
    for (const auto& m : maps)
        EXPECT_EQ(m, zeros);

    maps.clear();
    enable()->setChecked(true);
    QVector<quint8> expected(26, 0);
    expected[0] = 0x01;
    expected[3] = 0x04 | 0x40;
    expected[12] = 0x10;
    expected[13 + 0] = 0x02;
    expected[13 + 5] = 0x08;
    expected[13 + 12] = 0x41;
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps.back(), expected);
    EXPECT_EQ(ext.map(), expected);

    // All 182 boxes on: bit 7 stays clear.
    for (const char* direction : {"Rx", "Tx"})
        for (int band = 0; band < 13; ++band)
            for (int bit = 0; bit < 7; ++bit)
                box(options.get(), direction, band, bit)->setChecked(true);
    EXPECT_EQ(ext.map(), QVector<quint8>(26, 0x7F));

    enable()->setChecked(false);
    EXPECT_EQ(maps.back(), zeros);
}

// A box or the enable switch reaches the manager; the manager's changes reach the boxes, and are
// reported back to it without a loop.
TEST_F(ExtControlPage, BoxesAndManagerMirrorEachOther)
{
    ext.setManager(&manager);
    QSignalSpy rx(&manager, SIGNAL(extCtrlStateChangedRX(uint, uint, bool)));
    QSignalSpy tx(&manager, SIGNAL(extCtrlStateChangedTX(uint, uint, bool)));
    QSignalSpy on(&manager, SIGNAL(extCtrlEnableChanged(bool)));

    enable()->setChecked(true);
    EXPECT_TRUE(manager.extCtrlEnable());
    EXPECT_EQ(on.count(), 1);

    options->ui.chbExtCtrlRx40_3->click();
    EXPECT_TRUE(manager.extCtrlRX(3, 2));
    ASSERT_EQ(rx.count(), 1);
    EXPECT_EQ(rx.at(0), QVariantList({3u, 2u, true}));
    EXPECT_EQ(maps.back()[3], 0x04);

    options->ui.chbExtCtrlTxGen_7->setChecked(true);
    EXPECT_TRUE(manager.extCtrlTX(12, 6));
    EXPECT_EQ(maps.back()[25], 0x40);

    manager.setExtCtrlRX(10, 0, true);
    EXPECT_TRUE(options->ui.chbExtCtrlRx6_1->isChecked());
    EXPECT_EQ(maps.back()[10], 0x01);
    manager.setExtCtrlTX(12, 6, false);
    EXPECT_FALSE(options->ui.chbExtCtrlTxGen_7->isChecked());
    EXPECT_EQ(maps.back()[25], 0x00);
    EXPECT_EQ(rx.count(), 2);
    EXPECT_EQ(tx.count(), 2);

    const size_t emitted = maps.size();
    manager.setExtCtrlEnable(false);
    EXPECT_FALSE(enable()->isChecked());
    EXPECT_EQ(on.count(), 2);
    ASSERT_EQ(maps.size(), emitted + 1);
    EXPECT_EQ(maps.back(), QVector<quint8>(26, 0));
}

// Requests outside the 13 x 7 table change nothing.
TEST_F(ExtControlPage, RequestsOutsideTheTableAreIgnored)
{
    ext.setManager(&manager);
    enable()->setChecked(true);
    const QVector<quint8> before = ext.map();
    maps.clear();
    for (uint band : {13u, 14u, 0xFFFFFFFFu}) {
        emit manager.extCtrlStateChangedRX(band, 0, true);
        emit manager.extCtrlStateChangedTX(band, 0, true);
    }
    for (uint bit : {7u, 8u, 0xFFFFFFFFu}) {
        emit manager.extCtrlStateChangedRX(0, bit, true);
        emit manager.extCtrlStateChangedTX(12, bit, true);
    }
    EXPECT_TRUE(maps.empty());
    EXPECT_EQ(ext.map(), before);
    const auto boxes = options->ui.tabExtCtrl_3->findChildren<QCheckBox*>(QRegularExpression("^chbExtCtrl(Rx|Tx)"));
    EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(), [](QCheckBox* b) { return b->isChecked(); }), 0);
}

// A page that lacks one of the boxes is a programming error that stops the program and names
// initOpt.
TEST(ExtControlDeathTest, MissingBoxStopsInitOpt)
{
    EXPECT_DEATH(
        {
            auto options = makeOptions();
            delete options->ui.chbExtCtrlTx12_5;
            ExtControl ext;
            ext.initOpt(options.get());
        },
        "ExtControl::initOpt\\(Options\\*\\).*CHECKED_CONNECT failed.*ExtControl/ExtControl\\.cpp, line [0-9]+");
}

} // namespace
