// The filter preset selector with the radio's capabilities.
#include "FiltersWidgets.h"

#include "FunctionsMarlet2DX.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Shares one filter row placed inside a host widget. Members are destroyed in reverse order: the
// spy, then the filters, then the host, which deletes the adopted row, and last the radio, so the
// device functions outlive the object that was given their pointer.
class FilterButtons : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.resize(900, 40);
        filters = std::make_unique<FiltersWidgets>();
        filters->widget()->setParent(&host);
        combo = filters->widget()->findChild<QComboBox*>("ComboBoxFilters");
        ASSERT_TRUE(combo);
        // The spy is created before a device is set, so it also records the filterChanged that the
        // first rebuild emits.
        spy = std::make_unique<QSignalSpy>(filters.get(), &FiltersWidgets::filterChanged);
    }

    QPushButton* button(int i) const
    {
        // Looked up by object name on each call, because a rebuild replaces the buttons and a
        // stored pointer would dangle. The result is null until a device has been set.
        return filters->widget()->findChild<QPushButton*>(QString("ReceiverWindowButtonFilter%1").arg(i));
    }
    QStringList buttonTexts() const
    {
        QStringList out;
        for (int i = 0; i < 10; ++i)
            out << button(i)->text();
        return out;
    }
    QStringList comboTexts() const
    {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }
    // Returns the indices emitted since the previous call and clears the spy, so each check covers
    // just the steps after the last one.
    QList<uint> emitted()
    {
        QList<uint> out;
        for (const QList<QVariant>& args : *spy)
            out << args.at(0).toUInt();
        spy->clear();
        return out;
    }

    FunctionsMarlet2DX radio{1, 2, 39062.5, 39062.5, 36000.0, 36000.0};
    QWidget host;
    std::unique_ptr<FiltersWidgets> filters;
    QComboBox* combo = nullptr;
    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(FilterButtons, EmptyRowBeforeADevice)
{
    EXPECT_EQ(filters->widget()->findChildren<QPushButton*>().size(), 0);
    EXPECT_EQ(combo->count(), 0);
    EXPECT_EQ(combo->maxVisibleItems(), 20);
    // With no buttons built, even 0 and 1 are out of range and must emit nothing.
    filters->setFilter(0);
    filters->setFilter(1);
    EXPECT_TRUE(emitted().isEmpty());
}

TEST_F(FilterButtons, RebuildMakesTenButtonsAndEmitsOnce)
{
    filters->setDeviceFunctions(&radio);
    EXPECT_EQ(emitted(), QList<uint>({0}));
    EXPECT_EQ(buttonTexts(), QStringList({"3K", "3.5K", "4K", "5K", "6K", "8K", "10K", "12K", "16K", "User"}));
    // Before the first modulation change the combo box holds the same short texts as the buttons;
    // the "kHz" forms appear once a modulation is set.
    EXPECT_EQ(comboTexts(), buttonTexts());
    auto* group = button(0)->group();
    ASSERT_TRUE(group);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(button(i)->isCheckable());
        // The group id equals the filter index, which ties a clicked button to the number sent by
        // filterChanged.
        EXPECT_EQ(group->id(button(i)), i);
    }
    EXPECT_TRUE(button(0)->isChecked());
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(filters->currentFilter(), 0u);

    filters->setDeviceFunctions(&radio); // the same pointer: nothing
    EXPECT_TRUE(emitted().isEmpty());

    // A rebuild from another selection: the old buttons go, one filterChanged(0), none for -1.
    filters->setFilter(4);
    EXPECT_EQ(emitted(), QList<uint>({4}));
    FunctionsMarlet2DX other{1, 1, 39062.5, 39062.5, 36000.0, 36000.0};
    filters->setDeviceFunctions(&other);
    EXPECT_EQ(emitted(), QList<uint>({0}));
    // Ten and not twenty: the old buttons are gone when the call returns, with no event loop run
    // in between.
    EXPECT_EQ(filters->widget()->findChildren<QPushButton*>().size(), 10);
    EXPECT_TRUE(button(0)->isChecked());
    EXPECT_EQ(combo->currentIndex(), 0);
}

TEST_F(FilterButtons, ModulationChangeRelabels)
{
    filters->setDeviceFunctions(&radio);
    // The spy stores arguments as QVariant, so the enum must be a registered metatype before the
    // spy is built.
    qRegisterMetaType<Modulation>("Modulation");
    QSignalSpy modulation(filters.get(), &FiltersWidgets::modulationChanged);
    const struct {
        Modulation modulation;
        int index;
        const char* button;
        const char* item;
    } cases[] = {
        {Modulation::LSB, 4, "2.7K", "2.7 kHz"},
        {Modulation::CW, 3, "400", "400 Hz"},
        {Modulation::AM, 0, "3K", "3 kHz"},
        {Modulation::WFM, 8, "310K", "310 kHz"},
    };
    // The cases run in sequence on one object, each differing from the modulation before it, so
    // each must emit exactly once. takeFirst() empties the spy for the next round. Index 9 stays
    // "User" throughout.
    for (const auto& c : cases) {
        filters->setModulation(c.modulation);
        EXPECT_EQ(button(c.index)->text(), c.button) << c.modulation;
        EXPECT_EQ(combo->itemText(c.index), c.item) << c.modulation;
        EXPECT_EQ(combo->itemText(9), "User") << c.modulation;
        EXPECT_EQ(button(9)->text(), "User");
        ASSERT_EQ(modulation.count(), 1);
        EXPECT_EQ(modulation.takeFirst().at(0).value<Modulation>(), c.modulation);
    }
    filters->setModulation(Modulation::WFM); // unchanged
    EXPECT_EQ(modulation.count(), 0);
    // Nothing was drained since the rebuild, so the single 0 is its own emission: changing the
    // modulation relabels without reporting a filter change.
    EXPECT_TRUE(emitted() == QList<uint>({0}));
}

TEST_F(FilterButtons, DrmHidesTheRow)
{
    filters->setDeviceFunctions(&radio);
    // Without a shown host isVisible() would be false for any modulation and the DRM check would
    // prove nothing.
    host.show();
    filters->setModulation(Modulation::DRM);
    EXPECT_FALSE(filters->widget()->isVisible());
    filters->setModulation(Modulation::USB);
    EXPECT_TRUE(filters->widget()->isVisible());
}

TEST_F(FilterButtons, ClickEmitsOnceAndTheCurrentButtonNone)
{
    filters->setDeviceFunctions(&radio);
    host.show();
    // Drops the 0 emitted by the rebuild, so that the next check sees the click alone.
    emitted();
    QTest::mouseClick(button(3), Qt::LeftButton);
    EXPECT_EQ(emitted(), QList<uint>({3}));
    EXPECT_EQ(combo->currentIndex(), 3);
    EXPECT_EQ(filters->currentFilter(), 3u);
    // A click on the checked button neither unchecks it nor emits again.
    QTest::mouseClick(button(3), Qt::LeftButton);
    EXPECT_TRUE(emitted().isEmpty());
    EXPECT_TRUE(button(3)->isChecked());

    filters->setFilter(0); // back, after a click that the window did not answer
    EXPECT_EQ(emitted(), QList<uint>({0}));
    EXPECT_TRUE(button(0)->isChecked());
}

TEST_F(FilterButtons, SetFilterIgnoresOutOfRangeAndCurrent)
{
    filters->setDeviceFunctions(&radio);
    emitted();
    // Valid indices are 0 to 9, so 10 is the first one outside; 0 is valid but already selected.
    for (uint index : {10u, 11u, 0u}) {
        filters->setFilter(index);
        EXPECT_TRUE(emitted().isEmpty()) << index;
        EXPECT_EQ(filters->currentFilter(), 0u);
    }
    filters->setFilter(9);
    EXPECT_EQ(emitted(), QList<uint>({9}));
    EXPECT_TRUE(button(9)->isChecked());
    EXPECT_EQ(combo->currentIndex(), 9);
}

TEST_F(FilterButtons, CompactModeSwapsButtonsAndComboBox)
{
    filters->setDeviceFunctions(&radio);
    host.show();
    auto* label = filters->widget()->findChild<QLabel*>();
    ASSERT_TRUE(label);
    EXPECT_FALSE(combo->isVisible());
    EXPECT_FALSE(label->isVisible());
    EXPECT_TRUE(button(0)->isVisible());

    filters->setCompactMode(true);
    EXPECT_TRUE(combo->isVisible());
    EXPECT_TRUE(label->isVisible());
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(button(i)->isVisible()) << i;

    // Choosing in the combo box works as a click.
    emitted();
    // One emission is expected although the button is checked as well: syncing the button must not
    // report the choice a second time.
    combo->setCurrentIndex(5);
    EXPECT_EQ(emitted(), QList<uint>({5}));
    EXPECT_TRUE(button(5)->isChecked());

    filters->setCompactMode(false);
    EXPECT_FALSE(combo->isVisible());
    EXPECT_TRUE(button(9)->isVisible());
}

// CW is set first so that the combo box has unit texts such as "400 Hz". Switching 4K on and off
// must leave them alone and keep the selection silent.
TEST_F(FilterButtons, Set4KKeepsEveryText)
{
    filters->setDeviceFunctions(&radio);
    filters->setModulation(Modulation::CW);
    const QStringList before = comboTexts();
    QSignalSpy spy4k(filters.get(), &FiltersWidgets::filterChanged);
    filters->set4K(true);
    EXPECT_EQ(comboTexts(), before);
    filters->set4K(false);
    EXPECT_EQ(comboTexts(), before);
    EXPECT_EQ(spy4k.count(), 0);
}

// SetUp gave the row a parent, so it must survive the reset of its creator and be left to the
// host. The second object's container has no parent, so its destructor has to delete it. QPointer
// turns null when the widget is destroyed, which makes both outcomes visible.
TEST_F(FilterButtons, ContainerIsDeletedOnlyWhenNobodyAdoptedIt)
{
    QPointer<QWidget> adopted = filters->widget();
    filters.reset();
    EXPECT_FALSE(adopted.isNull());

    FiltersWidgets* lone = new FiltersWidgets;
    QPointer<QWidget> container = lone->widget();
    delete lone;
    EXPECT_TRUE(container.isNull());
}

} // namespace
