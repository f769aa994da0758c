/*
 * Builds the settings page for the meter's colours, with a style list and one colour cell per
 * entry of SM_PARAM, and reports the resulting record through changedParam. A table ties each cell
 * to its position, label and slot, and the layout, signal wiring and colour loops all use the same
 * index. Editing a cell goes through setColour, which stores the result as the user style;
 * choosing a style goes through setStyle, which loads a preset or brings the stored user style
 * back. Both work on m_current, while m_user keeps the last edited set.
 */
#include "SMeterOptions.h"

#include "CheckedConnect.h"
#include "vtrColor.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>

namespace {

// Cell place, its label and the slot that takes the cell's colour, in record order.
struct CellForm
{
    const char* place;
    QRect placeRect;
    const char* label;
    QRect labelRect;
    // Untranslated source text; smallRichText looks up the translation when the label is made.
    const char* text;
    // SLOT() text, matched by name at run time, so a renamed slot still compiles here.
    const char* slot;
};

// The row number is the colour's index, so rows must keep the order of SM_PARAM::Colour, and each
// slot must write its own row's colour. A missing row would still compile and leave null pointers
// in the last entry.
const CellForm cellForms[SM_PARAM::ColourCount] = {
    {"cdSmLinesLow", {85, 46, 50, 25}, "label", {10, 50, 71, 16}, QT_TRANSLATE_NOOP("SMeterOptionsClass", "Lines low:"),
     SLOT(setColorSmLinesLow(QColor))},
    {"cdSmLinesHigh", {85, 80, 50, 25}, "label_2", {10, 84, 71, 16},
     QT_TRANSLATE_NOOP("SMeterOptionsClass", "Lines high:"), SLOT(setColorSmLinesHigh(QColor))},
    {"cdSmScaleNum", {240, 46, 50, 25}, "label_3", {169, 50, 71, 16},
     QT_TRANSLATE_NOOP("SMeterOptionsClass", "Scale number:"), SLOT(setColorSmScaleNum(QColor))},
    {"cdSmDbmNum", {240, 80, 50, 25}, "label_4", {168, 84, 71, 16},
     QT_TRANSLATE_NOOP("SMeterOptionsClass", "Dbm number:"), SLOT(setColorSmDbmNum(QColor))},
    {"cdSmBackTopColor", {430, 46, 50, 25}, "label_5", {329, 50, 91, 16},
     QT_TRANSLATE_NOOP("SMeterOptionsClass", "Background top:"), SLOT(setColorSmBackTopColor(QColor))},
    {"cdSmBackBottColor", {430, 80, 50, 25}, "label_6", {329, 84, 101, 16},
     QT_TRANSLATE_NOOP("SMeterOptionsClass", "Background bottom:"), SLOT(setColorSmBackBottColor(QColor))},
    {"cdSmCursorColor", {85, 126, 50, 25}, "label_7", {10, 130, 61, 16},
     QT_TRANSLATE_NOOP("SMeterOptionsClass", "Cursor:"), SLOT(setColorSmCursorColor(QColor))},
    {"cdSmCursorBorderColor", {85, 160, 50, 25}, "label_8", {10, 164, 71, 16},
     QT_TRANSLATE_NOOP("SMeterOptionsClass", "Cursor border:"), SLOT(setColorSmCursorBorderColor(QColor))},
    {"cdSmSQLCursorColor", {240, 126, 50, 25}, "label_9", {169, 130, 61, 16},
     QT_TRANSLATE_NOOP("SMeterOptionsClass", "SQL cursor:"), SLOT(setColorSmSQLCursorColor(QColor))},
    {"cdSmSQLBorderColor", {240, 160, 50, 25}, "label_10", {169, 164, 61, 16},
     QT_TRANSLATE_NOOP("SMeterOptionsClass", "SQL border:"), SLOT(setColorSmSQLBorderColor(QColor))},
    {"cdSmLimitColor", {430, 120, 50, 25}, "label_11", {329, 130, 81, 16},
     QT_TRANSLATE_NOOP("SMeterOptionsClass", "Limits line:"), SLOT(setColorSmLimitColor(QColor))},
};

// The context must equal the one in the QT_TRANSLATE_NOOP marks, or the lookup falls back to the
// source text. The translation is inserted as HTML, so a "<" or "&" in it acts as markup.
QString smallRichText(const char* text)
{
    return QStringLiteral("<html><head/><body><p><span style=\" font-size:8pt;\">%1</span></p></body></html>")
        .arg(QCoreApplication::translate("SMeterOptionsClass", text));
}

QLabel* makeLabel(QWidget* parent, const char* name, const QRect& rect, const char* text)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(rect);
    label->setTextFormat(Qt::RichText);
    label->setText(smallRichText(text));
    return label;
}

// Picks the two squelch colours, whose label and cell holder setupUi disables; setStyle still
// fills their cells.
bool isSqlColour(int i)
{
    return i == SM_PARAM::SQLCursor || i == SM_PARAM::SQLBorder;
}

} // namespace

// setupUi must come first because it fills m_places and m_styleBox. Signals are connected only
// after the list and cells have their starting values, so construction emits no changedParam.
SMeterOptions::SMeterOptions(QWidget* parent)
    : QWidget(parent)
{
    // Lets the record travel by type name, as queued connections need.
    qRegisterMetaType<SM_PARAM>("SM_PARAM");
    setupUi();
    const SM_PARAM cellColours = presetSmParam(SM_PARAM::Green);
    for (int i = 0; i < SM_PARAM::ColourCount; ++i) {
        m_cells[i] = new vtrColor(m_places[i]);
        m_cells[i]->resize(50, 25);
        m_cells[i]->setColor(cellColours.colours[i]);
    }
    CHECKED_CONNECT(m_styleBox, SIGNAL(currentIndexChanged(int)), this, SLOT(setStyle(int)));
    connectCells(true);
    m_current = initialSmParam();
    m_user = m_current;
}

void SMeterOptions::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("SMeterOptionsClass"));
    setWindowTitle(QCoreApplication::translate("SMeterOptionsClass", "SMeterOptions"));
    // Children sit at fixed pixel positions without a layout, so the page cannot be resized.
    setFixedSize(522, 283);

    makeLabel(this, "label_12", {10, 12, 31, 16}, QT_TRANSLATE_NOOP("SMeterOptionsClass", "Style:"));
    m_styleBox = new QComboBox(this);
    m_styleBox->setObjectName(QStringLiteral("cbSmStyle"));
    m_styleBox->setGeometry(50, 9, 121, 22);
    // The item order must match the SM_PARAM style values, because the list index is passed to
    // setStyle as the style.
    for (const char* item : {QT_TRANSLATE_NOOP("SMeterOptionsClass", "Light"),
                             QT_TRANSLATE_NOOP("SMeterOptionsClass", "Green"),
                             QT_TRANSLATE_NOOP("SMeterOptionsClass", "Dark"),
                             QT_TRANSLATE_NOOP("SMeterOptionsClass", "User")})
        m_styleBox->addItem(QCoreApplication::translate("SMeterOptionsClass", item));
    m_styleBox->setCurrentIndex(0);

    for (int i = 0; i < SM_PARAM::ColourCount; ++i) {
        const CellForm& f = cellForms[i];
        QLabel* label = makeLabel(this, f.label, f.labelRect, f.text);
        auto* place = new QWidget(this);
        place->setObjectName(QLatin1String(f.place));
        place->setGeometry(f.placeRect);
        place->setMinimumSize(50, 25);
        place->setMaximumSize(50, 25);
        // Disabling the holder also disables the child widgets put into it later.
        if (isSqlColour(i)) {
            label->setEnabled(false);
            place->setEnabled(false);
        }
        m_places[i] = place;
    }
}

// Connects or disconnects all cells at once; setStyle uses it to keep its own cell updates from
// being taken for edits.
void SMeterOptions::connectCells(bool on)
{
    for (int i = 0; i < SM_PARAM::ColourCount; ++i) {
        if (on)
            CHECKED_CONNECT(m_cells[i], SIGNAL(ColorChanged(QColor)), this, cellForms[i].slot);
        else
            CHECKED_DISCONNECT(m_cells[i], SIGNAL(ColorChanged(QColor)), this, cellForms[i].slot);
    }
}

// An edit starts from the colours now in force: changing one cell under Light stores Light's other
// colours plus the new one as the user style, replacing the earlier user set.
void SMeterOptions::setColour(SM_PARAM::Colour colour, const QColor& value)
{
    m_current[colour] = value;
    // One-based, so the colour with index 0 is reported as 1.
    m_current.changed = colour + 1;
    m_current.style = SM_PARAM::User;
    // Must precede the index change: that runs setStyle, which reloads m_current from m_user and
    // would otherwise undo the edit.
    m_user = m_current;
    // Coming from a preset, this makes setStyle emit changedParam once before the emit below; if
    // User is already selected the index does not change and only the emit below happens.
    m_styleBox->setCurrentIndex(SM_PARAM::User);
    emit changedParam(m_current);
}

// One slot per colour, since ColorChanged carries only the colour and not which cell sent it.
void SMeterOptions::setColorSmLinesLow(QColor color) { setColour(SM_PARAM::LinesLow, color); }
void SMeterOptions::setColorSmLinesHigh(QColor color) { setColour(SM_PARAM::LinesHigh, color); }
void SMeterOptions::setColorSmScaleNum(QColor color) { setColour(SM_PARAM::ScaleNum, color); }
void SMeterOptions::setColorSmDbmNum(QColor color) { setColour(SM_PARAM::DbmNum, color); }
void SMeterOptions::setColorSmBackTopColor(QColor color) { setColour(SM_PARAM::BackTop, color); }
void SMeterOptions::setColorSmBackBottColor(QColor color) { setColour(SM_PARAM::BackBott, color); }
void SMeterOptions::setColorSmCursorColor(QColor color) { setColour(SM_PARAM::Cursor, color); }
void SMeterOptions::setColorSmCursorBorderColor(QColor color) { setColour(SM_PARAM::CursorBorder, color); }
void SMeterOptions::setColorSmSQLCursorColor(QColor color) { setColour(SM_PARAM::SQLCursor, color); }
void SMeterOptions::setColorSmSQLBorderColor(QColor color) { setColour(SM_PARAM::SQLBorder, color); }
void SMeterOptions::setColorSmLimitColor(QColor color) { setColour(SM_PARAM::Limit, color); }

void SMeterOptions::setStyle(int style)
{
    // While connected, a ColorChanged raised by the refill below would reach setColour and turn
    // the chosen preset into a user style.
    connectCells(false);
    if (style >= SM_PARAM::Light && style <= SM_PARAM::Dark) {
        const SM_PARAM preset = presetSmParam(style);
        // Only the colours and style are taken from the preset, and m_user stays untouched so that
        // choosing User later restores it.
        m_current.colours = preset.colours;
        m_current.style = style;
    } else {
        // Any value outside Light to Dark ends up here, not just User.
        m_current = m_user;
    }
    for (int i = 0; i < SM_PARAM::ColourCount; ++i)
        m_cells[i]->setColor(m_current.colours[i]);
    emit changedParam(m_current);
    connectCells(true);
}
