/*
 * Turns key presses and dial turns of the panel into calls on the command object, calls on the
 * manager, or signals of this object. init() fills two tables indexed by function number; the
 * assignment methods copy an entry out of them, and execute() and knob() look that copy up and run
 * it. Knob 0 bypasses the tables and goes to tune(), which picks its target from the mode flags.
 * Those flags, the current receiver and the step sizes are set through slots and read when an
 * event arrives, so a change applies from the next event on.
 */
#include "Velkor2Command.h"

#include "DeviceManagerAbstract.h"
#include "vtrCommand.h"

#include <spdlog/spdlog.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

Velkor2Command::Velkor2Command(
    DeviceManagerAbstract* manager_, std::shared_ptr<vtrCommand> command_)
    : QObject(nullptr), manager(manager_), command(std::move(command_))
{
    // Must come before the loops: assigning copies an entry out of the tables, and before init()
    // that copy would be an empty function.
    init();
    // Each key and dial starts on function 0, so both maps have an entry for the whole numbered
    // range and a turn or press before any assignment only logs a line.
    for (int b = 0; b < keyCount; ++b)
        setButtonFunction(b, 0);
    for (int d = 0; d < dialCount; ++d)
        setDialFunction(d, 0);
}

Velkor2Command::~Velkor2Command() = default;

// The position in each array is the function number the assignment methods take, so inserting or
// moving an entry changes the meaning of the numbers after it. An array with fewer entries than
// its declared size ends in null member pointers, which the loops would wrap like real ones, so
// arrays and counts in PanelFunctions must grow together.
void Velkor2Command::init()
{
    using Key = void (Velkor2Command::*)();
    // Index = key function number; entry 0 is "Unused".
    static constexpr std::array<Key, PanelFunctions::keyFunctionCount> keys{{
        nullptr,
        &Velkor2Command::onBandUp,
        &Velkor2Command::onBandDown,
        &Velkor2Command::onModeUp,
        &Velkor2Command::onModeDown,
        &Velkor2Command::onVolumeUp,
        &Velkor2Command::onVolumeDown,
        &Velkor2Command::onSwitchMute,
        &Velkor2Command::onSwitchBinaural,
        &Velkor2Command::onSwitchNoiseReduction,
        &Velkor2Command::onSwitchAutoNotch,
        &Velkor2Command::onSwitchNoiseBlanker1,
        &Velkor2Command::onSwitchNoiseBlanker2,
        &Velkor2Command::onFilterUp,
        &Velkor2Command::onFilterDown,
        &Velkor2Command::onSwitchSquelch,
        &Velkor2Command::onPowerAmplifier,
        &Velkor2Command::onAgcModeUp,
        &Velkor2Command::onAgcModeDown,
        &Velkor2Command::onPreampUp,
        &Velkor2Command::onPreampDown,
        &Velkor2Command::onStepUp,
        &Velkor2Command::onStepDown,
        &Velkor2Command::onPanoramaZoomUp,
        &Velkor2Command::onPanoramaZoomDown,
        &Velkor2Command::onSwitchTX,
        &Velkor2Command::onSwitchTune,
        &Velkor2Command::onSwitchFilterHF,
        &Velkor2Command::onSwitchPower,
        &Velkor2Command::onSwitchTuneMode,
        &Velkor2Command::onSwitchReceiver,
        &Velkor2Command::onSwitchSubRxTune,
        &Velkor2Command::onSwitchSubRX,
        &Velkor2Command::onSwitchRIT,
        &Velkor2Command::onResetRIT,
        &Velkor2Command::onSwitchTuneRitIF,
        &Velkor2Command::onSwitchXIT,
        &Velkor2Command::onResetXIT,
        &Velkor2Command::onSwitchSplit,
        &Velkor2Command::onSwitchVoicePlayTX,
        &Velkor2Command::onSwitchVoiceRecord,
        &Velkor2Command::onSwitchRxAnt,
        &Velkor2Command::onSwitchLock,
        &Velkor2Command::onSetVFOA2VFOB,
        &Velkor2Command::onSetVFOB2VFOA,
        &Velkor2Command::onSwapAB,
        &Velkor2Command::onSwitchAudioPeakFilter,
        &Velkor2Command::onVolumeModeDefault,
        &Velkor2Command::onVolumeModeOnlyReceiver1,
        &Velkor2Command::onVolumeModeOnlyReceiver2,
        &Velkor2Command::onVolumeModeRx1LeftRx2Right,
        &Velkor2Command::onVolumeModeRx1RightRx2Left,
        &Velkor2Command::onSwitchActiveReceiver,
        &Velkor2Command::onSwitchReceiver2,
        &Velkor2Command::onAudioMixerModeDefault,
        &Velkor2Command::onAudioMixerModeOnlyA,
        &Velkor2Command::onAudioMixerModeOnlyB,
        &Velkor2Command::onAudioMixerModeLeftARightB,
        &Velkor2Command::onAudioMixerModeRightALeftB,
        &Velkor2Command::onSwitchVox,
        &Velkor2Command::onSwitchNotchFilters,
        &Velkor2Command::onSwitchAdaptiveTune,
        &Velkor2Command::onSwitchFineTune,
    }};
    using Dial = void (Velkor2Command::*)(int);
    // Index = dial function number; entry 0 is "Unused".
    static constexpr std::array<Dial, PanelFunctions::dialFunctionCount> dials{{
        nullptr,
        &Velkor2Command::onMainVolume,
        &Velkor2Command::onMicrophoneGain,
        &Velkor2Command::onSquelchLevel,
        &Velkor2Command::onFilterLow,
        &Velkor2Command::onFilterHigh,
        &Velkor2Command::onFilterWidth,
        &Velkor2Command::onFilterShift,
        &Velkor2Command::onDrive,
        &Velkor2Command::onTuneOffset,
        &Velkor2Command::onReceiverAgcGain,
        &Velkor2Command::onCwSpeed,
        &Velkor2Command::onRitOffset,
        &Velkor2Command::onXitOffset,
    }};

    buttonFunctions[0] = [] { spdlog::debug("Velkor2Command: key function \"Unused\" pressed"); };
    // Starts at 1 because entry 0 is a null member pointer and has its own handler above. The
    // lambda holds its own copy of the member pointer and of this, so it still reaches this object
    // after being copied into buttonActions.
    for (std::size_t f = 1; f < keys.size(); ++f)
        buttonFunctions[f] = [this, key = keys[f]] { (this->*key)(); };
    dialFunctions[0] = [](int) {
        spdlog::debug("Velkor2Command: dial function \"Unused\" turned");
    };
    // Same wrapping as for the keys, with the detent count passed through: entry 1 ends in
    // onMainVolume(steps).
    for (std::size_t f = 1; f < dials.size(); ++f)
        dialFunctions[f] = [this, dial = dials[f]](int steps) { (this->*dial)(steps); };
}

// Assignment

void Velkor2Command::setButtonFunction(int button, int function)
{
    // Checked before either map is touched, so a throw leaves the old action and number in place.
    // It also makes the cast to an unsigned index below valid.
    if (!PanelFunctions::isKeyFunction(function))
        throw std::out_of_range("key function " + std::to_string(function) + " out of range");
    // Action and number are stored as a pair and must stay in step: execute() uses only the
    // action, buttonFunction() reports only the number.
    buttonActions[button] = buttonFunctions[std::size_t(function)];
    buttonAssignment[button] = function;
}

void Velkor2Command::setDialFunction(int dial, int function)
{
    if (!PanelFunctions::isDialFunction(function))
        throw std::out_of_range("dial function " + std::to_string(function) + " out of range");
    // Dials count from 0 here, while knob() receives ids from 1, so dial 0 is the one turned by
    // knob id 1.
    dialActions[dial] = dialFunctions[std::size_t(function)];
    dialAssignment[dial] = function;
}

int Velkor2Command::buttonFunction(int button) const
{
    // find() is used because operator[] would insert an entry and cannot be called on a const map.
    const auto it = buttonAssignment.find(button);
    return it == buttonAssignment.end() ? 0 : it->second;
}

int Velkor2Command::dialFunction(int dial) const
{
    const auto it = dialAssignment.find(dial);
    return it == dialAssignment.end() ? 0 : it->second;
}

// Events. A key or dial without a function (never assigned) does nothing.

void Velkor2Command::execute(int button, bool state)
{
    if (!state)
        return;
    // An unknown key number finds nothing and is ignored. The second test keeps an empty
    // std::function from being called, which would throw std::bad_function_call.
    const auto it = buttonActions.find(button);
    if (it != buttonActions.end() && it->second)
        it->second();
}

void Velkor2Command::knob(int id, int step)
{
    // The main dial has no entry in dialActions, so no assignment can change what it does.
    if (id == 0) {
        tune(step);
        return;
    }
    // Only ids 1 to 3 pass; the lookup subtracts 1, so id 3 runs the action of dial 2. Negative
    // ids end here too.
    if (id < 1 || id > dialCount)
        return;
    const auto it = dialActions.find(id - 1);
    if (it != dialActions.end() && it->second)
        it->second(step);
}

// Works in stages: fine mode reduces the detents, the flags choose the target, and then the count
// goes to the command object or, scaled, out through a signal of the manager. tuneIF is decided
// first, so enableVfoB matters only while the IF is not being tuned.
void Velkor2Command::tune(int step)
{
    int n = step;
    // Adaptive mode wins when both modes are set, and the detents then pass this stage unreduced.
    if (fine && !adaptive) {
        // One detent counts as a tenth of a step, so ten single detents in one direction make one
        // step, and turning back takes away from the sum.
        fineRemainder = float(double(fineRemainder) + step * 0.1);
        // The cast truncates toward zero, which treats both directions alike: 0.9 and -0.9 give 0,
        // 1.2 gives 1 and -1.2 gives -1.
        n = int(fineRemainder);
        // No whole step yet; the gathered fraction stays in fineRemainder for the next event.
        if (n == 0)
            return;
        // Gathering starts again from zero once a step goes out.
        fineRemainder = 0.0f;
    }

    // One copy serves the RIT, XIT and lock queries as well as the call, so they concern the same
    // receiver.
    const uint rx = currentReceiver;
    if (tuneIF) {
        // With the option set but RIT off for this receiver, the turn moves on to the later
        // branches and can end as plain IF tuning. RIT is tested first and takes the turn when
        // both options qualify. The RIT and XIT branches send n without adaptive scaling.
        if (ifAsRit && manager->rit(rx)) {
            command->panelRitFromIfValue(rx, 0, n);
        } else if (ifAsXit && manager->xit(rx)) {
            // With the lock on, the turn is dropped here and does not go on to the IF branches.
            if (!manager->lock(rx))
                command->panelXitFromIfValue(rx, 0, n);
        } else if (!adaptive) {
            command->panelIF(rx, n);
        } else {
            // The IF shares path A with VFO A, so both use the same speed object.
            emit manager->panelTuneIF(rx, adaptiveSteps(n, pathA, false));
        }
        // Keeps a turn meant for the IF from moving a VFO as well.
        return;
    }

    // Channel 0 is VFO A and channel 1 is VFO B. In adaptive mode each has its own path object and
    // its own way of measuring the turn.
    const uint channel = enableVfoB ? 1 : 0;
    if (!adaptive)
        command->panelVFO(rx, channel, n);
    else if (enableVfoB)
        emit manager->panelTuneVfo(rx, channel, adaptiveSteps(n, pathB, true));
    else
        emit manager->panelTuneVfo(rx, channel, adaptiveSteps(n, pathA, false));
}

// Only the size of the turn selects the multiplier, and the direction comes back through s. For s
// = -4 measured by detents, path.multiplier(4) is asked, and an answer of 3 would give -12.
int Velkor2Command::adaptiveSteps(int s, AdaptiveSpeed& path, bool measureByDetents)
{
    const int m = std::abs(s);
    const int x = measureByDetents ? m : AdaptiveSpeed::speedClass(m);
    return s * path.multiplier(x);
}

// Modes and steps

void Velkor2Command::onTuneIF(bool enable) { tuneIF = enable; }
// This and the XIT option below matter only while tuneIF is set, and tune() also asks the manager
// whether RIT or XIT is on.
void Velkor2Command::onTuneIFasRIT(bool enable) { ifAsRit = enable; }
void Velkor2Command::onTuneIFasXIT(bool enable) { ifAsXit = enable; }
void Velkor2Command::onEnableVFOB(bool enable) { enableVfoB = enable; }

void Velkor2Command::setCurrentReceiver(int index)
{
    // A negative index keeps the previous receiver; cast to uint, -1 would become 4294967295.
    if (index >= 0)
        currentReceiver = uint(index);
}

// The volume keys and the main volume dial share this step, so one setting changes both.
void Velkor2Command::setVolumeStep(int step) { volumeStep = step; }
void Velkor2Command::setMicGainStep(int step) { micGainStep = step; }
void Velkor2Command::setSquelchStep(int step) { squelchStep = step; }
void Velkor2Command::setFilterLowStep(int step) { filterLowStep = step; }
void Velkor2Command::setFilterHighStep(int step) { filterHighStep = step; }
void Velkor2Command::setFilterWidthStep(int step) { filterWidthStep = step; }
void Velkor2Command::setFilterShiftStep(int step) { filterShiftStep = step; }
void Velkor2Command::setDriveStep(int step) { driveStep = step; }
void Velkor2Command::setAgcStep(int step) { agcStep = step; }
// A fraction already in fineRemainder survives the switch and counts again when fine tuning
// resumes.
void Velkor2Command::setFine(bool enable) { fine = enable; }
void Velkor2Command::setAdaptive(bool enable) { adaptive = enable; }

// Key functions

void Velkor2Command::onBandUp() { command->panelBandUp(currentReceiver); }
// currentReceiver is read at the press, not at the assignment, so a key follows a change of
// receiver without being assigned again.
void Velkor2Command::onBandDown() { command->panelBandDown(currentReceiver); }
void Velkor2Command::onModeUp() { command->panelModeUp(currentReceiver); }
void Velkor2Command::onModeDown() { command->panelModeDown(currentReceiver); }
void Velkor2Command::onFilterUp() { command->panelFilterUp(currentReceiver); }
void Velkor2Command::onFilterDown() { command->panelFilterDown(currentReceiver); }
void Velkor2Command::onStepUp() { command->panelStepUp(currentReceiver); }
void Velkor2Command::onStepDown() { command->panelStepDown(currentReceiver); }
void Velkor2Command::onAgcModeUp() { command->panelAgcUp(currentReceiver); }
void Velkor2Command::onAgcModeDown() { command->panelAgcDown(currentReceiver); }
void Velkor2Command::onVolumeUp() { command->panelVolume(currentReceiver, volumeStep); }
// Uses the same slot as volume up with the sign turned: with volumeStep 3 the two keys send 3 and
// -3.
void Velkor2Command::onVolumeDown() { command->panelVolume(currentReceiver, -volumeStep); }
// The preamp calls carry no receiver, so currentReceiver has no influence on what is sent.
void Velkor2Command::onPreampUp() { command->panelPreampUp(); }
void Velkor2Command::onPreampDown() { command->panelPreampDown(); }
void Velkor2Command::onPanoramaZoomUp() { command->panelZoomUp(currentReceiver); }
void Velkor2Command::onPanoramaZoomDown() { command->panelZoomDown(currentReceiver); }
void Velkor2Command::onSwitchPower() { command->panelPowerChange(); }
void Velkor2Command::onSwitchMute() { command->panelMuteChange(currentReceiver); }
void Velkor2Command::onSwitchBinaural() { command->panelBinChange(currentReceiver); }
void Velkor2Command::onSwitchNoiseReduction() { command->panelNrChange(currentReceiver); }
void Velkor2Command::onSwitchAudioPeakFilter() { manager->onSwitchApf(currentReceiver); }
void Velkor2Command::onSwitchAutoNotch() { command->panelAnfChange(currentReceiver); }
void Velkor2Command::onSwitchNoiseBlanker1() { command->panelNb1Change(currentReceiver); }
void Velkor2Command::onSwitchNoiseBlanker2() { command->panelNb2Change(currentReceiver); }
void Velkor2Command::onSwitchNotchFilters() { manager->setSwitchNF(currentReceiver); }
void Velkor2Command::onSwitchSquelch() { command->panelSqlChange(currentReceiver); }
void Velkor2Command::onPowerAmplifier() { command->panelPaChange(currentReceiver); }
// Only requests the switch. tuneIF changes solely through onTuneIF(), so the key has no effect
// unless something connected to the signal answers.
void Velkor2Command::onSwitchTuneMode() { emit swapDdsIF(); }
void Velkor2Command::onSwitchReceiver() { emit switchReceiver(); }
void Velkor2Command::onSwitchSubRxTune() { emit switchChannel(); }
// MOX, tune, VFO B, RIT and XIT act as toggles in the program: the state and channel are not used.
void Velkor2Command::onSwitchSubRX() { command->panelEnableVFOB(currentReceiver, false); }
void Velkor2Command::onSwitchTX() { command->panelMox(currentReceiver, false); }
void Velkor2Command::onSwitchTune() { command->panelTone(currentReceiver, false); }
void Velkor2Command::onSwitchFilterHF() { command->panelWideFilter(); }
void Velkor2Command::onSwitchRIT() { command->panelRitEnable(currentReceiver, 0); }
void Velkor2Command::onSwitchXIT() { command->panelXitEnable(currentReceiver, 0); }
void Velkor2Command::onSwitchSplit() { command->panelSplitSw(currentReceiver); }
void Velkor2Command::onResetRIT() { command->panelRitReset(currentReceiver, 0); }
void Velkor2Command::onResetXIT() { command->panelXitReset(currentReceiver, 0); }
void Velkor2Command::onSwitchTuneRitIF() { emit switchTuneRitIF(); }
void Velkor2Command::onSwitchVoicePlayTX() { command->panelMoxVoicePlay(currentReceiver); }
void Velkor2Command::onSwitchVoiceRecord() { command->panelVoiceRec(currentReceiver); }
void Velkor2Command::onSwitchRxAnt() { command->panelRxAntSwitch(); }
void Velkor2Command::onSwitchLock()
{
    // setLock() takes the wanted state, so the toggle is made by reading and negating. tune()
    // consults the same lock before it sends an XIT change.
    manager->setLock(currentReceiver, !manager->lock(currentReceiver));
}
void Velkor2Command::onSetVFOA2VFOB() { manager->setVfoaToVfob(currentReceiver); }
void Velkor2Command::onSetVFOB2VFOA() { manager->setVfobToVfoa(currentReceiver); }
void Velkor2Command::onSwapAB() { manager->setVfoaSwapVfob(currentReceiver); }
// These modes, 0 to 4, are set without a receiver, whereas setMixerVfoMode() sends its own 0 to 4
// together with the current receiver.
void Velkor2Command::onVolumeModeDefault() { manager->setMixerMode(0); }
void Velkor2Command::onVolumeModeOnlyReceiver1() { manager->setMixerMode(1); }
void Velkor2Command::onVolumeModeOnlyReceiver2() { manager->setMixerMode(2); }
void Velkor2Command::onVolumeModeRx1LeftRx2Right() { manager->setMixerMode(3); }
void Velkor2Command::onVolumeModeRx1RightRx2Left() { manager->setMixerMode(4); }

// The page moves to the next receiver before the emission returns; then only it stays audible.
void Velkor2Command::onSwitchActiveReceiver()
{
    // Needs a direct connection: currentReceiver changes only in setCurrentReceiver(), and with a
    // queued one the loop would still see the old receiver.
    emit switchReceiver();
    // With two receivers and the page now on index 1, receiver 0 is muted and receiver 1 unmuted,
    // whatever their earlier mute states.
    for (uint i = 0; i < manager->tranceivers(); ++i)
        manager->setMute(i, i != currentReceiver);
}

void Velkor2Command::onSwitchReceiver2() { manager->setSwitchRx2Enable(); }
void Velkor2Command::setMixerVfoMode(int mode) { manager->setMixerVfoMode(currentReceiver, mode); }
void Velkor2Command::onAudioMixerModeDefault() { setMixerVfoMode(0); }
void Velkor2Command::onAudioMixerModeOnlyA() { setMixerVfoMode(1); }
void Velkor2Command::onAudioMixerModeOnlyB() { setMixerVfoMode(2); }
void Velkor2Command::onAudioMixerModeLeftARightB() { setMixerVfoMode(3); }
void Velkor2Command::onAudioMixerModeRightALeftB() { setMixerVfoMode(4); }
void Velkor2Command::onSwitchVox()
{
    // Toggled like the lock, by writing back the negated state.
    manager->setVox(currentReceiver, !manager->vox(currentReceiver));
}
// The adaptive and fine flags are not touched by these two keys; they follow through setAdaptive()
// and setFine().
void Velkor2Command::onSwitchAdaptiveTune() { emit switchAdaptiveTune(); }
void Velkor2Command::onSwitchFineTune() { emit switchFineTune(); }

// Dial functions: the detent count arrives unchanged.

void Velkor2Command::onMainVolume(int steps)
{
    // Changes the manager's main volume, while the volume keys address one receiver. Both factors
    // are widened before the product, so it cannot overflow an int.
    double v = manager->mainVolume() + double(steps) * double(volumeStep);
    // Holds the result between -60 and 0: from -2, five detents of 1 give 3, cut to 0; from -58,
    // five detents back give -63, raised to -60.
    if (v > 0.0)
        v = 0.0;
    else if (v <= -60.0)
        v = -60.0;
    manager->setMainVolume(v);
}

void Velkor2Command::onMicrophoneGain(int steps)
{
    // The product keeps the direction of the turn: with a step of 2, three detents back send -6.
    command->panelMicGain(currentReceiver, steps * micGainStep);
}
void Velkor2Command::onSquelchLevel(int steps)
{
    command->panelSql(currentReceiver, steps * squelchStep);
}
void Velkor2Command::onFilterLow(int steps)
{
    // With the initial step of 50, two detents forward send 100. Low, high, width and shift each
    // have their own step, and none is limited here.
    command->panelFilterLow(currentReceiver, steps * filterLowStep);
}
void Velkor2Command::onFilterHigh(int steps)
{
    command->panelFilterHigh(currentReceiver, steps * filterHighStep);
}
void Velkor2Command::onFilterWidth(int steps)
{
    command->panelFilterWidth(currentReceiver, steps * filterWidthStep);
}
void Velkor2Command::onFilterShift(int steps)
{
    command->panelFilterShift(currentReceiver, steps * filterShiftStep);
}
void Velkor2Command::onDrive(int steps) { command->panelDrive(currentReceiver, steps * driveStep); }
void Velkor2Command::onTuneOffset(int)
{
    spdlog::debug("Velkor2Command: dial function \"IF\" turned");
}
void Velkor2Command::onReceiverAgcGain(int steps)
{
    command->panelRF(currentReceiver, steps * agcStep);
}
// CW speed, RIT and XIT have no step setting, so three detents are sent as 3.
void Velkor2Command::onCwSpeed(int steps) { command->panelCwSpeed(currentReceiver, steps); }
// Sent without asking the manager whether RIT is on, unlike the RIT branch in tune().
void Velkor2Command::onRitOffset(int steps) { command->panelRitValue(currentReceiver, 0, steps); }
void Velkor2Command::onXitOffset(int steps) { command->panelXitValue(currentReceiver, 0, steps); }
