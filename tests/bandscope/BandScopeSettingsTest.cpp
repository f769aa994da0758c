/*
 * Checks how a PanBandScope stores its display settings in an INI file and restores them. A
 * fixture gives each test a scope and a file path; tests then either save through writeSettings
 * and load into a second scope, or write raw INI text and load that. The loads run inside an open
 * "BandScope" group, since the "PanoramaBS" keys are nested below it. Expectations cover the
 * stored values and those derived on load, such as residualZoom, spanLabel and the ruler position.
 */
#include "PanBandScope.h"
#include "TestEnv.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

namespace {

class BandScopeSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = vtr::test::freshDir("bandscope-settings") + "/Vantrel2.ini";
        scope = std::make_unique<PanBandScope>(nullptr, nullptr, nullptr);
        // Set before any load, because the loaded ruler position is limited to this height.
        scope->widgetHeight = 600;
    }

    // Writes the "BandScope"/"PanoramaBS" keys as raw INI text and reads them into the display.
    void readFromText(const QByteArray& keys)
    {
        // Truncating drops the keys of an earlier call, so a test can call this repeatedly and
        // each load sees only its own keys. A failed ASSERT leaves just this helper, not the
        // calling test.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[BandScope]\n" + keys);
        f.close();
        QSettings settings(path, QSettings::IniFormat);
        settings.beginGroup("BandScope");
        scope->readSettings(&settings);
        settings.endGroup();
    }

    QString path;
    std::unique_ptr<PanBandScope> scope;
};

TEST_F(BandScopeSettingsTest, RoundTripInTheirGroups)
{
    scope->rxOffset.set(120.5f);
    scope->rxRange.set(60.25f);
    scope->txOffset.set(100.0f);
    scope->txRange.set(150.0f);
    scope->rulerPos.set(350);
    scope->span = 100000000;
    scope->displayOffset.set(-70740000);
    scope->zoomScale = 9.5f;
    scope->zoomPos.set(-123450);
    scope->decimation = 3;
    {
        // The inner scope destroys this QSettings, which flushes the file before it is reopened as
        // plain text below.
        QSettings settings(path, QSettings::IniFormat);
        settings.beginGroup("BandScope");
        scope->writeSettings(&settings);
        settings.endGroup();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("[BandScope]"));
    EXPECT_TRUE(text.contains("PanoramaBS\\DbmOffset=120.5"));
    EXPECT_TRUE(text.contains("PanoramaBS\\ScaleFreq=9.5"));
    // QSettings stores a bare float variant as an "@Variant(...)" blob, so this requires the
    // numbers to be readable text. On failure the whole file is printed.
    EXPECT_FALSE(text.contains("@Variant")) << text.constData();

    // A second scope still holds none of the values set above, so matches can only come from the
    // file.
    PanBandScope other(nullptr, nullptr, nullptr);
    other.widgetHeight = 600;
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup("BandScope");
    other.readSettings(&settings);
    EXPECT_FLOAT_EQ(other.rxOffset.value, 120.5f);
    EXPECT_FLOAT_EQ(other.rxRange.value, 60.25f);
    EXPECT_FLOAT_EQ(other.txOffset.value, 100.0f);
    EXPECT_FLOAT_EQ(other.txRange.value, 150.0f);
    EXPECT_EQ(other.rulerPos.value, 350);
    EXPECT_EQ(other.span, 100000000);
    EXPECT_EQ(other.displayOffset.value, -70740000);
    EXPECT_FLOAT_EQ(other.zoomScale, 9.5f);
    // The residual is the zoom divided by the largest power of two not above it: 9.5 / 8 = 1.1875.
    EXPECT_FLOAT_EQ(other.residualZoom, 9.5f / 8);
    EXPECT_EQ(other.zoomPos.value, -123450);
    EXPECT_EQ(other.decimation, 3);
    // The label follows the decimation exponent, not the span: 80000000 / 2^3 = 10000000, although
    // span is 100000000.
    EXPECT_EQ(other.spanLabel, 80000000 / 8);
}

TEST_F(BandScopeSettingsTest, OutOfRangeValuesTakeTheirDefaults)
{
    readFromText("PanoramaBS\\DbmOffset=250\nPanoramaBS\\DbmOffsetTX=-1\nPanoramaBS\\ScaleOffset=29\n"
                 "PanoramaBS\\ScaleOffsetTX=201\nPanoramaBS\\RulePos=5000\nPanoramaBS\\SampleRate=1000\n");
    EXPECT_FLOAT_EQ(scope->rxOffset.value, 140);
    EXPECT_FLOAT_EQ(scope->txOffset.value, 140);
    EXPECT_FLOAT_EQ(scope->rxRange.value, 80);
    EXPECT_FLOAT_EQ(scope->txRange.value, 80);
    EXPECT_EQ(scope->rulerPos.base, 300);
    // Unlike the levels, a too small rate is raised to 50000 instead of taking the default of
    // 800000000.
    EXPECT_EQ(scope->span, 50000);

    readFromText("PanoramaBS\\SampleRate=123456789\nPanoramaBS\\RulePos=29\n");
    // An in-range rate is kept except for its last digit, which becomes zero.
    EXPECT_EQ(scope->span, 123456780);
    EXPECT_EQ(scope->rulerPos.base, 300);

    // Missing keys: the defaults, the centre at half the band.
    readFromText("");
    EXPECT_EQ(scope->span, 800000000);
    EXPECT_EQ(scope->displayOffset.value, -400000000);
    EXPECT_EQ(scope->zoomScale, 1.0f);

    // A ruler below the widget's bottom sits on the bottom; the base is kept.
    scope->widgetHeight = 250;
    readFromText("PanoramaBS\\RulePos=400\n");
    EXPECT_EQ(scope->rulerPos.base, 400);
    EXPECT_EQ(scope->rulerPos.value, 250);
}

TEST_F(BandScopeSettingsTest, ZoomScaleExponentAndLevelsAreRangeChecked)
{
    // 8190 is the largest zoom accepted here; 8191, non-positive, non-finite and unparsable texts
    // all fall back to 1.
    const struct { const char* text; float scale; int exponent; } cases[] = {
        {"inf", 1.0f, 0},     {"nan", 1.0f, 0},  {"0", 1.0f, 0},     {"-3", 1.0f, 0},
        {"x", 1.0f, 0},       {"8191", 1.0f, 0}, {"8190", 8190.0f, 0}, {"1.5", 1.5f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        readFromText(QByteArray("PanoramaBS\\ScaleFreq=") + c.text + "\nPanoramaBS\\DbmOffset=" + c.text
                     + "\n");
        EXPECT_FLOAT_EQ(scope->zoomScale, c.scale);
        EXPECT_GE(scope->residualZoom, 1.0f);
        EXPECT_LT(scope->residualZoom, 2.0f);
        // The same text is also loaded as a level. A NaN would fail both comparisons, so the pair
        // also proves that it was replaced.
        EXPECT_GE(scope->rxOffset.value, 0.0f);
        EXPECT_LE(scope->rxOffset.value, 220.0f);
    }
    // Exponents 0 to 12 are valid. The last entry exceeds a 32-bit int and must give 0, not a
    // wrapped value.
    const struct { const char* text; int exponent; } exponents[] = {
        {"13", 0}, {"-1", 0}, {"x", 0}, {"12", 12}, {"5", 5}, {"99999999999", 0},
    };
    for (const auto& c : exponents) {
        SCOPED_TRACE(c.text);
        readFromText(QByteArray("PanoramaBS\\Decimate=") + c.text + "\n");
        EXPECT_EQ(scope->decimation, c.exponent);
        // The cast truncates: exponent 12 gives 80000000 / 4096 = 19531.25, so 19531.
        EXPECT_EQ(scope->spanLabel, static_cast<int>(80000000.0 / (1 << c.exponent)));
    }
}

TEST_F(BandScopeSettingsTest, FloatVariantsFromOlderFilesAreRead)
{
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.beginGroup("BandScope/PanoramaBS");
        // Passing floats directly makes QSettings write the "@Variant" form that the round trip
        // test forbids in new files; reading must still accept it.
        settings.setValue("DbmOffset", 101.5f);
        settings.setValue("ScaleFreq", 3.0f);
    }
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup("BandScope");
    scope->readSettings(&settings);
    EXPECT_FLOAT_EQ(scope->rxOffset.value, 101.5f);
    EXPECT_FLOAT_EQ(scope->zoomScale, 3.0f);
    // The zoom anchor is written back as read.
    settings.endGroup();
    EXPECT_EQ(settings.value("BandScope/PanoramaBS/ZoomPos").toLongLong(), 0);
}

} // namespace
