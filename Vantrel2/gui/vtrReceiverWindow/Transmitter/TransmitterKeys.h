// The window's saved controls: one table of their keys in "TransmitterGui" and in a transmit
// profile file, and the rules by which a control's value is written and read; and the keys of a
// microphone group.
#pragma once

#include "TransmitterForm.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <optional>

class QSettings;
class QWidget;
struct TxProcProfile;

namespace txform {

// The steps in which a settings read applies the controls: step by step, the rows of one step in
// table order. The rotator's taps follow its frequency, which the table (the file's order) puts
// after them.
enum class ReadStep
{
    DcBlock,
    PreProcessor,
    NoiseGate,
    Compressor,
    Rotator,
    RotatorTaps,
    Reverb,
    Agc,
    Limiter,
    Clipper,
    Filters,
    Equalizer,
    MicProfiles,
};

// One saved control: its key in "TransmitterGui", its key in a transmit profile file (empty when
// the file has none), each use's default when the key is missing or its value unusable (1 or 0
// for a check box), and the step of the settings read that applies it.
struct SavedControl
{
    QString key;
    QString fileKey;
    QWidget* control = nullptr;
    double fallback = 0;
    double fileFallback = 0;
    ReadStep readStep = ReadStep::DcBlock;
};

// Every saved control in the file's order, which is also the settings' write order; those the
// file lacks come last.
QVector<SavedControl> savedControls(const Form& ui);
// The same rows in the order the settings read applies them.
QVector<SavedControl> settingsReadOrder(const Form& ui);

// One key of a microphone group: the profile's parameter it holds, and how the parameter is read
// into a profile (Transmitter::readMicProfile starts from a default profile).
struct MicProfileKey
{
    QString key;
    std::function<QVariant(const TxProcProfile&)> value;
    std::function<void(const QSettings&, const QString&, TxProcProfile&)> read;
};

// The keys of a microphone group, in the order they are written and read.
QVector<MicProfileKey> micProfileKeys(const Form& ui);

// A key's value written and read (each described where it is defined).
QVariant controlValue(const QWidget* control);
std::optional<double> convertedNumber(const QVariant& value, bool integer);
void readControl(const QSettings& s, const QString& key, QWidget* control, double fallback);
QString numbered(const char* prefix, int n, const char* suffix = "");

constexpr double FilterTypeDefault[Filters] = {0, 3, 3, 4, 6};
constexpr double FilterFreqDefault[Filters] = {3500, 50, 60, 160, 2000};
constexpr double FilterQualityDefault[Filters] = {0.7, 15, 15, 5, 0.7};
constexpr double FilterGainDefault[Filters] = {3, 3, 3, -6, 6};

} // namespace txform
