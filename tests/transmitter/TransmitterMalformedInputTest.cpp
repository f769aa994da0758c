// Settings groups and transmit profile files with every value replaced by something odd: each
// control stays inside its range and keeps a current item, also after a microphone profile read
// from such a file is applied.
#include "Transmitter.h"

#include "Manager.h"
#include "ScriptedPrompts.h"
#include "TestEnv.h"

#include <QAbstractSlider>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QSettings>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

const QStringList Odd{"", "abc", "nan", "inf", "-inf", "1e308", "-1e308", "2.5", "-2147483649", "99999999999",
                      "-1", "0", "1", "7", "true", "false", "@ByteArray(x)", "0x10", " 12 ", "1,5", "-0.0001"};

void expectControlsInRange(Transmitter& w, const std::string& where)
{
    for (QComboBox* c : w.findChildren<QComboBox*>()) {
        if (c->count() == 0 || c == w.ui.cbProcProfile)
            continue;
        EXPECT_TRUE(c->currentIndex() >= 0 && c->currentIndex() < c->count()) << where << " " << qPrintable(c->objectName());
    }
    for (QDoubleSpinBox* s : w.findChildren<QDoubleSpinBox*>())
        EXPECT_TRUE(std::isfinite(s->value()) && s->value() >= s->minimum() && s->value() <= s->maximum())
            << where << " " << qPrintable(s->objectName());
    for (QSpinBox* s : w.findChildren<QSpinBox*>())
        EXPECT_TRUE(s->value() >= s->minimum() && s->value() <= s->maximum()) << where << " " << qPrintable(s->objectName());
    for (QAbstractSlider* s : w.findChildren<QAbstractSlider*>())
        EXPECT_TRUE(s->value() >= s->minimum() && s->value() <= s->maximum()) << where << " " << qPrintable(s->objectName());
}

// Every key of the file set to a value drawn from the odd ones.
void corrupt(const QString& path, std::mt19937& random)
{
    QSettings s(path, QSettings::IniFormat);
    for (const QString& key : s.allKeys())
        s.setValue(key, Odd.at(int(random() % unsigned(Odd.size()))));
}

} // namespace

TEST(MalformedInput, SettingsAndProfileFilesKeepEveryControlInRange)
{
    Manager manager;
    Transmitter window(&manager, 0);
    window.micProfiles.insert(0, window.currentProcProfile());
    window.micProfiles.insert(1, window.currentProcProfile());
    std::mt19937 random(66);
    for (int round = 0; round < 12; ++round) {
        const std::string where = "round " + std::to_string(round);
        const QString dir = vtr::test::freshDir(QStringLiteral("malformed-%1").arg(round));
        {
            QSettings s(dir + "/settings.ini", QSettings::IniFormat);
            window.writeSettings(&s);
        }
        corrupt(dir + "/settings.ini", random);
        {
            QSettings s(dir + "/settings.ini", QSettings::IniFormat);
            window.readSettings(&s);
        }
        expectControlsInRange(window, where + " settings");

        // The microphone profiles read from it, applied.
        window.initDone = true;
        window.ui.chbSavePfofileForEachMic->setChecked(true);
        window.setCurrentMic(round % 2);
        window.setCurrentMic(1 - round % 2);
        expectControlsInRange(window, where + " microphone");

        vtr::test::scriptedPrompts().answerSaveFile(dir + "/p.txp");
        window.onWriteProfileToFile();
        corrupt(dir + "/p.txp", random);
        window.readProfileFile(dir + "/p.txp");
        expectControlsInRange(window, where + " profile file");
    }
}

// A stored value Qt 5 would read by allocating a corrupt element count (here a polygon whose
// point count reads as -1) crashed the profile file's read; found by fuzz_tx_profile_file. The
// value is left out: the read ends with every control in range.
TEST(MalformedInput, ProfileFileValueQtCannotReadSafelyIsLeftOut)
{
    Manager manager;
    Transmitter window(&manager, 0);
    const QString path = vtr::test::freshDir(QStringLiteral("unsafe-variant")) + QStringLiteral("/p.txp");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    static const char text[] = "[Vantrel2TransmitterProcessingSettings]\nEqualizerEnable=true\n"
                               "EqualizerGain=@Variant(\0\\0\\0Ge\0000)\n";
    file.write(text, sizeof text - 1);
    file.close();
    window.readProfileFile(path);
    expectControlsInRange(window, "unsafe variant");
}
