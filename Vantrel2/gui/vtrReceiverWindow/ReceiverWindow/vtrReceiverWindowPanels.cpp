// The drop-down panels of the receiver window's tool buttons, and the keyer record the window keeps
// in step with its controls, the other window (through CwSync) and the CAT programs.
#include "vtrReceiverWindow.h"

#include "CheckedConnect.h"
#include "CwSync.h"
#include "NumPad.h"
#include "RadioNotchFilterWidget.h"
#include "VtrSlider.h"
#include "ctcssToneList.h"
#include "vtrCommand.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QWidgetAction>

#include <algorithm>
#include <type_traits>

namespace {

// The box has no parent when returned. It gets one when the layout it is placed in is installed by
// container(), so a caller that never places it has to delete it.
QSpinBox* spinBox(int min, int max, int value, const QString& suffix = QString())
{
    auto* box = new QSpinBox;
    // The range goes in before the value because a new QSpinBox spans 0 to 99. A pitch of 1000 set
    // first would be cut to 99, and the range 200 to 1500 would then lift it to 200, not bring
    // 1000 back.
    box->setRange(min, max);
    box->setValue(value);
    box->setSuffix(suffix);
    return box;
}

QLabel* label(const QString& text, const QString& name = QString())
{
    auto* l = new QLabel(text);
    l->setObjectName(name);
    return l;
}

// The grid belongs to no widget yet. Controls added to it stay without a parent until container()
// installs it.
QGridLayout* formGrid(int margin, int spacing)
{
    auto* grid = new QGridLayout;
    grid->setContentsMargins(margin, margin, margin, margin);
    grid->setSpacing(spacing);
    return grid;
}

// A widget action that takes 'widget' over (hidden, no parent until a menu shows it).
QWidgetAction* widgetAction(QObject* parent, QWidget* widget, const QString& name = QString())
{
    auto* action = new QWidgetAction(parent);
    action->setObjectName(name);
    action->setDefaultWidget(widget);
    return action;
}

// setLayout gives the new widget the layout and becomes the parent of the controls already in it.
// A layout can therefore be filled before this call, as the forms do, or after it, as the CTCSS
// mode row does.
QWidget* container(QLayout* layout, const QString& name = QString())
{
    auto* widget = new QWidget;
    widget->setObjectName(name);
    widget->setLayout(layout);
    return widget;
}

QCheckBox* checkBox(const QString& text, bool checked)
{
    auto* box = new QCheckBox(text);
    box->setChecked(checked);
    return box;
}

// The macro speed and delay form, in its own action.
QWidgetAction* macroForm(QObject* parent, const QString& speedName, const QString& delayName,
                         QSpinBox*& speed, QSpinBox*& delay)
{
    auto* grid = formGrid(6, 4);
    // Both parameters are references to the caller's pointers, so these assignments fill the
    // window's members. Each call makes its own pair of boxes, and the two menus therefore hold
    // separate macro controls.
    speed = spinBox(1, 60, 30, " wpm");
    delay = spinBox(10, 1000, 50, " ms");
    grid->addWidget(label("Macros Speed:", speedName), 0, 0);
    grid->addWidget(speed, 0, 1);
    grid->addWidget(label("Macros Delay:", delayName), 1, 0);
    grid->addWidget(delay, 1, 1);
    return widgetAction(parent, container(grid));
}

// Unsigned 16-bit view of a control value, as the record's clamps compare it.
quint16 u16(int v)
{
    // The conversion wraps modulo 65536: -1 becomes 65535 and 65536 becomes 0. The clamps below
    // work on the wrapped number, so a negative input ends at the upper limit, not the lower one.
    return quint16(v);
}

quint16 atMost(int v, quint16 max)
{
    // For a limit of 1000, 1200 gives 1000 and -1 gives 1000 too, since it is compared as 65535.
    return std::min(u16(v), max);
}

// std::clamp requires min <= max. With 200 and 1500, an input of 0 gives 200 and an input of 2000
// gives 1500.
quint16 within(int v, quint16 min, quint16 max)
{
    return std::clamp(u16(v), min, max);
}

quint16 atLeastOne(int v, quint16 max)
{
    // Zero is tested after the wrap and raised to 1, so a speed or ramp stored through this clamp
    // is never 0. With a limit of 60: 0 gives 1, 75 gives 60.
    return u16(v) == 0 ? quint16(1) : atMost(v, max);
}

} // namespace

// menuRnf must exist and already be attached to the button, as the assertion checks in debug
// builds. The filter widget starts as a child of the window and then passes to the action.
void vtrReceiverWindow::buildNotchPanel(QPushButton* buttonRnf)
{
    radioNotchFilterWidget = new RadioNotchFilterWidget(this);
    menuRnf->addAction(widgetAction(menuRnf, radioNotchFilterWidget));
    Q_ASSERT(buttonRnf->menu() == menuRnf);
}

// Builds the first menu's controls into keyerBoxes. It has to run before createBreakInMenu, which
// connects to these boxes and inserts macroActionSecond, and before updateCwControls, which writes
// to them. Speed has no box here; sliderCwSpeed plays that part.
void vtrReceiverWindow::buildKeyerPanels()
{
    KeyerBoxes& k = keyerBoxes;
    k.breakInValue = spinBox(1, 1000, 100, " ms");
    k.pitch = spinBox(200, 1500, 1000, " Hz");
    k.pttDelay = spinBox(0, 50, 0, " ms");
    k.dot = spinBox(60, 140, 100, " % ");
    k.dash = spinBox(200, 500, 300, " % ");
    k.pause = spinBox(60, 140, 100, " % ");
    k.ramp = spinBox(1, 25, 5, " ms");
    // The position in this array is the grid row, so reordering the entries reorders the form.
    const std::pair<QLabel*, QSpinBox*> rows[] = {
        {label("BreakIn:", "LabelBreakInValue"), k.breakInValue},
        {label("Pitch:", "LabelCwPitch"), k.pitch},
        {label("PTT Delay:", "LabelCwBreakInWidth"), k.pttDelay},
        {label("Dot:", "LabelCwBreakInWidth"), k.dot},
        {label("Dash:", "LabelCwBreakInWidth"), k.dash},
        {label("Pause:", "LabelCwBreakInWidth"), k.pause},
        {label("Ramp:", "LabelCwBreakInRamp"), k.ramp},
    };
    auto* grid = formGrid(6, 4);
    for (int row = 0; row < int(std::size(rows)); ++row) {
        grid->addWidget(rows[row].first, row, 0);
        grid->addWidget(rows[row].second, row, 1);
    }
    menuBreakIn->addAction(widgetAction(menuBreakIn, container(grid)));
    k.iambic = checkBox("Iambic", true);
    k.revPaddle = checkBox("Reverse paddle", false);
    k.typeB = checkBox("Type B", false);
    for (QCheckBox* box : {k.iambic, k.revPaddle, k.typeB})
        menuBreakIn->addAction(widgetAction(menuBreakIn, box));
    menuBreakIn->addSeparator();
    menuBreakIn->addAction(
        macroForm(menuBreakIn, "LbCwMakrosSpeed", "LbCwMakrosDelay", macroSpeed, macroDelay));

    // Shown nowhere: follows ButtonBreakInEnable and feeds the record's break-in switch.
    checkBoxBreakIn = checkBox("BreakIn", false);
    // The action is added to no menu here; it gives the check box an owner, with the window as the
    // action's parent.
    breakInAction = widgetAction(this, checkBoxBreakIn);

    // Only prepared here, with the window as parent; createBreakInMenu puts it into the second
    // menu. Its boxes are not among the mirrored pairs there, nor are they part of the keyer
    // record handling.
    macroActionSecond =
        macroForm(this, "LbCwMacrosSpeed", "LbCwMacrosDelay", macroSpeedSecond, macroDelaySecond);
}

void vtrReceiverWindow::buildTonePanels(QPushButton* buttonBurstToneMenu, QPushButton* buttonCtcssMenu,
                                        QPushButton* buttonRptrMenu)
{
    // CTCSS: the two tones and the level, then the mode buttons.
    const QStringList tones = ctcssToneList();
    // The list is captured by reference, which holds because the lambda is called only inside this
    // method. Both combos are filled from the same list, so equal indexes mean equal tones.
    auto toneCombo = [&tones] {
        auto* combo = new QComboBox;
        combo->setObjectName("CTCSS_ToneId");
        combo->addItems(tones);
        return combo;
    };
    ctcssRxTone = toneCombo();
    ctcssTxTone = toneCombo();
    spinBoxCtcssLevel = spinBox(10, 100, 100, " %");
    spinBoxCtcssLevel->setObjectName("SpinBoxCTCSS_Level");
    auto* levelLabel = label(tr("CTCSS Level:"));
    levelLabel->setFont(font());
    auto* grid = formGrid(6, 4);
    grid->addWidget(label(tr("RX Tone (Hz):")), 0, 0);
    grid->addWidget(ctcssRxTone, 0, 1);
    grid->addWidget(label(tr("TX Tone (Hz):")), 1, 0);
    grid->addWidget(ctcssTxTone, 1, 1);
    grid->addWidget(levelLabel, 2, 0);
    grid->addWidget(spinBoxCtcssLevel, 2, 1);
    menuCtcss->addAction(widgetAction(menuCtcss, container(grid)));

    auto* modeRow = new QHBoxLayout;
    modeRow->setContentsMargins(4, 4, 4, 4);
    modeRow->setSpacing(4);
    auto* modeWidget = container(modeRow);
    // The group is a child of the row's widget and is destroyed with it, so groupCtcssMode is
    // valid only as long as that panel exists.
    groupCtcssMode = new QButtonGroup(modeWidget);
    groupCtcssMode->setExclusive(true);
    const QString modes[] = {tr("RX / TX"), tr("RX Only"), tr("TX Only")};
    // The loop index becomes the button's id in the group: 0 for RX / TX, 1 for RX Only, 2 for TX
    // Only. Code that reads the checked id depends on the order of the array, and id 0 starts
    // checked.
    for (int id = 0; id < int(std::size(modes)); ++id) {
        auto* button = new QPushButton(modes[id]);
        button->setObjectName("ButtonCTCSSMode");
        button->setCheckable(true);
        button->setChecked(id == 0);
        modeRow->addWidget(button);
        groupCtcssMode->addButton(button, id);
    }
    menuCtcss->addAction(widgetAction(menuCtcss, modeWidget));
    Q_ASSERT(buttonCtcssMenu->menu() == menuCtcss);

    // Repeater shift in kHz; the label's text comes from retranslate.
    auto* shiftRow = new QHBoxLayout;
    shiftRow->setContentsMargins(4, 4, 4, 4);
    shiftRow->setSpacing(4);
    labelRptrShift = new QLabel;
    spinBoxRptrShift = new QDoubleSpinBox;
    // Set before the value, since a new QDoubleSpinBox spans 0 to 99.99 and would cut 600 down.
    // The limits equal 90 MHz either way, and the negative half allows a downward shift.
    spinBoxRptrShift->setRange(-90000.0, 90000.0);
    spinBoxRptrShift->setValue(600.0);
    shiftRow->addWidget(labelRptrShift);
    shiftRow->addWidget(spinBoxRptrShift);
    menuRptr->addAction(widgetAction(menuRptr, container(shiftRow), "WgtActCompressor"));
    Q_ASSERT(buttonRptrMenu->menu() == menuRptr);

    // Burst tone; the deviation row stays hidden.
    auto* toneGrid = formGrid(4, 4);
    burstToneTimeout = spinBox(100, 3000, 800);
    burstToneFrequency = spinBox(100, 2500, 1750);
    burstToneDeviation = spinBox(1000, 12500, 2400);
    burstToneRemainTx = new QCheckBox;
    burstToneLabels = {new QLabel, new QLabel, new QLabel};
    QLabel* remainLabel = label(tr("Remain in TX:"));
    // The second member is a plain QWidget because the rows mix spin boxes with a check box. The
    // row numbers match the indexes of burstToneLabels for the first three rows.
    const std::pair<QLabel*, QWidget*> toneRows[] = {{burstToneLabels[0], burstToneTimeout},
                                                      {burstToneLabels[1], burstToneFrequency},
                                                      {burstToneLabels[2], burstToneDeviation},
                                                      {remainLabel, burstToneRemainTx}};
    for (int row = 0; row < int(std::size(toneRows)); ++row) {
        toneRows[row].first->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        toneGrid->addWidget(toneRows[row].first, row, 0);
        toneGrid->addWidget(toneRows[row].second, row, 1);
    }
    // Label and box are both hidden explicitly, so showing the menu does not bring them back and
    // the grid gives them no space. The box still exists and holds its value of 2400.
    burstToneLabels[2]->hide();
    burstToneDeviation->hide();
    menuBurstTone->addAction(widgetAction(menuBurstTone, container(toneGrid), "WgtActCompressor"));
    Q_ASSERT(buttonBurstToneMenu->menu() == menuBurstTone);
}

void vtrReceiverWindow::buildKeypadPanel()
{
    numPad = new NumPad;
    menuNumPad->addAction(widgetAction(menuNumPad, numPad));
}

// One loop builds both menus from a table, so Rit and Xit stay alike. The menu buttons and menus
// are copied into the table and must exist before the call, while the reset buttons and offset
// boxes are created here.
void vtrReceiverWindow::buildRitXitPanels(QWidget* widgetRit, QWidget* widgetXit)
{
    // The switches and their drop-down buttons are in place; their menus get the offset and reset.
    constexpr int offsetLimit = 50 * 1000; // Hz
    struct Pair
    {
        QWidget* widget;
        const char* tag; // "Rit" or "Xit"
        QString offsetText;
        QPushButton* menuButton;
        // A reference to the window's pointer, as is offset below: assigning through it in the
        // loop sets buttonRitReset or buttonXitReset itself. A plain pointer would leave the
        // members unset.
        QPushButton*& reset;
        QSpinBox*& offset;
        QMenu* menu;
    };
    Pair pairs[] = {
        {widgetRit, "Rit", tr("Rit offset:"), buttonRitMenu, buttonRitReset, spinBoxRitOffset, menuRit},
        {widgetXit, "Xit", tr("Xit offset:"), buttonXitMenu, buttonXitReset, spinBoxXitOffset, menuXit},
    };
    for (Pair& p : pairs) {
        Q_ASSERT(p.menuButton->menu() == p.menu && p.widget->isAncestorOf(p.menuButton));
        const QString tag = QString::fromLatin1(p.tag);
        auto* offsetRow = new QHBoxLayout;
        offsetRow->setContentsMargins(5, 5, 5, 5);
        offsetRow->setSpacing(5);
        p.offset = spinBox(-offsetLimit, offsetLimit, 0, tr(" Hz"));
        // Object names are assembled from the tag, giving for instance SpinBoxRitOffset and
        // SpinBoxXitOffset. Changing a tag changes the names of all the objects made in that pass.
        p.offset->setObjectName("SpinBox" + tag + "Offset");
        offsetRow->addWidget(label(p.offsetText, "Label" + tag + "Offset"));
        offsetRow->addWidget(p.offset);
        p.menu->addAction(widgetAction(p.menu, container(offsetRow, "Widget" + tag + "Offset"),
                                       "WgtAct" + tag + "Offset"));
        p.reset = new QPushButton(tr("Reset"));
        p.reset->setObjectName("Button" + tag + "Reset");
        p.menu->addAction(widgetAction(p.menu, p.reset, "WgtAct" + tag + "Reset"));
    }
}

// Builds the second set of keyer controls and ties it to the first. keyerBoxes, sliderCwSpeed,
// macroActionSecond and buttonBreakInMenu must be in place beforehand.
void vtrReceiverWindow::createBreakInMenu()
{
    breakInMenu = new QMenu(this);
    KeyerBoxes& b = breakInMenuBoxes;
    b.speed = spinBox(1, 60, 30, " wpm");
    b.breakInValue = spinBox(1, 1000, 100, " ms");
    // Starts at 20 while its twin in the first menu starts at 0. Connecting them does not level
    // the values; updateCwControls does that when it fills the controls.
    b.pttDelay = spinBox(0, 50, 20, " ms");
    b.pitch = spinBox(200, 1500, 1000, " Hz");
    b.dot = spinBox(60, 140, 100, " % ");
    b.dash = spinBox(200, 500, 300, " % ");
    b.pause = spinBox(60, 140, 100, " % ");
    b.ramp = spinBox(1, 25, 5, " ms");
    const std::pair<QLabel*, QSpinBox*> rows[] = {
        {label("Speed:"), b.speed},       {label("BreakIn:"), b.breakInValue},
        {label("PTT Delay:"), b.pttDelay}, {label("Pitch:"), b.pitch},
        {label("Dot:"), b.dot},           {label("Dash:"), b.dash},
        {label("Pause:"), b.pause},       {label("Ramp:"), b.ramp},
    };
    auto* grid = formGrid(6, 4);
    for (int row = 0; row < int(std::size(rows)); ++row) {
        grid->addWidget(rows[row].first, row, 0);
        grid->addWidget(rows[row].second, row, 1);
    }
    // Rows 1 and 2 are picked by index and must remain the BreakIn and PTT Delay entries if the
    // array is reordered.
    for (QWidget* w : {static_cast<QWidget*>(rows[1].first), static_cast<QWidget*>(b.breakInValue),
                       static_cast<QWidget*>(rows[2].first), static_cast<QWidget*>(b.pttDelay)})
        w->setFont(font());
    b.iambic = checkBox("Iambic", true);
    b.typeB = checkBox("Type B", false);
    b.revPaddle = checkBox("Reverse paddle", false);

    breakInMenu->addAction(widgetAction(breakInMenu, container(grid)));
    breakInMenu->addSeparator();
    for (QCheckBox* box : {b.iambic, b.revPaddle, b.typeB}) {
        box->setFont(font());
        breakInMenu->addAction(widgetAction(breakInMenu, box));
    }
    breakInMenu->addSeparator();
    breakInMenu->addAction(macroActionSecond);
    buttonBreakInMenu->setMenu(breakInMenu);

    // Each control of the second menu mirrors its twin, both ways; equal values stop the echo.
    const KeyerBoxes& k = keyerBoxes;
    // The pairs are held as QObject because the speed pairs a slider with a spin box. The SIGNAL
    // and SLOT strings are resolved by name at run time, so one loop serves both kinds.
    const std::pair<QObject*, QObject*> valuePairs[] = {
        {k.pttDelay, b.pttDelay}, {k.dot, b.dot},     {k.dash, b.dash},
        {k.pause, b.pause},       {sliderCwSpeed, b.speed}, {k.breakInValue, b.breakInValue},
        {k.pitch, b.pitch},       {k.ramp, b.ramp},
    };
    const std::pair<QObject*, QObject*> checkPairs[] = {
        {k.typeB, b.typeB}, {k.iambic, b.iambic}, {k.revPaddle, b.revPaddle}};
    for (const auto& [first, second] : valuePairs) {
        // Moving one dot box from 100 to 110 sets its twin to 110, whose signal sets 110 on the
        // first again; that is no change, so nothing more is emitted. Twins need matching ranges,
        // because a narrower one would send its clipped value back.
        CHECKED_CONNECT(first, SIGNAL(valueChanged(int)), second, SLOT(setValue(int)));
        CHECKED_CONNECT(second, SIGNAL(valueChanged(int)), first, SLOT(setValue(int)));
    }
    for (const auto& [first, second] : checkPairs) {
        CHECKED_CONNECT(first, SIGNAL(toggled(bool)), second, SLOT(setChecked(bool)));
        CHECKED_CONNECT(second, SIGNAL(toggled(bool)), first, SLOT(setChecked(bool)));
    }
}

// Acts on the second menu only. The mirroring carries values and check marks but not the enabled
// state, so the first menu's controls are unaffected. createBreakInMenu must have filled
// breakInMenuBoxes.
void vtrReceiverWindow::setBreakInMenuEnabled(bool enabled)
{
    const KeyerBoxes& b = breakInMenuBoxes;
    for (QWidget* w : std::initializer_list<QWidget*>{b.speed, b.breakInValue, b.pttDelay, b.dot, b.dash,
                                                      b.pause, b.ramp, b.iambic, b.revPaddle})
        w->setEnabled(enabled);
}

// Both windows share the record through CwSync; the handlers are armed with the window's record.
void vtrReceiverWindow::connectCwRecord()
{
    connect(this, &vtrReceiverWindow::cwParamChanged, CwSync::instance(), &CwSync::setCwParam);
    connect(CwSync::instance(), &CwSync::cwParamChanged, this, &vtrReceiverWindow::setCwParam);
    // Besides filling the controls, this first call installs the edit handlers, so both menus must
    // have been built by now.
    updateCwControls(cwParam);
}

void vtrReceiverWindow::setCwParam(SDR::CwParam param)
{
    // Ends the round trip: a record that comes back from CwSync after this window sent it is equal
    // to cwParam and goes no further.
    if (param == cwParam)
        return;
    // Stored before anything is sent, so a notification arriving during the calls below compares
    // equal and returns at once.
    cwParam = param;
    updateCwControls(cwParam);
    CwSync::instance()->setCwParam(cwParam);
    // The CAT object may be absent, in which case the controls and CwSync are still updated. Of
    // the whole record, only speed and break-in value are passed to it here.
    if (catCommand) {
        catCommand->cwSpeed(cwParam.speed);
        catCommand->cwBreakInValue(cwParam.breakInValue);
    }
    emit cwParamChanged(cwParam);
}

// Reloads all keyer controls from a record and then reconnects their handlers. Callers here pass
// cwParam itself, so param can be the very object the handlers write to; they are removed first,
// and it cannot change while it is being read.
void vtrReceiverWindow::updateCwControls(const SDR::CwParam& param)
{
    // Only the record handlers are dropped; the connections between twin controls stay. Without
    // this and the clear below, each call would add another set of handlers to every control.
    for (const QMetaObject::Connection& connection : qAsConst(cwConnections))
        disconnect(connection);
    cwConnections.clear();

    // Filled with no handler connected, so nothing is sent back; the second menu follows.
    const KeyerBoxes& k = keyerBoxes;
    k.iambic->setChecked(param.iambic);
    k.revPaddle->setChecked(param.revPaddle);
    checkBoxBreakIn->setChecked(param.breakIn);
    k.breakInValue->setValue(param.breakInValue);
    sliderCwSpeed->setValue(param.speed);
    k.pitch->setValue(param.pitch);
    k.ramp->setValue(param.ramp);
    k.pttDelay->setValue(param.pttDelay);
    k.dot->setValue(param.dot);
    k.dash->setValue(param.dash);
    k.pause->setValue(param.pause);
    k.typeB->setChecked(param.typeB);
    // A first-menu box whose value did not change tells its twin nothing; set the twins too.
    const QList<QObject*> first = {sliderCwSpeed, k.breakInValue, k.pttDelay, k.pitch, k.dot, k.dash,
                                   k.pause, k.ramp, k.iambic, k.revPaddle, k.typeB};
    const KeyerBoxes& b = breakInMenuBoxes;
    const QList<QObject*> second = {b.speed, b.breakInValue, b.pttDelay, b.pitch, b.dot, b.dash,
                                    b.pause, b.ramp, b.iambic, b.revPaddle, b.typeB};
    for (int i = 0; i < first.size(); ++i) {
        if (auto* box = qobject_cast<QAbstractButton*>(first[i]))
            static_cast<QAbstractButton*>(second[i])->setChecked(box->isChecked());
        else
            second[i]->setProperty("value", first[i]->property("value"));
    }

    auto onCheck = [this](QCheckBox* box, bool SDR::CwParam::*field) {
        // field is captured by copy because the handler outlives this call. The member pointer
        // selects which flag of cwParam the box controls, letting one lambda serve them all.
        cwConnections << connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            if (cwParam.*field == on)
                return;
            // Written before the signal, so the record that CwSync may send back already equals
            // cwParam and setCwParam does not tear down these connections while a handler is
            // running.
            cwParam.*field = on;
            emit cwParamChanged(cwParam);
        });
    };
    auto onValue = [this](auto* control, quint16 SDR::CwParam::*field, quint16 (*clamp)(int)) {
        using Control = std::remove_pointer_t<decltype(control)>;
        // qOverload picks the int form of the signal, as QSpinBox may also offer a text overload.
        // Control is deduced from the argument, so the same lambda accepts the slider and the spin
        // boxes.
        cwConnections << connect(control, qOverload<int>(&Control::valueChanged), this,
                                 [this, field, clamp](int v) {
                                     // The comparison uses the clamped value, so a move beyond the
                                     // limit emits nothing when the limit is already stored: with
                                     // speed 60 in the record, 75 becomes 60 and the handler
                                     // returns.
                                     const quint16 stored = clamp(v);
                                     if (cwParam.*field == stored)
                                         return;
                                     cwParam.*field = stored;
                                     emit cwParamChanged(cwParam);
                                 });
    };
    // Handlers sit only on the first menu's controls, the slider and the hidden break-in box. An
    // edit in the second menu reaches the record through its twin, so connecting both sets would
    // handle each edit twice.
    onCheck(k.iambic, &SDR::CwParam::iambic);
    onCheck(k.revPaddle, &SDR::CwParam::revPaddle);
    onCheck(checkBoxBreakIn, &SDR::CwParam::breakIn);
    onValue(k.breakInValue, &SDR::CwParam::breakInValue, [](int v) { return atMost(v, 1000); });
    // The cast makes Control a QSlider, so the signal is taken from Qt's own class. The clamp
    // lambdas capture nothing, which is what lets them convert to the plain function pointer
    // onValue expects.
    onValue(static_cast<QSlider*>(sliderCwSpeed), &SDR::CwParam::speed, [](int v) { return atLeastOne(v, 60); });
    onValue(k.pitch, &SDR::CwParam::pitch, [](int v) { return within(v, 200, 1500); });
    onValue(k.ramp, &SDR::CwParam::ramp, [](int v) { return atLeastOne(v, 25); });
    onCheck(k.typeB, &SDR::CwParam::typeB);
    onValue(k.pttDelay, &SDR::CwParam::pttDelay, [](int v) { return atMost(v, 50); });
    onValue(k.dot, &SDR::CwParam::dot, [](int v) { return within(v, 60, 200); });
    onValue(k.dash, &SDR::CwParam::dash, [](int v) { return within(v, 200, 500); });
    onValue(k.pause, &SDR::CwParam::pause, [](int v) { return within(v, 60, 200); });
}
