// The panorama's CPU hit test against the same pick names drawn in GL selection mode, in one run
// under Xvfb (Mesa): a shown 1920 x 1000 panorama with both VFOs, RIT and XIT, 8 notches and 50
// spot labels; the point lies over the waterfall, the last name, so every object is tested first.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" env LP_NUM_THREADS=1 QT_QPA_PLATFORM=xcb
//       build/bench/bench_panorama_pick
#include "Manager.h"
#include "ManagerLoader.h"
#include "Panorama.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "PanoramaSelectionOracle.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "Spot.h"
#include "SpotServer.h"
#include "vtrCommand.h"
#include "vtrOptions.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

// What the selection pass reads of the panorama.
class PanoramaPeer
{
public:
    explicit PanoramaPeer(Panorama& p) : p(p) {}
#define VTR_PICK_PEER(member) auto& member() { return p.member; }
    VTR_PICK_PEER(widthPx)
    VTR_PICK_PEER(heightPx)
    VTR_PICK_PEER(rulePos)
    VTR_PICK_PEER(scaleBarHeight)
    VTR_PICK_PEER(spotRects)
    VTR_PICK_PEER(levelLabelWidth)
    VTR_PICK_PEER(notchFiltersEnabled)
    VTR_PICK_PEER(notchFilters)
    VTR_PICK_PEER(clickTunesA)
    VTR_PICK_PEER(mode)
    VTR_PICK_PEER(txEnabled)
    VTR_PICK_PEER(activeObject)
    VTR_PICK_PEER(zoomScale)
#undef VTR_PICK_PEER
    QRect rxTxTagBox(bool filterB) const { return p.rxTxTagBox(filterB); }
    int pickObjectAt(QPoint at) { return p.pickObjectAt(at); }
    void stopTick() { p.repaintTimer.stop(); }
    Panorama& p;
};

namespace {

// Mean nanoseconds per call over n calls, the best of five rounds.
template <typename F>
double nsPerCall(int n, F f)
{
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < n; ++i)
            benchmark::DoNotOptimize(f());
        best = std::min(best, double(t.nsecsElapsed()) / n);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSamples(0);
    format.setVersion(1, 5);
    QSurfaceFormat::setDefaultFormat(format);
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings); // as the program sets it
    QApplication app(argc, argv);
    RpxManager::instance()->trxState()->setTrxCount(1);

    vtrCommand command(true, false);
    ManagerLoader loader;
    loader.setManager(new Manager);
    vtrOptions options(&command, false);
    Panorama pan(&command, &options, 0, &loader);
    PanoramaPeer peer(pan);
    pan.resize(1920, 1000);
    pan.show();
    if (!QTest::qWaitForWindowExposed(&pan) || !pan.isValid()) {
        std::fprintf(stderr, "no GL window: run under xvfb-run\n");
        return 1;
    }
    peer.stopTick();
    pan.setSampleRate(312500);
    // Both VFOs, RIT and XIT on the transmitting VFO A, 8 notches, 50 spot labels.
    pan.setVisibleFilterA(true);
    pan.setVisibleFilterB(true);
    pan.vfoB.pos = qint64((pan.centerFreq() + 40000.0) * 10.0);
    pan.vfoA.carriesTx = true;
    pan.vfoA.ritEnabled = pan.vfoA.xitEnabled = true;
    pan.vfoA.rit = 3000;
    pan.vfoA.xit = -5000;
    const double low = pan.centerFreq() - 150000.0;
    pan.setEnableNotchFilters(true);
    for (size_t i = 0; i < 8; ++i) {
        pan.setNotchFilterEnable(i, true);
        pan.setNotchFilterFrequency(i, low + 20000.0 + double(i) * 30000.0);
    }
    options.panoramaOptions->ui->chbShowSpots->setChecked(true);
    for (int i = 0; i < 50; ++i)
        SpotServer::instance().add(Spot(QStringLiteral("SP%1T").arg(i), QStringLiteral("CW"),
                                        quint64(low + i * 6000.0), QColor(255, 80, 0), {}));
    for (int i = 0; i < 3; ++i)
        pan.grabFramebuffer(); // the spot pass leaves the label rectangles
    const QPoint at(1500, 500);

    pan.makeCurrent();
    auto* f = pan.context()->versionFunctions<QOpenGLFunctions_1_5>();
    SelectionOracle<PanoramaPeer> oracle(pan, f);
    const int cpuName = peer.pickObjectAt(at);
    const int glName = oracle.pick(at);
    const double cpu = nsPerCall(20000, [&] { return peer.pickObjectAt(at); });
    const double gl = nsPerCall(500, [&] { return oracle.pick(at); });
    pan.doneCurrent();

    std::printf("1920 x 1000, both VFOs with RIT and XIT, %d notches, %d spot labels, point (%d, %d):\n",
                8, int(peer.spotRects().size()), at.x(), at.y());
    std::printf("hit test        %10.0f ns per pick (name %d)\n", cpu, cpuName);
    std::printf("selection pass  %10.0f ns per pick (name %d)\n", gl, glName);
    std::printf("selection / hit test = %.1f\n", gl / std::max(1.0, cpu));
    return cpuName == glName ? 0 : 2;
}
