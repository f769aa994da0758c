#pragma once

// The command codes carried by vtrCommand, written once. Every row generates a typed slot that
// packs the command, a typed signal that the paired object emits, and the decoder's case:
//
//   X(code, slot, (slot parameters), (argument names), signal, (signal parameter types))
//
// Element i of a packed command is argument i of the slot; the receiving side reads it with the
// slot parameter's type and converts it to the signal parameter's type where the two differ
// (codes 33 and 84 to 87). Code 53 has no command. Changing a row changes the format shared by
// the program and the panel and CAT plug-ins.
//
// moc sees the generated declarations because it expands this macro inside vtrCommand's
// signals and slots sections.

// clang-format off
#define VTR_COMMAND_TABLE(X) \
    X(0, open, (bool state), (state), sOpen, (bool)) \
    X(1, start, (bool state), (state), sStart, (bool)) \
    X(2, rxAntSwitch, (quint32 index), (index), sRxAntSwitch, (quint32)) \
    X(3, mox, (quint32 channel, bool state), (channel, state), sMox, (quint32, bool)) \
    X(4, ptt, (quint32 channel, bool state), (channel, state), sPtt, (quint32, bool)) \
    X(5, tone, (quint32 channel, bool state), (channel, state), sTone, (quint32, bool)) \
    X(6, trxMode, (quint32 tranceiver, quint32 ptt, bool state), (tranceiver, ptt, state), sTrxMode, (quint32, quint32, bool)) \
    X(7, tonMode, (quint32 tranceiver, quint32 ptt, bool state), (tranceiver, ptt, state), sTonMode, (quint32, quint32, bool)) \
    X(8, moxChacked, (quint32 tranceiver, bool state), (tranceiver, state), sMoxChacked, (quint32, bool)) \
    X(9, moxEnable, (quint32 tranceiver, bool state), (tranceiver, state), sMoxEnable, (quint32, bool)) \
    X(10, trxLock, (quint32 tranceiver, bool state), (tranceiver, state), sTrxLock, (quint32, bool)) \
    X(11, sampleRate, (double value), (value), sSampleRate, (double)) \
    X(12, receiverEnable, (quint32 id, bool state), (id, state), sReceiverEnable, (quint32, bool)) \
    X(13, receiverChannelEnable, (quint32 receiver, quint32 channel, bool state), (receiver, channel, state), sReceiverChannelEnable, (quint32, quint32, bool)) \
    X(14, bandScope, (bool enable, quint64 freq, quint32 decimate), (enable, freq, decimate), sBandScope, (bool, quint64, quint32)) \
    X(15, fftSize, (quint32 size), (size), sFftSize, (quint32)) \
    X(16, fftAveragingType, (quint32 size), (size), sFftAveragingType, (quint32)) \
    X(17, fftAveragingNum, (quint32 size), (size), sFftAveragingNum, (quint32)) \
    X(18, fftUpdateTime, (quint32 size), (size), sFftUpdateTime, (quint32)) \
    X(19, rxVfo, (quint32 receiver, quint32 channel, double value), (receiver, channel, value), sRxVfo, (quint32, quint32, double)) \
    X(20, rxOscFreq, (quint32 channel, double freq), (channel, freq), sRxOscFreq, (quint32, double)) \
    X(21, rxPreamp, (quint32 index), (index), sRxPream, (quint32)) \
    X(22, rxVolume, (quint32 receiver, int channel, int dB), (receiver, channel, dB), sRxVolume, (quint32, int, int)) \
    X(23, rxBalance, (quint32 receiver, int channel, int dB), (receiver, channel, dB), sRxBalance, (quint32, int, int)) \
    X(24, rxMute, (quint32 receiver, int channel, bool state), (receiver, channel, state), sRxMute, (quint32, int, bool)) \
    X(25, rxAgcGain, (quint32 id, quint32 channel, int dB), (id, channel, dB), sRxAgcGain, (quint32, quint32, int)) \
    X(26, rxAgcMode, (quint32 id, quint32 channel, quint32 index), (id, channel, index), sRxAgcMode, (quint32, quint32, quint32)) \
    X(27, rxDownConvert, (quint32 id, quint32 channel, double freq), (id, channel, freq), sRxDownConvert, (quint32, quint32, double)) \
    X(28, rxFilter, (quint32 id, quint32 channel, double low, double high), (id, channel, low, high), sRxFilter, (quint32, quint32, double, double)) \
    X(29, rxMode, (quint32 id, quint32 channel, quint32 index), (id, channel, index), sRxMode, (quint32, quint32, quint32)) \
    X(30, rxBand, (quint32 channel, quint32 index), (channel, index), sRxBand, (quint32, quint32)) \
    X(31, rxBin, (quint32 channel, bool state), (channel, state), sRxBin, (quint32, bool)) \
    X(32, rxNB1, (quint32 channel, bool state), (channel, state), sRxNB1, (quint32, bool)) \
    X(33, rxNB1Level, (quint32 channel, int dB), (channel, dB), sRxNB1Level, (quint32, double)) \
    X(34, rxNB2, (quint32 channel, bool state), (channel, state), sRxNB2, (quint32, bool)) \
    X(35, rxNB2Level, (quint32 channel, int dB), (channel, dB), sRxNB2Level, (quint32, int)) \
    X(36, rxNR, (quint32 channel, bool state), (channel, state), sRxNR, (quint32, bool)) \
    X(37, rxNRTaps, (quint32 channel, quint32 value), (channel, value), sRxNRTaps, (quint32, quint32)) \
    X(38, rxNRDelay, (quint32 channel, quint32 value), (channel, value), sRxNRDelay, (quint32, quint32)) \
    X(39, rxNRGain, (quint32 channel, int dB), (channel, dB), sRxNRGain, (quint32, int)) \
    X(40, rxNRLeak, (quint32 channel, int dB), (channel, dB), sRxNRLeak, (quint32, int)) \
    X(41, rxANF, (quint32 channel, bool state), (channel, state), sRxANF, (quint32, bool)) \
    X(42, rxANFTaps, (quint32 channel, quint32 value), (channel, value), sRxANFTaps, (quint32, quint32)) \
    X(43, rxANFDelay, (quint32 channel, quint32 value), (channel, value), sRxANFDelay, (quint32, quint32)) \
    X(44, rxANFGain, (quint32 channel, int dB), (channel, dB), sRxANFGain, (quint32, int)) \
    X(45, rxANFLeak, (quint32 channel, int dB), (channel, dB), sRxANFLeak, (quint32, int)) \
    X(46, rxNF, (quint32 channel, quint32 index, bool state), (channel, index, state), sRxNF, (quint32, quint32, bool)) \
    X(47, rxNF, (quint32 channel, quint32 index, double freq, double band), (channel, index, freq, band), sRxNF, (quint32, quint32, double, double)) \
    X(48, rxEqualizer, (quint32 channel, bool state), (channel, state), sRxEqualizer, (quint32, bool)) \
    X(49, rxEqualizer, (quint32 channel, QList<int> values), (channel, values), sRxEqualizer, (quint32, QList<int>)) \
    X(50, rxSql, (quint32 receiver, quint32 channel, bool state), (receiver, channel, state), sRxSql, (quint32, quint32, bool)) \
    X(51, rxSqlValue, (quint32 receiver, quint32 channel, int dB), (receiver, channel, dB), sRxSqlLevel, (quint32, quint32, int)) \
    X(52, rxSplit, (quint32 tranceiver, bool state), (tranceiver, state), sRxSplit, (quint32, bool)) \
    X(54, rxRit, (quint32 receiver, quint32 channel, int value), (receiver, channel, value), sRxRit, (quint32, quint32, int)) \
    X(55, rxRitReset, (quint32 receiver, quint32 channel), (receiver, channel), sRxRitReset, (quint32, quint32)) \
    X(56, rxRitEnable, (quint32 receiver, quint32 channel, bool state), (receiver, channel, state), sRxRitEnable, (quint32, quint32, bool)) \
    X(57, rxXit, (quint32 receiver, quint32 channel, int value), (receiver, channel, value), sRxXit, (quint32, quint32, int)) \
    X(58, rxXitReset, (quint32 receiver, quint32 channel), (receiver, channel), sRxXitReset, (quint32, quint32)) \
    X(59, rxXitEnable, (quint32 receiver, quint32 channel, bool state), (receiver, channel, state), sRxXitEnable, (quint32, quint32, bool)) \
    X(60, rxDigOffset, (int digl, int digu), (digl, digu), sRxDigOffset, (int, int)) \
    X(61, txEnable, (quint32 transmitter, bool state), (transmitter, state), sTxEnable, (quint32, bool)) \
    X(62, txOscFreq, (quint32 channel, double freq), (channel, freq), sTxOscFreq, (quint32, double)) \
    X(63, txAntSwitch, (quint32 index), (index), sTxAntSwitch, (quint32)) \
    X(64, txMic, (quint32 transmitter, quint32 index), (transmitter, index), sTxMic, (quint32, quint32)) \
    X(65, txMicValue, (quint32 transmitter, int dB), (transmitter, dB), sTxMicGain, (quint32, int)) \
    X(66, txMicAgcEnable, (quint32 transmitter, bool state), (transmitter, state), sTxMicAgcEnable, (quint32, bool)) \
    X(67, txMode, (quint32 channel, quint32 index), (channel, index), sTxMode, (quint32, quint32)) \
    X(68, txMon, (quint32 channel, bool state), (channel, state), sTxMon, (quint32, bool)) \
    X(69, txMon, (quint32 channel, int dB), (channel, dB), sTxMonValue, (quint32, int)) \
    X(70, txDrive, (quint32 transmitter, quint32 value), (transmitter, value), sTxDrive, (quint32, quint32)) \
    X(71, txToneDrive, (quint32 transmitter, quint32 value), (transmitter, value), sTxToneDrive, (quint32, quint32)) \
    X(72, txExtCtrl, (quint32 value), (value), sTxExtCtrl, (quint32)) \
    X(73, txComp, (quint32 channel, bool state), (channel, state), sTxComp, (quint32, bool)) \
    X(74, txCompVal, (quint32 channel, int dB), (channel, dB), sTxCompValue, (quint32, int)) \
    X(75, txCompThr, (quint32 channel, int dB), (channel, dB), sTxCompThr, (quint32, int)) \
    X(76, txCompClip, (quint32 channel, int dB), (channel, dB), sTxCompClip, (quint32, int)) \
    X(77, txEqualizer, (quint32 channel, bool state), (channel, state), sTxEqualizer, (quint32, bool)) \
    X(78, txEqualizer, (quint32 channel, QList<int> values), (channel, values), sTxEqualizer, (quint32, QList<int>)) \
    X(79, txPA, (quint32 transmitter, bool state), (transmitter, state), sTxPA, (quint32, bool)) \
    X(80, txVox, (quint32 transmitter, bool state), (transmitter, state), sTxVox, (quint32, bool)) \
    X(81, txBandFilter, (quint32 tranceiver, int low, int high), (tranceiver, low, high), sTxBandFilter, (quint32, int, int)) \
    X(82, cwSpeed, (quint32 wpm), (wpm), sCwSpeed, (quint32)) \
    X(83, cwBreakIn, (bool state), (state), sCwBreakIn, (bool)) \
    X(84, cwBreakInValue, (int value), (value), sCwBreakInValue, (quint32)) \
    X(85, cwPitch, (int value), (value), sCwPitch, (quint32)) \
    X(86, cwWidth, (int value), (value), sCwWidth, (quint32)) \
    X(87, cwRamp, (int value), (value), sCwRamp, (quint32)) \
    X(88, cwKey, (quint32 transmitter, quint32 src, bool state), (transmitter, src, state), sCwKey, (quint32, quint32, bool)) \
    X(89, cwPtt, (quint32 transmitter, bool state), (transmitter, state), sCwPtt, (quint32, bool)) \
    X(90, cwKeyProg, (quint32 transmitter, bool keyer), (transmitter, keyer), sCwKeyProg, (quint32, bool)) \
    X(91, cwKeyProgDashDot, (quint32 transmitter, bool dash, bool dot), (transmitter, dash, dot), sCwKeyProgDashDot, (quint32, bool, bool)) \
    X(92, txDash, (quint32 channel, bool state), (channel, state), sTxDash, (quint32, bool)) \
    X(93, txDot, (quint32 channel, bool state), (channel, state), sTxDot, (quint32, bool)) \
    X(94, txKeyer, (quint32 transmitter, quint32 src, bool dash, bool dot), (transmitter, src, dash, dot), sTxKeyer, (quint32, quint32, bool, bool)) \
    X(95, scEnable, (bool state), (state), sScEnable, (bool)) \
    X(96, scSampleRate, (double value), (value), sScSampleRate, (double)) \
    X(97, scRingBuffer, (void* pRingBuffer), (pRingBuffer), sScRingBuffer, (void*)) \
    X(98, vacEnable, (quint32 tranceiver, bool state), (tranceiver, state), sVacEnable, (quint32, bool)) \
    X(99, meterDbm, (quint32 receiver, quint32 channel, double value), (receiver, channel, value), sMeterDbm, (quint32, quint32, double)) \
    X(100, meterAdc, (quint32 receiver, quint32 channel, double i, double q), (receiver, channel, i, q), sMeterAdc, (quint32, quint32, double, double)) \
    X(101, meterPower, (quint32 transmitter, quint32 channel, double value), (transmitter, channel, value), sMeterPower, (quint32, quint32, double)) \
    X(102, meterSwr, (quint32 transmitter, quint32 channel, double value), (transmitter, channel, value), sMeterSwr, (quint32, quint32, double)) \
    X(103, meterMic, (quint32 transmitter, quint32 channel, double value), (transmitter, channel, value), sMeterMic, (quint32, quint32, double)) \
    X(104, sensorTemperature, (double value), (value), sSensorTemperature, (double)) \
    X(105, sensorUpit, (double value), (value), sSensorUpit, (double)) \
    X(106, setSensorFan, (bool state), (state), sSensorFan, (bool)) \
    X(107, deviceAdd, (), (), sDeviceAdd, ()) \
    X(108, deviceRemove, (), (), sDeviceRemove, ()) \
    X(109, deviceChanged, (), (), sDeviceChanged, ()) \
    X(110, panelBandUp, (quint32 receiver), (receiver), sPanelBandUp, (quint32)) \
    X(111, panelBandDown, (quint32 receiver), (receiver), sPanelBandDown, (quint32)) \
    X(112, panelModeUp, (quint32 receiver), (receiver), sPanelModeUp, (quint32)) \
    X(113, panelModeDown, (quint32 receiver), (receiver), sPanelModeDown, (quint32)) \
    X(114, panelFilterUp, (quint32 receiver), (receiver), sPanelFilterUp, (quint32)) \
    X(115, panelFilterDown, (quint32 receiver), (receiver), sPanelFilterDown, (quint32)) \
    X(116, panelAgcUp, (quint32 receiver), (receiver), sPanelAgcUp, (quint32)) \
    X(117, panelAgcDown, (quint32 receiver), (receiver), sPanelAgcDown, (quint32)) \
    X(118, panelPreampUp, (), (), sPanelPreampUp, ()) \
    X(119, panelPreampDown, (), (), sPanelPreampDown, ()) \
    X(120, panelStepUp, (quint32 receiver), (receiver), sPanelStepUp, (quint32)) \
    X(121, panelStepDown, (quint32 receiver), (receiver), sPanelStepDown, (quint32)) \
    X(122, panelZoomUp, (quint32 receiver), (receiver), sPanelZoomUp, (quint32)) \
    X(123, panelZoomDown, (quint32 receiver), (receiver), sPanelZoomDown, (quint32)) \
    X(124, panelPowerChange, (), (), sPanelPowerChange, ()) \
    X(125, panelVolume, (quint32 receiver, int step), (receiver, step), sPanelVolume, (quint32, int)) \
    X(126, panelRF, (quint32 receiver, int step), (receiver, step), sPanelRF, (quint32, int)) \
    X(127, panelMicGain, (quint32 receiver, int step), (receiver, step), sPanelMicGain, (quint32, int)) \
    X(128, panelSqlChange, (quint32 receiver), (receiver), sPanelSqlChange, (quint32)) \
    X(129, panelSql, (quint32 receiver, int step), (receiver, step), sPanelSql, (quint32, int)) \
    X(130, panelFilterLow, (quint32 receiver, int step), (receiver, step), sPanelFilterLow, (quint32, int)) \
    X(131, panelFilterHigh, (quint32 receiver, int step), (receiver, step), sPanelFilterHigh, (quint32, int)) \
    X(132, panelFilterWidth, (quint32 receiver, int step), (receiver, step), sPanelFilterWidth, (quint32, int)) \
    X(133, panelFilterShift, (quint32 receiver, int step), (receiver, step), sPanelFilterShift, (quint32, int)) \
    X(134, panelDrive, (quint32 receiver, int step), (receiver, step), sPanelDrive, (quint32, int)) \
    X(135, panelIF, (quint32 receiver, int step), (receiver, step), sPanelIF, (quint32, int)) \
    X(136, panelMuteChange, (quint32 receiver), (receiver), sPanelMuteChange, (quint32)) \
    X(137, panelPaChange, (quint32 receiver), (receiver), sPanelPaChange, (quint32)) \
    X(138, panelBinChange, (quint32 receiver), (receiver), sPanelBinChange, (quint32)) \
    X(139, panelNrChange, (quint32 receiver), (receiver), sPanelNrChange, (quint32)) \
    X(140, panelAnfChange, (quint32 receiver), (receiver), sPanelAnfChange, (quint32)) \
    X(141, panelNb1Change, (quint32 receiver), (receiver), sPanelNb1Change, (quint32)) \
    X(142, panelNb2Change, (quint32 receiver), (receiver), sPanelNb2Change, (quint32)) \
    X(143, panelVFO, (quint32 receiver, quint32 channel, int step), (receiver, channel, step), sPanelVFO, (quint32, quint32, int)) \
    X(144, panelCwSpeed, (quint32 receiver, int step), (receiver, step), sPanelCwSpeed, (quint32, int)) \
    X(145, panelEnableVFOB, (quint32 receiver, bool state), (receiver, state), sPanelEnableVFOB, (quint32, bool)) \
    X(146, panelMox, (quint32 receiver, bool state), (receiver, state), sPanelMox, (quint32, bool)) \
    X(147, panelTone, (quint32 receiver, bool state), (receiver, state), sPanelTone, (quint32, bool)) \
    X(148, panelWideFilter, (), (), sPanelWideFilter, ()) \
    X(149, panelRitEnable, (quint32 receiver, quint32 channel), (receiver, channel), sPanelRitEnable, (quint32, quint32)) \
    X(150, panelRitValue, (quint32 receiver, quint32 channel, int step), (receiver, channel, step), sPanelRitValue, (quint32, quint32, int)) \
    X(151, panelRitFromIfValue, (quint32 receiver, quint32 channel, int step), (receiver, channel, step), sPanelRitFromIfValue, (quint32, quint32, int)) \
    X(152, panelRitReset, (quint32 receiver, quint32 channel), (receiver, channel), sPanelRitReset, (quint32, quint32)) \
    X(153, panelXitEnable, (quint32 receiver, quint32 channel), (receiver, channel), sPanelXitEnable, (quint32, quint32)) \
    X(154, panelXitValue, (quint32 receiver, quint32 channel, int step), (receiver, channel, step), sPanelXitValue, (quint32, quint32, int)) \
    X(155, panelXitFromIfValue, (quint32 receiver, quint32 channel, int step), (receiver, channel, step), sPanelXitFromIfValue, (quint32, quint32, int)) \
    X(156, panelXitReset, (quint32 receiver, quint32 channel), (receiver, channel), sPanelXitReset, (quint32, quint32)) \
    X(157, panelSplitSw, (quint32 receiver), (receiver), sPanelSplitSw, (quint32)) \
    X(158, panelMoxVoicePlay, (quint32 tranceiver), (tranceiver), sPanelMoxVoicePlay, (quint32)) \
    X(159, panelVoiceRec, (quint32 tranceiver), (tranceiver), sPanelVoiceRec, (quint32)) \
    X(160, catSubRX, (quint32 receiver, bool enable), (receiver, enable), sCatSubRX, (quint32, bool)) \
    X(161, catSplit, (quint32 receiver, bool enable), (receiver, enable), sCatSplit, (quint32, bool)) \
    X(162, setIqWriter, (bool state, int channel), (state, channel), sIqWriter, (bool, int)) \
    X(163, setIqFixedFreq, (bool state, double freq), (state, freq), sIqFixedFreq, (bool, double)) \
    X(164, voiceRec, (quint32 receiver, bool state), (receiver, state), sVoiceRec, (quint32, bool)) \
    X(165, voicePlay, (quint32 receiver, bool state), (receiver, state), sVoicePlay, (quint32, bool)) \
    X(166, vtrStart, (quint32 receiver, bool state), (receiver, state), sVtrStart, (quint32, bool)) \
    X(167, updatePreampMode, (), (), sUpdatePreampMode, ()) \
    X(168, appRetranslate, (), (), sAppRetranslate, ()) \
    X(169, ctcssEnable, (quint32 receiver, bool state), (receiver, state), sCtcssEnable, (quint32, bool)) \
    X(170, ctcssTone, (quint32 receiver, int index), (receiver, index), sCtcssTone, (quint32, int)) \
    X(171, ctcssTxEnable, (quint32 receiver, bool state), (receiver, state), sCtcssTxEnable, (quint32, bool)) \
    X(172, ctcssTxTone, (quint32 receiver, int index), (receiver, index), sCtcssTxTone, (quint32, int)) \
    X(173, ctcssLevel, (int value), (value), sCtcssLevel, (int)) \
    X(174, genTX, (bool state), (state), sGenTX, (bool)) \
    X(175, burstToneEnable, (quint32 tranceiver, bool state), (tranceiver, state), sBurstToneEnable, (quint32, bool)) \
    X(176, burstToneParam, (quint32 tranceiver, double freq, double deviation), (tranceiver, freq, deviation), sBurstToneParam, (quint32, double, double)) \
    X(177, lineOutBuffers, (QList<void*> list), (list), sLineOutBuffers, (QList<void*>)) \
    X(178, lineOutEnable, (quint32 tranceiver, bool state), (tranceiver, state), sLineOutEnable, (quint32, bool)) \
    X(179, lineOutSampleRate, (quint32 tranceiver, double value), (tranceiver, value), sLineOutSampleRate, (quint32, double)) \
    X(180, monEnableInSsbForVac, (bool state), (state), sMonEnableInSsbForVac, (bool)) \
    X(181, monEnableInSsbForVoiceRecorder, (bool state), (state), sMonEnableInSsbForVoiceRecorder, (bool)) \
    X(182, setCatAttPreAmp, (quint32 tranceiver, bool att, bool amp), (tranceiver, att, amp), sCatAttPreAmp, (quint32, bool, bool)) \
    X(183, setKt9Function, (quint32 id, bool state), (id, state), sKt9Function, (quint32, bool)) \
    X(184, setCWKeyObject, (CwKeyControlAbstract* p), (p), sCWKeyObject, (CwKeyControlAbstract*)) \
    X(185, setTxChannels, (quint32 count), (count), sTxChannels, (quint32)) \
    X(186, setSkimmerTune, (quint32 receiver, double freq), (receiver, freq), sSkimmerTune, (quint32, double)) \
    X(187, sensorIpit, (double value), (value), sSensorIpit, (double)) \
    X(188, wfmStereo, (quint32 receiver, bool state), (receiver, state), sWfmStereo, (quint32, bool)) \
    X(189, panelRxAntSwitch, (), (), sPanelRxAntSwitch, ())
// clang-format on
