#pragma once

// The manager interface's slots and plain virtual functions with their types, typed from the
// interface's description independently of its header, in declaration order (the header-written
// slots ahead of setMixerMode in any order). Plug-ins built apart call the virtual ones by vtable
// position and connect to the slots by signature, so a changed type or a lost or added 'virtual'
// breaks them.
//
// X(kind, return type, name, (parameter types)), kind one of
//   OPERATION  a virtual function that is not a slot,
//   VIRTUAL    a virtual slot,
//   PLAIN      a slot written in the header, not virtual.
#define VTR_MANAGER_INTERFACE(X) \
    X(OPERATION, void, setDeviceMenu, (QMenu*)) \
    X(OPERATION, void, setRemoteDevice, (bool)) \
    X(OPERATION, QStringList, hidDeviceList, ()) \
    X(OPERATION, bool, openHidDevice, (bool, int)) \
    X(PLAIN, void, setVelkorSwitchRx, (uint, uint)) \
    X(PLAIN, void, setVelkorSwitchChannel, (uint, uint)) \
    X(PLAIN, void, setTxDcBlockEnable, (bool)) \
    X(PLAIN, void, setTxDcBlockTau, (uint)) \
    X(PLAIN, void, setTxNoiseGateEnable, (bool)) \
    X(PLAIN, void, setTxNoiseGateRatio, (double)) \
    X(PLAIN, void, setTxNoiseGateThreshold, (int)) \
    X(PLAIN, void, setTxNoiseGateAttack, (uint)) \
    X(PLAIN, void, setTxNoiseGateRelease, (uint)) \
    X(PLAIN, void, setTxCompressorEnable, (bool)) \
    X(PLAIN, void, setTxCompressorRatio, (double)) \
    X(PLAIN, void, setTxCompressorThreshold, (int)) \
    X(PLAIN, void, setTxCompressorAttack, (uint)) \
    X(PLAIN, void, setTxCompressorRelease, (uint)) \
    X(PLAIN, void, setTxCompressorType, (uint)) \
    X(PLAIN, void, setTxCompressorKnee, (uint)) \
    X(PLAIN, void, setTxAgcEnable, (bool)) \
    X(PLAIN, void, setTxAgcAttack, (double)) \
    X(PLAIN, void, setTxAgcRelease, (uint)) \
    X(PLAIN, void, setTxAgcHangTime, (uint)) \
    X(PLAIN, void, setTxAgcMaxAmplitude, (int)) \
    X(PLAIN, void, setTxLimiterEnable, (bool)) \
    X(PLAIN, void, setTxLimiterAttack, (double)) \
    X(PLAIN, void, setTxLimiterRelease, (uint)) \
    X(PLAIN, void, setTxLimiterHangTime, (uint)) \
    X(PLAIN, void, setTxLimiterInputBoost, (int)) \
    X(PLAIN, void, setTxLimiterMaxAmplitude, (int)) \
    X(PLAIN, void, setTxClipperEnable, (bool)) \
    X(PLAIN, void, setTxClipperType, (uint)) \
    X(PLAIN, void, setTxClipperKnee, (double)) \
    X(PLAIN, void, setTxClipperThreshold, (int)) \
    X(PLAIN, void, setTxClipperOutGain, (double)) \
    X(PLAIN, void, setTxFilterEnable, (uint, bool)) \
    X(PLAIN, void, setTxFilterType, (uint, uint)) \
    X(PLAIN, void, setTxFilterFreq, (uint, double)) \
    X(PLAIN, void, setTxFilterQuality, (uint, double)) \
    X(PLAIN, void, setTxFilterGain, (uint, double)) \
    X(PLAIN, void, setTxEqualizerEnable, (bool)) \
    X(PLAIN, void, setTxEqualizerGain, (double)) \
    X(PLAIN, void, setTxEqualizerBandGain, (uint, double)) \
    X(PLAIN, void, setTxEqualizerBandFreq, (uint, double)) \
    X(PLAIN, void, setTxEqualizerBandQuality, (uint, double)) \
    X(PLAIN, void, setTxEqualizerProfile, (int)) \
    X(PLAIN, void, setTxProcProfile, (int)) \
    X(PLAIN, void, setRx2Avalible, (bool)) \
    X(PLAIN, void, set4kMode, (bool)) \
    X(PLAIN, void, setBandScope, (bool)) \
    X(PLAIN, void, setBandScopeControl, (bool)) \
    X(PLAIN, void, setCwParam, (SDR::CwParam)) \
    X(PLAIN, void, setMicAgc, (bool)) \
    X(PLAIN, void, setUserFilter, (int, bool)) \
    X(PLAIN, void, setTxProfile, (QString)) \
    X(PLAIN, void, setTxTransfer, (uint, bool)) \
    X(PLAIN, void, setPostInit, ()) \
    X(PLAIN, void, setRetranslate, ()) \
    X(PLAIN, void, setRxAfterTune, (bool)) \
    X(PLAIN, void, setWaterfallFilterChanged, (bool)) \
    X(PLAIN, void, setPing, (int)) \
    X(PLAIN, void, setInputTraffic, (int)) \
    X(PLAIN, void, setOutputTraffic, (int)) \
    X(VIRTUAL, void, setServerStatus, (int)) \
    X(PLAIN, void, onWfmStereo, (uint, bool)) \
    X(PLAIN, void, onSwitchApf, (uint)) \
    X(PLAIN, void, onBandScopeZoomPos, (int)) \
    X(PLAIN, void, onBandScopeZoomValue, (int)) \
    X(PLAIN, void, onBandScopeScaleDb, (int)) \
    X(PLAIN, void, onBandScopeOffsetDb, (int)) \
    X(PLAIN, void, onBandScopeCenterFreqStep, (int)) \
    X(PLAIN, void, setAtuEnable, (bool)) \
    X(PLAIN, void, setPowerRms, (double)) \
    X(PLAIN, void, setPowerPeak, (double)) \
    X(PLAIN, bool, rx2Avalible, ()) \
    X(PLAIN, bool, bandScope, ()) \
    X(PLAIN, bool, bandScopeControl, ()) \
    X(PLAIN, bool, micAgc, ()) \
    X(PLAIN, bool, userFilter, (int)) \
    X(PLAIN, bool, deviceAvalible, ()) \
    X(PLAIN, void, setVariablePreampValue, (float)) \
    X(VIRTUAL, void, setMixerMode, (int)) \
    X(PLAIN, void, setMixerVfoMode, (uint, int)) \
    X(PLAIN, void, setSwitchRx2Enable, ()) \
    X(VIRTUAL, void, setStart, (bool)) \
    X(VIRTUAL, bool, started, ()) \
    X(VIRTUAL, void, setMainWindow, (QWidget*)) \
    X(VIRTUAL, QWidget*, mainWindow, ()) \
    X(VIRTUAL, void, setOptionsWindow, (QWidget*)) \
    X(VIRTUAL, QWidget*, optionsWindow, ()) \
    X(VIRTUAL, StendAbstract*, stand, ()) \
    X(VIRTUAL, void, setKeyControl, (KeyControl*)) \
    X(VIRTUAL, KeyControl*, getKeyControl, ()) \
    X(VIRTUAL, void, setKnobControl, (KnobControl*)) \
    X(VIRTUAL, KnobControl*, getKnobControl, ()) \
    X(VIRTUAL, void, setAdcIn, (bool)) \
    X(VIRTUAL, void, setDacOut, (bool)) \
    X(VIRTUAL, void, setTunerMode, (int)) \
    X(VIRTUAL, void, setTunerTune, (bool)) \
    X(VIRTUAL, void, console, (QString)) \
    X(VIRTUAL, void, setTranceivers, (uint)) \
    X(VIRTUAL, uint, tranceivers, ()) \
    X(VIRTUAL, void, setRxAntCount, (uint)) \
    X(VIRTUAL, uint, rxAntCount, ()) \
    X(VIRTUAL, void, setTxAntCount, (uint)) \
    X(VIRTUAL, uint, txAntCount, ()) \
    X(VIRTUAL, void, setVhfRxAntCount, (uint)) \
    X(VIRTUAL, uint, rxVhfAntCount, ()) \
    X(VIRTUAL, void, setVhfTxAntCount, (uint)) \
    X(VIRTUAL, uint, txVhfAntCount, ()) \
    X(VIRTUAL, void, setPreampCount, (uint)) \
    X(VIRTUAL, uint, preampCount, ()) \
    X(VIRTUAL, void, setBands, (uint)) \
    X(VIRTUAL, uint, bands, ()) \
    X(VIRTUAL, void, setAgcCount, (uint)) \
    X(VIRTUAL, uint, agcCount, ()) \
    X(VIRTUAL, void, setSampleRateCount, (uint)) \
    X(VIRTUAL, uint, sampleRateCount, ()) \
    X(VIRTUAL, void, setSampleRateList, (QList<double>)) \
    X(VIRTUAL, double, sampleRateValue, (uint)) \
    X(VIRTUAL, void, setExtCtrlBitCount, (uint)) \
    X(VIRTUAL, uint, extCtrlBitCount, ()) \
    X(VIRTUAL, void, setActiveTranceivers, (uint)) \
    X(VIRTUAL, uint, activeTranceivers, ()) \
    X(VIRTUAL, void, setPreamp, (uint)) \
    X(VIRTUAL, int, preamp, ()) \
    X(VIRTUAL, void, setBand, (uint, uint)) \
    X(VIRTUAL, int, band, (uint)) \
    X(VIRTUAL, void, setMode, (uint, uint)) \
    X(VIRTUAL, int, mode, (uint)) \
    X(VIRTUAL, uint, modes, ()) \
    X(VIRTUAL, void, setAgc, (uint, uint)) \
    X(VIRTUAL, int, agc, (uint)) \
    X(VIRTUAL, void, setRf, (uint, double)) \
    X(VIRTUAL, double, rf, (uint)) \
    X(VIRTUAL, void, setDrive, (uint, double)) \
    X(VIRTUAL, double, drive, (uint)) \
    X(VIRTUAL, void, setToneDrive, (uint, double)) \
    X(VIRTUAL, double, toneDrive, (uint)) \
    X(VIRTUAL, void, setMonVolume, (double)) \
    X(VIRTUAL, double, monVolume, ()) \
    X(VIRTUAL, void, setMicGain, (uint, double)) \
    X(VIRTUAL, double, micGain, (uint)) \
    X(VIRTUAL, void, setMainVolume, (double)) \
    X(VIRTUAL, double, mainVolume, ()) \
    X(VIRTUAL, void, setVolume, (uint, uint, double)) \
    X(VIRTUAL, double, volume, (uint, uint)) \
    X(VIRTUAL, void, setBalance, (uint, uint, double)) \
    X(VIRTUAL, double, balance, (uint, uint)) \
    X(VIRTUAL, void, setFilter, (uint, double, double)) \
    X(VIRTUAL, double, lowFilter, (uint)) \
    X(VIRTUAL, double, highFilter, (uint)) \
    X(VIRTUAL, void, setVfo, (uint, uint, double)) \
    X(VIRTUAL, double, vfo, (uint, uint)) \
    X(VIRTUAL, void, setOsc, (uint, double)) \
    X(VIRTUAL, double, osc, (uint)) \
    X(VIRTUAL, void, setRxIF, (uint, double)) \
    X(VIRTUAL, double, rxIF, (uint)) \
    X(VIRTUAL, void, setSplit, (uint, bool)) \
    X(VIRTUAL, bool, split, (uint)) \
    X(VIRTUAL, void, setSubRx, (uint, bool)) \
    X(VIRTUAL, bool, subRx, (uint)) \
    X(VIRTUAL, void, setBin, (uint, bool)) \
    X(VIRTUAL, bool, bin, (uint)) \
    X(VIRTUAL, void, setNr, (uint, bool)) \
    X(VIRTUAL, bool, nr, (uint)) \
    X(VIRTUAL, void, setAnf, (uint, bool)) \
    X(VIRTUAL, bool, anf, (uint)) \
    X(VIRTUAL, void, setApf, (uint, bool)) \
    X(VIRTUAL, bool, apf, (uint)) \
    X(VIRTUAL, void, setDse, (uint, bool)) \
    X(VIRTUAL, bool, dse, (uint)) \
    X(VIRTUAL, void, setNb1, (uint, bool)) \
    X(VIRTUAL, bool, nb1, (uint)) \
    X(VIRTUAL, void, setNb1Threshold, (double)) \
    X(VIRTUAL, double, nb1Threshold, ()) \
    X(VIRTUAL, void, setNb2, (uint, bool)) \
    X(VIRTUAL, bool, nb2, (uint)) \
    X(VIRTUAL, void, setNb2Threshold, (double)) \
    X(VIRTUAL, double, nb2Threshold, ()) \
    X(VIRTUAL, void, setRxEq, (uint, bool)) \
    X(VIRTUAL, bool, rxEq, (uint)) \
    X(VIRTUAL, void, setRxEqLevel, (uint, uint, double)) \
    X(VIRTUAL, double, rxEqLevel, (uint, uint)) \
    X(VIRTUAL, void, setTxEq, (uint, bool)) \
    X(VIRTUAL, bool, txEq, (uint)) \
    X(VIRTUAL, void, setTxEqLevel, (uint, uint, double)) \
    X(VIRTUAL, double, txEqLevel, (uint, uint)) \
    X(VIRTUAL, void, setTxEqLevel2, (QList<int>)) \
    X(VIRTUAL, void, setMainMute, (bool)) \
    X(VIRTUAL, bool, mainMute, ()) \
    X(VIRTUAL, void, setMute, (uint, bool)) \
    X(VIRTUAL, bool, mute, (uint)) \
    X(VIRTUAL, void, setMon, (bool)) \
    X(VIRTUAL, bool, mon, ()) \
    X(VIRTUAL, void, setMonVac, (bool)) \
    X(VIRTUAL, bool, monVac, ()) \
    X(VIRTUAL, void, setMonVoiceRecorder, (bool)) \
    X(VIRTUAL, bool, monVoiceRecorder, ()) \
    X(VIRTUAL, void, setExtCtrlEnable, (bool)) \
    X(VIRTUAL, bool, extCtrlEnable, ()) \
    X(VIRTUAL, void, setExtCtrlRX, (uint, uint, bool)) \
    X(VIRTUAL, bool, extCtrlRX, (uint, uint)) \
    X(VIRTUAL, void, setExtCtrlTX, (uint, uint, bool)) \
    X(VIRTUAL, bool, extCtrlTX, (uint, uint)) \
    X(VIRTUAL, void, setRxAnt, (bool)) \
    X(VIRTUAL, bool, rxAnt, ()) \
    X(VIRTUAL, void, setRxAntSw, (uint)) \
    X(VIRTUAL, uint, rxAntSw, ()) \
    X(VIRTUAL, void, setRxOnlyAntSw, (uint)) \
    X(VIRTUAL, uint, rxOnlyAntSw, ()) \
    X(VIRTUAL, void, setRxVhfAntSw, (uint)) \
    X(VIRTUAL, uint, rxVhfAntSw, ()) \
    X(VIRTUAL, void, setTxAntSw, (uint)) \
    X(VIRTUAL, uint, txAntSw, ()) \
    X(VIRTUAL, void, setTxVhfAntSw, (uint)) \
    X(VIRTUAL, uint, txVhfAntSw, ()) \
    X(VIRTUAL, void, increaseRxAnt, ()) \
    X(VIRTUAL, void, increaseTxAnt, ()) \
    X(VIRTUAL, void, setWideFilter, (bool)) \
    X(VIRTUAL, bool, wideFilter, ()) \
    X(VIRTUAL, void, setWideFilterAuto, (bool)) \
    X(VIRTUAL, bool, wideFilterAuto, ()) \
    X(VIRTUAL, void, setVhfLna, (bool)) \
    X(VIRTUAL, bool, vhfLna, ()) \
    X(VIRTUAL, void, setExternalReference, (bool)) \
    X(VIRTUAL, bool, externalReference, ()) \
    X(VIRTUAL, void, setSampleRateIndex, (uint)) \
    X(VIRTUAL, uint, sampleRateIndex, ()) \
    X(VIRTUAL, void, setDisableAudio, (bool)) \
    X(VIRTUAL, bool, disableAudio, ()) \
    X(VIRTUAL, void, setVacEnable, (uint, bool)) \
    X(VIRTUAL, bool, vacEnable, (uint)) \
    X(VIRTUAL, void, setCatEnable, (uint, bool)) \
    X(VIRTUAL, bool, catEnable, (uint)) \
    X(VIRTUAL, void, setMox, (uint, bool)) \
    X(VIRTUAL, bool, mox, (uint)) \
    X(VIRTUAL, void, setTone, (uint, bool)) \
    X(VIRTUAL, bool, tone, (uint)) \
    X(VIRTUAL, void, setVfoaToVfob, (uint)) \
    X(VIRTUAL, void, setVfobToVfoa, (uint)) \
    X(VIRTUAL, void, setVfoaSwapVfob, (uint)) \
    X(VIRTUAL, void, setLock, (uint, bool)) \
    X(VIRTUAL, bool, lock, (uint)) \
    X(VIRTUAL, bool, pbPTT, ()) \
    X(VIRTUAL, bool, pbMH31, ()) \
    X(VIRTUAL, bool, pbDASH, ()) \
    X(VIRTUAL, bool, pbDOT, ()) \
    X(VIRTUAL, double, sensorTemperature, ()) \
    X(VIRTUAL, double, sensorUpit, ()) \
    X(VIRTUAL, double, sensorSMeter, (uint, uint)) \
    X(VIRTUAL, double, sensorPower, ()) \
    X(VIRTUAL, double, sensorSWR, ()) \
    X(VIRTUAL, double, sensorMicMeter, ()) \
    X(VIRTUAL, void, setSMeter, (uint, uint, double)) \
    X(VIRTUAL, void, setPowerMeter, (uint, uint, double)) \
    X(VIRTUAL, void, setSwrMeter, (uint, uint, double)) \
    X(VIRTUAL, void, setMicMeter, (uint, uint, double)) \
    X(VIRTUAL, void, setRit, (uint, bool)) \
    X(VIRTUAL, bool, rit, (uint)) \
    X(VIRTUAL, void, setRitOffset, (uint, double)) \
    X(VIRTUAL, double, ritOffset, (uint)) \
    X(VIRTUAL, void, ritReset, (uint)) \
    X(VIRTUAL, void, setXit, (uint, bool)) \
    X(VIRTUAL, bool, xit, (uint)) \
    X(VIRTUAL, void, setXitOffset, (uint, double)) \
    X(VIRTUAL, double, xitOffset, (uint)) \
    X(VIRTUAL, void, xitReset, ()) \
    X(VIRTUAL, void, setSql, (uint, bool)) \
    X(VIRTUAL, bool, sql, (uint)) \
    X(VIRTUAL, void, setSqlLevel, (uint, double)) \
    X(VIRTUAL, double, sqlLevel, (uint)) \
    X(VIRTUAL, void, setComp, (bool)) \
    X(VIRTUAL, bool, comp, ()) \
    X(VIRTUAL, void, setCompLevel, (double)) \
    X(VIRTUAL, double, compLevel, ()) \
    X(VIRTUAL, void, setVox, (uint, bool)) \
    X(VIRTUAL, bool, vox, (uint)) \
    X(VIRTUAL, void, setVoxThreshold, (uint, int)) \
    X(VIRTUAL, int, voxThreshold, (uint)) \
    X(VIRTUAL, void, setVoxTimeout, (int)) \
    X(VIRTUAL, int, voxTimeout, ()) \
    X(VIRTUAL, void, setVfoStepId, (uint, uint)) \
    X(VIRTUAL, uint, vfoStepId, (uint)) \
    X(VIRTUAL, void, setPA, (bool)) \
    X(VIRTUAL, bool, pa, ()) \
    X(PLAIN, void, setSwitchNF, (uint)) \
    X(VIRTUAL, void, userCalibrationRead, ()) \
    X(VIRTUAL, void, userCalibrationWrite, ()) \
    X(VIRTUAL, void, userCalibrationDefault, ()) \
    X(VIRTUAL, void, setUserPowerCorrection, (uint, double)) \
    X(VIRTUAL, double, userPowerCorrection, (uint)) \
    X(VIRTUAL, void, setUserFreqCorrection, (double)) \
    X(VIRTUAL, double, userFreqCorrection, ()) \
    X(VIRTUAL, void, rootCalibrationRead, ()) \
    X(VIRTUAL, void, rootCalibrationWrite, ()) \
    X(VIRTUAL, void, rootCalibrationDefault, ()) \
    X(VIRTUAL, void, setRootPowerCorrection, (uint, double)) \
    X(VIRTUAL, double, rootPowerCorrection, (uint)) \
    X(VIRTUAL, void, setRootFreqCorrection, (double)) \
    X(VIRTUAL, double, rootFreqCorrection, ()) \
    X(VIRTUAL, void, setRootPreampCorrection, (uint, uint, double)) \
    X(VIRTUAL, double, rootPreampCorrection, (uint, uint)) \
    X(VIRTUAL, void, setRootOF, (uint, double)) \
    X(VIRTUAL, double, rootOF, (uint)) \
    X(VIRTUAL, void, findMaximum, (int)) \
    X(VIRTUAL, QVector<double>, getFreqVector, ()) \
    X(VIRTUAL, QVector<double>, getAmplitudeVector, ()) \
    X(VIRTUAL, void, setQMemUndo, (uint)) \
    X(VIRTUAL, void, setQMemRedo, (uint)) \
    X(VIRTUAL, void, setVoiceRec, (uint, bool)) \
    X(VIRTUAL, void, setVoicePlay, (uint, bool)) \
    X(VIRTUAL, void, setVoicePlayTx, (uint, bool)) \
    X(VIRTUAL, void, setRecIQ, (uint, bool)) \
    X(VIRTUAL, void, setRecIQSw, (uint)) \
    X(VIRTUAL, void, setVoiceRecInd, (bool)) \
    X(VIRTUAL, void, setRecIQtoGUI, (uint, bool)) \
    X(VIRTUAL, void, setEiBiShow, (uint, bool)) \
    X(VIRTUAL, void, setBandScopeSW, ()) \
    X(VIRTUAL, void, setSwitchBand, (uint, uint)) \
    X(VIRTUAL, void, setMicCount, (uint)) \
    X(VIRTUAL, uint, micCount, ()) \
    X(VIRTUAL, void, setMicId, (uint, uint)) \
    X(VIRTUAL, uint, micId, (uint)) \
    X(VIRTUAL, void, setMicSw, ()) \
    X(PLAIN, void, setZoomAddChanged, (uint)) \
    X(PLAIN, void, setZoomSubChanged, (uint)) \
    X(PLAIN, void, setModUpChanged, (uint)) \
    X(PLAIN, void, setModDownChanged, (uint)) \
    X(PLAIN, void, setFilterUpChanged, (uint)) \
    X(PLAIN, void, setFilterDownChanged, (uint)) \
    X(VIRTUAL, void, switchVoiceRec, (uint)) \
    X(VIRTUAL, void, switchVoicePlay, (uint)) \
    X(VIRTUAL, void, switchVoicePlayTx, (uint)) \
    X(VIRTUAL, void, setCtcssLevel, (int)) \
    X(VIRTUAL, void, setShowEq, (uint)) \
    X(VIRTUAL, void, setShowMixer, (uint)) \
    X(VIRTUAL, void, switchCtcss, (uint)) \
    X(VIRTUAL, void, switchRptr, (uint)) \
    X(VIRTUAL, void, switchBurstTone, (uint)) \
    X(VIRTUAL, void, switchEiBi, (uint)) \
    X(VIRTUAL, void, setSaveToMem, (uint)) \
    X(VIRTUAL, void, setCurrentBand, (uint, QString)) \
    X(VIRTUAL, void, setCurrentMode, (uint, QString)) \
    X(VIRTUAL, void, setBandUp, (uint)) \
    X(VIRTUAL, void, setBandDown, (uint)) \
    X(VIRTUAL, void, setModeUp, (uint)) \
    X(VIRTUAL, void, setModeDown, (uint)) \
    X(PLAIN, void, setFreqUp, (uint)) \
    X(PLAIN, void, setFreqDown, (uint)) \
    X(PLAIN, void, setVfoaUp, (uint)) \
    X(PLAIN, void, setVfoaDown, (uint)) \
    X(PLAIN, void, setVfobUp, (uint)) \
    X(PLAIN, void, setVfobDown, (uint)) \
    X(PLAIN, void, setFreqUpx100, (uint)) \
    X(PLAIN, void, setFreqDownx100, (uint)) \
    X(PLAIN, void, setVfoaUpx100, (uint)) \
    X(PLAIN, void, setVfoaDownx100, (uint)) \
    X(PLAIN, void, setVfobUpx100, (uint)) \
    X(PLAIN, void, setVfobDownx100, (uint))

