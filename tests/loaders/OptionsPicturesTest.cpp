// The options dialog's pages 0, 4 and 5 holding the three loaders, as the main window places them:
// labels, entries in name order, and the shown plug-in's form on screen. With VTR_LOADERS_GRAB set
// to a folder, each page is also written there as a PNG (run under xvfb-run with the xcb platform).
#include "ProgramAround.h"

#include "CatLoader.h"
#include "DeviceControl.h"
#include "VelkorAbstract.h"
#include "VelkorLoader.h"
#include "vtrCommand.h"
#include "vtrOptions.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>

#include <memory>

using namespace loadertest;

namespace {

// The colour in the middle of a plug-in's form, as the dialog shows it.
QColor shownColour(QWidget* dialog, const QImage& frame, const char* form)
{
    // Every copy of a plug-in names its form alike, so with two CAT copies loaded the name alone
    // is ambiguous; only the form that is on screen counts. A hidden page gives no candidate.
    QWidget* widget = nullptr;
    for (QWidget* candidate : dialog->findChildren<QWidget*>(QLatin1String(form)))
        if (candidate->isVisible())
            widget = candidate;
    // An invalid colour reads as 0, 0, 0. Each colour the test expects has a channel well above
    // the tolerance, so a form that is not shown fails the check.
    if (!widget)
        return QColor();
    // mapTo gives logical coordinates while the picture holds device pixels, hence the factor: at
    // ratio 2, a centre of (450, 300) is read at pixel (900, 600).
    const QPoint centre = widget->mapTo(dialog, widget->rect().center());
    const qreal ratio = frame.devicePixelRatio();
    return frame.pixelColor(int(centre.x() * ratio), int(centre.y() * ratio));
}

bool near(const QColor& c, int r, int g, int b)
{
    // Eight steps either way on each channel, ends included: an expected 160 accepts 152 to 168.
    return std::abs(c.red() - r) <= 8 && std::abs(c.green() - g) <= 8 && std::abs(c.blue() - b) <= 8;
}

QStringList entries(QComboBox* box)
{
    // Kept in the box's own order, so a comparison checks the sorting as well as the names.
    QStringList names;
    for (int i = 0; i < box->count(); ++i)
        names << box->itemText(i);
    return names;
}

} // namespace

TEST(LoaderPages, OptionsDialogShowsEachLoaderAndTheShownForm)
{
    ProgramFolder program;
    program.recording("device", "RecordingDevice", "Radio");
    program.recording("cat", "RecordingCat", "CatB");
    program.recording("cat", "RecordingCat", "CatA");
    program.recording("velkor", "RecordingPanel", "Panel");
    ProgramAround around;
    vtrCommand window;
    vtrOptions dialog(&window, false);
    // Adding a loader to a page's layout makes it a child in the dialog, yet the test deletes all
    // three by hand at the end.
    auto* device = new DeviceControl(false, false, &around.managerLoader, nullptr, program.root());
    auto* cat = new CatLoader(program.root());
    auto* panels = new VelkorLoader(program.root());
    dialog.layouts.at(vtrOptions::PageDevice)->addWidget(device);
    dialog.layouts.at(vtrOptions::PageCat)->addWidget(cat);
    dialog.layouts.at(vtrOptions::PagePanel)->addWidget(panels);
    dialog.resize(900, 600);
    dialog.show();
    ASSERT_TRUE(vtr::test::waitFor([&] { return dialog.isVisible(); }));

    auto* list = dialog.findChild<QListWidget*>("Options::ListWidget");
    ASSERT_NE(list, nullptr);
    const QString folder = qEnvironmentVariable("VTR_LOADERS_GRAB");
    // Pending events run first so that a page change and its layout are finished before the
    // picture is taken. The picture is returned whether or not a folder is set.
    auto grab = [&](const QString& name) {
        QCoreApplication::processEvents();
        const QImage frame = dialog.grab().toImage();
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            frame.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        }
        return frame;
    };

    // The page has to be selected before the grab, because the colour lookup skips forms that are
    // not visible.
    list->setCurrentRow(vtrOptions::PageDevice);
    QImage frame = grab("page0-device");
    EXPECT_EQ(device->findChild<QLabel*>("DeviceControl::LabelDevice")->text(), "Device:");
    EXPECT_EQ(entries(device->selector()), QStringList({"Radio"}));
    EXPECT_TRUE(near(shownColour(&dialog, frame, "RecordingDeviceForm"), 0, 160, 80));

    list->setCurrentRow(vtrOptions::PageCat);
    frame = grab("page4-cat");
    auto* catBox = cat->findChild<QComboBox*>("CatLoader::ComboBoxDevice");
    EXPECT_EQ(cat->findChild<QLabel*>("CatLoader::LabelDevice")->text(), "Protocol:");
    // CatB was copied into the folder before CatA, so this order cannot come from the order of
    // copying.
    EXPECT_EQ(entries(catBox), QStringList({"CatA", "CatB"}));
    EXPECT_TRUE(near(shownColour(&dialog, frame, "RecordingCatForm"), 200, 40, 40));
    // The other entry shows its own page.
    catBox->setCurrentIndex(1);
    frame = grab("page4-cat-second");
    auto* catStack = cat->findChild<QStackedWidget*>("CatLoader::StackWidget");
    // Pages count from zero, so index 1 is pW1. The label is searched for inside the current page,
    // since a search from the loader could find the first page's form.
    EXPECT_EQ(catStack->currentWidget()->objectName(), "CatLoader::pW1");
    EXPECT_EQ(catStack->currentWidget()->findChild<QLabel*>("RecordingCatForm")->text(), "CatB");
    EXPECT_TRUE(near(shownColour(&dialog, frame, "RecordingCatForm"), 200, 40, 40));

    list->setCurrentRow(vtrOptions::PagePanel);
    frame = grab("page5-panel");
    EXPECT_EQ(panels->findChild<QLabel*>("VelkorLoader_LabelDevice")->text(), "Device:");
    EXPECT_EQ(entries(panels->findChild<QComboBox*>("VelkorLoader_ComboBoxDevice")), QStringList({"Panel"}));
    EXPECT_TRUE(near(shownColour(&dialog, frame, "RecordingPanelForm"), 40, 80, 200));

    dialog.hide();
    // The main window deletes the loaders before the dialog; panels are closed first.
    for (VelkorAbstract* panel : panels->plugins())
        panel->close();
    // A deleted widget leaves its parent's child list, so the dialog, which goes out of scope
    // later, does not delete the loaders a second time.
    delete panels;
    delete cat;
    delete device;
}
