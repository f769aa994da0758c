#pragma once

#include "GlobalConstants.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <functional>

class QSettings;

// Named transmit presets shared by every transmitter window: equalizer profiles and processing
// profiles, each kind in one process-wide store loaded from its INI file in the configuration
// folder on first use and written back when the main window closes. GUI thread only.

inline constexpr int kTxEqualizerBands = 10;
inline constexpr int kTxFilters = 5;

// The ten-band equalizer. A default-constructed value is the built-in profile "Default".
struct TxEqualizerProfile
{
    QString name = QStringLiteral("Default");
    bool enable = false;
    double gain = 0.0; // dB
    QVector<double> bandGains = QVector<double>(kTxEqualizerBands, 0.0); // dB, bands 1..10
    // Centre frequencies in Hz; the defaults are also the file readers' per-band defaults.
    QVector<double> bandFreqs{defaultEqualizerFreqs.begin(), defaultEqualizerFreqs.end()};
    // Q of bands 1..10; bands 1 and 10 have no control: 0 when taken from the window, ignored
    // when applied.
    QVector<double> bandQualities = QVector<double>(kTxEqualizerBands, 2.0);
};

// Every parameter of the transmit processing chain: 75 fields, each filter array counting as five.
// The window's settings, the .txp file and the profile selection use these names. A
// default-constructed value is the profile "Default". Also the value type of the per-microphone
// profiles.
struct TxProcProfile
{
    QString name = QStringLiteral("Default");
    bool dcBlockEnable = true;
    int dcBlockTau = 10;                 // ms
    bool noiseGateEnable = false;
    double noiseGateRatio = 3.0;
    int noiseGateThreshold = -43;        // dB
    int noiseGateAttack = 10;            // ms
    int noiseGateRelease = 10;           // ms
    bool compressorEnable = true;
    double compressorRatio = 3.0;
    int compressorThreshold = -40;       // dB
    int compressorAttack = 10;           // ms
    int compressorRelease = 10;          // ms
    int compressorType = 1;              // list index: hard, soft
    int compressorKnee = 10;
    bool limiterEnable = false;
    double limiterAttack = 10.0;         // ms
    int limiterRelease = 50;             // ms
    int limiterHangTime = 100;           // ms
    int limiterInputBoost = 0;           // dB
    int limiterMaxAmplitude = 0;         // dB
    TxEqualizerProfile equalizer;
    bool agcEnable = true;
    double agcAttack = 1.0;              // ms
    int agcRelease = 400;                // ms
    int agcHangTime = 400;               // ms
    int agcMaxAmplitude = 0;             // dB
    bool clipperEnable = false;
    int clipperThreshold = -6;           // dB
    int clipperType = 1;                 // list index
    double clipperKnee = 6.0;
    double clipperOutGain = 0.0;         // dB
    // Filters 1..5.
    std::array<bool, kTxFilters> filterEnable{false, false, false, false, false};
    std::array<int, kTxFilters> filterType{0, 3, 3, 4, 6};      // list index, lowpass .. high shelf
    std::array<int, kTxFilters> filterFreq{3500, 50, 60, 160, 3000};     // Hz
    std::array<double, kTxFilters> filterQuality{0.7, 15, 15, 9, 0.7};
    std::array<double, kTxFilters> filterGain{3, 3, 3, -6, 6};          // dB
    bool rotatorEnable = false;
    int rotatorFreq = 340;               // Hz
    int rotatorTaps = 7;
    bool reverbEnable = false;
    double reverbMix = 0.3;
    double reverbDelay = 0.5;
    double reverbEarlyMix = 0.5;
    double reverbRoomSize = 0.5;
    double reverbDensity = 0.5;
    double reverbBand = 0.5;
    double reverbDamping = 0.5;
    double reverbDecay = 0.5;
    double reverbGain = 1.0;
    bool preProcEnable = false;
    int preProcAttack = 10;              // ms
    int preProcRelease = 10;             // ms
    int preProcBoost = 20;               // dB
    int preProcMode = 1;                 // list index
};

// Writes an INI file in one step: 'fill' fills a temporary file beside 'path', which is read back,
// compared and renamed over 'path'. The folder must exist unless 'makeFolder'. On failure logs,
// keeps the old file and returns false.
bool writeIniFileInOneStep(const QString& path, const std::function<void(QSettings&)>& fill, bool makeFolder);

TxEqualizerProfile defaultTxEqualizerProfile();
TxProcProfile defaultTxProcProfile();

// Equalizer profiles with unique names (compared exactly), in insertion order: the item order of
// every equalizer profile box. Starts with the built-in "Default".
class TxEqualizerProfileStore
{
public:
    // 'filePath' is the store's INI file.
    explicit TxEqualizerProfileStore(QString filePath);

    const QString& filePath() const { return m_filePath; }
    QVector<TxEqualizerProfile>& profiles() { return m_profiles; }
    const QVector<TxEqualizerProfile>& profiles() const { return m_profiles; }

    // Appends a copy unless a profile of that name is stored; true when appended.
    bool addTxEqualizerProfile(const TxEqualizerProfile& profile);
    // Position of the first profile of that name, or -1.
    int indexOfTxEqualizerProfile(const QString& name) const;
    QStringList txEqualizerProfileNames() const;

    // Appends the file's profiles whose names are not stored yet; a stored "Default" is never
    // taken. Values out of range are limited, missing ones take the per-key defaults.
    void readTxEqualizerProfiles();
    // Replaces the file by the whole store in one step; on failure logs and keeps the old file.
    bool writeTxEqualizerProfiles() const;

private:
    QString m_filePath;
    QVector<TxEqualizerProfile> m_profiles;
};

// Processing profiles with unique names (compared exactly), in insertion order: the item order of
// every processing profile box and of the profile menu. Starts empty.
class TxProcProfileStore
{
public:
    explicit TxProcProfileStore(QString filePath);

    const QString& filePath() const { return m_filePath; }
    const QVector<TxProcProfile>& profiles() const { return m_profiles; }

    bool addTxProcProfile(const TxProcProfile& profile);
    // Removes the profile of that name; false when there is none.
    bool removeTxProcProfile(const QString& name);
    // Overwrites every field of the stored profile named like 'profile'; false when there is none.
    bool replaceTxProcProfile(const TxProcProfile& profile);
    int indexOfTxProcProfile(const QString& name) const;
    QStringList txProcProfileNames() const;

    // Fills the store from the file; groups with an empty name are skipped, the first of several
    // equal names wins. Reverb values are not in the file and stay at their defaults.
    void readTxProcProfiles();
    // Replaces the file by the whole store in one step; on failure logs and keeps the old file.
    bool writeTxProcProfiles() const;

private:
    QString m_filePath;
    QVector<TxProcProfile> m_profiles;
};

// The process-wide stores over "tx_equalizer_profiles.ini" and "tx_proc_profiles.ini" in the
// configuration folder, created and read on the first call.
TxEqualizerProfileStore& txEqualizerProfiles();
TxProcProfileStore& txProcProfiles();
