/*
 * Draws text with two OpenGL glyph-atlas renderers into an offscreen framebuffer and judges the
 * result from the pixels read back. A fixture gives each test a fresh context and a mid-grey
 * framebuffer whose drawing coordinates equal image coordinates. The tests draw, call grab(), then
 * count or box the pixels that pass a colour predicate. OutlineGlyphText is drawn on grey, where
 * both white fill and black outline stand out; the OGLText2 tests that read pixels clear to black
 * first. Atlas layout and restored GL state are compared with values worked out in the tests.
 */
#include "AppearanceResources.h"
#include "GlSurface.h"
#include "KeepGlDriverLoaded.h"
#include "OGLText2.h"
#include "OutlineGlyphText.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_1_5>
#include <QSurfaceFormat>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>

namespace {

// The framebuffer size is also the extent of the projection, so one drawing unit is one pixel.
constexpr int Width = 400;
constexpr int Height = 200;

QFont roboto(int pixelSize)
{
    // The static registers the font once per process, on the first call; addApplicationFont
    // returns -1 on failure. The result is checked outside the lambda, so a failed load is
    // reported by each later caller too, not just the first.
    static const bool loaded = [] {
        initAppearanceResources();
        return QFontDatabase::addApplicationFont(
                   QStringLiteral(":/fonts/resource/Fonts/Roboto/Roboto-Regular.ttf")) >= 0;
    }();
    EXPECT_TRUE(loaded);
    QFont font(QStringLiteral("Roboto"));
    font.setPixelSize(pixelSize);
    return font;
}

// Matches the 0.5 clear level, which becomes 127 or 128 in eight bits; the tolerance accepts 126
// to 130. Its negation therefore means "something was drawn here", faint antialiased edges largely
// included.
bool isGrey(QRgb c)
{
    return std::abs(qRed(c) - 128) <= 2 && std::abs(qGreen(c) - 128) <= 2 && std::abs(qBlue(c) - 128) <= 2;
}
// Accepts 221 and up in all three channels, so partly covered edge pixels on a grey or black
// background mostly drop out.
bool isWhite(QRgb c)
{
    return qRed(c) > 220 && qGreen(c) > 220 && qBlue(c) > 220;
}
bool isDark(QRgb c)
{
    return qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) < 40;
}

// Bounding box of the pixels that satisfy 'lit'.
template <typename Lit>
QRect litBox(const QImage& image, Lit lit)
{
    // Starts as a null rectangle, which contributes nothing to a union, and stays empty if no
    // pixel matches. Pixels at (3,5) and (7,9) give left 3, top 5, width 5, height 5.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (lit(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

template <typename Lit>
int countLit(const QImage& image, const QRect& area, Lit lit)
{
    int n = 0;
    // Clipping keeps pixel() within the image. An area wholly outside leaves an empty rectangle
    // whose bottom lies above its top, so the loops do not run and the count is 0. QRect's right()
    // and bottom() are inclusive, hence the <= below.
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += lit(image.pixel(x, y)) ? 1 : 0;
    return n;
}

// An upright "L": the foot reaches the bottom right of the glyph's lit box, the top right is empty.
template <typename Lit>
void expectUprightL(const QImage& image, Lit lit)
{
    const QRect box = litBox(image, lit);
    ASSERT_FALSE(box.isEmpty());
    // With at least 11 rows the quarter height below is 2 or more, so neither sample area is empty
    // for lack of height. A failed ASSERT leaves this helper but not the calling test.
    ASSERT_GT(box.height(), 10);
    const int halfW = box.width() / 2, quarterH = box.height() / 4;
    // For a lit box 20 wide and 29 high at the origin, this covers columns 10 to 19 and rows 22 to
    // 28, while topRight covers rows 0 to 13. A mirrored or upside-down L lights the top right and
    // so fails.
    const QRect bottomRight(box.left() + halfW, box.bottom() - quarterH + 1, box.width() - halfW, quarterH);
    const QRect topRight(box.left() + halfW, box.top(), box.width() - halfW, box.height() / 2);
    EXPECT_GT(countLit(image, bottomRight, lit), 0) << "the foot is not at the bottom right";
    EXPECT_EQ(countLit(image, topRight, lit), 0) << "the top right is lit";
}

// Googletest builds a new fixture for each test, so GL state does not leak from one test to the
// next. TearDown also runs when an ASSERT in SetUp fails, and so must cope with a partly built
// fixture.
class GlFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        context.setFormat(vtr::test::programFormat());
        ASSERT_TRUE(context.create());
        // The surface takes the format the context actually received, which can differ from the
        // one requested; makeCurrent needs the two to be compatible.
        surface.setFormat(context.format());
        surface.create();
        ASSERT_TRUE(context.makeCurrent(&surface));
        vtr::test::keepGlDriverLoaded();
        // Yields null if the context cannot offer the 1.5 functions, among them the fixed-function
        // matrix calls used below. The context must be current before they are initialised.
        gl = context.versionFunctions<QOpenGLFunctions_1_5>();
        ASSERT_NE(gl, nullptr);
        ASSERT_TRUE(gl->initializeOpenGLFunctions());
        // Stays bound for the whole test, so drawing lands here and not on the offscreen surface.
        fbo = std::make_unique<QOpenGLFramebufferObject>(Width, Height);
        ASSERT_TRUE(fbo->bind());
        gl->glViewport(0, 0, Width, Height);
        gl->glMatrixMode(GL_PROJECTION);
        gl->glLoadIdentity();
        // Bottom and top are swapped: y 0 is the upper edge. As toImage() returns the rows
        // upright, something drawn at y 30 is found in image row 30.
        gl->glOrtho(0, Width, Height, 0, -1, 1); // y grows downward
        gl->glMatrixMode(GL_MODELVIEW);
        gl->glLoadIdentity();
        gl->glDisable(GL_DEPTH_TEST);
        clear(0.5f);
    }

    void TearDown() override
    {
        // The framebuffer object has to go while its context is still current, so this precedes
        // doneCurrent().
        fbo.reset();
        context.doneCurrent();
    }

    void clear(float level)
    {
        gl->glClearColor(level, level, level, 1.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT);
    }

    // Reads back all that has been drawn since the last clear; it does not clear. In RGB32,
    // comparing two grabs compares colours alone and ignores alpha.
    QImage grab()
    {
        gl->glFinish();
        return fbo->toImage().convertToFormat(QImage::Format_RGB32);
    }

    QOpenGLContext context;
    QOffscreenSurface surface;
    // Belongs to the context, so it is not deleted here.
    QOpenGLFunctions_1_5* gl = nullptr;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
};

using OutlineGlyphTextGl = GlFixture;
using OGLText2Gl = GlFixture;

} // namespace

TEST_F(OutlineGlyphTextGl, DrawsNothingBeforeItsGlyphsAreBuilt)
{
    OutlineGlyphText text(gl);
    EXPECT_EQ(text.lineHeight(), 0);
    EXPECT_EQ(text.textWidth("123"), 0);
    text.renderText(20, 60, 0, "123", false);
    EXPECT_TRUE(litBox(grab(), [](QRgb c) { return !isGrey(c); }).isEmpty());
}

TEST_F(OutlineGlyphTextGl, OutlinedUprightTextInItsBox)
{
    OutlineGlyphText text(gl);
    const QFont font = roboto(40);
    text.buildGlyphs(font, Qt::white, Qt::black);
    const QFontMetrics metrics(font);
    // The outlined cell is two pixels larger than the font's own in both directions.
    EXPECT_EQ(text.lineHeight(), metrics.height() + 2);
    EXPECT_EQ(text.glyph('L').height, metrics.height() + 2);
    EXPECT_EQ(text.glyph('L').width, metrics.horizontalAdvance('L') + 2);

    // The caller sets up blending for this class; these tests do so before drawing.
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const int x = 30, y = 100;
    text.renderText(x, y, 0, "L", false);
    const QImage image = grab();
    expectUprightL(image, isWhite);

    // Black beside the white strokes: left of the stem, half-way down.
    const QRect white = litBox(image, isWhite);
    // Samples the stem at mid-height, well above the foot. If the white starts at column 35,
    // columns 32 to 34 are searched and one dark pixel is enough.
    const int mid = white.center().y();
    EXPECT_GT(countLit(image, QRect(white.left() - 3, mid, 3, 1), isDark), 0);

    // Nothing outside the box that ends at y and is textWidth wide.
    const QRect box(x, y - text.lineHeight(), text.textWidth("L"), text.lineHeight());
    const QRect drawn = litBox(image, [](QRgb c) { return !isGrey(c); });
    EXPECT_TRUE(box.contains(drawn)) << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x"
                                     << drawn.height();
    EXPECT_TRUE(isGrey(image.pixel(x + 5, y - text.lineHeight() - 2)));
}

// An atlas drawn ahead on the thread pool is the one the GUI thread would have drawn.
TEST_F(OutlineGlyphTextGl, PreparedAtlasDrawsWhatOneBuiltOnTheSpotDraws)
{
    const QFont font = roboto(27);
    const QColor textColor(255, 200, 0), outline(0, 0, 90);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const QString sample = QStringLiteral("Wg1,250 kHz");

    // Built before anything is prepared in this test, so it serves as the reference drawing.
    OutlineGlyphText here(gl);
    here.buildGlyphs(font, textColor, outline);
    here.renderText(10, 60, 0, sample, false);
    const QImage drawnHere = grab();

    // The font and both colours must equal those passed to buildGlyphs below, since the prepared
    // atlas is meant for that very combination. Waiting ensures that it is finished by then.
    OutlineGlyphText::prepareGlyphs({{font, textColor, outline}});
    OutlineGlyphText::waitForPreparedGlyphs();
    OutlineGlyphText prepared(gl);
    prepared.buildGlyphs(font, textColor, outline);
    // Without this the reference text would still be on screen at the same place and could hide a
    // missing glyph from the comparison.
    clear(0.5f);
    prepared.renderText(10, 60, 0, sample, false);

    EXPECT_EQ(prepared.lineHeight(), here.lineHeight());
    EXPECT_EQ(prepared.textWidth(sample), here.textWidth(sample));
    EXPECT_NE(prepared.atlas(), 0u);
    EXPECT_EQ(grab(), drawnHere);
}

TEST_F(OutlineGlyphTextGl, SeparatorsAndCharactersWithoutGlyphs)
{
    OutlineGlyphText text(gl);
    text.buildGlyphs(roboto(30), Qt::white, Qt::black);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    auto w = [&](char c) { return text.glyph(c).width; };
    EXPECT_EQ(text.textWidth("1,250"), w('1') + w(',') + w('2') + w('5') + w('0'));
    // The degree sign is measured as a space, and a character without a glyph, such as 8364, takes
    // the width of glyph 0.
    EXPECT_EQ(text.textWidth(QString(QChar(176))), w(' '));
    EXPECT_EQ(text.textWidth(QString(QChar(8364))), text.glyph(0).width);

    const int x = 20, y = 60;
    text.renderText(x, y, 0, "1,250", true);
    QImage image = grab();
    // With separators replaced, the comma's place is as wide as a space. One pixel is left out at
    // either side to stay clear of the neighbouring digits: if '1' is 18 wide and the space 10,
    // the cell is columns 38 to 47 and 39 to 46 are checked.
    const QRect blank(x + w('1') + 1, y - text.lineHeight(), w(' ') - 2, text.lineHeight());
    EXPECT_EQ(countLit(image, blank, [](QRgb c) { return !isGrey(c); }), 0) << "the comma shows";
    // The 2 must start after a space's width, not a comma's, so this also checks how far the
    // replacement advances.
    EXPECT_GT(countLit(image, QRect(x + w('1') + w(' '), y - text.lineHeight(), w('2'), text.lineHeight()),
                       isWhite),
              0);

    clear(0.5f);
    text.renderText(x, y, 0, "1,250", false);
    image = grab();
    EXPECT_GT(countLit(image, QRect(x + w('1'), y - text.lineHeight(), w(','), text.lineHeight()),
                       [](QRgb c) { return !isGrey(c); }),
              0);

    clear(0.5f);
    text.renderText(x, y + 60, 0, QString(QChar(176)), false);
    EXPECT_TRUE(litBox(grab(), [](QRgb c) { return !isGrey(c); }).isEmpty()) << "the degree sign shows";
}

TEST_F(OGLText2Gl, TextTakesTheCurrentColourAndIsUpright)
{
    OGLText2 text(gl, roboto(40));
    // No page exists until a glyph is first needed.
    EXPECT_EQ(text.pageCount(), 0);
    clear(0.0f);
    gl->glColor3f(1.0f, 0.0f, 0.0f);
    // Here y is the top edge of the text, unlike OutlineGlyphText, where it is the bottom.
    text.renderText(30, 30, 0, "L");
    const QImage image = grab();
    auto red = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 40 && qBlue(c) < 40; };
    expectUprightL(image, red);
    EXPECT_EQ(countLit(image, image.rect(), [](QRgb c) { return qGreen(c) > 100; }), 0)
        << "the pen colour shows";
    // Any trace of red counts, so even the faintest antialiased pixel must lie at or beyond the
    // drawing position.
    const QRect box = litBox(image, [](QRgb c) { return qRed(c) > 0; });
    EXPECT_GE(box.top(), 30);
    EXPECT_GE(box.left(), 30);
    EXPECT_EQ(text.pageCount(), 1);
    EXPECT_EQ(text.cachedGlyphs(), 1);

    // Drawing the same character again must come from the cache, adding neither a glyph nor a
    // page.
    text.renderText(30, 100, 0, "L");
    EXPECT_EQ(text.pageCount(), 1);
    EXPECT_EQ(text.cachedGlyphs(), 1);
}

TEST_F(OGLText2Gl, GlyphsArePackedInRowsAndPages)
{
    const QFont font = roboto(40);
    const QFontMetrics metrics(font);
    OGLText2 text(gl, font);
    const QString characters = QStringLiteral(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ"
        "\u00c4\u00d6\u00dc\u00e4\u00f6\u00fc\u00df\u00e9\u00e8\u00ea\u00e0\u00e7");
    // Replays the packing rule beside the real atlas: x and y are the next free position in a 256
    // by 256 page, starting at 0,0. Later rows start at x 1 and later pages at y 1.
    int x = 0, y = 0, page = 0, rows = 0;
    for (const QChar c : characters) {
        // The string repeats A to J; a cached glyph takes no new space, so the replay must not
        // advance for it.
        if (text.isCached(c.unicode()))
            continue;
        const int w = metrics.horizontalAdvance(c);
        const int h = metrics.height();
        const AtlasGlyph g = text.glyph(c.unicode());
        // An ASSERT, because once the page differs, all later expected positions would be wrong as
        // well.
        ASSERT_EQ(text.pages().indexOf(g.texture), page) << QString(c).toStdString();
        EXPECT_EQ(g.width, w);
        EXPECT_EQ(g.height, h);
        // Texture coordinates are pixels over the page size: a glyph 26 wide at x 100 spans
        // 0.390625 to 0.4921875.
        EXPECT_FLOAT_EQ(g.s0, x / 256.0f) << QString(c).toStdString();
        EXPECT_FLOAT_EQ(g.s1, (x + w) / 256.0f);
        EXPECT_FLOAT_EQ(g.t0, y / 256.0f) << QString(c).toStdString();
        EXPECT_FLOAT_EQ(g.t1, (y + h) / 256.0f);
        x += w;
        // A row closes when the font's widest glyph would no longer fit, whatever comes next. With
        // a maximum width of 40 that happens once x reaches 216.
        if (metrics.maxWidth() + x >= 256) {
            x = 1;
            y += h;
            ++rows;
        }
        // Changes just after a row has closed, so x is already 1. With a height of 47, rows start
        // at 0, 47, 94, 141 and 188; the next, at 235, would not fit and a page opens.
        if (metrics.height() + y >= 256) {
            ++page;
            y = 1;
        }
        EXPECT_EQ(text.nextPosition(), QPoint(x, y));
    }
    // Guards against a test that passes without ever wrapping a row or filling a page.
    EXPECT_GE(rows, 2);
    ASSERT_GE(page, 1) << "the characters never filled a page";
    EXPECT_EQ(text.pageCount(), page + 1);

    // A glyph of the second page shows.
    QChar second;
    // There is no break, so the last matching letter wins; second stays null if none matches. The
    // glyphs are cached by now, so the lookup leaves the layout alone.
    for (const QChar c : characters)
        if (text.pages().indexOf(text.glyph(c.unicode()).texture) == 1 && c.isLetter() && c != QLatin1Char('I'))
            second = c;
    ASSERT_FALSE(second.isNull());
    clear(0.0f);
    gl->glColor3f(1.0f, 1.0f, 1.0f);
    text.renderText(100, 50, 0, QString(second));
    EXPECT_GT(countLit(grab(), QRect(100, 50, 60, 60), isWhite), 0);
}

// A glyph rasterised inside a string can open a new page, which binds that page; the glyph itself
// lies in the page before and must still show.
TEST_F(OGLText2Gl, GlyphThatOpensAPageShowsInTheSameString)
{
    const QFont font = roboto(40);
    const QFontMetrics metrics(font);
    OGLText2 text(gl, font);
    const QString characters =
        QStringLiteral("ABCDEFGHKLMNOPRSTUVWXYZabcdeghkmnopqsuvwxyz0234567890ABCDEFGHKLMNOPRSTUVWXYZ");
    // Find the glyph after which the packing rule opens a page.
    int x = 0, y = 0, opener = -1;
    for (int i = 0; i < characters.size() && opener < 0; ++i) {
        const int h = metrics.height();
        x += metrics.horizontalAdvance(characters.at(i));
        if (metrics.maxWidth() + x >= 256) {
            x = 1;
            y += h;
        }
        if (metrics.height() + y >= 256)
            opener = i;
    }
    // Also catches -1, and leaves at least one glyph to load ahead so that the first page exists.
    ASSERT_GT(opener, 1);
    // Stops short of the opener and the glyph before it, so both are rasterised while the string
    // is drawn. With opener 30, glyphs 0 to 28 are loaded here and 29, 30 and 31 are drawn, the
    // last from the new page.
    for (int i = 0; i < opener - 1; ++i)
        text.glyph(characters.at(i).unicode());
    ASSERT_EQ(text.pageCount(), 1);

    const QString drawn = characters.mid(opener - 1, 3);
    clear(0.0f);
    gl->glColor3f(1.0f, 1.0f, 1.0f);
    const int left = 20, top = 40;
    text.renderText(left, top, 0, drawn);
    EXPECT_EQ(text.pageCount(), 2);
    const QImage image = grab();
    // Checks one cell per character, so a single missing glyph cannot be masked by its neighbours.
    int at = left;
    for (const QChar c : drawn) {
        const int w = metrics.horizontalAdvance(c);
        EXPECT_GT(countLit(image, QRect(at, top, w, metrics.height()), isWhite), 0)
            << "'" << QString(c).toStdString() << "' does not show";
        at += w;
    }
}

TEST_F(OGLText2Gl, GlStateIsRestored)
{
    OGLText2 text(gl, roboto(20));
    // A texture of the test's own makes the check stricter: a renderer that merely unbound its
    // page would leave 0, not this name.
    GLuint own = 0;
    gl->glGenTextures(1, &own);
    gl->glBindTexture(GL_TEXTURE_2D, own);
    gl->glDisable(GL_TEXTURE_2D);
    gl->glDisable(GL_BLEND);
    gl->glShadeModel(GL_SMOOTH);
    std::array<GLfloat, 16> before{}, after{};
    gl->glGetFloatv(GL_MODELVIEW_MATRIX, before.data());

    // The empty string covers the case with nothing to draw; the second has to rasterise new
    // glyphs and so touches more state.
    for (const QString& s : {QString(), QStringLiteral("Wave 7")}) {
        text.renderText(10, 10, 0, s);
        GLint bound = 0, shade = 0;
        gl->glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        gl->glGetIntegerv(GL_SHADE_MODEL, &shade);
        gl->glGetFloatv(GL_MODELVIEW_MATRIX, after.data());
        EXPECT_EQ(static_cast<GLuint>(bound), own) << s.toStdString();
        EXPECT_EQ(shade, GL_SMOOTH) << s.toStdString();
        EXPECT_FALSE(gl->glIsEnabled(GL_TEXTURE_2D)) << s.toStdString();
        EXPECT_FALSE(gl->glIsEnabled(GL_BLEND)) << s.toStdString();
        EXPECT_EQ(before, after) << s.toStdString();
        EXPECT_EQ(gl->glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << s.toStdString();
    }
    EXPECT_EQ(text.cachedGlyphs(), 6); // W, a, v, e, space, 7
    gl->glDeleteTextures(1, &own);
}

// Queued labels stay off the screen until drawQueued, which draws them all and empties the queue;
// separators are replaced per label.
TEST_F(OutlineGlyphTextGl, QueuedLabelsDrawTogether)
{
    OutlineGlyphText text(gl);
    text.buildGlyphs(roboto(30), Qt::white, Qt::black);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const auto notGrey = [](QRgb c) { return !isGrey(c); };
    const int h = text.lineHeight();
    const QRect first(20, 60 - h, text.textWidth("1,2"), h);
    const QRect second(200, 150 - h, text.textWidth("1,2"), h);

    text.queueText(first.x(), 60, 0, "1,2", true);
    text.queueText(second.x(), 150, 0, "1,2", false);
    // Queueing alone must leave the picture untouched.
    EXPECT_TRUE(litBox(grab(), notGrey).isEmpty());

    text.drawQueued();
    const QImage image = grab();
    // The union also spans the gap between the labels, so this bounds the drawing from outside;
    // the counts below look into the separate cells.
    EXPECT_TRUE(first.united(second).contains(litBox(image, notGrey)));
    const int comma = text.glyph('1').width;
    const int w = text.glyph(',').width;
    EXPECT_EQ(countLit(image, QRect(first.x() + comma + 1, first.y(), w - 2, h), notGrey), 0);
    EXPECT_GT(countLit(image, QRect(second.x() + comma, second.y(), w, h), notGrey), 0);
    EXPECT_GT(countLit(image, first, isWhite), 0);

    clear(0.5f);
    // After the clear, a label left in the queue would show up again.
    text.drawQueued();
    EXPECT_TRUE(litBox(grab(), notGrey).isEmpty()) << "the queue was not emptied";
}

// Texts queued in colours of their own draw in those colours; rasterising their new glyphs on the
// way leaves the caller's texture, texture environment and colour as they were.
TEST_F(OGLText2Gl, QueuedTextsKeepTheirColoursAndTheCallersState)
{
    OGLText2 text(gl, roboto(40));
    clear(0.0f);
    GLuint own = 0;
    gl->glGenTextures(1, &own);
    gl->glBindTexture(GL_TEXTURE_2D, own);
    // GL_REPLACE differs from the default GL_MODULATE, and blue is the colour of neither text, so
    // a state left changed or a text drawn in the current colour is noticed.
    gl->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    gl->glColor4f(0.0f, 0.0f, 1.0f, 1.0f);

    text.queueText(30, 30, 0, "L", {1.0f, 0.0f, 0.0f, 1.0f});
    text.queueText(200, 30, 0, "L", {0.0f, 1.0f, 0.0f, 1.0f});
    // Checked before drawQueued because the new glyph is rasterised while queueing, which is when
    // the caller's binding and environment are at risk.
    GLint bound = 0, env = 0;
    gl->glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    gl->glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    EXPECT_EQ(static_cast<GLuint>(bound), own);
    EXPECT_EQ(env, GL_REPLACE);
    EXPECT_FALSE(gl->glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(litBox(grab(), [](QRgb c) { return c != qRgb(0, 0, 0); }).isEmpty());

    text.drawQueued();
    const QImage image = grab();
    const auto red = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 40 && qBlue(c) < 40; };
    const auto green = [](QRgb c) { return qGreen(c) > 200 && qRed(c) < 40 && qBlue(c) < 40; };
    // The image is split at column 150 because expectUprightL boxes all matching pixels; the texts
    // start at 30 and 200, one in each part.
    expectUprightL(image.copy(0, 0, 150, Height), red);
    expectUprightL(image.copy(150, 0, Width - 150, Height), green);
    EXPECT_EQ(countLit(image, QRect(150, 0, Width - 150, Height), red), 0);
    EXPECT_EQ(countLit(image, image.rect(), [](QRgb c) { return qBlue(c) > 100; }), 0);

    std::array<GLfloat, 4> colour{};
    gl->glGetFloatv(GL_CURRENT_COLOR, colour.data());
    EXPECT_EQ(colour, (std::array<GLfloat, 4>{0.0f, 0.0f, 1.0f, 1.0f}));
    gl->glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), own);
    EXPECT_EQ(gl->glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    gl->glDeleteTextures(1, &own);
}
