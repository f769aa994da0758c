#pragma once

// The panorama the offscreen frame-work benchmarks drive, with its collaborators, their input and
// their start-up.

#include "BenchSupport.h"
#include "Manager.h"
#include "ManagerLoader.h"
#include "Panorama.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "vtrCommand.h"
#include "vtrOptions.h"

#include <QApplication>
#include <QByteArray>

#include <memory>
#include <random>
#include <vector>

namespace vtr::bench {

// 'n' levels around -110 dBm with 8 dB of noise, the same for one seed.
inline std::vector<float> levels(int n, unsigned seed = 7)
{
    std::mt19937 gen(seed);
    std::normal_distribution<float> noise(-110.0f, 8.0f);
    std::vector<float> v(static_cast<std::size_t>(n));
    for (float& x : v)
        x = noise(gen);
    return v;
}

// One panorama of a 312.5 kHz receiver with its command object, manager and options.
struct Rig
{
    Rig()
    {
        RpxManager::instance()->trxState()->setTrxCount(1);
        loader.setManager(new Manager);
        options = std::make_unique<vtrOptions>(&command, false);
        pan = std::make_unique<Panorama>(&command, options.get(), 0, &loader);
        pan->setSampleRate(312500.0);
    }
    vtrCommand command{true, false};
    ManagerLoader loader;
    std::unique_ptr<vtrOptions> options;
    std::unique_ptr<Panorama> pan;
};

// Made at the first call and kept to the end of the process.
inline Rig& rig()
{
    static Rig* r = new Rig;
    return *r;
}

// Runs the benchmarks on the offscreen platform, nine interleaved repetitions each.
inline int runOffscreen(int argc, char** argv, benchmark::BenchmarkReporter& reporter)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings); // as the program sets it
    QApplication app(argc, argv);
    return runInterleaved(argc, argv, 9, reporter);
}

} // namespace vtr::bench
