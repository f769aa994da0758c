#pragma once

// Program-wide constant tables, built before main() runs and never changed afterwards.

#include <QString>
#include <QStringList>

#include <vector>

// Style-sheet resources.
extern const QString grayStyleSheet;
extern const QString darkStyleSheet;

// Focus frames of the KT9 settings panel: the frame with the focus gets a coloured style, the
// others of its group the transparent one.
extern const QString focusFrameNone;
extern const QString focusFrameBlue;
extern const QString focusFrameLightBlue;
extern const QString focusFrameGreen;
extern const QString focusFrameYellow;
extern const QString focusFrameOrange;
extern const QString focusFrameRed;

// Panorama grid steps, tried in this order: level in dB, frequency.
extern const std::vector<int> levelGridSteps;
extern const std::vector<int> freqGridSteps;

// Tuning steps in tenths of a hertz and their display names; one index selects both.
extern const std::vector<int> tuningSteps;
extern const QStringList vfoStepNames;

// Default transmit equalizer band centre frequencies in hertz, band 1 first.
extern const std::vector<int> defaultEqualizerFreqs;

// RPX modulation keywords, indexed by the Modulation numbering (0 AM … 10 DRM).
extern const QStringList modulationNames;

// Transmit microphones; the position in the list is the microphone id.
extern const QStringList micNames;

// Names under which the RPX state mirror keeps each state value.
extern const QString rpxKeyStart;
extern const QString rpxKeyPreamp;
extern const QString rpxKeyDds;
extern const QString rpxKeyIf;
extern const QString rpxKeyTrx;
extern const QString rpxKeyMode;
extern const QString rpxKeyIqStart;
extern const QString rpxKeyAudioStart;
extern const QString rpxKeyRxEnable;
extern const QString rpxKeyTxEnable;
extern const QString rpxKeyRitEnable;
extern const QString rpxKeyXitEnable;
extern const QString rpxKeySplitEnable;
extern const QString rpxKeyRitOffset;
extern const QString rpxKeyXitOffset;
extern const QString rpxKeyRxChannel;
extern const QString rpxKeyRxFilterL;
extern const QString rpxKeyRxFilterH;
extern const QString rpxKeySqlEnable;
extern const QString rpxKeySqlLevel;
extern const QString rpxKeyVfo;
extern const QString rpxKeyTune;
extern const QString rpxKeyRxMute;
extern const QString rpxKeyCtcssEnable;
extern const QString rpxKeyCtcssMode;
extern const QString rpxKeyCtcssRxTone;
extern const QString rpxKeyCtcssTxTone;
extern const QString rpxKeyCtcssLevel;

// Shortcut action names; the index is the action number of the shortcut table (110 entries).
extern const QStringList shortcutActionNames;
