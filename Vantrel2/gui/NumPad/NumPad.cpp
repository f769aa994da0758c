/*
 * Collects a frequency as text in one line edit and hands it on as a number of hertz. Digit and
 * point buttons reach the field through a signal mapper and setNumbers(), while the unit buttons
 * rewrite the text already there, multiplied to hertz. Each change of the text passes through
 * textChanged(), which enables the two VFO buttons only for a number within the limits. Those
 * buttons emit the value and clear the field, which disables them again. The limits are held both
 * here and in the validator, and the setters keep the two in step.
 */
#include "NumPad.h"

#include "CheckedConnect.h"
#include "StyleSheetControl.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalMapper>
#include <QTimer>

namespace {

// An empty widget used as a gap in the grid. A side given as 0 stays free: (0, 3) makes a row 3
// pixels high, (3, 0) a column 3 pixels wide.
QWidget* spacer(QWidget* parent, int width, int height)
{
    auto* w = new QWidget(parent);
    if (width > 0)
        w->setFixedWidth(width);
    if (height > 0)
        w->setFixedHeight(height);
    return w;
}

} // namespace

NumPad::NumPad()
    : QWidget(nullptr)
{
    setObjectName(QStringLiteral("WidgetNumPud"));

    m_layout = new QGridLayout;
    m_layout->setSpacing(1);
    m_layout->setContentsMargins(4, 4, 4, 4);
    // This upper limit is provisional; setMaximum() below raises it to 160000000.
    m_validator = new QDoubleValidator(0.0, 1000000.0, 6, this);
    // Standard notation keeps exponents such as "1e6" from being typed.
    m_validator->setNotation(QDoubleValidator::StandardNotation);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("NumPudLineEdit"));
    m_edit->setFont(font());
    m_edit->setValidator(m_validator);

    // The position in this table is the button's identity: the order has to match the Button enum,
    // which the layout, the connections and the sizes index by.
    static const char* const texts[ButtonCount] = {"0",   "1",  "2",   "3",   "4",
                                                   "5",   "6",  "7",   "8",   "9",
                                                   ".",   "CLR", "Hz", "KHz", "MHz",
                                                   "Set to \nVFOA", "Set to \nVFOB", "Set"};
    for (int i = 0; i < ButtonCount; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(texts[i]), this);
        // The comparisons rely on the enum order: 0 to 10 get the first name, 11 to 14 the second,
        // 15 to 17 the third.
        b->setObjectName(i <= Point ? QStringLiteral("ButomNumPud")
                         : i <= MHz ? QStringLiteral("ButomNumPud2")
                                    : QStringLiteral("ButomNumPud3"));
        m_buttons << b;
    }
    applySizes(false);
    applySizes(true);
    // Ends on the small sizes, matching the initial m_4k of false. on4K() depends on that
    // agreement, because it returns early when the state is unchanged.
    applySizes(false);
    m_mapper = new QSignalMapper(this);
    // Both limit setters write to the validator, so they can run only after it has been created.
    setMinimum(0.0);
    setMaximum(160000000.0);

    m_layout->addWidget(m_edit, 0, 0, 1, 8);
    m_layout->addWidget(spacer(this, 0, 3), 1, 0, 1, 7);
    // Row and column for each digit, with 1 to 3 at the bottom and 7 to 9 at the top. The loop
    // starts at 1, because 0 is placed separately across two columns.
    const int digitRows[10][2] = {{5, 0}, {4, 0}, {4, 1}, {4, 2}, {3, 0},
                                  {3, 1}, {3, 2}, {2, 0}, {2, 1}, {2, 2}};
    for (int d = 1; d <= 9; ++d)
        m_layout->addWidget(m_buttons[d], digitRows[d][0], digitRows[d][1]);
    m_layout->addWidget(m_buttons[0], 5, 0, 1, 2);
    m_layout->addWidget(m_buttons[Point], 5, 2);
    m_layout->addWidget(spacer(this, 3, 0), 2, 3, 4, 1);
    for (int i = Clear; i <= MHz; ++i)
        m_layout->addWidget(m_buttons[i], 2 + i - Clear, 4);
    m_layout->addWidget(spacer(this, 3, 0), 2, 5, 4, 1);
    m_layout->addWidget(m_buttons[VfoA], 2, 6, 2, 1);
    m_layout->addWidget(m_buttons[VfoB], 4, 6, 2, 1);
    m_layout->addWidget(m_buttons[Set], 2, 7, 4, 1);
    // Set has its cell and its connection but starts hidden; button(Set) gives access to it for
    // showing it.
    m_buttons[Set]->hide();
    setLayout(m_layout);
    m_edit->setFocus();

    retranslate();
    connectObjects();

    StyleSheetControl* style = StyleSheetControl::instance();
    CHECKED_CONNECT(style, SIGNAL(switched4kMode(bool)), this, SLOT(on4K(bool)));
    // The sizes are applied again 200 ms after a style change. Naming this pad as the timer's
    // context drops the call if the pad is destroyed in the meantime.
    connect(style, &StyleSheetControl::styleChanged, this,
            [this] { QTimer::singleShot(200, this, &NumPad::reinitSize); });
}

void NumPad::retranslate()
{
    m_edit->setPlaceholderText(tr("Enter fequency"));
}

void NumPad::connectObjects()
{
    // Typing fires both signals, so the slot runs twice. It merely derives the button state from
    // the text, so the second run changes nothing.
    CHECKED_CONNECT(m_edit, SIGNAL(textChanged(QString)), this, SLOT(textChanged(QString)));
    CHECKED_CONNECT(m_edit, SIGNAL(textEdited(QString)), this, SLOT(textChanged(QString)));
    CHECKED_CONNECT(m_buttons[Clear], SIGNAL(clicked()), this, SLOT(clear()));
    CHECKED_CONNECT(m_buttons[Hz], SIGNAL(clicked()), this, SLOT(setHz()));
    CHECKED_CONNECT(m_buttons[KHz], SIGNAL(clicked()), this, SLOT(setKHz()));
    CHECKED_CONNECT(m_buttons[MHz], SIGNAL(clicked()), this, SLOT(setMHz()));
    CHECKED_CONNECT(m_buttons[VfoA], SIGNAL(clicked()), this, SLOT(setVFOA()));
    CHECKED_CONNECT(m_buttons[VfoB], SIGNAL(clicked()), this, SLOT(setVFOB()));
    CHECKED_CONNECT(m_buttons[Set], SIGNAL(clicked()), this, SLOT(setVFO()));
    for (int i = 0; i <= Point; ++i) {
        CHECKED_CONNECT(m_buttons[i], SIGNAL(clicked()), m_mapper, SLOT(map()));
        // The mapped id is the button index, which for 0 to 9 is also the digit itself.
        m_mapper->setMapping(m_buttons[i], i);
    }
    CHECKED_CONNECT(m_mapper, SIGNAL(mapped(int)), this, SLOT(setNumbers(int)));
    // The field starts empty and no change signal has fired yet, so the initial disabled state has
    // to be set by hand.
    m_buttons[VfoA]->setEnabled(false);
    m_buttons[VfoB]->setEnabled(false);
}

// The limit is stored twice: m_min serves scale() and textChanged(), the validator serves typing.
void NumPad::setMinimum(double hz)
{
    m_min = hz;
    m_validator->setBottom(hz);
}

void NumPad::setMaximum(double hz)
{
    m_max = hz;
    m_validator->setTop(hz);
}

// Buttons that span several cells include the 1 pixel grid spacing: the small 0 is 2 * 30 + 1 = 61
// wide, and the small Set is 4 * 30 + 3 = 123 high.
void NumPad::applySizes(bool big)
{
    const int unit = big ? 45 : 30;
    setFixedSize(big ? QSize(263, 254) : QSize(183, 163));
    m_edit->setFixedHeight(big ? 37 : 25);
    m_buttons[0]->setFixedSize(big ? QSize(91, 45) : QSize(61, 30));
    for (int i = 1; i <= MHz; ++i)
        m_buttons[i]->setFixedSize(unit, unit);
    m_buttons[VfoA]->setFixedSize(big ? QSize(60, 91) : QSize(40, 61));
    m_buttons[VfoB]->setFixedSize(big ? QSize(60, 91) : QSize(40, 61));
    m_buttons[Set]->setFixedSize(big ? QSize(60, 184) : QSize(40, 123));
}

void NumPad::setNumbers(int id)
{
    // Inserted like typing, so the validator refuses what would make the text invalid.
    const QString text = id == Point ? QStringLiteral(".") : QString::number(id);
    // insert() works at the cursor and replaces a selection, so the keypad can also correct the
    // middle of a number.
    m_edit->insert(text);
}

void NumPad::clear()
{
    m_edit->clear();
}

// The text is already in hertz, so it is just reformatted: "7" becomes "7.0". An empty field reads
// as 0 and becomes "0.0".
void NumPad::setHz()
{
    m_edit->setText(QString::number(m_edit->text().toDouble(), 'f', 1));
}

// Multiplies the text in place; a result outside the limits leaves it as it was. "7.1" with MHz
// becomes "7100000.0", while "200" would give 200000000, above the default maximum, and stays
// "200". No unit is remembered, so a second press multiplies again.
void NumPad::scale(double factor)
{
    const double hz = m_edit->text().toDouble() * factor;
    if (hz >= m_min && hz <= m_max)
        m_edit->setText(QString::number(hz, 'f', 1));
}

void NumPad::setKHz()
{
    scale(1000.0);
}

void NumPad::setMHz()
{
    scale(1000000.0);
}

void NumPad::setVFO()
{
    bool ok = false;
    const double hz = m_edit->text().toDouble(&ok);
    if (!ok)
        return;
    // The value is emitted before the field is cleared; text that is no number returns above and
    // stays in place for correction.
    emit changeVFO(hz);
    m_edit->clear();
}

void NumPad::setVFOA()
{
    bool ok = false;
    const double hz = m_edit->text().toDouble(&ok);
    if (!ok)
        return;
    emit changeVFOA(hz);
    // Clearing runs textChanged() with empty text, which disables both VFO buttons until the next
    // valid entry.
    m_edit->clear();
}

void NumPad::setVFOB()
{
    bool ok = false;
    const double hz = m_edit->text().toDouble(&ok);
    if (!ok)
        return;
    emit changeVFOB(hz);
    m_edit->clear();
}

void NumPad::on4K(bool state)
{
    if (state == m_4k)
        return;
    m_4k = state;
    applySizes(state);
}

// Fixing a size that is already in force has no effect, so the other set is applied first to make
// the second call a real change. m_4k stays as it is.
void NumPad::reinitSize()
{
    applySizes(!m_4k);
    applySizes(m_4k);
}

// Both limits are inclusive: with the defaults "160000000" enables the buttons and "160000001"
// disables them. Empty text does not parse and disables them too.
void NumPad::textChanged(const QString& text)
{
    bool ok = false;
    const double hz = text.toDouble(&ok);
    const bool inRange = ok && hz >= m_min && hz <= m_max;
    m_buttons[VfoA]->setEnabled(inRange);
    m_buttons[VfoB]->setEnabled(inRange);
}
