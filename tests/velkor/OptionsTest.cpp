/*
 * Checks the options form on its own, with no page or panel behind it: its state when built, the
 * greying done by its port check box, and the way its values travel to and from an INI file.
 * Values go out through writeSettings or saveProfile and come back through readSettings or
 * loadProfile. The two readers differ on a stored value that cannot be used: readSettings puts a
 * default in its place, while loadProfile leaves the widget as it is. Tests share no state, since
 * they build their own forms and settings.
 */
#include "VelkorOptions.h"

#include "TestEnv.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A form with two receivers and two ports, and an INI file of its own.
struct Form
{
    VelkorOptions form;
    // Bound to the member above, so form has to stay declared before it.
    Ui::VelkorOptions& ui = form.ui;
    std::unique_ptr<QSettings> settings;

    explicit Form(const char* name)
    {
        ui.cbReceiver->addItems({"RX 1", "RX 2"});
        ui.cbPortName->addItems({"ttyKEY0", "ttyKEY1"});
        settings = std::make_unique<QSettings>(vtr::test::freshDir(name) + "/options.ini",
                                               QSettings::IniFormat);
    }

    void store(const QString& key, const QVariant& value)
    {
        // The form keeps its values under "Options/", so a test passes the bare key: "Volume" ends
        // up as "Options/Volume".
        settings->setValue("Options/" + key, value);
    }
};

} // namespace

TEST(VelkorForm, BuiltAsLaidOut)
{
    VelkorOptions form;
    const Ui::VelkorOptions& ui = form.ui;
    EXPECT_EQ(form.objectName(), "VelkorOptions");
    EXPECT_EQ(ui.sbVolumeStep->value(), 1);
    // The form is built with 50 here, but readSettings on an empty file sets 10, so the built
    // value and the reading default must not be taken for one another.
    EXPECT_EQ(ui.sbFilterHighStep->value(), 50);
    EXPECT_EQ(ui.sbFilterHighStep->maximum(), 1000);
    EXPECT_EQ(ui.sbSqlStep->maximum(), 20);
    EXPECT_EQ(ui.sbDriveStep->maximum(), 5);
    // The form is built without receivers; a combo box with no entries has the index -1.
    EXPECT_EQ(ui.cbReceiver->currentIndex(), -1);
    EXPECT_EQ(ui.cbPttTransfer->currentIndex(), 0);
    EXPECT_EQ(ui.cbPttTransfer->itemText(2), "PTT to COM port");
    EXPECT_EQ(ui.gpPttTransfer->title(), "Transfer PTT to COM");
    EXPECT_EQ(ui.dialFunc1->maximum(), 255);
    EXPECT_TRUE(ui.dialFunc1->wrapping());
    EXPECT_EQ(ui.pbFunc7->text(), "NO");
    EXPECT_EQ(ui.pbFunc7->size(), QSize(45, 35));
    EXPECT_EQ(ui.pbFunc7->font().pointSize(), 7);
    EXPECT_EQ(ui.chbAdaptive->toolTip(), "The tuning step will change depending on the rotating speed");
    // findChild goes by object name, so a gap in the numbering of the buttons shows up here with
    // the number that is missing.
    for (int k = 1; k <= 17; ++k)
        EXPECT_NE(form.findChild<QPushButton*>(QString("pbFunc%1").arg(k)), nullptr) << k;
    for (int d = 0; d <= 3; ++d)
        EXPECT_NE(form.findChild<QPushButton*>(QString("pbDial%1").arg(d)), nullptr) << d;
}

TEST(VelkorForm, PortBoxGreysItsLines)
{
    VelkorOptions form;
    // Ticking locks the port name and both lines, and unticking frees them again, so the choice
    // cannot be changed while the port is in use.
    form.ui.chbEnableComPort->setChecked(true);
    EXPECT_FALSE(form.ui.cbPortName->isEnabled());
    EXPECT_FALSE(form.ui.chbDTR->isEnabled());
    EXPECT_FALSE(form.ui.chbRTS->isEnabled());
    form.ui.chbEnableComPort->setChecked(false);
    EXPECT_TRUE(form.ui.cbPortName->isEnabled());
    EXPECT_TRUE(form.ui.chbRTS->isEnabled());
}

TEST(VelkorForm, ReadingDefaultsAndRanges)
{
    {
        Form f("velkor-empty");
        f.form.readSettings(f.settings.get());
        EXPECT_EQ(f.ui.sbVolumeStep->value(), 1);
        EXPECT_EQ(f.ui.sbFilterHighStep->value(), 10);
        EXPECT_EQ(f.ui.sbFilterShiftStep->value(), 10);
        EXPECT_EQ(f.ui.cbReceiver->currentIndex(), 0);
    }
    {
        Form f("velkor-ranges");
        // None of the three can be used: 25 is not accepted as a volume step, "many" is no number,
        // and index 3 lies outside a box with two receivers.
        f.store("Volume", 25);
        f.store("Sql", "many");
        f.store("Receiver", 3);
        // 7, 6 and 1 differ from the defaults 1, 1 and 0, which lets the checks tell a kept value
        // from a reset one.
        f.ui.sbVolumeStep->setValue(7);
        f.ui.sbSqlStep->setValue(6);
        f.ui.cbReceiver->setCurrentIndex(1);
        f.form.loadProfile(f.settings.get());
        EXPECT_EQ(f.ui.sbVolumeStep->value(), 7);
        EXPECT_EQ(f.ui.sbSqlStep->value(), 6);
        EXPECT_EQ(f.ui.cbReceiver->currentIndex(), 1);
        f.form.readSettings(f.settings.get());
        EXPECT_EQ(f.ui.sbVolumeStep->value(), 1);
        EXPECT_EQ(f.ui.sbSqlStep->value(), 1);
        EXPECT_EQ(f.ui.cbReceiver->currentIndex(), 0);
    }
}

TEST(VelkorForm, PortNameIsFoundWithoutRegardToCase)
{
    struct Case
    {
        const char* stored;
        int expected;
    };
    // The box starts at index 1 each time. "TTYkey1" finds ttyKEY1 and stays at 1, "ttykey0" moves
    // to 0, and "ttyNONE" matches nothing and leaves 1 in place, with readSettings as well as with
    // loadProfile.
    for (const Case& c : {Case{"TTYkey1", 1}, Case{"ttyNONE", 1}, Case{"ttykey0", 0}}) {
        Form f("velkor-port");
        f.ui.cbPortName->setCurrentIndex(1);
        f.store("PttComName", QByteArray(c.stored));
        f.form.readSettings(f.settings.get());
        EXPECT_EQ(f.ui.cbPortName->currentIndex(), c.expected) << c.stored;
        f.ui.cbPortName->setCurrentIndex(1);
        f.form.loadProfile(f.settings.get());
        EXPECT_EQ(f.ui.cbPortName->currentIndex(), c.expected) << c.stored;
    }
}

TEST(VelkorForm, WriteThenReadRestoresEveryWidget)
{
    // Flattens the form into one list, so a single comparison covers the whole round trip. The
    // port goes in by its text, not its index.
    auto snapshot = [](const Ui::VelkorOptions& ui) {
        QVariantList v;
        for (QCheckBox* b : {ui.chbEnable, ui.chbUseIf, ui.chbUseIf_Rit, ui.chbUseIf_Xit, ui.chbVfoB,
                             ui.chbAdaptive, ui.chbFine, ui.chbKeyLed, ui.chbEncoderLed,
                             ui.chbEnableComPort, ui.chbDTR, ui.chbRTS})
            v << b->isChecked();
        for (QSpinBox* s : {ui.sbVolumeStep, ui.sbMicGainStep, ui.sbSqlStep, ui.sbFilterHighStep,
                            ui.sbFilterLowStep, ui.sbFilterWidthStep, ui.sbFilterShiftStep,
                            ui.sbDriveStep, ui.sbRfGainStep})
            v << s->value();
        v << ui.cbReceiver->currentIndex() << ui.cbPttTransfer->currentIndex()
          << ui.cbPortName->currentText();
        return v;
    };
    for (bool profile : {false, true}) {
        Form a("velkor-roundtrip");
        const Ui::VelkorOptions& ui = a.ui;
        // Some boxes stay unticked, so a value stored under the wrong key can show up as a
        // difference.
        for (QCheckBox* b : {ui.chbEnable, ui.chbUseIf, ui.chbUseIf_Xit, ui.chbAdaptive,
                             ui.chbEncoderLed, ui.chbEnableComPort, ui.chbRTS})
            b->setChecked(true);
        // The nine boxes are offered 2 to 10 in turn. The drive box is offered 9 but holds 5, its
        // maximum, which is why the later comparison is made with the widgets of a and not with
        // these numbers.
        int value = 2;
        for (QSpinBox* s : {ui.sbVolumeStep, ui.sbMicGainStep, ui.sbSqlStep, ui.sbFilterHighStep,
                            ui.sbFilterLowStep, ui.sbFilterWidthStep, ui.sbFilterShiftStep,
                            ui.sbDriveStep, ui.sbRfGainStep})
            s->setValue(value++);
        ui.cbReceiver->setCurrentIndex(1);
        ui.cbPttTransfer->setCurrentIndex(2);
        ui.cbPortName->setCurrentIndex(1);
        profile ? a.form.saveProfile(a.settings.get()) : a.form.writeSettings(a.settings.get());
        EXPECT_TRUE(a.settings->contains("Options/UseIF"));

        // Puts the values on disk before a second QSettings object opens the same file.
        a.settings->sync();
        // Another folder name keeps b apart from the folder whose file is about to be read.
        Form b("velkor-roundtrip-read");
        QSettings same(a.settings->fileName(), QSettings::IniFormat);
        profile ? b.form.loadProfile(&same) : b.form.readSettings(&same);
        EXPECT_EQ(snapshot(b.ui), snapshot(a.ui)) << profile;
    }
}
