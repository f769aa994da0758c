#pragma once

#include "AdaptiveSpeed.h"
#include "PanelFunctions.h"

#include <QObject>

#include <array>
#include <functional>
#include <map>
#include <memory>

class DeviceManagerAbstract;
class vtrCommand;

// What an event of the second control panel does. Each of its keys carries one of the key
// functions and each of its three assignable dials one of the dial functions (PanelFunctions);
// the main dial (knob id 0) always tunes: a VFO or the IF, in normal, fine or adaptive mode.
// A function calls a panel slot of the command object, calls the manager, or emits one of this
// object's signals, which the page answers by flipping one of its option controls.
class Velkor2Command : public QObject
{
    Q_OBJECT

public:
    // The keys the page numbers, 0 to 17, and the assignable dials, 0 to 2 (knob ids 1 to 3).
    static constexpr int keyCount = 18;
    static constexpr int dialCount = 3;

    // 'manager' is not owned and must outlive this object.
    Velkor2Command(DeviceManagerAbstract* manager, std::shared_ptr<vtrCommand> command);
    ~Velkor2Command() override;

    // Throw std::out_of_range for a function outside its table; the assignment then stays.
    void setButtonFunction(int button, int function);
    void setDialFunction(int dial, int function);
    // The stored function index; 0 when none was stored.
    int buttonFunction(int button) const;
    int dialFunction(int dial) const;

signals:
    void swapDdsIF();
    void switchReceiver();
    void switchChannel();
    void switchTuneRitIF();
    void switchAdaptiveTune();
    void switchFineTune();

public slots:
    // A key press (state true) runs its function; a release does nothing.
    void execute(int button, bool state);
    // A dial turned by 'step' detents: id 0 the main dial, 1 to 3 the assignable dials.
    void knob(int id, int step);
    void onTuneIF(bool enable);
    void onTuneIFasRIT(bool enable);
    void onTuneIFasXIT(bool enable);
    void onEnableVFOB(bool enable);
    void setCurrentReceiver(int index);
    void setVolumeStep(int step);
    void setMicGainStep(int step);
    void setSquelchStep(int step);
    void setFilterLowStep(int step);
    void setFilterHighStep(int step);
    void setFilterWidthStep(int step);
    void setFilterShiftStep(int step);
    void setDriveStep(int step);
    void setAgcStep(int step);
    void setFine(bool enable);
    void setAdaptive(bool enable);

private slots:
    void onBandUp();
    void onBandDown();
    void onModeUp();
    void onModeDown();
    void onFilterUp();
    void onFilterDown();
    void onStepUp();
    void onStepDown();
    void onAgcModeUp();
    void onAgcModeDown();
    void onVolumeUp();
    void onVolumeDown();
    void onPreampUp();
    void onPreampDown();
    void onPanoramaZoomUp();
    void onPanoramaZoomDown();
    void onSwitchPower();
    void onSwitchMute();
    void onSwitchBinaural();
    void onSwitchNoiseReduction();
    void onSwitchAudioPeakFilter();
    void onSwitchAutoNotch();
    void onSwitchNoiseBlanker1();
    void onSwitchNoiseBlanker2();
    void onSwitchNotchFilters();
    void onSwitchSquelch();
    void onPowerAmplifier();
    void onSwitchTuneMode();
    void onSwitchReceiver();
    void onSwitchSubRxTune();
    void onSwitchSubRX();
    void onSwitchTX();
    void onSwitchTune();
    void onSwitchFilterHF();
    void onSwitchRIT();
    void onSwitchXIT();
    void onSwitchSplit();
    void onResetRIT();
    void onResetXIT();
    void onSwitchTuneRitIF();
    void onSwitchVoicePlayTX();
    void onSwitchVoiceRecord();
    void onSwitchRxAnt();
    void onSwitchLock();
    void onSetVFOA2VFOB();
    void onSetVFOB2VFOA();
    void onSwapAB();
    void onVolumeModeDefault();
    void onVolumeModeOnlyReceiver1();
    void onVolumeModeOnlyReceiver2();
    void onVolumeModeRx1LeftRx2Right();
    void onVolumeModeRx1RightRx2Left();
    void onSwitchActiveReceiver();
    void onSwitchReceiver2();
    void onAudioMixerModeDefault();
    void onAudioMixerModeOnlyA();
    void onAudioMixerModeOnlyB();
    void onAudioMixerModeLeftARightB();
    void onAudioMixerModeRightALeftB();
    void onSwitchVox();
    void onSwitchAdaptiveTune();
    void onSwitchFineTune();
    void onMainVolume(int steps);
    void onMicrophoneGain(int steps);
    void onSquelchLevel(int steps);
    void onFilterLow(int steps);
    void onFilterHigh(int steps);
    void onFilterWidth(int steps);
    void onFilterShift(int steps);
    void onDrive(int steps);
    void onTuneOffset(int steps);
    void onReceiverAgcGain(int steps);
    void onCwSpeed(int steps);
    void onRitOffset(int steps);
    void onXitOffset(int steps);

private:
    using ButtonAction = std::function<void()>;
    using DialAction = std::function<void(int)>;

    void init();
    void tune(int step);
    // The detent count s scaled by the path's adaptive multiplier; path B measures by detents,
    // path A by the speed class.
    int adaptiveSteps(int s, AdaptiveSpeed& path, bool measureByDetents);
    void setMixerVfoMode(int mode);

    DeviceManagerAbstract* manager;
    std::shared_ptr<vtrCommand> command;
    std::map<int, int> buttonAssignment;
    std::map<int, int> dialAssignment;
    std::map<int, ButtonAction> buttonActions;
    std::map<int, DialAction> dialActions;
    std::array<ButtonAction, PanelFunctions::keyFunctionCount> buttonFunctions;
    std::array<DialAction, PanelFunctions::dialFunctionCount> dialFunctions;
    // Path A tunes VFO A and the IF, path B VFO B.
    AdaptiveSpeed pathA;
    AdaptiveSpeed pathB;
    uint currentReceiver = 0;
    int volumeStep = 1;
    int micGainStep = 1;
    int squelchStep = 1;
    int filterLowStep = 50;
    int filterHighStep = 50;
    int filterWidthStep = 50;
    int filterShiftStep = 50;
    int driveStep = 1;
    int agcStep = 1;
    float fineRemainder = 0.0f;
    bool tuneIF = false;
    bool ifAsRit = false;
    bool ifAsXit = false;
    bool enableVfoB = false;
    bool fine = false;
    bool adaptive = false;
};
