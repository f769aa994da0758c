// The transmitter form drawn with the program's fonts and style sheet: every page fits its window.
#include "ui_Transmitter.h"

#include "AppearanceResources.h"
#include "FontManager.h"
#include "GlobalConstants.h"
#include "StyleSheetControl.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The widgets a page shows, not their inner parts: those whose nearest ancestor that is a layout
// cell is the page itself.
QList<QWidget*> visibleControls(QWidget* page)
{
    // findChildren() searches the whole tree, so the parent test keeps the direct children.
    // isVisibleTo() leaves out widgets that were hidden explicitly, but does not need the page
    // itself to be on screen.
    QList<QWidget*> controls;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (w->parentWidget() == page && w->isVisibleTo(page))
            controls << w;
    }
    return controls;
}

// The rectangle of w in the page's coordinates, where page->rect() starts at 0,0; this makes
// widgets comparable with the page and with each other.
QRect inPage(QWidget* w, QWidget* page)
{
    return QRect(w->mapTo(page, QPoint(0, 0)), w->size());
}

TEST(FormRender, EveryPageFitsAt1442x522WithTheProgramFontsAndSheet)
{
    // Fonts and style sheet are set before the form is built, because both change the text widths
    // and sizes measured below.
    initAppearanceResources();
    loadApplicationFonts();
    // The sheet belongs to the application, which other tests share, so it is put back at the end.
    const QString previousSheet = qApp->styleSheet();
    qApp->setStyleSheet(StyleSheetControl::readStyleSheet(darkStyleSheet));

    QWidget window;
    Ui_Transmitter ui;
    ui.setupUi(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(window.size(), QSize(1442, 522));
    QDir().mkpath(QStringLiteral(FORM_PICTURES_DIR));

    for (int i = 0; i < ui.tabWidget->count(); ++i) {
        QWidget* page = ui.tabWidget->widget(i);
        SCOPED_TRACE(page->objectName().toStdString());
        ui.tabWidget->setCurrentIndex(i);
        // The page just selected gets its pending layout and paint events here; without them the
        // picture and the geometry could be those of a page not yet laid out.
        QApplication::processEvents();
        const QImage picture = window.grab().toImage();
        // Equal sizes mean one picture pixel per widget unit, which the colour check below relies
        // on when it uses a widget position as a pixel position.
        ASSERT_EQ(picture.size(), QSize(1442, 522));
        EXPECT_TRUE(picture.save(QStringLiteral(FORM_PICTURES_DIR "/page-%1-%2.png")
                                     .arg(i, 2, 10, QLatin1Char('0'))
                                     .arg(page->objectName())));

        const QList<QWidget*> controls = visibleControls(page);
        for (QWidget* w : controls)
            EXPECT_TRUE(page->rect().contains(inPage(w, page)))
                << qPrintable(w->objectName()) << " at " << inPage(w, page).x() << "," << inPage(w, page).y() << " "
                << w->width() << "x" << w->height() << " outside " << page->width() << "x" << page->height();
        // b starts at a + 1, so each pair is tested once and no widget against itself. Widgets
        // that merely touch do not intersect.
        for (int a = 0; a < controls.size(); ++a)
            for (int b = a + 1; b < controls.size(); ++b)
                EXPECT_FALSE(inPage(controls[a], page).intersects(inPage(controls[b], page)))
                    << qPrintable(controls[a]->objectName()) << " overlaps " << qPrintable(controls[b]->objectName());
        for (QLabel* label : page->findChildren<QLabel*>())
            if (label->isVisibleTo(page)) {
                // Measures the text as a single line in the label's final font; a wider text would
                // be cut off.
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
                    << qPrintable(label->objectName()) << " \"" << qPrintable(label->text()) << "\"";
            }
        // Matches "frame" and "frame_12" but not "frame_left", so frames with other names are
        // passed over.
        for (QFrame* swatch : page->findChildren<QFrame*>(QRegularExpression(QStringLiteral("^frame(_\\d+)?$")))) {
            // The expected colour is read from the swatch's own sheet: "background-color: rgb(10,
            // 20, 30)" has to show as 10, 20, 30 in the picture.
            const QRegularExpressionMatch rgb = QRegularExpression(QStringLiteral("background-color: rgb\\((\\d+), (\\d+), (\\d+)\\)"))
                                                    .match(swatch->styleSheet());
            ASSERT_TRUE(rgb.hasMatch());
            // Mapped to the window, not to the page, because the picture shows the whole window.
            const QPoint centre = swatch->mapTo(&window, swatch->rect().center());
            EXPECT_EQ(picture.pixelColor(centre), QColor(rgb.captured(1).toInt(), rgb.captured(2).toInt(), rgb.captured(3).toInt()))
                << qPrintable(swatch->objectName());
        }
    }
    window.hide();
    qApp->setStyleSheet(previousSheet);
}

} // namespace
