/*
 * Drives a BandWidget by its buttons, its combo box and its public calls, and checks which signals
 * come out and in what order. Heard connects to the signals of one widget and collects them as
 * text lines; take() hands the lines over and empties the list, so an expectation covers just the
 * steps since the last take(). The helpers read the buttons from the layout, read the combo box
 * items and send mouse presses. Many steps also compare checkedId() with the combo box index,
 * since both have to show the same band.
 */
#include "BandWidget.h"
#include "Printers.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Band = DeviceFunctionsAbstract::AmatureBand;
using Strings = std::vector<std::string>;

// Lower edge, upper edge and name of three bands. setBands() appends "GEN" to them, so the valid
// indexes in the tests below run from 0 to 3.
QList<Band> threeBands()
{
    return {{1810000, 2000000, "160M"}, {3500000, 3800000, "80M"}, {14000000, 14350000, "20M"}};
}

// All four signals of the widget in one list, in the order emitted.
struct Heard
{
    // The lambdas keep a pointer to this object, so a Heard must not be moved or copied while the
    // widget can still emit. The widget is the context object, which ends the connections when it
    // is destroyed.
    explicit Heard(BandWidget& w)
    {
        QObject::connect(&w, &BandWidget::bandChanged, &w, [this](int i) { lines.push_back("bandChanged " + std::to_string(i)); });
        QObject::connect(&w, &BandWidget::switchStack, &w, [this] { lines.push_back("switchStack"); });
        QObject::connect(&w, &BandWidget::showBandsWindow, &w, [this] { lines.push_back("showBandsWindow"); });
        QObject::connect(&w, &BandWidget::stopScanningMode, &w, [this] { lines.push_back("stopScanningMode"); });
    }
    Strings take() { return std::exchange(lines, {}); }
    Strings lines;
};

// Walks the layout instead of the child objects, so the buttons come in layout order and position
// i can be compared with button id i. Layout items without a push button are skipped.
QList<QPushButton*> buttons(BandWidget& w)
{
    QList<QPushButton*> list;
    for (int i = 0; i < w.layout()->count(); ++i)
        if (auto* b = qobject_cast<QPushButton*>(w.layout()->itemAt(i)->widget()))
            list << b;
    return list;
}

QStringList texts(const QList<QPushButton*>& list)
{
    QStringList t;
    for (QPushButton* b : list)
        t << b->text();
    return t;
}

QStringList items(QComboBox* box)
{
    QStringList t;
    for (int i = 0; i < box->count(); ++i)
        t << box->itemText(i);
    return t;
}

// A press the way the window system delivers it; true when the receiver left it accepted.
bool press(QWidget* w, Qt::MouseButton button)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPoint(5, 5)), button, button,
                      Qt::NoModifier);
    // sendEvent() delivers at once, so the event may live on the stack and its accepted flag is
    // final when the call returns. The widget need not be visible for this.
    QCoreApplication::sendEvent(w, &event);
    return event.isAccepted();
}

} // namespace

TEST(BandWidget, ConstructionAndTheBandList)
{
    BandWidget w;
    EXPECT_EQ(w.objectName(), QStringLiteral("WidgetBand"));
    EXPECT_EQ(w.size(), QSize(286, 230));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Form"));
    auto* layout = qobject_cast<QHBoxLayout*>(w.layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->contentsMargins(), QMargins(1, 1, 1, 1));
    EXPECT_EQ(layout->spacing(), 1);
    QComboBox* box = w.comboBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectName(), QStringLiteral("ComboBoxTrxBand"));
    // Without a parent and hidden, the combo box stands outside this widget's layout until
    // somebody adopts it with setParent().
    EXPECT_EQ(box->parent(), nullptr);
    EXPECT_TRUE(box->isHidden());
    EXPECT_EQ(box->maxVisibleItems(), 100);
    EXPECT_EQ(box->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(w.checkedId(), -1);
    EXPECT_FALSE(w.isBusy());

    Heard heard(w);
    // "GEN" is appended to a list with bands in it; an empty list stays empty.
    w.setBands({});
    EXPECT_TRUE(buttons(w).isEmpty());
    EXPECT_EQ(box->count(), 0);
    EXPECT_TRUE(w.bands().isEmpty());

    w.setBands(threeBands());
    const QList<QPushButton*> made = buttons(w);
    EXPECT_EQ(texts(made), (QStringList{"160M", "80M", "20M", "GEN"}));
    for (int i = 0; i < made.size(); ++i) {
        EXPECT_TRUE(made[i]->isCheckable());
        EXPECT_EQ(made[i]->isChecked(), i == 0);
        // The group id of a button is its position, which is also the index into bands() and the
        // combo box.
        EXPECT_EQ(w.findChild<QButtonGroup*>()->id(made[i]), i);
    }
    EXPECT_EQ(w.checkedId(), 0);
    EXPECT_EQ(items(box), (QStringList{"160M", "80M", "20M", "GEN"}));
    EXPECT_EQ(box->currentIndex(), 0);
    ASSERT_EQ(w.bands().size(), 4);
    EXPECT_EQ(w.bands().last().name, QStringLiteral("GEN"));
    EXPECT_EQ(w.bands().last().lower, 0u);
    EXPECT_EQ(w.bands().last().upper, 1000000000u);
    EXPECT_EQ(heard.take(), Strings{}); // building the list is no choice of the operator

    // A new list replaces the buttons; an empty one removes them and leaves the combo box.
    QPointer<QPushButton> old = made[1];
    // Moves the selection away from 0, so that the later check for id 0 shows that a new list
    // resets it. The take() after it drops the signal of this step.
    w.setBand(2);
    heard.take();
    w.setBands({{7000000, 7200000, "40M"}});
    // The pointer is null as soon as setBands() returns, so the old buttons are deleted
    // immediately. Button pointers fetched before a setBands() call must not be used after it.
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(texts(buttons(w)), (QStringList{"40M", "GEN"}));
    EXPECT_EQ(w.checkedId(), 0);
    EXPECT_EQ(items(box), (QStringList{"40M", "GEN"}));
    EXPECT_EQ(box->currentIndex(), 0);
    w.setBands({});
    EXPECT_TRUE(buttons(w).isEmpty());
    EXPECT_EQ(w.findChildren<QPushButton*>().size(), 0);
    EXPECT_EQ(items(box), (QStringList{"40M", "GEN"}));
    EXPECT_EQ(heard.take(), Strings{});
}

TEST(BandWidget, OperatorChoicesStopScanningFirst)
{
    BandWidget w;
    w.setBands(threeBands());
    w.show();
    Heard heard(w);
    const QList<QPushButton*> b = buttons(w);

    // setBands() has checked band 0 already, so this click steps the stack and reports no band
    // change.
    QTest::mouseClick(b[0], Qt::LeftButton);
    EXPECT_EQ(heard.take(), (Strings{"stopScanningMode", "switchStack"}));
    EXPECT_EQ(w.checkedId(), 0);

    QTest::mouseClick(b[2], Qt::LeftButton);
    EXPECT_EQ(heard.take(), (Strings{"stopScanningMode", "bandChanged 2"}));
    EXPECT_EQ(w.checkedId(), 2);
    EXPECT_TRUE(b[2]->isChecked());
    EXPECT_FALSE(b[0]->isChecked());
    EXPECT_EQ(w.comboBox()->currentIndex(), 2);

    QTest::mouseClick(b[2], Qt::LeftButton);
    EXPECT_EQ(heard.take(), (Strings{"stopScanningMode", "switchStack"}));
    EXPECT_TRUE(b[2]->isChecked());

    // A choice in the combo box.
    w.comboBox()->setCurrentIndex(3);
    EXPECT_EQ(heard.take(), (Strings{"stopScanningMode", "bandChanged 3"}));
    EXPECT_EQ(w.checkedId(), 3);

    // clickBand clamps and steps the stack on the current band.
    w.clickBand(99);
    // 99 becomes 3, the band checked just before, so the stack steps. -5 becomes 0, which is
    // another band and gives bandChanged. Unlike a mouse click, clickBand() emits no
    // stopScanningMode in either case.
    EXPECT_EQ(heard.take(), (Strings{"switchStack"}));
    w.clickBand(-5);
    EXPECT_EQ(heard.take(), (Strings{"bandChanged 0"}));
    EXPECT_EQ(w.checkedId(), 0);
}

TEST(BandWidget, PressesOnTheComboBox)
{
    BandWidget w;
    w.setBands(threeBands());
    Heard heard(w);
    // Each press still reaches the combo box, which leaves a right or middle press unaccepted.
    EXPECT_FALSE(press(w.comboBox(), Qt::RightButton));
    EXPECT_EQ(heard.take(), (Strings{"switchStack"}));
    EXPECT_FALSE(press(w.comboBox(), Qt::MiddleButton));
    EXPECT_EQ(heard.take(), (Strings{"showBandsWindow"}));
    // Right and middle held together: the right button wins.
    QMouseEvent both(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::MiddleButton,
                     Qt::RightButton | Qt::MiddleButton, Qt::NoModifier);
    // button() is the middle button here and buttons() holds both. Getting switchStack shows that
    // the held buttons count, not just the one that caused the event.
    QCoreApplication::sendEvent(w.comboBox(), &both);
    EXPECT_EQ(heard.take(), (Strings{"switchStack"}));
    EXPECT_EQ(w.comboBox()->currentIndex(), 0);
}

TEST(BandWidget, SetBandSelectsWithoutStoppingTheScan)
{
    BandWidget w;
    w.setBands(threeBands());
    Heard heard(w);
    // The rows run in order on one widget, and each starts from the band the previous row left.
    // The last row expects silence because index 99 has already selected button 3.
    struct Row
    {
        int index;
        Strings heard;
        int checked;
    };
    const Row rows[] = {
        {-1, {}, 0},
        {0, {}, 0}, // the checked band
        {1, {"bandChanged 1"}, 1},
        {99, {"bandChanged 3"}, 3}, // beyond the last button: "GEN"
        {3, {}, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        w.setBand(row.index);
        EXPECT_EQ(heard.take(), row.heard);
        EXPECT_EQ(w.checkedId(), row.checked);
        EXPECT_EQ(w.comboBox()->currentIndex(), row.checked);
        EXPECT_FALSE(w.isBusy());
    }

    // The busy flag is set while the widget moves its own controls, and cleared after.
    bool busyInside = false;
    // currentIndexChanged is emitted while setBand() is still running, so the lambda samples the
    // flag in the middle of the move. The index must really change, here from 3 to 2, or the
    // lambda would not run.
    QObject::connect(w.comboBox(), QOverload<int>::of(&QComboBox::currentIndexChanged), &w,
                     [&] { busyInside = w.isBusy(); });
    w.setBand(2);
    EXPECT_TRUE(busyInside);
    EXPECT_FALSE(w.isBusy());
    EXPECT_EQ(heard.take(), (Strings{"bandChanged 2"}));
}

TEST(BandWidget, WithoutButtonsNothingIsSelected)
{
    BandWidget w;
    Heard heard(w);
    w.setBand(0);
    w.setBand(5);
    w.clickBand(0);
    w.onButtonGroup(0);
    w.set4K(true);
    EXPECT_EQ(heard.take(), (Strings{"stopScanningMode"})); // the press itself, then nothing to click
    EXPECT_EQ(w.checkedId(), -1);
}

TEST(BandWidget, Set4KKeepsTheItems)
{
    BandWidget w;
    w.setBands(threeBands());
    // A selection other than 0 would reveal a rebuild that falls back to the first band. Heard is
    // connected afterwards and so misses this change.
    w.setBand(2);
    Heard heard(w);
    w.set4K(true);
    w.set4K(false);
    EXPECT_EQ(items(w.comboBox()), (QStringList{"160M", "80M", "20M", "GEN"}));
    EXPECT_EQ(w.comboBox()->currentIndex(), 2);
    EXPECT_EQ(heard.take(), Strings{});
}

TEST(BandWidget, TheComboBoxGoesWithTheWidgetUnlessAdopted)
{
    QPointer<QComboBox> box;
    {
        BandWidget w;
        box = w.comboBox();
    }
    // Nobody adopted the combo box, so no parent deletes it; it has to go with the widget.
    EXPECT_TRUE(box.isNull());

    auto host = std::make_unique<QWidget>();
    {
        BandWidget w;
        w.setBands(threeBands());
        box = w.comboBox();
        // setParent() passes ownership to the host, and the widget must then leave the combo box
        // alive.
        box->setParent(host.get());
    }
    ASSERT_FALSE(box.isNull());
    // The widget's filter and handler went with it.
    box->setCurrentIndex(2);
    // The test passes if these calls simply return: a filter or handler still tied to the
    // destroyed widget would be reached here.
    press(box, Qt::RightButton);
    host.reset();
    EXPECT_TRUE(box.isNull());

    // The host may also go first.
    host = std::make_unique<QWidget>();
    auto w = std::make_unique<BandWidget>(host.get());
    w->comboBox()->setParent(host.get());
    // The host deletes its children, so the unique_ptr has to give up the widget first or it would
    // be deleted twice.
    QPointer<BandWidget> watched = w.release();
    host.reset();
    EXPECT_TRUE(watched.isNull());
}

TEST(BandWidget, TitleTranslatedInItsContext)
{
    struct Marking : QTranslator
    {
        // A QTranslator that has loaded no file counts as empty, hence the override.
        bool isEmpty() const override { return false; }
        QString translate(const char* context, const char* source, const char*, int) const override
        {
            return QStringLiteral("%1:%2").arg(QLatin1String(context), QLatin1String(source));
        }
    } translator;
    QCoreApplication::installTranslator(&translator);
    BandWidget w;
    // The translator is global to the application, so it is taken out before any check can fail.
    // The title was set in the constructor and keeps its marked text.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("BandWidget:Form"));
    w.setBands(threeBands());
    EXPECT_EQ(texts(buttons(w)).last(), QStringLiteral("GEN")); // a band name, not a text
}
