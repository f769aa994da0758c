/*
 * Runs the settings panel as a stack of pages that both the mouse and a control knob can work.
 * buildFocusPage makes the pages of sliders on which one item can hold the focus; setMultiStep
 * moves that focus or turns the focused slider. Edits go on to the device manager, MicSync or
 * NfmSync, and changes from outside come back through slots that set the same widgets. Such a
 * round trip ends because these Qt widgets emit no change when set to the value they already have.
 * The manager may be null, so its uses are guarded.
 */
#include "SettingsControlKT9.h"

#include "CheckedConnect.h"
#include "Clock.h"
#include "DeviceManagerAbstract.h"
#include "GlobalConstants.h"
#include "KnobControl.h"
#include "MemoryPanel.h"
#include "MicSync.h"
#include "NumPadKT9.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QPushButton* checkButton(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setCheckable(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Knob step of an item: how far one detent moves its slider.
int valueStep(int page, int item)
{
    // The step follows the slider's span: TONE, with a range of 1000 to 3000, moves by 50 and
    // crosses it in 40 detents. 0 marks a page without a slider step, and changeValue stops on it.
    switch (page) {
    case SettingsControlKT9::Mixer:
    case SettingsControlKT9::RxEqualizer:
        return 1;
    case SettingsControlKT9::Extra:
        return 10;
    case SettingsControlKT9::DspOptions:
        return 5;
    case SettingsControlKT9::MicCw:
        return item == 4 || item == 5 ? 10 : 1;
    case SettingsControlKT9::VoxComp:
        return item == 3 ? 10 : 1;
    case SettingsControlKT9::ModulationOptions:
        return item == 0 ? 50 : item == 1 || item == 4 ? 10 : 1;
    default:
        return 0;
    }
}

// Indexed by slider number, so the order and length must match the ten names given to
// buildFocusPage for MicCw; item 5, PITCH, gets Hz.
const QStringList micCwUnits = {" dB", " dB", " dB", " dB", " ms", " Hz", " ms", "%", "%", "%"};

} // namespace

// Gives the frame style for the item that holds the focus. Where a page mixes kinds of setting,
// the item number picks the colour: on MicCw items 0 to 3, the microphone gains, are light blue
// and the CW items yellow.
const QString& SettingsControlKT9::focusStyle(int page, int item)
{
    switch (page) {
    case Mixer:
    case Extra:
        return focusFrameBlue;
    case RxEqualizer:
        return focusFrameGreen;
    case DspOptions:
        return focusFrameYellow;
    case MicCw:
        return item <= 3 ? focusFrameLightBlue : focusFrameYellow;
    case VoxComp:
        return item == 4 ? focusFrameRed : focusFrameYellow;
    case ModulationOptions:
        return item == 0 || item == 4 ? focusFrameRed
               : item == 1            ? focusFrameOrange
                                      : focusFrameYellow;
    default:
        return focusFrameNone;
    }
}

// Sliders get their range inside buildFocusPage, before a valueChanged connection exists, so the
// jump of a start value from 0 to a minimum such as 1000 is not sent out as an edit.
SettingsControlKT9::SettingsControlKT9(DeviceManagerAbstract* manager, QWidget* parent)
    : QStackedWidget(parent), m_manager(manager)
{
    setObjectName(QStringLiteral("SettingsControlKT9"));
    // Filling the stack with empty widgets first makes a page number also its stack index, and a
    // number that gets no content below still has a blank page.
    for (int i = 0; i < PageCount; ++i)
        addWidget(new QWidget(this));

    // Swaps a placeholder for real content at the same index. Removing shifts the later pages down
    // by one and inserting shifts them back; removeWidget does not delete the widget, so that is
    // done by hand.
    auto place = [this](int page, QWidget* content) {
        QWidget* old = widget(page);
        removeWidget(old);
        delete old;
        insertWidget(page, content);
    };

    // 0: mixer, one receiver at a time.
    {
        // Slider order is volume, balance for channel A, then the same for B. The slots rely on
        // it: item / 2 is the channel and an odd item is a balance.
        QWidget* page = buildFocusPage(Mixer, {"VOL A", "BAL A", "VOL B", "BAL B"},
                                       {{-60, 0}, {-40, 40}, {-60, 0}, {-40, 40}});
        m_mixerRxGroup = new QButtonGroup(page);
        auto* row = new QHBoxLayout;
        for (int rx = 0; rx < 2; ++rx) {
            auto* b = checkButton(QStringLiteral("RX%1").arg(rx + 1), page);
            m_mixerRxGroup->addButton(b, rx);
            row->addWidget(b);
        }
        m_mixerRxGroup->button(0)->setChecked(true);
        static_cast<QGridLayout*>(page->layout())->addLayout(row, 99, 0, 1, 3);
        for (int i = 0; i < 4; ++i) {
            QSlider* s = m_focus[Mixer].sliders[i];
            m_units.insert(m_focus[Mixer].group->button(i), i % 2 ? QString() : QStringLiteral(" dB"));
            // This readout connection is apart from those of connectMixer, so it stays live when
            // changedMixerRx cuts them.
            CHECKED_CONNECT(s, &QSlider::valueChanged, this, &SettingsControlKT9::mixerValueChanged);
        }
        CHECKED_CONNECT(m_mixerRxGroup, &QButtonGroup::idClicked, this,
                        &SettingsControlKT9::changedMixerRx);
        connectMixer();
        place(Mixer, page);
    }
    // 1: receive equalizer.
    {
        QStringList names;
        QList<QPair<int, int>> ranges;
        for (int b = 0; b < rxEqBands; ++b) {
            names << QStringLiteral("EQ%1").arg(b + 1);
            ranges << qMakePair(-12, 12);
        }
        QWidget* page = buildFocusPage(RxEqualizer, names, ranges);
        for (QSlider* s : m_focus[RxEqualizer].sliders)
            CHECKED_CONNECT(s, &QSlider::valueChanged, this,
                            &SettingsControlKT9::onRxEqualizerValue);
        place(RxEqualizer, page);
    }
    // 4: receiver.
    {
        auto* page = new QWidget(this);
        auto* box = new QVBoxLayout(page);
        const QStringList names = {tr("Wide filter"), tr("Auto wide filter"), tr("VHF LNA"),
                                   tr("External reference"), tr("Disable audio")};
        for (int i = 0; i < 5; ++i) {
            m_rxChecks[i] = new QCheckBox(names[i], page);
            box->addWidget(m_rxChecks[i]);
        }
        m_rates = new QButtonGroup(page);
        auto* row = new QHBoxLayout;
        const QStringList rates = {"48k", "96k", "192k", "384k"};
        for (int i = 0; i < 4; ++i) {
            auto* b = checkButton(rates[i], page);
            m_rates->addButton(b, i);
            row->addWidget(b);
        }
        box->addLayout(row);
        // idClicked reports clicks only, so setSampleRateIndex can check a button without running
        // changedSampleRate.
        CHECKED_CONNECT(m_rates, &QButtonGroup::idClicked, this,
                        &SettingsControlKT9::changedSampleRate);
        if (m_manager) {
            // toggled also fires when code changes a box, so a state set through setWideFilter and
            // its siblings reaches the manager as well.
            CHECKED_CONNECT(m_rxChecks[0], &QCheckBox::toggled, m_manager,
                            &DeviceManagerAbstract::setWideFilter);
            CHECKED_CONNECT(m_rxChecks[1], &QCheckBox::toggled, m_manager,
                            &DeviceManagerAbstract::setWideFilterAuto);
            CHECKED_CONNECT(m_rxChecks[2], &QCheckBox::toggled, m_manager,
                            &DeviceManagerAbstract::setVhfLna);
            CHECKED_CONNECT(m_rxChecks[3], &QCheckBox::toggled, m_manager,
                            &DeviceManagerAbstract::setExternalReference);
            CHECKED_CONNECT(m_rxChecks[4], &QCheckBox::toggled, m_manager,
                            &DeviceManagerAbstract::setDisableAudio);
        }
        place(Receiver, page);
    }
    // 5: display levels.
    place(Extra, buildFocusPage(Extra, {"LEVEL", "CONTRAST", "SPEED"},
                                {{0, 100}, {0, 100}, {0, 100}}));
    // 6: DSP options (noise-blanker thresholds, slider in hundredths).
    {
        QWidget* page = buildFocusPage(DspOptions, {"NB1", "NB2"}, {{1, 2000}, {1, 2000}});
        auto* grid = static_cast<QGridLayout*>(page->layout());
        m_nb1Spin = new QDoubleSpinBox(page);
        m_nb2Spin = new QDoubleSpinBox(page);
        for (QDoubleSpinBox* spin : {m_nb1Spin, m_nb2Spin}) {
            spin->setRange(0.01, 20.0);
            spin->setDecimals(2);
            spin->setSingleStep(0.01);
        }
        grid->addWidget(m_nb1Spin, 0, 3);
        grid->addWidget(m_nb2Spin, 1, 3);
        // Slider and spin box drive each other. A move to 150 sets the spin box to 1.50, which
        // sets the slider to 150 again; that is no change, so the loop stops there.
        CHECKED_CONNECT(nb1Slider(), &QSlider::valueChanged, this,
                        qOverload<int>(&SettingsControlKT9::onNb1Threshold));
        CHECKED_CONNECT(nb2Slider(), &QSlider::valueChanged, this,
                        qOverload<int>(&SettingsControlKT9::onNb2Threshold));
        CHECKED_CONNECT(m_nb1Spin, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                        qOverload<double>(&SettingsControlKT9::onNb1Threshold));
        CHECKED_CONNECT(m_nb2Spin, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                        qOverload<double>(&SettingsControlKT9::onNb2Threshold));
        place(DspOptions, page);
    }
    // 7: microphones and CW.
    {
        // The labels are collected for this page because changedMicCwParam rewrites them with
        // units. Slider numbers follow the order of the names: 0 to 3 are the gains, 4 to 9 the CW
        // settings.
        QWidget* page = buildFocusPage(
            MicCw, {"MIC 1", "MIC 2", "MIC PC", "MIC VK", "BK-IN", "PITCH", "RAMP", "DASH", "DOT",
                    "PAUSE"},
            {{0, 40}, {0, 40}, {0, 40}, {0, 40}, {0, 1000}, {300, 1000}, {1, 10}, {10, 100},
             {10, 100}, {10, 100}},
            &m_micCwLabels);
        auto* grid = static_cast<QGridLayout*>(page->layout());
        m_micGroup = new QButtonGroup(page);
        for (int i = 0; i < 4; ++i) {
            auto* b = checkButton(QStringLiteral("USE"), page);
            m_micGroup->addButton(b, i);
            grid->addWidget(b, i, 3);
        }
        m_breakIn = new QCheckBox(tr("Break-in"), page);
        m_iambic = new QCheckBox(tr("Iambic"), page);
        m_revPaddle = new QCheckBox(tr("Reverse paddle"), page);
        grid->addWidget(m_breakIn, 10, 0);
        grid->addWidget(m_iambic, 10, 1);
        grid->addWidget(m_revPaddle, 10, 2);
        for (QSlider* s : m_focus[MicCw].sliders)
            CHECKED_CONNECT(s, &QSlider::valueChanged, this,
                            &SettingsControlKT9::changedMicCwParam);
        CHECKED_CONNECT(m_micGroup, &QButtonGroup::idClicked, this,
                        &SettingsControlKT9::changedMicId);
        place(MicCw, page);
    }
    // 8: VOX and compressor.
    {
        QWidget* page = buildFocusPage(VoxComp, {"VOX", "COMP", "MON", "DELAY", "T.PWR"},
                                       {{0, 100}, {0, 200}, {0, 100}, {0, 2000}, {0, 100}});
        // The slider counts tenths of the spin box's unit: 125 there is 12.5 here.
        m_compSpin = new QDoubleSpinBox(page);
        m_compSpin->setRange(0.0, 20.0);
        m_compSpin->setDecimals(1);
        static_cast<QGridLayout*>(page->layout())->addWidget(m_compSpin, 1, 3);
        const QList<QSlider*>& s = m_focus[VoxComp].sliders;
        // A slider move reaches the manager by way of the spin box: setCompLevel sets it, its
        // valueChanged runs setCompLevel2, and that turns 12.5 back into 125.
        CHECKED_CONNECT(s[1], &QSlider::valueChanged, this,
                        [this](int v) { setCompLevel(double(v)); });
        CHECKED_CONNECT(m_compSpin, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                        &SettingsControlKT9::setCompLevel2);
        if (m_manager) {
            // The microphone is looked up when the slider moves, not when the connection is made,
            // so the threshold goes to the one in use at that moment.
            CHECKED_CONNECT(s[0], &QSlider::valueChanged, this, [this](int v) {
                m_manager->setVoxThreshold(MicSync::instance()->currentIndex(), v);
            });
            CHECKED_CONNECT(s[2], &QSlider::valueChanged, this,
                            [this](int v) { m_manager->setMonVolume(v); });
            CHECKED_CONNECT(s[3], &QSlider::valueChanged, m_manager,
                            &DeviceManagerAbstract::setVoxTimeout);
            // The 0 to 100 of the slider becomes 0.0 to 1.0: 50 gives 0.5.
            CHECKED_CONNECT(s[4], &QSlider::valueChanged, this,
                            [this](int v) { m_manager->setToneDrive(0, v / 100.0); });
        }
        place(VoxComp, page);
    }
    // 9: tuner.
    {
        auto* page = new QWidget(this);
        auto* grid = new QGridLayout(page);
        m_tunerMode = new QButtonGroup(page);
        const QStringList modes = {"BYPASS", "TX", "RX"};
        for (int i = 0; i < 3; ++i) {
            auto* b = checkButton(modes[i], page);
            m_tunerMode->addButton(b, i);
            grid->addWidget(b, 0, i);
        }
        m_tunerMode->button(0)->setChecked(true);
        m_tunerTune = checkButton(QStringLiteral("TUNE"), page);
        m_tunerSlider = new QSlider(Qt::Horizontal, page);
        m_tunerSlider->setRange(0, 100);
        grid->addWidget(m_tunerTune, 1, 0);
        grid->addWidget(m_tunerSlider, 1, 1, 1, 2);
        CHECKED_CONNECT(m_tunerMode, &QButtonGroup::idClicked, this,
                        &SettingsControlKT9::setTunerMode);
        // clicked carries the button's new checked state and does not fire on setChecked, so a
        // state coming from the manager is not sent back to it.
        CHECKED_CONNECT(m_tunerTune, &QPushButton::clicked, this,
                        &SettingsControlKT9::setTunerTune);
        place(Tuner, page);
    }
    // 10: modulation options (FM repeater, tones).
    {
        // The order of the names fixes the slider numbers used by valueStep, focusStyle and the
        // modulationSlider calls: 1 is SHIFT, 4 is TIMEOUT.
        QWidget* page = buildFocusPage(
            ModulationOptions, {"TONE", "SHIFT", "CTCSS RX", "CTCSS TX", "TIMEOUT", "LEVEL"},
            {{1000, 3000}, {-10000, 10000}, {0, 50}, {0, 50}, {0, 3000}, {0, 100}});
        auto* grid = static_cast<QGridLayout*>(page->layout());
        m_burstTone = new QCheckBox(tr("Burst tone"), page);
        m_rptr = new QCheckBox(tr("Repeater"), page);
        m_ctcss = new QCheckBox(tr("CTCSS"), page);
        grid->addWidget(m_burstTone, 10, 0);
        grid->addWidget(m_rptr, 10, 1);
        grid->addWidget(m_ctcss, 10, 2);
        m_ctcssMode = new QButtonGroup(page);
        const QStringList modes = {"RX/TX", "RX", "TX"};
        for (int i = 0; i < 3; ++i) {
            auto* b = checkButton(modes[i], page);
            m_ctcssMode->addButton(b, i);
            grid->addWidget(b, 11, i);
        }
        const QList<QSlider*>& s = m_focus[ModulationOptions].sliders;
        // The overloads split the two directions: those with one argument carry an edit from these
        // widgets to NfmSync, those with a receiver number in front carry its changes back.
        CHECKED_CONNECT(m_burstTone, &QCheckBox::toggled, this,
                        qOverload<bool>(&SettingsControlKT9::onBurstTone));
        CHECKED_CONNECT(m_rptr, &QCheckBox::toggled, this,
                        qOverload<bool>(&SettingsControlKT9::onRptr));
        CHECKED_CONNECT(m_ctcss, &QCheckBox::toggled, this,
                        qOverload<bool>(&SettingsControlKT9::onCtcss));
        CHECKED_CONNECT(m_ctcssMode, &QButtonGroup::idClicked, this,
                        qOverload<int>(&SettingsControlKT9::onCtcssMode));
        CHECKED_CONNECT(s[0], &QSlider::valueChanged, this,
                        qOverload<int>(&SettingsControlKT9::onBurstToneFreq));
        CHECKED_CONNECT(s[1], &QSlider::valueChanged, this,
                        qOverload<int>(&SettingsControlKT9::onRptrShift));
        CHECKED_CONNECT(s[2], &QSlider::valueChanged, this,
                        qOverload<int>(&SettingsControlKT9::onCtcssRxId));
        CHECKED_CONNECT(s[3], &QSlider::valueChanged, this,
                        qOverload<int>(&SettingsControlKT9::onCtcssTxId));
        CHECKED_CONNECT(s[4], &QSlider::valueChanged, this,
                        qOverload<int>(&SettingsControlKT9::onBurstToneTimeout));
        CHECKED_CONNECT(s[5], &QSlider::valueChanged, this,
                        qOverload<int>(&SettingsControlKT9::onCtcssLevel));
        NfmSync* nfm = NfmSync::instance();
        CHECKED_CONNECT(nfm, &NfmSync::burstToneChanged, this,
                        qOverload<int, bool>(&SettingsControlKT9::onBurstTone));
        CHECKED_CONNECT(nfm, &NfmSync::rptrChanged, this,
                        qOverload<int, bool>(&SettingsControlKT9::onRptr));
        CHECKED_CONNECT(nfm, &NfmSync::ctcssChanged, this,
                        qOverload<int, bool>(&SettingsControlKT9::onCtcss));
        CHECKED_CONNECT(nfm, &NfmSync::ctcssModeChanged, this,
                        qOverload<int, NfmSync::CtcssTone>(&SettingsControlKT9::onCtcssMode));
        CHECKED_CONNECT(nfm, &NfmSync::burstToneFreqChanged, this,
                        qOverload<int, int>(&SettingsControlKT9::onBurstToneFreq));
        CHECKED_CONNECT(nfm, &NfmSync::burstToneTimeoutChanged, this,
                        qOverload<int, int>(&SettingsControlKT9::onBurstToneTimeout));
        CHECKED_CONNECT(nfm, &NfmSync::rptrShiftChanged, this,
                        qOverload<int, int>(&SettingsControlKT9::onRptrShift));
        CHECKED_CONNECT(nfm, &NfmSync::ctcssRxIdChanged, this,
                        qOverload<int, int>(&SettingsControlKT9::onCtcssRxId));
        CHECKED_CONNECT(nfm, &NfmSync::ctcssTxIdChanged, this,
                        qOverload<int, int>(&SettingsControlKT9::onCtcssTxId));
        CHECKED_CONNECT(nfm, &NfmSync::ctcssLevelChanged, this,
                        qOverload<int, int>(&SettingsControlKT9::onCtcssLevel));
        place(ModulationOptions, page);
    }
    // 11: frequency entry.
    m_numPad = new NumPadKT9(this);
    place(FrequencyEntry, m_numPad);
    // 13: memory channels (the window hands its panel in).
    m_memoryPage = new QWidget(this);
    new QVBoxLayout(m_memoryPage);
    place(Memory, m_memoryPage);
    // 14: profiles (the table lives on the central widget; the knob walks it).
    {
        auto* page = new QWidget(this);
        auto* box = new QVBoxLayout(page);
        box->addWidget(new QLabel(tr("Profiles"), page));
        place(Profiles, page);
    }
}

// Makes one frame per name and fills m_focus[page]. The button id, slider index, frame index and
// grid row of an item are the same number, and the focus and slider methods depend on that. names
// and ranges must be equally long, and a page may be built only once because the lists are
// appended to.
QWidget* SettingsControlKT9::buildFocusPage(int page, const QStringList& names,
                                            const QList<QPair<int, int>>& ranges,
                                            QList<QLabel*>* labels)
{
    auto* content = new QWidget(this);
    auto* grid = new QGridLayout(content);
    FocusPage& f = m_focus[page];
    f.group = new QButtonGroup(content);
    f.group->setExclusive(false); // "nothing focused" is a state of its own
    for (int i = 0; i < names.size(); ++i) {
        auto* frame = new QFrame(content);
        frame->setStyleSheet(focusFrameNone);
        auto* row = new QHBoxLayout(frame);
        auto* button = checkButton(names[i], frame);
        auto* s = new QSlider(Qt::Horizontal, frame);
        s->setRange(ranges[i].first, ranges[i].second);
        auto* label = new QLabel(QString::number(s->value()), frame);
        row->addWidget(button);
        row->addWidget(s);
        row->addWidget(label);
        grid->addWidget(frame, i, 0, 1, 3);
        f.group->addButton(button, i);
        f.sliders.append(s);
        f.frames.append(frame);
        if (labels)
            labels->append(label);
        // A click has already toggled the button, so clicking the focused item unchecks it;
        // paintFocus checks it again and clears the others.
        CHECKED_CONNECT(button, &QPushButton::clicked, this, [this, page, i] {
            paintFocus(page, i);
        });
    }
    return content;
}

// Null stands for a page without focusable items, and for an index out of range such as the -1 of
// an empty stack.
const SettingsControlKT9::FocusPage* SettingsControlKT9::focusPage(int page) const
{
    return page >= 0 && page < PageCount && m_focus[page].group ? &m_focus[page] : nullptr;
}

// The focus is read back from the checked button. -1 means that nothing is focused or that the
// page has no focusable items.
int SettingsControlKT9::focusedItem() const
{
    const FocusPage* f = focusPage(currentIndex());
    if (!f)
        return -1;
    for (QAbstractButton* b : f->group->buttons())
        if (b->isChecked())
            return f->group->id(b);
    return -1;
}

// Keeps checked buttons and frame colours in step. An item that matches no id, such as -1, clears
// the page. The page must come from buildFocusPage, because the group is used without a check.
// setChecked does not fire clicked, so this does not call itself again.
void SettingsControlKT9::paintFocus(int page, int item)
{
    FocusPage& f = m_focus[page];
    for (QAbstractButton* b : f.group->buttons())
        b->setChecked(f.group->id(b) == item);
    for (int i = 0; i < f.frames.size(); ++i)
        f.frames[i]->setStyleSheet(i == item ? focusStyle(page, i) : focusFrameNone);
}

// Moves the selection of the current page by one place per call: a table row in Memory, a signal
// to the outside in Profiles, the focused item elsewhere. Only the sign of direction counts, not
// its size.
void SettingsControlKT9::switchFocus(int direction)
{
    const int page = currentIndex();
    if (page == Memory) {
        if (!m_memory)
            return;
        QTableWidget* table = m_memory->table();
        const int rows = table->rowCount();
        if (rows == 0)
            return;
        const int row = table->currentRow();
        // The rows do not wrap: in a table of 10, a step forward from row 9 stays on 9. With no
        // current row, either direction picks row 0.
        const int next = row < 0 ? 0 : std::clamp(row + (direction > 0 ? 1 : -1), 0, rows - 1);
        table->selectRow(next);
        return;
    }
    if (page == Profiles) {
        if (direction > 0)
            emit nextProfileSelected();
        else
            emit prevProfileSelected();
        return;
    }
    const FocusPage* f = focusPage(page);
    if (!f || f->frames.isEmpty())
        return;
    const int count = f->frames.size();
    const int current = focusedItem();
    int next;
    // Items do wrap, and no focus (-1) enters at the near end: of 4 items, forward goes from 3 or
    // -1 to 0, and backward from 0 or -1 to 3.
    if (direction > 0)
        next = current < 0 || current + 1 >= count ? 0 : current + 1;
    else
        next = current <= 0 ? count - 1 : current - 1;
    paintFocus(page, next);
}

// Here the size of direction counts: on DspOptions a value of 2 moves the slider by 2 * 5 = 10,
// which is 0.10 on the spin box. The slider stops at its own limits. Without a focused item
// nothing moves, except on the tuner page, whose single slider needs no focus.
void SettingsControlKT9::changeValue(int direction)
{
    const int page = currentIndex();
    if (page == Tuner) {
        m_tunerSlider->setValue(m_tunerSlider->value() + 2 * direction);
        return;
    }
    const int item = focusedItem();
    const int step = valueStep(page, item);
    if (item < 0 || step == 0)
        return;
    QSlider* s = m_focus[page].sliders.value(item);
    if (s)
        s->setValue(s->value() + step * direction);
}

void SettingsControlKT9::resetFocus()
{
    const int page = currentIndex();
    const FocusPage* f = focusPage(page);
    if (!f || f->frames.isEmpty())
        return;
    paintFocus(page, 0);
}

// Index 1 moves the focus, index 3 changes the value. One hold-off is shared by all indexes, so a
// step of one can hold back a step of another. Dropped steps do not restart it, so a continuous
// turn still gets steps through.
void SettingsControlKT9::setMultiStep(uint index, int value)
{
    const qint64 now = vtr::currentClock().monotonicMs();
    // Without the flag, the first step would be compared with a time that no step has set, and
    // could be dropped.
    if (m_multiStepSeen && now - m_lastMultiStepMs < multiStepHoldOffMs)
        return;
    m_multiStepSeen = true;
    m_lastMultiStepMs = now;
    if (index == 1)
        switchFocus(value);
    else if (index == 3)
        changeValue(value);
}

void SettingsControlKT9::setMemoryPanel(MemoryPanel* panel)
{
    m_memory = panel;
    if (panel)
        m_memoryPage->layout()->addWidget(panel);
}

// Reports the actual visibility, so it has to run after the show or hide it is meant to announce,
// as in closeSettings.
void SettingsControlKT9::tellKnob()
{
    KnobControl::instance()->setShowSettings(isVisible());
}

// Values for the receiver that is not on show are dropped, not stored: changedMixerRx reads them
// from the manager when that receiver is picked. Channel 1 maps to slider 2 here, and to slider 3
// in setBalanceChanged.
void SettingsControlKT9::setVolumeChanged(uint tranceiver, uint channel, double value)
{
    if (int(tranceiver) == m_mixerRx && channel <= 1)
        m_focus[Mixer].sliders[int(channel) * 2]->setValue(int(std::lround(value)));
}

void SettingsControlKT9::setBalanceChanged(uint tranceiver, uint channel, double value)
{
    if (int(tranceiver) == m_mixerRx && channel <= 1)
        m_focus[Mixer].sliders[int(channel) * 2 + 1]->setValue(int(std::lround(value)));
}

void SettingsControlKT9::postInit()
{
    if (!m_manager)
        return;
    setWideFilter(m_manager->wideFilter());
    setWideFilterAuto(m_manager->wideFilterAuto());
    setVhfLna(m_manager->vhfLna());
    setExternalReference(m_manager->externalReference());
    setDisableAudio(m_manager->disableAudio());
}

void SettingsControlKT9::closeSettings()
{
    hide();
    tellKnob();
}

// Shows the value on the item's own button, so VOL A turns into, say, -20 dB. The slider is found
// through sender(), so a call with no sender ends at the index check.
void SettingsControlKT9::mixerValueChanged(int value)
{
    auto* s = qobject_cast<QSlider*>(sender());
    const int item = m_focus[Mixer].sliders.indexOf(s);
    if (item < 0)
        return;
    QAbstractButton* b = m_focus[Mixer].group->button(item);
    b->setText(QString::number(value) + m_units.value(b));
}

// changedMixerRx removes both slots before calling this again, so no slider ends up connected
// twice.
void SettingsControlKT9::connectMixer()
{
    const QList<QSlider*>& s = m_focus[Mixer].sliders;
    for (int i = 0; i < 4; ++i) {
        if (i % 2 == 0)
            CHECKED_CONNECT(s[i], &QSlider::valueChanged, this, &SettingsControlKT9::changedVolume);
        else
            CHECKED_CONNECT(s[i], &QSlider::valueChanged, this,
                            &SettingsControlKT9::changedBalance);
    }
}

// Switches the four shared sliders to the other receiver. The writing slots are cut while the new
// values are loaded, since m_mixerRx already names the new receiver: a stored volume of -12.6 is
// shown as -13, and with the slots in place that rounded value would be written back over it.
void SettingsControlKT9::changedMixerRx(int index)
{
    if (index < 0 || index > 1)
        return;
    m_mixerRx = index;
    const QList<QSlider*>& s = m_focus[Mixer].sliders;
    for (QSlider* slider : s) {
        QObject::disconnect(slider, &QSlider::valueChanged, this,
                            &SettingsControlKT9::changedVolume);
        QObject::disconnect(slider, &QSlider::valueChanged, this,
                            &SettingsControlKT9::changedBalance);
    }
    if (m_manager) {
        for (uint ch = 0; ch < 2; ++ch) {
            s[int(ch) * 2]->setValue(int(std::lround(m_manager->volume(uint(index), ch))));
            s[int(ch) * 2 + 1]->setValue(int(std::lround(m_manager->balance(uint(index), ch))));
        }
    }
    connectMixer();
}

// item / 2 turns the slider number into the channel: 0 gives channel 0 and 2 gives 1; in
// changedBalance 1 gives 0 and 3 gives 1.
void SettingsControlKT9::changedVolume(int value)
{
    const int item = m_focus[Mixer].sliders.indexOf(qobject_cast<QSlider*>(sender()));
    if (item >= 0 && m_manager)
        m_manager->setVolume(uint(m_mixerRx), uint(item / 2), value);
}

void SettingsControlKT9::changedBalance(int value)
{
    const int item = m_focus[Mixer].sliders.indexOf(qobject_cast<QSlider*>(sender()));
    if (item >= 0 && m_manager)
        m_manager->setBalance(uint(m_mixerRx), uint(item / 2), value);
}

void SettingsControlKT9::changedMicGain(uint index, int value)
{
    if (index <= 3)
        m_focus[MicCw].sliders[int(index)]->setValue(value);
}

void SettingsControlKT9::changedMicId(int index)
{
    if (index >= 0)
        MicSync::instance()->setCurrentIndex(uint(index));
}

// Writes the value with its unit, such as 600 Hz for PITCH. Only the gains go on to MicSync, with
// the item number as the microphone index.
void SettingsControlKT9::changedMicCwParam(int value)
{
    const int item = m_focus[MicCw].sliders.indexOf(qobject_cast<QSlider*>(sender()));
    if (item < 0)
        return;
    m_micCwLabels[item]->setText(QString::number(value) + micCwUnits[item]);
    if (item <= 3)
        MicSync::instance()->setValue(uint(item), value);
}

void SettingsControlKT9::changedBreakInEnable(bool state) { m_breakIn->setChecked(state); }
void SettingsControlKT9::changedIambicEnable(bool state) { m_iambic->setChecked(state); }
void SettingsControlKT9::changedRevPaddleEnable(bool state) { m_revPaddle->setChecked(state); }
// From here to changedCwPause the numbers are places in the MicCw name list. A value outside a
// slider's range is held at its limit: a pitch of 200 shows as 300.
void SettingsControlKT9::changedBreakInInterval(int value) { micCwSlider(4)->setValue(value); }
void SettingsControlKT9::changedPitch(int value) { micCwSlider(5)->setValue(value); }
void SettingsControlKT9::changedCwRamp(int value) { micCwSlider(6)->setValue(value); }
void SettingsControlKT9::changedCwDash(int value) { micCwSlider(7)->setValue(value); }
void SettingsControlKT9::changedCwDot(int value) { micCwSlider(8)->setValue(value); }
void SettingsControlKT9::changedCwPause(int value) { micCwSlider(9)->setValue(value); }

void SettingsControlKT9::changedSampleRate(int index)
{
    if (!m_manager || index < 0)
        return;
    const uint wanted = std::min(uint(index), m_manager->sampleRateCount());
    if (wanted != m_manager->sampleRateIndex()) {
        m_manager->setSampleRateIndex(wanted);
        emit m_manager->sampleRateIndexChanged(wanted);
    }
}

void SettingsControlKT9::setWideFilter(bool state) { m_rxChecks[0]->setChecked(state); }
bool SettingsControlKT9::wideFilter() const { return m_rxChecks[0]->isChecked(); }
void SettingsControlKT9::setWideFilterAuto(bool state) { m_rxChecks[1]->setChecked(state); }
bool SettingsControlKT9::wideFilterAuto() const { return m_rxChecks[1]->isChecked(); }
void SettingsControlKT9::setVhfLna(bool state) { m_rxChecks[2]->setChecked(state); }
bool SettingsControlKT9::vhfLna() const { return m_rxChecks[2]->isChecked(); }
void SettingsControlKT9::setExternalReference(bool state) { m_rxChecks[3]->setChecked(state); }
bool SettingsControlKT9::externalReference() const { return m_rxChecks[3]->isChecked(); }
void SettingsControlKT9::setDisableAudio(bool state) { m_rxChecks[4]->setChecked(state); }
bool SettingsControlKT9::disableAudio() const { return m_rxChecks[4]->isChecked(); }

// There are four rate buttons, so an index above 3 has none; button() would return null for it.
void SettingsControlKT9::setSampleRateIndex(uint index)
{
    if (index <= 3)
        m_rates->button(int(index))->setChecked(true);
}

int SettingsControlKT9::sampleRateIndex() const
{
    return m_rates->checkedId();
}

void SettingsControlKT9::setCompLevel(double value)
{
    m_compSpin->setValue(value / 10.0);
}

void SettingsControlKT9::setCompLevel2(double value)
{
    if (m_manager)
        m_manager->setCompLevel(value * 10.0);
}

// Operator edits go to receiver 0 of the shared FM record.
void SettingsControlKT9::onBurstTone(bool state) { NfmSync::instance()->setBurstTone(0, state); }
void SettingsControlKT9::onRptr(bool state) { NfmSync::instance()->setRptr(0, state); }
void SettingsControlKT9::onCtcss(bool state) { NfmSync::instance()->setCtcss(0, state); }
void SettingsControlKT9::onCtcssMode(int mode)
{
    // The button id is used directly as the enum value, so the order RX/TX, RX, TX of the buttons
    // has to match CtcssTone.
    NfmSync::instance()->setCtcssMode(0, NfmSync::CtcssTone(mode));
}
void SettingsControlKT9::onBurstToneFreq(int value)
{
    NfmSync::instance()->setBurstToneFreq(0, value);
}
void SettingsControlKT9::onBurstToneTimeout(int value)
{
    NfmSync::instance()->setBurstToneTimeout(0, value);
}
void SettingsControlKT9::onRptrShift(int value) { NfmSync::instance()->setRptrShift(0, value); }
void SettingsControlKT9::onCtcssRxId(int index) { NfmSync::instance()->setCtcssRxId(0, index); }
void SettingsControlKT9::onCtcssTxId(int index) { NfmSync::instance()->setCtcssTxId(0, index); }
void SettingsControlKT9::onCtcssLevel(int value) { NfmSync::instance()->setCtcssLevel(0, value); }

// The shared record's changes, shown for receiver 0 only.
void SettingsControlKT9::onBurstTone(int receiver, bool state)
{
    if (receiver == 0)
        m_burstTone->setChecked(state);
}
void SettingsControlKT9::onRptr(int receiver, bool state)
{
    if (receiver == 0)
        m_rptr->setChecked(state);
}
void SettingsControlKT9::onCtcss(int receiver, bool state)
{
    if (receiver == 0)
        m_ctcss->setChecked(state);
}
void SettingsControlKT9::onCtcssMode(int receiver, NfmSync::CtcssTone mode)
{
    if (receiver != 0)
        return;
    // button() returns null for a mode without a button, and the display then stays as it was.
    // Checking a button does not fire idClicked, so nothing is sent back.
    if (QAbstractButton* b = m_ctcssMode->button(int(mode)))
        b->setChecked(true);
}
void SettingsControlKT9::onBurstToneFreq(int receiver, int value)
{
    if (receiver == 0)
        modulationSlider(0)->setValue(value);
}
void SettingsControlKT9::onRptrShift(int receiver, int value)
{
    if (receiver == 0)
        modulationSlider(1)->setValue(value);
}
void SettingsControlKT9::onCtcssRxId(int receiver, int index)
{
    if (receiver == 0)
        modulationSlider(2)->setValue(index);
}
void SettingsControlKT9::onCtcssTxId(int receiver, int index)
{
    if (receiver == 0)
        modulationSlider(3)->setValue(index);
}
void SettingsControlKT9::onBurstToneTimeout(int receiver, int value)
{
    if (receiver == 0)
        modulationSlider(4)->setValue(value);
}
void SettingsControlKT9::onCtcssLevel(int receiver, int value)
{
    if (receiver == 0)
        modulationSlider(5)->setValue(value);
}

// The int overloads take hundredths from the slider and only set the spin box; the double
// overloads below then pass the value on.
void SettingsControlKT9::onNb1Threshold(int value) { m_nb1Spin->setValue(value * 0.01); }
void SettingsControlKT9::onNb2Threshold(int value) { m_nb2Spin->setValue(value * 0.01); }

void SettingsControlKT9::onNb1Threshold(double value)
{
    // Rounding matters: 0.29 * 100.0 comes out just under 29, and cutting it to 28 would move the
    // slider, which would then set the spin box to 0.28.
    nb1Slider()->setValue(int(std::lround(value * 100.0)));
    if (m_manager)
        m_manager->setNb1Threshold(value);
}

void SettingsControlKT9::onNb2Threshold(double value)
{
    nb2Slider()->setValue(int(std::lround(value * 100.0)));
    if (m_manager)
        m_manager->setNb2Threshold(value);
}

void SettingsControlKT9::setNb1Threshold(double value)
{
    // NaN has to be caught first, as std::clamp hands it through. Other values are pulled into
    // range, so 0.0 becomes 0.01; the spin box then updates slider and manager.
    if (!std::isnan(value))
        m_nb1Spin->setValue(std::clamp(value, 0.01, 20.0));
}

void SettingsControlKT9::setNb2Threshold(double value)
{
    if (!std::isnan(value))
        m_nb2Spin->setValue(std::clamp(value, 0.01, 20.0));
}

// Emits the manager's own signal in place of a setter call, so whoever listens to the manager
// hears of the choice.
void SettingsControlKT9::setTunerMode(int index)
{
    if (m_manager)
        emit m_manager->tunerModeChanged(index);
}

void SettingsControlKT9::setTunerTune(bool state)
{
    if (m_manager)
        emit m_manager->tunerTuneChanged(state);
}

int SettingsControlKT9::tunerMode() const
{
    return m_tunerMode->checkedId();
}

void SettingsControlKT9::setTunerTuneFromManager(bool state)
{
    m_tunerTune->setChecked(state);
}

void SettingsControlKT9::setTunerModeFromManager(int index)
{
    // Only ids 0 to 2 have a button. Checking one does not fire idClicked, so setTunerMode does
    // not run and nothing goes back to the manager.
    if (index >= 0 && index <= 2)
        m_tunerMode->button(index)->setChecked(true);
}

void SettingsControlKT9::micIdChanged(uint, int index)
{
    // The first argument is not used. An index without a button, such as -1, leaves the old choice
    // standing; a valid one does not run changedMicId, which listens to clicks.
    if (QAbstractButton* b = m_micGroup->button(index))
        b->setChecked(true);
}

void SettingsControlKT9::onRxEqualizerValue(int value)
{
    const int band = m_focus[RxEqualizer].sliders.indexOf(qobject_cast<QSlider*>(sender()));
    // Slider number and button id agree, so band finds the button whose EQ name the value
    // replaces.
    if (band >= 0)
        m_focus[RxEqualizer].group->button(band)->setText(QString::number(value));
}
