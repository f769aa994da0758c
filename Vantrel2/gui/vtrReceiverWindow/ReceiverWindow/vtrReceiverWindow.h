/*
 * Ties one transceiver's controls, displays and stored settings together. Changes come in from the
 * window's own widgets, from CAT or panel command objects, from the manager and from a settings
 * file, through separate families of slots that work on the same widgets and member state. Slots
 * that carry a transceiver index compare it with the window's own, so several windows can be
 * connected to one sender. The private apply functions take the new value with flags or a source
 * that tell where the change began. Per-band and per-mode tables are filled once the radio's
 * capabilities are known, so code that indexes them depends on that step. Deferred steps run on
 * static delays, and their order rests on those numbers.
 */
#pragma once

#include "BandStackParam.h"
#include "QuickProfile.h"
#include "CwParam.h"
#include "MixerControl.h"
#include "Modulation.h"
#include "NfmSync.h"
#include "Station.h"
#include "DeviceFunctionsAbstract.h"

#include <QElapsedTimer>
#include <QList>
#include <QMetaObject>
#include <QPair>
#include <QTimer>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>

// Forward declarations are enough for pointers to these types. Several are held in std::unique_ptr
// below, and deleting through it needs the full type, so the window's constructor and destructor
// must be defined where the real headers are included.
class BandStack;
class BandWidget;
class CtcssControl;
class Equalizer;
class ExtMeter;
class FiltersWidgets;
class Manager;
class ManagerLoader;
class MediatorDRM;
class MediatorDSP;
class MediatorMicrophone;
class MediatorNFM;
class MediatorRemote;
class MediatorWFM;
class MicrophoneControl;
class ModulationWidget;
class Panorama;
class SMeter;
class Scale;
class Transmitter;
class TrxControlViewMediator;
class VtrSlider;
class sqlControl;
class vtrCommand;
class vtrOptions;
class vtrVolumeControl;
class AntSwControlInd;
class NumPad;
class QAbstractButton;
class QSettings;
class QButtonGroup;
class QCheckBox;
class QDockWidget;
class QDoubleSpinBox;
class QSpinBox;
class QWidgetAction;
class RadioNotchFilterWidget;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QMainWindow;
class QMenu;
class QPushButton;
class QResizeEvent;
class QSpacerItem;
class VtrDockWidget;
class recIndicator;

// Holder of the settings stack of one receiver window; filled by the settings code.
class SettingsStack : public QObject
{
    Q_OBJECT
public:
    // The window holds its stack in a unique_ptr. Passing that window as parent as well would
    // still delete it once: members are destroyed before the QObject base deletes its children,
    // and a deleted child takes itself off its parent's list.
    explicit SettingsStack(QObject* parent = nullptr) : QObject(parent) {}
};

// The RPX keyword of a modulation number ("am" for any number outside the list), and back
// (case ignored; "am" and any unknown text give 0).
QString modulationToName(int mode);
// The pair is no exact round trip. A number outside the list, say -1, becomes "am", and "am" reads
// back as 0, so an unknown mode turns into mode 0. A result of 0 also doesn't tell whether the
// text was known.
int modulationFromName(const QString& name);

// The repeater state: the live record and the copy read back from the settings.
struct RptrState
{
    bool pushed = false;
    // 1800000.0 Hz is 1.8 MHz, the value a fresh record carries until a real frequency is stored
    // in it.
    double vfoBFreq = 1800000.0; // Hz
    bool subRx = false;
    bool txOnVfoA = false;
};

// The window of one transceiver: its receive and transmit controls, panorama, meters and docks.
// Slots whose first argument is a transceiver index act only when it equals the window's own.
class vtrReceiverWindow : public QWidget
{
    Q_OBJECT
public:
    // The pointers are kept without ownership, so the objects behind them must live as long as the
    // window uses them. The device functions can be handed over again later through reinitGui();
    // the transceiver index is what the indexed slots are compared with.
    vtrReceiverWindow(DeviceFunctionsAbstract* functions, vtrCommand* command, vtrOptions* options,
                      ManagerLoader* managerLoader, unsigned int trx, QWidget* parent = nullptr);
    // Must stay defined in a source file. An inline or defaulted body here would make the compiler
    // delete the unique_ptr members while their types are still only forward declared.
    ~vtrReceiverWindow() override;

    uint transceiver() const { return trx; }

    // Applies a transmit availability; acts only for a remote device.
    void updateTxAvailability(bool available);
    void retranslateRfLabel();

    // The command objects of the CAT and panel loaders; the window follows only the last one set
    // (null: none).
    void setCatCmd(vtrCommand* command);
    // Shares the "last one set" rule with setCatCmd(), so the order of the two calls decides which
    // object is followed. Passing null here also counts as a call and ends the following of an
    // earlier object.
    void setVelkorCmd(vtrCommand* command);

    // Opens the virtual audio cable the settings read before the window was on screen switched
    // on; its main window calls it once it is shown, so a cable that cannot open is told over it.
    void openStoredVac();

protected:
    // Qt calls this on each size change, and also before the widget is first shown, so the body
    // can run early in the window's life.
    void resizeEvent(QResizeEvent* event) override;

private:
    void initGui();
    void wireMediators();
    void connectWidgets();
    // vtrReceiverWindowWiring.cpp: the rest of the widget wiring, the shared objects, the RPX state
    // and the line-out channel.
    void connectMoreWidgets();
    void connectExternal();
    void bindRpxState();
    void connectLineOut();
    void onForceToRx(const QString& status);
    // The frequency is a double in Hz, while receiver and channel are both uint: swapping these
    // two compiles without complaint.
    void followCatVfo(uint receiver, uint channel, double hz);
    QPushButton* makeButton(const QString& name, const QString& text, bool checkable);
    QLabel* makeLabel(const QString& name, const QString& text);
    VtrSlider* makeSlider(const QString& name, int min, int max, int value);

signals:
    // The type has to be written SDR::CwParam here. Inside this class the bare name CwParam finds
    // the signal declared further down, not the type. Text-based connections must spell the
    // argument the same way as well.
    void cwParamChanged(SDR::CwParam);
    void cwWarningChanged(uint rx);
    void preampChanged(int);
    void changedSkimmerFreq(uint receiver, double freq);
    void changedQsy(uint receiver, double freq);
    void addToMem(uint receiver);
    void moxLockChanged(uint transceiver, bool);
    void tunLockChanged(uint transceiver, bool);
    void modulationChanged(uint rx, Modulation);
    void valueDrive(int);
    void valueMic(uint id, int value);
    void enableTxEq(uint id, bool state);
    // The whole list of values travels with the id of the set it belongs to. QList is implicitly
    // shared, so passing it by value copies no elements until someone changes the list.
    void valueTxEq(uint id, QList<int> values);
    void CwSpeed(int value);
    void CwBreakInEnable(bool state);
    void CwBreakInValue(int value);
    void CwPitch(int value);
    void CwWidth(int value);
    void CwRamp(int value);
    // Five int and three bool arguments follow the index, and int and bool convert into each other
    // silently. Two swapped arguments therefore compile; check the order here against the emitting
    // and the receiving side when it changes.
    void CwParam(uint tranceiver, int speed, bool breakInEnable, int breaInInterval, int pitch, int width, int ramp, bool iambic, bool reversPaddle);
    // Carries a relative step, not a level, so a receiver has to add it to its present volume and
    // do its own limiting at the ends of the range.
    void addMainVolume(int step);
    void activateWindowChanged(bool state);
    void sClose();
    void changedZone(int value);
    void currentVfoChanged(uint receiver, uint channel, double freq);
    void subRxEnabledChanged(uint receiver, bool state);
    void changedBandFilter(uint receiver, double low, double high);

public slots:
    void setCwParam(SDR::CwParam param);
    void onNfAdd(uint transcever);
    void onNfRemove(uint transcever);
    void onNfSwitch(uint transcever);
    // The parameter trx hides the member trx inside the body. A comparison must go through
    // isMine(trx) or this->trx; writing trx == trx would be true for whatever index comes in.
    void onTuneNF(uint trx, int step);
    void onWidthNF(uint trx, int step);
    void onSwitchApf();
    void setRxEnable(int index, bool enable);
    void setMemStations(QList<Station> list);
    void on4K(bool state);
    void restartPanorama();
    // Because of the default argument moc registers this slot in two forms, initStates(bool) and
    // initStates(). A text-based connection may name either one, but a pointer-to-member
    // connection from a signal without arguments does not compile and needs a lambda.
    void initStates(bool state = true);
    void setEiBiList(QList<Station> list);
    // The results come back through the two references, so this works as a direct call or direct
    // connection, not as a queued one. By the index rule of the class, a foreign receiver number
    // leaves f and m as they were; set them to known values first.
    void getParams(uint receiver, double& f, quint32& m);
    // Sets the frequency, pauses for paramsWaitMs and then sets the mode. Another call can arrive
    // during that pause, so calls are numbered in paramsCall and an overtaken one can notice that
    // it is no longer the newest.
    void setParams(uint receiver, double f, uint m);
    void setPreampId(int index);
    void retranslate();
    void setVfoFromBandScope(uint receiver, uint channel, double value);
    void updateBandStack();
    void popBandStack(BandStackParam param);
    void setBandStackId(int index);
    void setSyncDrives(bool state);
    void onShowTxProc();
    void onHideTxProc();

private slots:
    void onWfmStereo(uint receiver, bool state);
    void onSaveZoomForeEachBand(bool state);
    // The object argument names the sender of the change. Several windows can share drive values
    // per band and mode, and a window that knows the sender can tell its own change from
    // another's.
    void setDrive(QObject* object, uint band, uint mode, double value);
    void setTone(QObject* object, uint band, double value);
    void onAntRxString(QString str1, QString str2);
    void onAntTxString(QString str1, QString str2);
    void showExtSmeter(bool state);
    void changedSyncDrive(bool state);
    void onSavePerBand(bool state);
    void onUpdateControls();
    void onVisibleCwControls(bool state);
    void onLockControlsInTx(bool state);

public slots:
    void setVfoAFromNuPad(double value);
    void setVfoBFromNuPad(double value);
    void onAntSwUpdate();

private slots:
    void onMixerMode(MixerControl::MixerMode mode);
    void onVacEnable(uint rx, bool enable);
    void onDisableInit();
    void setDisableTone(bool state);
    void setDisableMox(bool state);
    void onKnobStepChanged(int index);
    void onMainVolume(double value);
    void onAntHfRx(int index);
    void onAntHfTx(int index);
    void onAntVhfRx(int index);
    void onAntVhfTx(int index);
    void onAntRxOnly(bool enable);
    void onRestoreHfAnt(int index);
    // Overloads onAntHfTx(int). A pointer-to-member connection must pick one with qOverload, and
    // the argument count alone separates them: one value is an index from this window's control,
    // two values start with the transceiver.
    void onAntHfTx(uint trx, uint index);
    void onTxHfEnable(int index, bool state);
    void setRxAntBand(int index);
    void setTxAntBand(int index);
    void setTxAntSplitBand(int index);
    void onRxAntHfChanged(int index);
    void onTxAntHfChanged(int index);
    void onRxVhfChanged(int index);
    void onTxVhfChanged(int index);
    void onAntChanged(int index, bool state);
    void setRPTR(bool state);
    void rptrPush();
    void rptrPop();
    void updateStateRPTR();
    void updateReadedSettingsRPTR();
    void setBurstTone(bool state);
    void timeoutBurstTone();
    void changedBurstToneParam();
    void onBurstToneTimeout(int value);
    void saveToMem();
    // The indexed form serves senders that speak to several windows; the form without arguments
    // belongs to this window alone. Several slots below come in the same two forms, which is why a
    // pointer-to-member connection to them needs qOverload.
    void saveToMem(uint transceiver);
    void changedPreampMode();
    void changedPanoffset(float value);
    void changedPanScale(float value);
    // 64 bits wide, like the stored zoom positions in bandZoomPos, so a position can pass between
    // the two without being cut to 32 bits.
    void changedPanZoomPos(qlonglong value);
    void changedPanZoomScale(float value);
    void setFixedDdsFreq(bool enable, double freqDds);
    void setFrZone(double freq);
    void setSkimmerFreq(uint receiver, double freq);
    void addUserProfile(QString text);
    void changedUserProfile(int index);
    void changedGlobalBand(int value);
    void changedGlobalBandB(int value);
    // The second argument has a default, so a signal that sends just an int runs this with stack =
    // false. A signal that also sends a bool would fill it silently, so look at the sender's
    // arguments before connecting.
    void changedBand(int value, bool stack = false);
    void changedMode(int value);
    void changedFilter(int value);
    // Like changedBand(), it can be connected to a signal with a single int. check is then true,
    // and a caller that wants the other behaviour must pass false itself.
    void changedFilter2(int value, bool check = true);
    void changedBandFilter(double low, double high);
    void changedNb1(bool state);
    void changedNb2(bool state);
    void changedAnf(bool state);
    void changedApf(bool state);
    void changedDse(bool state);
    void changedNr(bool state);
    void changedBin(bool state);
    void onNotchFilterAdd();
    void changedVox(bool state);
    void changedVox(uint receiver, bool state);
    void changedAgcMode(int value);
    void changedVfoStep(int value);
    void onDisableSplit();
    void changeRxB(bool state);
    void changedTxFilter(int id);
    void onWfmStereo(bool state);
    void setMute(bool state);
    void changedCompressorEnable(bool state);
    // The RF, drive, tone-drive, speed and microphone controls share one pattern: a change slot
    // with a value, and an enter and a leave slot without one. A text-based connection finds these
    // slots by their exact spelling at run time, so a rename has to reach the connection strings
    // too.
    void changeRf(int value);
    void enterRf();
    void leaeveRf();
    void changeDrive(int value);
    void enterDrive();
    void leaeveDrive();
    void setDriver(uint transmitter, uint value);
    void changeToneDrive(int value);
    void enterToneDrive();
    void leaeveToneDrive();
    void setToneDriver(uint transmitter, uint value);
    void changeSpeed(int value);
    void enterSpeed();
    void leaeveSpeed();
    void changeMic(int value);
    void enterMic();
    void leaeveMic();
    void setMicId(uint transmitter, uint index);
    void setMicValue(uint transmitter, int value);
    void changedVfoA(double value);
    // Takes the same argument as changedVfoA(), so the signature does not tell the two entry
    // points apart. A connection moved from one to the other still compiles, though the window
    // distinguishes tuning sources through VfoSource.
    void changedVfoA2(double value);
    void changedVfoB(double value);
    void setVfoA_To_VfoB();
    void setVfoA_From_VfoB();
    void replaceVfo();
    // The three overloads with an index repeat the three above for outside senders. They follow
    // the index rule of the class, so a command for another transceiver leaves this window's two
    // VFOs alone.
    void setVfoA_To_VfoB(uint tranceiver);
    void setVfoA_From_VfoB(uint tranceiver);
    void replaceVfo(uint tranceiver);
    void changedRxEqEnable(bool state);
    void changedRxEqValue(QList<int> values);
    void changedSql(bool state);
    void changedSqlValue(double value);
    void changedMonEnable(bool state);
    void changedMonValue(int value);
    void changedTx(bool state);
    void changedTone(bool state);
    void lockGuiInTX(bool state);
    void setMoxChacked(uint tranceiver, bool state);
    void setMoxEnable(uint tranceiver, bool state);
    void setTrxLock(uint tranceiver, bool state);
    void setFullScreen(bool state);
    void setLockDDS(bool state);
    // The meter slots carry a receiver or transmitter number and a channel before the reading.
    // Both are uint, so swapped numbers compile and would put a reading on the wrong display.
    void setDbmMeter(uint receiver, uint channel, double value);
    void setAdcMeter(uint receiver, uint channel, double i, double q);
    void setPowerMeter(uint transmitter, uint channel, double value);
    void setSwrMeter(uint transmitter, uint channel, double value);
    void setMicMeter(uint transmitter, uint channel, double value);
    void setRxAdc(uint receiver, float re, float im);
    void setRxDbm(uint receiver, uint channel, float value);
    void setWfmStereo(uint receiver, bool state);
    void setPowerRms(float value);
    void setPowerPeak(float value);
    void setSwr(float value);
    void setVacEnable(uint channel, bool state);
    // Without a channel number, unlike the overload above. A call with one bool lands here and a
    // call with a number and a bool lands there; the argument count is the only difference.
    void setVacEnable(bool state);
    void updateGuiTimer();
    void setDigOffset(int digl, int digu);
    void onCompactBandModePanel(bool state);
    void setEnableCTCSS(bool state);
    void setToneCTCSS(int index);
    void setTxToneCTCSS(int index);
    void setCTCSS_Mode(int index);
    void setCTCSS_Level(int value);
    void setVfo(uint receiver, uint channel, double value);
    void setVfo2(uint receiver, uint channel, double value);
    void setMode(uint receiver, uint channel, uint value);
    void setAgcMode(uint id, uint channel, uint index);
    void setAgcGain(uint receiver, uint channel, int value);
    void setSqlLevel(uint receiver, uint channel, int value);
    void setFilter(uint id, uint channel, double low, double high);
    void setCatRitEnable(uint receiver, uint channel, bool state);
    void setCatRitReset(uint receiver, uint channel);
    void setCatRitOffset(uint receiver, uint channel, int value);
    void setCatXitEnable(uint receiver, uint channel, bool state);
    void setNB1(uint receiver, bool state);
    void setNR(uint receiver, bool state);
    void setCatSubRX(uint receiver, bool state);
    void setCatSplit(uint receiver, bool state);
    void setEnableCTCSS(uint receiver, bool state);
    void setToneCTCSS(uint receiver, int index);
    // The panel slots up to panelVfo_2() act on a press or a turn. Those with an int step receive
    // a relative, signed amount, so the new value has to be worked out from the current one and
    // kept inside the control's range.
    void panelBandUp(uint receiver);
    void panelBandDown(uint receiver);
    void panelModeUp(uint receiver);
    void panelModeDown(uint receiver);
    void panelFilterUp(uint receiver);
    void panelFilterDown(uint receiver);
    void panelAgcUp(uint receiver);
    void panelAgcDown(uint receiver);
    void panelStepUp(uint receiver);
    void panelStepDown(uint receiver);
    void panelZoomUp(uint receiver);
    void panelZoomDown(uint receiver);
    void panelMuteChange(uint receiver);
    void panelSqlChange(uint receiver);
    void panelBinChange(uint receiver);
    void panelNrChange(uint receiver);
    void panelAnfChange(uint receiver);
    void panelNb1Change(uint receiver);
    void panelNb2Change(uint receiver);
    void panelEnableVfoB(uint receiver, bool state);
    void panelMox(uint receiver, bool state);
    void panelTone(uint receiver, bool state);
    void panelRitSw(uint receiver, uint channel);
    void panelRitReset(uint receiver, uint channel);
    void panelXitSw(uint receiver, uint channel);
    void panelXitReset(uint receiver, uint channel);
    void panelSplitSw(uint receiver);
    void panelVoicePlay(uint receiver);
    void panelMoxVoicePlay(uint receiver);
    void panelVoiceRecord(uint receiver);
    void panelVolume(uint receiver, int step);
    void panelRfGain(uint receiver, int step);
    void panelMicGain(uint receiver, int step);
    void panelSqlValue(uint receiver, int step);
    void panelDriveValue(uint receiver, int step);
    void panelIF(uint receiver, int step);
    void panelFilterLow(uint receiver, int step);
    void panelFilterHigh(uint receiver, int step);
    void panelFilterWidth(uint receiver, int step);
    void panelFilterShift(uint receiver, int step);
    void panelVfo(uint receiver, uint channel, int step);
    void panelCwSpeed(uint receiver, int step);
    void panelRitOffset(uint receiver, uint channel, int step);
    void panelRitOffsetFromIf(uint receiver, uint channel, int step);
    void panelXitOffsetFromIf(uint receiver, uint channel, int step);
    void panelXitOffset(uint receiver, uint channel, int step);
    void panelIF_2(uint receiver, int step);
    void panelVfo_2(uint receiver, uint channel, int step);
    // The sync slots mirror values from outside into this window. A widget set here can emit its
    // own change signal, which would send the value back to where it came from, so keep that path
    // in mind when changing a body.
    void syncVfoA(uint receiver, double value);
    void syncVfoB(uint receiver, double value);
    void syncMode(uint receiver, int value);
    void syncRit(uint receiver, bool state);
    void syncRitOffset(uint receiver, int value);
    void syncFilter(uint receiver, int low, int high);
    void panelKt9Vfo(uint receiver, uint channel, int step);
    void panelKt9IF(uint receiver, uint channel, int step);
    void panelKt9Vfo2(uint receiver, uint channel, int step);
    void panelKt9IF2(uint receiver, uint channel, int step);
    void setStepsMicChanged(int value);
    void setStepsCwChanged(int value);
    // Frequency is in whole Hz and 64 bits wide, unlike most VFO slots here, which take a double.
    // The parameter trx also hides the member of that name.
    void setRxVfo(uint trx, uint channel, qlonglong Hz, bool moveDDS);
    void proffileChanged(QString value);
    void addPofile(QString name);
    void changeProfile(QString name);
    void setIQWrite(bool state);
    void setIQWrite(bool state, int id);
    void changedVoicePlay(bool);
    void changedTxVoicePlay(bool);
    void setVoicePlay(uint receiver, bool state);
    void changedVoiceRec(bool);
    void setVoiceRec(uint receiver, bool state);
    void setRitEnable(bool state);
    void setRitValue(int value);
    void setRitReset();
    void setXitEnable(bool state);
    void setXitValue(int value);
    void setXitReset();

public slots:
    // As in onTuneNF(), the parameter trx covers the member trx in this slot and the three after
    // it, so the own index has to be read through isMine() or this->trx.
    void onRitValue(uint trx, int value);
    void onXitValue(uint trx, int value);
    void onRitOffsetValue(uint trx, int value);
    void onXitOffsetValue(uint trx, int value);

private slots:
    // The index arrives as int here, while the window's own is uint. Comparing the two converts
    // the int, so -1 becomes 4294967295 and does not match an ordinary transceiver number.
    void onBurstToneChanged(int receiver, bool state);
    void onRptrChanged(int receiver, bool state);
    void onCtcssChanged(int receiver, bool state);
    void onCtcssModeChanged(int receiver, NfmSync::CtcssTone mode);
    void onBurstToneFreqChanged(int receiver, int value);
    void onBurstToneTimeoutChanged(int receiver, int value);
    void onRptrShiftChanged(int receiver, int value);
    void onCtcssRxIdChanged(int receiver, int index);
    void onCtcssTxIdChanged(int receiver, int index);
    void onCtcssLevelChanged(int receiver, int value);
    void setMixerVfoMode(uint tranceiver, int mode);
    void setBandFromManager(uint tranceiver, uint index);
    void setModeFromManager(uint tranceiver, uint index);
    void setAgcFromManager(uint tranceiver, uint index);
    // The manager hands over doubles even for values that the window keeps as int. Casting NaN or
    // a number beyond the int range directly is undefined in C++; truncated() gives a defined
    // result instead: 12.9 becomes 12, -12.9 becomes -12, and 3e9 becomes INT_MIN.
    void setRfFromManager(uint tranceiver, double value);
    void setDriveFromManager(uint tranceiver, double value);
    void setTonFromManagerDrive(uint tranceiver, double value);
    void setMicGainFromManager(uint tranceiver, double value);
    void setCwSpeedFromManager(uint tranceiver, uint value);
    void setVolumeFromManager(uint tranceiver, uint channel, double value);
    void setBalanceFromManager(uint tranceiver, uint channel, double value);
    void setFilterFromManager(uint tranceiver, double low, double high);
    void setVfoFromManager(uint tranceiver, uint channel, double value);
    void setOscFromManager(uint tranceiver, double value);
    void setRxIfFromManager(uint tranceiver, double value);
    void setSplitFromManager(uint tranceiver, bool state);
    void setSubRxFromManager(uint tranceiver, bool state);
    void setBinFromManager(uint tranceiver, bool state);
    void setNrFromManager(uint tranceiver, bool state);
    void setAnfFromManager(uint tranceiver, bool state);
    void setNb1FromManager(uint tranceiver, bool state);
    void setNb2FromManager(uint tranceiver, bool state);
    void setRxEqFromManager(uint tranceiver, bool state);
    void setTxEqFromManager(uint tranceiver, bool state);
    void setMuteFromManager(uint tranceiver, bool state);
    void setApfFromManager(uint tranceiver, bool state);
    void setDseFromManager(uint tranceiver, bool state);
    void setSwitchApf(uint tranceiver);
    void setVfoStepFromManager(uint tranceiver, uint index);
    // Sets one band of the equalizer by index, whereas changedRxEqValue() takes the whole list. An
    // index from outside has to lie within rxEqValue before it is used there.
    void setRxEqLevelFromManager(uint tranceiver, uint index, double level);
    void setTrxFromManager(uint tranceiver, bool state);
    void setToneFromManager(uint tranceiver, bool state);
    void setSqlFromManager(uint tranceiver, bool state);
    void setSqlLevelFromManager(uint tranceiver, double level);
    void setLockManager(uint tranceiver, bool state);
    void setRitFromManager(uint tranceiver, bool state);
    void setXitFromManager(uint tranceiver, bool state);
    void setRitOffsetFromManager(uint tranceiver, double value);
    void setXitOffsetFromManager(uint tranceiver, double value);
    void setCompManager(bool state);
    void setQMemUndo(uint tranceiver);
    void setQMemRedo(uint tranceiver);
    void setMicSwFromManager();
    void switchEiBiFromManager(uint tranceiver, bool state);
    void switchEiBi(uint tranceiver);
    void setRecIQ_SW_FromManager(uint tranceiver, bool state);
    void setSwitchBand(uint tranceiver, uint index);
    void kt9PanelDriveValue(int step);
    void changedMicGain(uint index, int value);
    void changedMicIndex(uint index);
    void changedCtcssLevel(int value);
    void showEqualize(uint tranceiver);
    void switchCtcss(uint tranceiver);
    void switchRptr(uint tranceiver);
    void switchBurstTone(uint tranceiver);
    // Takes the band by name rather than by number, so a text without a match is a case of its
    // own. The mode slot below is in the same position, and modulationFromName() answers unknown
    // text with 0.
    void setCurrentBand(uint tranceiver, QString name);
    void setCurrentMode(uint tranceiver, QString name);
    void changedFreqUp(uint tranceiver);
    void changedFreqDown(uint tranceiver);
    void changedVfoaUp(uint tranceiver);
    void changedVfoaDown(uint tranceiver);
    void changedVfobUp(uint tranceiver);
    void changedVfobDown(uint tranceiver);
    void changedFreqUpx100(uint tranceiver);
    void changedFreqDownx100(uint tranceiver);
    void changedVfoaUpx100(uint tranceiver);
    void changedVfoaDownx100(uint tranceiver);
    void changedVfobUpx100(uint tranceiver);
    void changedVfobDownx100(uint tranceiver);
    void onMicVisible(bool state);
    void onRemoteDspControlsVisible(bool state);
    void onControlsVisible(Modulation mode);
    void onTxInfo();

private:
    // Construction arguments (not owned).
    uint trx = 0;
    // Three command objects side by side: the one given at construction, and the ones from the CAT
    // and panel loaders, which stay null until their setters run.
    vtrCommand* command = nullptr;
    vtrCommand* catCommand = nullptr;
    vtrCommand* velkorCommand = nullptr;
    ManagerLoader* managerLoader = nullptr;
    vtrOptions* options = nullptr;
    DeviceFunctionsAbstract* deviceFunctions = nullptr;
    Manager* manager = nullptr;

    // Owned service objects.
    MediatorRemote* mediatorRemote = nullptr;
    MediatorNFM* mediatorNfm = nullptr;
    MediatorWFM* mediatorWfm = nullptr;
    MediatorDRM* mediatorDrm = nullptr;
    MediatorMicrophone* mediatorMicrophone = nullptr;
    MediatorDSP* mediatorDsp = nullptr;
    // Members are destroyed in reverse order of declaration. The unique_ptr controls declared
    // further down therefore go first, while this mediator still exists, and child widgets deleted
    // by the QWidget base go last. Moving this line below them would turn that order round.
    std::unique_ptr<TrxControlViewMediator> trxControlViewMediator;
    std::unique_ptr<SettingsStack> settingsStack;
    // A QElapsedTimer is invalid until it is started, and its elapsed time means nothing before
    // then, so check isValid() or start it first.
    QElapsedTimer elapsedTimer;
    QTimer guiUpdateTimer;
    QTimer txInfoTimer;
    SDR::CwParam cwParam;
    // Stored handles allow exactly these connections to be cut, including connections to lambdas,
    // which have no slot name to disconnect by. Clearing a list without disconnecting leaves its
    // connections active and loses the means to end them.
    QList<QMetaObject::Connection> rpxConnections;
    QList<QMetaObject::Connection> catConnections;
    QList<QMetaObject::Connection> cwConnections;

    // Widgets and controls built by initGui.
    std::unique_ptr<AntSwControlInd> antSwControlInd;
    std::unique_ptr<BandStack> bandStack;
    std::unique_ptr<sqlControl> squelchControl;
    std::unique_ptr<CtcssControl> ctcssControl;
    std::unique_ptr<vtrVolumeControl> volumeControl;
    std::unique_ptr<recIndicator> iqRecIndicator;
    std::unique_ptr<recIndicator> voiceRecIndicator;
    Panorama* panorama = nullptr;
    SMeter* smeter = nullptr;
    ExtMeter* extMeter = nullptr;
    ModulationWidget* modulationWidget = nullptr;
    BandWidget* bandWidget = nullptr;
    FiltersWidgets* filtersWidget = nullptr;
    MicrophoneControl* micControl = nullptr;
    // Holds pointers only: clearing the list or removing an entry frees no slider. The microphone
    // index picks from this list, so it must be checked against the list's size.
    QList<VtrSlider*> micGainSliders;
    Transmitter* transmitter = nullptr;
    Equalizer* equalizer = nullptr;
    // Null until a timer is created, so code that can run early has to test it before starting or
    // stopping.
    QTimer* bandStackTimer = nullptr;
    bool bandStackEnabled = false;

    QWidget* widgetManageTools = nullptr;
    QWidget* widgetBandModeTools = nullptr;
    QWidget* scaleTable = nullptr;
    QWidget* widgetSecondaryTools = nullptr;
    QWidget* widgetSecondaryToolsOverlay = nullptr;
    QMainWindow* panoramaWindow = nullptr;
    // The plain widget pointers in this block start as null and get their objects while the window
    // is built. A slot that can fire during construction must not assume that a button declared
    // here already exists.
    QPushButton* buttonMox = nullptr;
    QPushButton* buttonTransmitter = nullptr;
    QPushButton* buttonTransmitterMenu = nullptr;
    QPushButton* buttonBreakInEnable = nullptr;
    QPushButton* buttonBreakInMenu = nullptr;
    QPushButton* buttonStereo = nullptr;
    QPushButton* buttonBurstToneEnable = nullptr;
    QPushButton* buttonMixer = nullptr;
    QPushButton* buttonEq = nullptr;
    QPushButton* buttonSpeed = nullptr;
    QLabel* labelVfoB = nullptr;
    QPushButton* buttonTone = nullptr;
    QPushButton* buttonVac = nullptr;
    QPushButton* buttonSql = nullptr;
    QPushButton* buttonMuteRx = nullptr;
    QPushButton* buttonVox = nullptr;
    QPushButton* buttonIQ = nullptr;
    QPushButton* buttonVoicePlay = nullptr;
    QPushButton* buttonVoiceRec = nullptr;
    QPushButton* buttonMic = nullptr;
    QPushButton* buttonFullScreen = nullptr;
    QPushButton* buttonMoveIfOnly = nullptr;
    QPushButton* buttonDspBin = nullptr;
    QPushButton* buttonDspNr = nullptr;
    QPushButton* buttonDspNb1 = nullptr;
    QPushButton* buttonDspNb2 = nullptr;
    QPushButton* buttonDspAnf = nullptr;
    QPushButton* buttonDspApf = nullptr;
    QPushButton* buttonDspDse = nullptr;
    QPushButton* buttonDspNfEnable = nullptr;
    QPushButton* buttonDspNfAdd = nullptr;
    QPushButton* buttonRxEqEnable = nullptr;
    QPushButton* buttonTxEqEnable = nullptr;
    QPushButton* buttonRx2 = nullptr;
    QPushButton* buttonVfoAToVfoB = nullptr;
    QPushButton* buttonVfoAFromVfoB = nullptr;
    QPushButton* buttonVfoAReplaceVfoB = nullptr;
    QPushButton* buttonVfoATx = nullptr;
    QPushButton* buttonVfoBTx = nullptr;
    QPushButton* buttonLockAll = nullptr;
    QPushButton* buttonRptr = nullptr;
    QPushButton* buttonAddToMem = nullptr;
    QPushButton* buttonNumPad = nullptr;
    QPushButton* buttonRit = nullptr;
    QPushButton* buttonRitMenu = nullptr;
    QPushButton* buttonXit = nullptr;
    QPushButton* buttonXitMenu = nullptr;
    // Drop-down menus of the tool buttons (the buttons do not own them; the window does).
    QMenu* menuRnf = nullptr;
    QMenu* menuBreakIn = nullptr;
    QMenu* menuBurstTone = nullptr;
    QMenu* menuCtcss = nullptr;
    QMenu* menuRptr = nullptr;
    QMenu* menuNumPad = nullptr;
    QMenu* menuRit = nullptr;
    QMenu* menuXit = nullptr;
    // Named layouts that nothing fills.
    std::unique_ptr<QHBoxLayout> layoutBand;
    std::unique_ptr<QHBoxLayout> layoutMode;
    std::unique_ptr<QHBoxLayout> layoutScaleVfoBSplit;
    // A QButtonGroup does not own its buttons, and its checked id is -1 when none is checked. Test
    // an id taken from a group before using it as a table index.
    QButtonGroup* groupVfoTx = nullptr;
    QButtonGroup* groupGlobalBand = nullptr;
    QButtonGroup* groupGlobalBandVfoB = nullptr;
    QLabel* labelRf = nullptr;
    QLabel* labelStackIcon = nullptr;
    VtrSlider* sliderRf = nullptr;
    VtrSlider* sliderDrive = nullptr;
    VtrSlider* sliderToneDrive = nullptr;
    VtrSlider* sliderCwSpeed = nullptr;
    // A QSpacerItem is no QObject: it has no parent and sends no destroyed signal. Once added to a
    // layout it belongs to that layout, so this pointer must not be used after the layout is gone.
    QSpacerItem* slidersSpacer = nullptr;
    Scale* scaleVfoA = nullptr;
    Scale* scaleVfoB = nullptr;
    QComboBox* comboBoxAgc = nullptr;
    QComboBox* comboBoxStep = nullptr;
    QComboBox* cbRxAntHf = nullptr;
    QComboBox* cbRxAntVhf = nullptr;
    QComboBox* cbTxAntHf = nullptr;
    QComboBox* cbTxAntVhf = nullptr;
    QLabel* lbRxAntInd = nullptr;
    QLabel* lbTxAntInd = nullptr;
    QPushButton* buttonProfilePrev = nullptr;
    QPushButton* buttonProfileNext = nullptr;
    QComboBox* comboBoxProfile = nullptr;
    VtrDockWidget* dockEq = nullptr;
    VtrDockWidget* dockMixer = nullptr;
    VtrDockWidget* dockSmeterKT9 = nullptr;
    VtrDockWidget* dockTransmitter = nullptr;
    VtrDockWidget* dockTxAnalyzer = nullptr;

    // Per-band and per-mode tables (filled once the capabilities are known).
    QVector<double> bandCenterFreq;
    QVector<double> bandFilterAFreq;
    QVector<float> bandPanOffset;
    QVector<float> bandPanScale;
    // Tenths of a hertz need 64 bits: a 32-bit int ends at 2147483647, which is about 214.7 MHz. A
    // position of 7100000 Hz is stored as 71000000. Convert when mixing it with the tables in Hz.
    QVector<qint64> bandZoomPos; // 0.1 Hz
    QVector<float> bandZoomScale;
    QVector<float> bandToneDrive;
    QVector<int> bandMode;
    QVector<bool> bandNb1;
    QVector<bool> bandNb2;
    QVector<int> bandPreamp;
    QVector<bool> modApf;
    QVector<bool> modAnf;
    QVector<bool> modNr;
    QVector<bool> modSql;
    QVector<int> modAgcMode;
    QVector<int> modVfoStep;
    QVector<int> modSqlLevel;
    // Indexed by band first, then by mode: bandModeRf[2][1] belongs to the third band and its
    // second mode. Both levels need their size set, since growing the outer vector adds empty
    // inner ones.
    QVector<QVector<int>> bandModeRf;
    QVector<QVector<int>> bandModeFilter;
    // One level deeper than its neighbours: band, then mode, then the filter's number, which leads
    // to a pair of edge frequencies. All three indexes have to be in range before a pair is read.
    QVector<QVector<QPair<double, double>>> bandModeFilterEdges;
    QVector<QVector<float>> bandModeDrive;
    QVector<double> vfoBBandFreq;
    QVector<int> rxEqValue;
    // The transmit side keeps a list of value sets, while rxEqValue is a single set. The signal
    // valueTxEq() names its set by id for the same reason.
    QList<QList<int>> txEqValue;

    // Scalar state.
    int currentBand = 0;
    int driveValue = 0;
    int preamp = 0;
    float txPanOffset = 80.0f;
    float txPanScale = 80.0f;
    bool rxEqEnabled = false;
    bool moxEnabled = false;
    bool trxLocked = false;
    bool voicePlayTx = false;
    bool rx2Enabled = false;
    bool syncDrives = false;
    bool saveZoomForEachBand = false;
    bool initInProgress = false;
    bool micVisible = false;
    bool is4K = false;
    bool vacStored = false; // the settings switched the cable on before the window was shown
    // Starts as true, unlike the neighbouring flags, so until the first evaluation the window
    // counts as being inside a transmit band.
    bool txInBand = true;
    int lastRxAntennaBand = 0;
    int lastVfoBBand = 0;
    int bandScopeZone = 0;
    int txAntennaBand = 0;
    // The live state and the copy from the settings are kept apart, so reading a file does not
    // disturb the running repeater state. The step named rptrCopy in SettingsDelays is deferred
    // until after the read.
    RptrState rptrState;
    RptrState rptrStateRead;

    // Drop-down panels of the tool buttons and the keyer record's controls.
    void buildNotchPanel(QPushButton* buttonRnf);
    void buildKeyerPanels();
    void buildTonePanels(QPushButton* buttonBurstToneMenu, QPushButton* buttonCtcssMenu,
                         QPushButton* buttonRptrMenu);
    void buildKeypadPanel();
    void buildRitXitPanels(QWidget* widgetRit, QWidget* widgetXit);
    void createBreakInMenu();
    void connectCwRecord();
    void updateCwControls(const SDR::CwParam& param);
    void setBreakInMenuEnabled(bool enabled);

    // The keyer boxes of one break-in menu; the first menu has no speed box (the slider is it).
    struct KeyerBoxes
    {
        // Stays null in keyerBoxes, as the first menu uses the slider instead. Code that walks
        // both sets of boxes, for example to show a new CwParam, has to test this pointer before
        // using it.
        QSpinBox* speed = nullptr;
        QSpinBox* breakInValue = nullptr;
        QSpinBox* pttDelay = nullptr;
        QSpinBox* pitch = nullptr;
        QSpinBox* dot = nullptr;
        QSpinBox* dash = nullptr;
        QSpinBox* pause = nullptr;
        QSpinBox* ramp = nullptr;
        QCheckBox* iambic = nullptr;
        QCheckBox* revPaddle = nullptr;
        QCheckBox* typeB = nullptr;
    };
    // Two sets of boxes show the same keyer values. Setting one box from the other's change signal
    // can start a loop of signals, so updates need their signals blocked or their connections cut
    // meanwhile.
    KeyerBoxes keyerBoxes; // MenuBreakIn on ButtonSpeed
    KeyerBoxes breakInMenuBoxes; // the second break-in menu
    QMenu* breakInMenu = nullptr;
    QWidgetAction* breakInAction = nullptr; // held by no menu
    QWidgetAction* macroActionSecond = nullptr;
    QCheckBox* checkBoxBreakIn = nullptr;
    QSpinBox* macroSpeed = nullptr;
    QSpinBox* macroDelay = nullptr;
    QSpinBox* macroSpeedSecond = nullptr;
    QSpinBox* macroDelaySecond = nullptr;
    RadioNotchFilterWidget* radioNotchFilterWidget = nullptr;
    NumPad* numPad = nullptr;
    QComboBox* ctcssRxTone = nullptr;
    QComboBox* ctcssTxTone = nullptr;
    QSpinBox* spinBoxCtcssLevel = nullptr;
    QButtonGroup* groupCtcssMode = nullptr;
    QDoubleSpinBox* spinBoxRptrShift = nullptr;
    QLabel* labelRptrShift = nullptr;
    QSpinBox* burstToneTimeout = nullptr;
    QSpinBox* burstToneFrequency = nullptr;
    QSpinBox* burstToneDeviation = nullptr;
    QCheckBox* burstToneRemainTx = nullptr;
    QList<QLabel*> burstToneLabels; // rows 0-2, texts from retranslate
    QPushButton* buttonRitReset = nullptr;
    QSpinBox* spinBoxRitOffset = nullptr;
    QPushButton* buttonXitReset = nullptr;
    QSpinBox* spinBoxXitOffset = nullptr;

    friend struct ReceiverWindowTestAccess; // tests set the CAT object before setCatCmd exists
    // As a friend, the main window reaches private members directly. Renaming one, or changing
    // when it is created or what it means, therefore affects that class too, not just this one.
    friend class vtrMainWindow;             // its panorama, transmit buttons and flags

    // Capability rebuild (vtrReceiverWindowRebuild.cpp) and the slot bodies that follow it: band and
    // mode, filter and VFO, DSP and levels, tool strip (vtrReceiverWindowBandMode.cpp, ...FilterVfo.cpp,
    // ...DspLevels.cpp, ...ToolStrip.cpp).
public:
    // Takes the radio's functions anew and rebuilds what depends on its capabilities, including
    // the band and tuning-range lists below. Band or mode indexes kept from before the call may
    // lie outside the new tables.
    void reinitGui(DeviceFunctionsAbstract* functions);
    // Single-shot delays of the band, mode and split slots, in ms; tests may shorten them.
    struct Delays
    {
        // A rejected restart waits 1000 ms, twice the 500 ms of an ordinary one.
        int bandStackRestart = 500;
        int bandStackRejected = 1000;
        int rfLabelRestore = 600;
        int splitOff = 100;
    };
    // Static, so one set of delays serves all windows in the process. A test that shortens a value
    // changes it for the others too and has to put it back.
    static Delays delays;

private:
    // Tells applyVfoA() where a new frequency came from, so that one function can serve the
    // panorama, the scale and outside senders. The last value separates outside changes that leave
    // the panorama in place, without another bool parameter.
    enum class VfoSource { Panorama, Scale, Outside, OutsideKeepPanorama };
    int bandOfFrequency(double frequency);
    Manager* theManager() const;
    bool driveSync() const;
    int checkedBand() const;
    int currentModulation() const;
    void applyGlobalBand(int value, bool fromGroup);
    // userChoice separates a band picked by the user from one set by the program. Keep it truthful
    // at each call, because the signature gives no other hint of where the change began.
    void applyBand(int value, bool userChoice);
    void applyMode(int value);
    void applyFilter(int value, bool check);
    void applyVfoA(double value, VfoSource source, bool full);
    void applyTxVfo(int id, bool fromPanorama, bool fromGroup);
    void switchBandTo(int band);
    void reportSync();
    // The slot comes as text, so it is matched by name and argument types only at run time. After
    // a slot is renamed the build still succeeds, and Qt merely prints a warning when the
    // connection fails.
    void setButtonQuietly(QPushButton* button, bool state, const char* slot);
    void rebuildMicSliders();
    void arrangeReceiveOnlyToolRow();
    void seedBandStack(const DeviceFunctionsAbstract::AmatureBand& band, int index);
    void showBandNotches(int band);

    QVector<int> globalBandLastBand;
    // The radio's lists as the last rebuild took them.
    QList<DeviceFunctionsAbstract::AmatureBand> amateurBandList;
    // Belongs to the same rebuild as the band list above. An index into either list is valid only
    // until the next rebuild replaces them.
    QList<DeviceFunctionsAbstract::TuningRange> tuningRangeList;
    QList<QPushButton*> globalBandButtons;
    QList<QPushButton*> globalBandButtonsVfoB;
    // A default handle refers to no connection, and disconnecting it just returns false. Assigning
    // a new connection does not cut the earlier one, so disconnect first; otherwise the signal is
    // handled twice.
    QMetaObject::Connection filterChangedConnection;
    QMetaObject::Connection bandFilterConnection;
    QMetaObject::Connection mainMuteConnection;
    QMetaObject::Connection trxStateConnection;

    // The options-file group, the profile share and the captions (vtrReceiverWindowSettings.cpp).
public:
    // Both take the file with no group open and leave the group level as found.
    void writeSettings(QSettings* settings);
    void readSettings(QSettings* settings);
    void saveProfile(QSettings* settings);
    // Contains a short wait, settingsDelays.profileWait, during which a second load can start. The
    // older load then gives up after its wait, so a caller cannot assume that its profile is fully
    // applied on return.
    void loadProfile(QSettings* settings);
    // Deferred steps after a settings read and the wait inside a profile load, in ms.
    struct SettingsDelays
    {
        // The steps count from the settings read and run in the order of their numbers: VFO B at
        // 100 ms, the repeater copy at 1000, the states at 1100, the band stack at 6000. Only 100
        // ms separate the copy from the states, so keep that order when changing a value.
        int vfoBAlign = 100;
        int rptrCopy = 1000;
        int initStates = 1100;
        int bandStackStart = 6000;
        int guiUpdate = 1000;
        int profileWait = 10;
    };
    static SettingsDelays settingsDelays;

private:
    // A key of the window's group that holds one value: how it is written and, unless it is
    // written only (no 'read'), how it is read back; 'when' (empty: always) decides whether it is
    // written and read at all.
    struct SettingsKey
    {
        // key and value suffice to describe an entry: the two members with defaults may be left
        // out of the braces, as in {key, value}. Calling an empty std::function throws
        // std::bad_function_call, so read and when must be tested before they are called.
        QString key;
        std::function<QVariant()> value;
        std::function<void(QSettings*, const QString&)> read = {};
        std::function<bool()> when = {};
    };
    // The single keys and the microphone keys, in the order they are read.
    QVector<SettingsKey> singleKeys();
    // Follows the order of the list from singleKeys(), so moving an entry there also changes when
    // its value takes effect. An entry without a read function is for writing only and has to be
    // skipped.
    void readSingleKeys(QSettings* settings);
    // Notes that the settings want the cable on while the window is not yet shown. openStoredVac()
    // later acts on that note, so a message about a cable that fails to open appears over a
    // visible window.
    void setStoredVac(bool on);
    void switchVacChannel(bool on);
    void readBandTables(QSettings* settings);
    void readVfoBAndGains(QSettings* settings);
    void readToneKeys(QSettings* settings);
    void applyReadSettings();
    // Meant for use in pairs around a block that sets slider positions: false before it, true
    // after it. Without the second call the sliders would move but reach no slot, and a plain Qt
    // connection made twice runs its slot twice.
    void connectLevelSliders(bool connected);
    void floatDockThatCannotFit(QDockWidget* dock);
    // For example, load 1 waits, load 2 raises the number to 2, and when load 1 resumes it finds 2
    // instead of its own 1 and stops. Without this, the older profile could overwrite parts of the
    // newer one.
    quint64 profileLoads = 0; // numbers each load; an older one stops after its wait

    // Following the manager and the shared state, panel/CAT/key commands, transmit permission,
    // meters and per-band display state (vtrReceiverWindowSync.cpp, ...FromManager.cpp,
    // ...Commands.cpp, ...Switches.cpp, ...BandState.cpp).
public:
    // A double truncated toward zero; NaN and values outside the int range give INT_MIN.
    static int truncated(double value);

private:
    // The parameter is uint, so an int index is converted on the way in: -1 becomes 4294967295 and
    // does not match an ordinary transceiver number. It also reads the member trx correctly where
    // a slot's own parameter hides that name.
    bool isMine(uint index) const { return index == trx; }
    // Transmitting is allowed by the radio (or free transmit) and not locked.
    bool transmitPossible() const;
    // Tells whether transmission is going on now, whereas transmitPossible() tells whether it may
    // start. The two are independent: permission can be lost while the window is still
    // transmitting.
    bool transmitting() const;
    // The two flags choose separately which permission is announced, tune or MOX. Both are plain
    // bools, so swapped arguments compile and would announce the wrong one.
    void reportTxPermission(bool reportTune, bool reportMox);
    void setCtcssLevelClamped(int value);
    VtrSlider* currentMicSlider() const;
    // Returns Hz as a double, so steps of less than 1 Hz keep their value. Multiply by the panel's
    // signed step count before rounding, not after, or small steps would vanish.
    double tuningStepHz() const;
    QPushButton* burstToneButton() const;
    QTimer* burstToneTimer = nullptr;
    // If call 5 is still in its pause when call 6 arrives, the number here is 6, and call 5 can
    // see that it is outdated before it sets its mode over the newer one.
    quint64 paramsCall = 0; // the newest setParams call

public:
    // Static and therefore common to all windows; a change during a test reaches the calls of the
    // others as well.
    static int paramsWaitMs; // setParams' pause between frequency and mode

private:
    void setZoomFromPanel(float zoom);
    // When two entries share a name, a lookup finds the one added first and the later one stays
    // hidden. The list is not written to the settings, so it ends with the window.
    QList<QuickProfile> userProfiles; // quick profiles, in memory only; first of a name wins

    // Transmit state, tuning, tones, antennas and the state push (vtrReceiverWindowOnAir.cpp).
public:
    // Ends transmission without commands to the radio (power off, main window closing).
    void setStop();
    // Re-sends the whole state after power-on or a sample-rate change.
    void syncStates();
    // CW, or LSB/USB with break-in: the main window's CW warning.
    bool isCwActive() const;
    // Takes the size as an argument instead of reading the widget's own, so the layout can be
    // worked out for a size that is not in effect yet.
    void adaptToWidth(const QSize& size);
    // The waterfall step for a waterfall-rate slider value.
    static float waterfallStep(int sliderValue);
    // Single-shot delays of the state push, in ms; tests may shorten them.
    struct OnAirDelays
    {
        // Half the 1000 ms of initDisable below, so when both are started together the preamp is
        // sent again before that step comes.
        int preampResync = 500;
        int initDisable = 1000;
        int remoteTx = 100;
    };
    static OnAirDelays onAirDelays;
    // Set by the settings reader once it has read the window's settings.
    bool settingsRead = false;
    // The saved second-receiver and transmit-on-VFO-B states ("RxBEnable", "RxBTx").
    bool settingsRxBEnable = false;
    // Holds meaning only once settingsRead is true. Before that, the default false looks the same
    // as a saved false.
    bool settingsRxBTx = false;
    // Lets the window recognise an offset that comes back from the manager during its own call. It
    // must be cleared on each way out of the setter; left set, later offsets from the manager
    // would be taken for the window's own.
    bool sendingOffset = false; // setRitValue/setXitValue are handing their offset to the manager

protected:
    // Qt reports many kinds of change through this one handler, language and activation among
    // them, so the body has to test the event type and pass the event on to QWidget.
    void changeEvent(QEvent* event) override;
    // An accepted close event hides the window but does not delete it, unless WA_DeleteOnClose is
    // set. Timers and connections can therefore still run after closing.
    void closeEvent(QCloseEvent* event) override;

private:
    void lockDspControls(bool state);
    // Pairs with switchLevelDisplay(): both take the same transmit flag, and giving them different
    // values would leave the meters and the level display showing different states.
    void switchMeters(bool tx);
    void switchLevelDisplay(bool tx);
    void reconnectTxButtons();
    bool trxInManager() const;
    int currentMicIndex() const;
    // Belongs to the microphone chosen by currentMicIndex(), so the value can change with the
    // choice of microphone although no slider was moved.
    int currentMicGain() const;
    double currentStepHz() const;
    void zoomFollowsIf();
    void storeZoomAtVfoA();
    void snapKnobPositions(int grid);
    int tuningRangeOf(double value) const;
    QPushButton* buttonCtcss() const;

    // Kept apart from txAntennaBand because in split operation the transmit frequency can lie in
    // another band than the one used without split. Leaving split can then return to the other
    // value without working it out again.
    int txAntennaSplitBand = 0;
};
