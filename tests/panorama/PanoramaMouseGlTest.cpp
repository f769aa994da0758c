// Mouse input on a shown panorama (real X server with Mesa): the frame refreshes the object under
// the pointer, real QTest presses tune, and the cursor follows the object.
#include "PanoramaFixture.h"

#include "GlSurface.h"
#include "KeepGlDriverLoaded.h"
#include "TestEnv.h"

#include <QTest>

TEST_F(PanoramaGl, FramesPickUnderThePointerAndClicksTune)
{
    PanoramaPeer p(*pan);
    p.stopTimers();
    pan->resize(960, 600);
    pan->show();
    ASSERT_TRUE(vtr::test::waitFor([&] { return pan->isValid() && p.framePainted(); }, 10000));
    vtr::test::keepGlDriverLoaded();

    pan->setSampleRate(48000.0);
    pan->setCenterFreq(7050000.0, false);
    pan->setFilterAFreq(0.0, false);
    pan->setVisibleFilterA(true);
    pan->setStepFreqIndex(9); // 1 kHz
    p.rulePos() = p.rulePosBase() = 320;
    p.rulePosDelta() = 0;

    // The pointer over the spectrum far from VFO A: a frame makes it the hovered object.
    const QPoint spot(720, 100); // +12 kHz: 50 Hz per pixel
    QTest::mouseMove(pan.get(), spot);
    p.mousePos() = spot; // the move above may come before the widget takes the pointer
    p.mouseInside() = true;
    pan->grabFramebuffer();
    EXPECT_EQ(p.hoverObject(), 3);
    EXPECT_EQ(pan->cursor().shape(), Qt::BlankCursor);

    // A real left click there tunes VFO A to the step cell: +11 kHz (exactly +12 kHz, half a step down).
    QTest::mouseClick(pan.get(), Qt::LeftButton, Qt::NoModifier, spot);
    EXPECT_DOUBLE_EQ((pan->vfoA.pos) * 0.1, 11000.0);

    // Over VFO A's line now: the next frame picks it and shows the filter cursor.
    p.mousePos() = QPoint(480 + 220, 100);
    pan->grabFramebuffer();
    EXPECT_EQ(p.hoverObject(), 4);
    EXPECT_NE(pan->cursor().shape(), Qt::BlankCursor);
    pan.reset();
}
