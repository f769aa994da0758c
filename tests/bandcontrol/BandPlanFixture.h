#pragma once

#include "AmateurRegion.h"
#include "ConfigDirectory.h"
#include "FunctionsMarlet2DX.h"

#include <QDir>
#include <QLocale>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

// Writes a fixed band-plan setting first (the band list follows the machine's locale otherwise)
// and builds the radio's capabilities from it: a country without a 60 m allocation of its own,
// 11 m and 60 m off, so the bands are 160, 80, 40, 30, 20, 17, 15, 12, 10, 6 and 2 m.
class BandPlanFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        QDir().mkpath(configDirectory());
        {
            QSettings settings(configDirectory() + QStringLiteral("/itu.ini"), QSettings::IniFormat);
            settings.beginGroup(QStringLiteral("ITU"));
            settings.setValue(QStringLiteral("Country"), int(QLocale::RussianFederation));
            settings.setValue(QStringLiteral("Band11M"), false);
            settings.setValue(QStringLiteral("Band60M"), false);
        }
        delete AmateurRegion::instance();
        functions = FunctionsMarlet2DX::create();
        ASSERT_EQ(functions->amateurBands().size(), 11);
    }
    void TearDown() override { delete AmateurRegion::instance(); }

    DeviceFunctionsAbstract::AmatureBand band(const char* name) const
    {
        for (const auto& b : functions->amateurBands()) {
            if (b.name == QLatin1String(name))
                return b;
        }
        ADD_FAILURE() << "no band " << name;
        return {};
    }

    std::shared_ptr<FunctionsMarlet2DX> functions;
};
