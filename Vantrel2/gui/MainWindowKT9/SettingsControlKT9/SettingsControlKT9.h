/*
 * Declares a stack of settings pages whose sliders, button groups and boxes the rest of the window
 * reaches through plain accessors. Pages that take the knob are described by FocusPage records in
 * m_focus, indexed by page number, and the slider accessors look there by page and position. Knob
 * slots take a direction, and most other slots take a new value, either alone or together with the
 * receiver or transceiver it belongs to. Widgets are held as raw pointers that start null.
 */
#pragma once

#include "NfmSync.h"

#include <QList>
#include <QMap>
#include <QStackedWidget>

class DeviceManagerAbstract;
class MemoryPanel;
class NumPadKT9;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// The settings pane of the KT9-style window: a stack of pages edited with one knob. One knob
// function moves the focus between the items of the shown page, another changes the focused
// item's value.
class SettingsControlKT9 : public QStackedWidget
{
    Q_OBJECT
public:
    // The values are indexes into m_focus, so they must stay fixed and below PageCount. PageCount
    // is one more than the highest value and not the number of names: 3 and 12 are unnamed, so a
    // loop from 0 to 14 also meets numbers that stand for no page here.
    enum Page {
        Mixer = 0,
        RxEqualizer = 1,
        TxEqualizer = 2,
        Receiver = 4,
        Extra = 5,
        DspOptions = 6,
        MicCw = 7,
        VoxComp = 8,
        Tuner = 9,
        ModulationOptions = 10,
        FrequencyEntry = 11,
        Memory = 13,
        Profiles = 14,
        PageCount = 15
    };
    // Knob-step hold-off: setMultiStep acts at most once in this time.
    static constexpr qint64 multiStepHoldOffMs = 100;
    static constexpr int rxEqBands = 10;

    explicit SettingsControlKT9(DeviceManagerAbstract* manager, QWidget* parent = nullptr);

    // A focusable page's items: the focused item is the checked button of its group.
    struct FocusPage
    {
        // Null marks a record that has not been filled in, so test it before asking for the
        // checked button.
        QButtonGroup* group = nullptr;
        // Position is the item number used by the slider accessors, so inserting an item in the
        // middle shifts the meaning of each later index.
        QList<QSlider*> sliders;
        QList<QFrame*> frames;
    };
    // Gives a pointer, so test it for null before use. The record is read-only, but the widgets it
    // points to can still be changed through it.
    const FocusPage* focusPage(int page) const;
    // The outline of item 'item' of 'page' when it has the focus.
    static const QString& focusStyle(int page, int item);
    // The checked item of the shown focusable page; -1 when none.
    int focusedItem() const;

    NumPadKT9* numPad() const { return m_numPad; }
    // Places the memory channels on the memory page (not owned; the window keeps it).
    void setMemoryPanel(MemoryPanel* panel);
    MemoryPanel* memoryPanel() const { return m_memory; }
    // QList::value gives a null pointer for an index outside the list, so a bad band, or a page
    // with no sliders yet, yields null and no crash here. The same holds for the other indexed
    // accessors.
    QSlider* rxEqSlider(int band) const { return m_focus[RxEqualizer].sliders.value(band); }
    QSlider* mixerSlider(int index) const { return m_focus[Mixer].sliders.value(index); }
    int mixerRx() const { return m_mixerRx; }
    QDoubleSpinBox* nb1Spin() const { return m_nb1Spin; }
    QDoubleSpinBox* nb2Spin() const { return m_nb2Spin; }
    // Relies on item 0 of the DspOptions page being this slider and item 1 being the one for
    // nb2Slider. Reordering that page's items would swap the two without a compile error.
    QSlider* nb1Slider() const { return m_focus[DspOptions].sliders.value(0); }
    QSlider* nb2Slider() const { return m_focus[DspOptions].sliders.value(1); }
    QSlider* micCwSlider(int index) const { return m_focus[MicCw].sliders.value(index); }
    QLabel* micCwLabel(int index) const { return m_micCwLabels.value(index); }
    QButtonGroup* micGroup() const { return m_micGroup; }
    QSlider* tunerSlider() const { return m_tunerSlider; }
    QButtonGroup* tunerModeGroup() const { return m_tunerMode; }
    QPushButton* tunerTuneButton() const { return m_tunerTune; }
    QButtonGroup* sampleRateGroup() const { return m_rates; }
    QCheckBox* burstToneBox() const { return m_burstTone; }
    QCheckBox* rptrBox() const { return m_rptr; }
    QCheckBox* ctcssBox() const { return m_ctcss; }
    QButtonGroup* ctcssModeGroup() const { return m_ctcssMode; }
    QSlider* modulationSlider(int index) const
    {
        return m_focus[ModulationOptions].sliders.value(index);
    }

signals:
    // Neither profile signal carries an index, so the receiver has to know which profile is
    // current to find its neighbour.
    void nextProfileSelected();
    void prevProfileSelected();

public slots:
    void switchFocus(int direction);
    void changeValue(int direction);
    void resetFocus();
    void setMultiStep(uint index, int value);

    void setVolumeChanged(uint tranceiver, uint channel, double value);
    void setBalanceChanged(uint tranceiver, uint channel, double value);
    void postInit();
    void closeSettings();
    void mixerValueChanged(int value);
    void changedMixerRx(int index);
    void changedVolume(int value);
    void changedBalance(int value);
    void changedMicGain(uint index, int value);
    void changedMicId(int index);
    void changedMicCwParam(int value);
    void changedBreakInEnable(bool state);
    void changedIambicEnable(bool state);
    void changedRevPaddleEnable(bool state);
    void changedBreakInInterval(int value);
    void changedPitch(int value);
    void changedCwRamp(int value);
    void changedCwDash(int value);
    void changedCwDot(int value);
    void changedCwPause(int value);
    void changedSampleRate(int index);
    void setWideFilter(bool state);
    bool wideFilter() const;
    void setWideFilterAuto(bool state);
    bool wideFilterAuto() const;
    void setVhfLna(bool state);
    bool vhfLna() const;
    void setExternalReference(bool state);
    bool externalReference() const;
    void setDisableAudio(bool state);
    bool disableAudio() const;
    void setSampleRateIndex(uint index);
    int sampleRateIndex() const;
    void setCompLevel(double value);
    void setCompLevel2(double value);

    // Each name from here to onCtcssLevel exists twice, without and with a leading receiver
    // number. A connect by member pointer must therefore pick one with qOverload, or it will not
    // compile.
    void onBurstTone(bool state);
    void onRptr(bool state);
    void onCtcss(bool state);
    void onCtcssMode(int mode);
    void onBurstToneFreq(int value);
    void onBurstToneTimeout(int value);
    void onRptrShift(int value);
    void onCtcssRxId(int index);
    void onCtcssTxId(int index);
    void onCtcssLevel(int value);
    void onBurstTone(int receiver, bool state);
    void onRptr(int receiver, bool state);
    void onCtcss(int receiver, bool state);
    // The mode is an NfmSync::CtcssTone here but a plain int in the form without a receiver, so
    // passing a button id to this one needs a cast.
    void onCtcssMode(int receiver, NfmSync::CtcssTone mode);
    void onBurstToneFreq(int receiver, int value);
    void onBurstToneTimeout(int receiver, int value);
    void onRptrShift(int receiver, int value);
    void onCtcssRxId(int receiver, int index);
    void onCtcssTxId(int receiver, int index);
    void onCtcssLevel(int receiver, int value);

    // The int and double forms differ by argument type alone: a literal 5 picks this one and 5.0
    // the other. Keep the type right when calling them directly.
    void onNb1Threshold(int value);
    void onNb2Threshold(int value);
    void onNb1Threshold(double value);
    void onNb2Threshold(double value);
    void setNb1Threshold(double value);
    void setNb2Threshold(double value);
    void setTunerMode(int index);
    void setTunerTune(bool state);
    int tunerMode() const;
    void setTunerTuneFromManager(bool state);
    void setTunerModeFromManager(int index);
    void micIdChanged(uint tranceiver, int index);
    void onRxEqualizerValue(int value);

private:
    // Entry i of names and entry i of ranges describe the same item, so the two lists must be
    // equally long. The labels list is optional and null by default, so it needs a test before
    // anything is appended.
    QWidget* buildFocusPage(int page, const QStringList& names, const QList<QPair<int, int>>& ranges,
                            QList<QLabel*>* labels = nullptr);
    void paintFocus(int page, int item);
    void connectMixer();
    void tellKnob();

    DeviceManagerAbstract* m_manager;
    // One record for each number below PageCount, including the unnamed ones, whose group stays
    // null and whose lists stay empty unless something fills them.
    FocusPage m_focus[PageCount];
    QMap<QAbstractButton*, QString> m_units;
    QList<QLabel*> m_micCwLabels;
    QList<QLabel*> m_mixerLabels;
    NumPadKT9* m_numPad = nullptr;
    QWidget* m_memoryPage = nullptr;
    MemoryPanel* m_memory = nullptr;
    // The empty braces set all five pointers to null, so an entry can be tested before its box
    // exists.
    QCheckBox* m_rxChecks[5] = {};
    QButtonGroup* m_rates = nullptr;
    QButtonGroup* m_micGroup = nullptr;
    QButtonGroup* m_mixerRxGroup = nullptr;
    QCheckBox* m_breakIn = nullptr;
    QCheckBox* m_iambic = nullptr;
    QCheckBox* m_revPaddle = nullptr;
    QDoubleSpinBox* m_nb1Spin = nullptr;
    QDoubleSpinBox* m_nb2Spin = nullptr;
    QDoubleSpinBox* m_compSpin = nullptr;
    QSlider* m_tunerSlider = nullptr;
    QButtonGroup* m_tunerMode = nullptr;
    QPushButton* m_tunerTune = nullptr;
    QCheckBox* m_burstTone = nullptr;
    QCheckBox* m_rptr = nullptr;
    QCheckBox* m_ctcss = nullptr;
    QButtonGroup* m_ctcssMode = nullptr;
    int m_mixerRx = 0;
    qint64 m_lastMultiStepMs = 0;
    // Starts false next to a zero time, so that "no step yet" can be told apart from a step taken
    // at time zero.
    bool m_multiStepSeen = false;
};
