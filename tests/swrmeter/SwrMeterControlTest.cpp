// SWR meter correction by transmit frequency, from a fixed band plan, and the amplifier alarm texts.
#include "AmateurRegion.h"
#include "ConfigDirectory.h"
#include "PaAlarmText.h"
#include "SwrMeterControl.h"

#include <QDir>
#include <QLocale>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Region 1, without a 60 m allocation of its own: 160 m 1810-2000 kHz, 80 m 3500-3800 kHz,
// 60 m (opt-in) 5275-5450 kHz, 40 m 7000-7200 kHz, 30 m 10100-10150 kHz, 20 m 14000-14350 kHz,
// 17 m 18068-18168 kHz, 15 m 21000-21450 kHz, 12 m 24890-24990 kHz, 11 m 26965-28000 kHz,
// 10 m 28000-29700 kHz, 6 m 50-54 MHz, 2 m 144-146 MHz.
constexpr int kCountry = QLocale::RussianFederation;

// The options page's spin boxes by index, each with its own value.
constexpr float coeffOf(int index)
{
    return 0.5f + 0.125f * float(index - SwrMeterControl::kFirstIndex);
}
constexpr int k160 = 12, k40 = 13, k20 = 14, k17 = 15, k12 = 16, k6 = 17, k2 = 18;

class SwrMeterTest : public testing::Test
{
protected:
    // The band plan is read from itu.ini in the configuration folder, written here first so the
    // plan does not follow the machine's locale.
    static void usePlan(bool band60m)
    {
        QDir().mkpath(configDirectory());
        {
            QSettings settings(configDirectory() + QStringLiteral("/itu.ini"), QSettings::IniFormat);
            settings.beginGroup(QStringLiteral("ITU"));
            settings.setValue(QStringLiteral("Country"), kCountry);
            settings.setValue(QStringLiteral("Band11M"), false);
            settings.setValue(QStringLiteral("Band60M"), band60m);
        }
        delete AmateurRegion::instance();
        ASSERT_EQ(AmateurRegion::instance()->country(), kCountry);
        ASSERT_EQ(AmateurRegion::instance()->region(), 0);
    }

    static void setAllCoefficients(SwrMeterControl& swr)
    {
        for (int index = k160; index <= k2; ++index)
            swr.setCoeff(index, coeffOf(index));
    }

    void TearDown() override { delete AmateurRegion::instance(); }
};

struct Case {
    double hz;
    int index; // spin box whose coefficient applies, or 0 for none
};

void expectCoefficients(SwrMeterControl& swr, std::initializer_list<Case> cases)
{
    for (const Case& c : cases) {
        swr.setFrequency(c.hz);
        EXPECT_EQ(swr.coefficient(), c.index ? coeffOf(c.index) : 0.0f) << qint64(c.hz) << " Hz";
    }
}

} // namespace

TEST_F(SwrMeterTest, CoefficientFollowsTheTransmitFrequency)
{
    usePlan(true);
    SwrMeterControl swr;
    setAllCoefficients(swr);
    expectCoefficients(swr, {
        {14100000, k20},
        {2500000, k160}, // between 160 m and 80 m, inside the first group
        {6000000, 0},    // between 60 m and 40 m, outside every group
        {1810000, k160}, {1809999, 0}, {5450000, k160}, {5450001, 0},
        {7000000, k40},  {10150000, k40}, {10150001, 0},
        {14000000, k20}, {14350000, k20},
        {18100000, k17}, {21450000, k17}, {21450001, 0},
        {24890000, k12}, {27000000, k12}, {29700000, k12},
        {52000000, k6},  {145000000, k2}, {146000001, 0},
        {435000000, 0},  {0, 0},
    });
}

TEST_F(SwrMeterTest, WithoutSixtyMetresTheFirstGroupEndsWithEightyMetres)
{
    usePlan(false);
    ASSERT_FALSE(AmateurRegion::instance()->band(AmateurRegion::Band60M).enabled);
    SwrMeterControl swr;
    setAllCoefficients(swr);
    expectCoefficients(swr, {
        {1900000, k160}, {2500000, k160}, {3800000, k160}, {3800001, 0}, {5300000, 0}, {14100000, k20},
    });
}

TEST_F(SwrMeterTest, AnnouncesOnlyChanges)
{
    usePlan(true);
    SwrMeterControl swr;
    QSignalSpy changes(&swr, &SwrMeterControl::coeffChanged);
    swr.setFrequency(14100000);
    EXPECT_EQ(changes.count(), 0); // still 0

    swr.setCoeff(k20, 1.25f);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.takeFirst().at(0).toFloat(), 1.25f);
    swr.setCoeff(k20, 1.25f);
    swr.setCoeff(k20, 1.25f * (1.0f + 1e-6f)); // within the tolerance
    swr.setCoeff(k40, 2.0f);                   // another group
    swr.setFrequency(14200000);                // same group
    EXPECT_EQ(changes.count(), 0);

    swr.setFrequency(7100000);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.takeFirst().at(0).toFloat(), 2.0f);
    swr.setFrequency(6000000);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.takeFirst().at(0).toFloat(), 0.0f);
}

TEST_F(SwrMeterTest, IndicesOutsideTheSpinBoxesChangeNothing)
{
    usePlan(true);
    SwrMeterControl swr;
    ASSERT_EQ(swr.coefficients().size(), 10);
    for (int index : {-1, 0, 11, 19, 21, 22, 1000})
        swr.setCoeff(index, 3.0f);
    for (float c : swr.coefficients())
        EXPECT_EQ(c, 0.0f);
    swr.setCoeff(k2, 3.0f);
    EXPECT_EQ(swr.coefficients()[6], 3.0f);
}

TEST(PaAlarmText, TextsByCode)
{
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {0, ""},
        {1, ""},
        {2, "Output power exceeds allowed value!"},
        {3, "SWR exceeds allowed value!"},
        {4, "Current consumption exceeds allowed value!"},
        {5, "Voltage supply exceeds allowed value (more than 14.8V)!"},
        {6, "Amplifier temperature exceeds 75C"},
        {7, "TX mode timeout (no more than 5 minutes)"},
        {8, "Current consumption exceeds allowed value without output power!"},
        {9, "Unknown"},
        {12, "Unknown"},
        {255, "Unknown"},
        {-1, "Unknown"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paAlarmText(c.code), QString::fromUtf8(c.text)) << c.code;
}
