/*
 * Keeps two lists of named transmit profiles, one for the equalizer and one for the whole
 * processing chain, and moves them between memory and INI files. Each list is loaded when its
 * accessor at the end is first called, and that one object is shared by all callers. Changes stay
 * in memory until the store's write method runs, which writes the complete list to a new file and
 * swaps it in. Reading accepts damaged files: absent keys get a default, while unusable values are
 * limited or replaced. Names identify profiles, and adding refuses a name that is already held.
 */
#include "TxProfiles.h"

#include "ConfigDirectory.h"
#include "GuardedIni.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

namespace {

// A finite number, or nothing for text that does not convert ("abc", "nan", "inf").
std::optional<double> number(const QVariant& value)
{
    bool ok = false;
    const double x = value.toDouble(&ok);
    if (!ok || !std::isfinite(x))
        return std::nullopt;
    return x;
}

// The key's number limited to [lo, hi]; 0 (then limited) when it is not a number; 'missing' when
// the key is absent.
double clampedDouble(const QSettings& s, const QString& key, double missing, double lo, double hi)
{
    const QVariant value = s.value(key);
    if (!value.isValid())
        return missing;
    // With limits -20 and 20, "35" gives 20 and "abc" gives 0. With limits 20 and 20000, "abc"
    // becomes 0 and is then raised to 20.
    return std::clamp(number(value).value_or(0.0), lo, hi);
}

// The key's number when it is one inside [lo, hi], else 'otherwise'; 'missing' when absent.
double rangedDouble(const QSettings& s, const QString& key, double missing, double lo, double hi,
                    double otherwise)
{
    const QVariant value = s.value(key);
    if (!value.isValid())
        return missing;
    const std::optional<double> x = number(value);
    // Unlike clampedDouble(), a value outside the limits is not moved to the nearest one: a ratio
    // of 20 with limits 1 and 15 and a substitute of 3 gives 3, not 15.
    return x && *x >= lo && *x <= hi ? *x : otherwise;
}

// The key read as an integer (0 when it is not one); 'missing' when absent.
int integer(const QSettings& s, const QString& key, int missing)
{
    // Text with a fraction does not convert either: "4.7" gives 0, not 4. The writers therefore
    // store whole numbers for keys that are read this way.
    return s.value(key, missing).toInt();
}

// The limits also apply to 'missing' and to the 0 that stands for unreadable text, so with limits
// -80 and -6 the text "abc" ends up as -6.
int clampedInt(const QSettings& s, const QString& key, int missing, int lo, int hi)
{
    return std::clamp(integer(s, key, missing), lo, hi);
}

bool boolean(const QSettings& s, const QString& key, bool missing)
{
    // For text, toBool() gives false only for an empty one, "0" and "false" in any case; other
    // text counts as true.
    return s.value(key, missing).toBool();
}

// Names are stored as UTF-8 bytes, so the default is encoded too and takes the same way back
// through fromUtf8().
QString utf8Text(const QSettings& s, const QString& key, const QString& missing)
{
    return QString::fromUtf8(s.value(key, missing.toUtf8()).toByteArray());
}

// The value cut toward zero, as a whole number that an int holds.
int towardZero(double x)
{
    // Converting a double that an int cannot hold is undefined behaviour, so infinities and NaN
    // become 0 and large values are limited before the cast. For example, -2.7 gives -2.
    if (!std::isfinite(x))
        return 0;
    return int(std::clamp(std::trunc(x), double(std::numeric_limits<int>::min()),
                          double(std::numeric_limits<int>::max())));
}

// Builds the key of one numbered element: "gain_band_" and 3 give "gain_band_3".
QString indexed(const char* key, int index)
{
    return QLatin1String(key) + QString::number(index);
}

// The numbered groups below 'count' that the file holds, in ascending order. A count that the
// file overstates costs nothing: absent groups would add no profile anyway.
QVector<int> numberedGroups(const QSettings& s, int count)
{
    QVector<int> groups;
    const QStringList names = s.childGroups();
    for (const QString& name : names) {
        bool ok = false;
        const int index = name.toInt(&ok);
        // The last test accepts only the plain spelling of a number. "07" also converts to 7, but
        // the readers open the group by QString::number(7), which is a different group.
        if (ok && index >= 0 && index < count && name == QString::number(index))
            groups.append(index);
    }
    // childGroups() does not sort by number, and "10" may come before "2". The order matters: it
    // becomes the order of the profiles, and of two with the same name the first is kept.
    std::sort(groups.begin(), groups.end());
    return groups;
}

// True when the INI file at 'path' holds every key of 'written' with the same value. A settings
// object does not report a short write (a full disk, a file size limit), and it answers from its
// cache for a path it has written, so 'path' must be one that no settings object has used.
bool holdsAllOf(const QString& path, const QSettings& written)
{
    const QSettings check(path, QSettings::IniFormat);
    const QStringList keys = written.allKeys();
    // Comparing the number of keys as well rules out extra keys, which the loop over the written
    // ones would not notice.
    if (check.status() != QSettings::NoError || check.allKeys().size() != keys.size())
        return false;
    for (const QString& key : keys) {
        const QVariant expected = written.value(key);
        QVariant actual = check.value(key);
        // Values read from an INI file come back as text, so 200 returns as "200"; it is converted
        // to the type that was written before the two are compared.
        if (!actual.convert(expected.userType()) || actual != expected)
            return false;
    }
    return true;
}

bool renameOver(const QString& from, const QString& to)
{
    // std::rename() is used because QFile::rename() refuses a target that exists. Replacing an
    // existing file this way is what POSIX systems guarantee.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

// Writes a fresh INI file beside 'path' with 'fill', checks it, and renames it over 'path', so the
// old file is replaced in one step or not at all.
bool writeIniFileInOneStep(const QString& path, const std::function<void(QSettings&)>& fill, bool makeFolder)
{
    const QFileInfo target(path);
    if (makeFolder)
        QDir().mkpath(target.absolutePath());
    QString tempPath;
    {
        // The X's are replaced to form an unused name. The file lies in the same folder as the
        // target, so the later renames stay within one file system.
        QTemporaryFile temp(path + QLatin1String(".XXXXXX"));
        // The file has to outlive this object: the block only reserves the name and closes the
        // handle before QSettings opens the path. From here on this function must remove the file
        // itself on failure.
        temp.setAutoRemove(false);
        if (!temp.open()) {
            qWarning() << Q_FUNC_INFO << "cannot create a file beside" << path << ":" << temp.errorString();
            return false;
        }
        tempPath = temp.fileName();
    }
    // The new file gets the old one's permissions, or the usual ones for a settings file.
    QFile::setPermissions(tempPath, target.exists() ? QFile::permissions(path)
                                                    : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser
                                                          | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
    // A second name, which no settings object has used, so that holdsAllOf() reads what is really
    // on the disk and not cached values.
    const QString checkPath = tempPath + QLatin1String("-check");
    bool ok = false;
    {
        QSettings settings(tempPath, QSettings::IniFormat);
        fill(settings);
        settings.sync();
        // The order matters: the file is written by sync(), moved to the check name, compared
        // there with the values still held in 'settings', and only then moved over the target. The
        // first step that fails stops the chain, with the old file untouched.
        ok = settings.status() == QSettings::NoError && renameOver(tempPath, checkPath)
            && holdsAllOf(checkPath, settings) && renameOver(checkPath, path);
    }
    if (ok)
        return true;
    qWarning() << Q_FUNC_INFO << "failed to write" << path << "; the previous file is kept";
    // Depending on the step that failed, the file has either the temporary or the check name, so
    // both are tried; removing an absent file only returns false. The settings object is already
    // destroyed here, so it cannot write to the path afterwards.
    QFile::remove(tempPath);
    QFile::remove(checkPath);
    return false;
}

namespace {

bool replaceIniFile(const QString& path, const std::function<void(QSettings&)>& fill)
{
    return writeIniFileInOneStep(path, fill, true);
}

} // namespace

TxEqualizerProfile defaultTxEqualizerProfile()
{
    return TxEqualizerProfile();
}

TxProcProfile defaultTxProcProfile()
{
    return TxProcProfile();
}

// Equalizer profiles

TxEqualizerProfileStore::TxEqualizerProfileStore(QString filePath) : m_filePath(std::move(filePath))
{
    // The list starts with the default profile, which therefore exists even when the file is
    // absent or unreadable. A profile of the same name in the file is refused by
    // addTxEqualizerProfile(), so this one stays.
    m_profiles.append(defaultTxEqualizerProfile());
}

bool TxEqualizerProfileStore::addTxEqualizerProfile(const TxEqualizerProfile& profile)
{
    if (indexOfTxEqualizerProfile(profile.name) >= 0)
        return false;
    m_profiles.append(profile);
    return true;
}

// Compares names exactly, including case, and returns -1 when there is no match.
int TxEqualizerProfileStore::indexOfTxEqualizerProfile(const QString& name) const
{
    for (int i = 0; i < m_profiles.size(); ++i)
        if (m_profiles[i].name == name)
            return i;
    return -1;
}

QStringList TxEqualizerProfileStore::txEqualizerProfileNames() const
{
    QStringList names;
    for (const TxEqualizerProfile& profile : m_profiles)
        names.append(profile.name);
    return names;
}

// Adds the file's profiles to those already in the list; nothing is cleared first.
void TxEqualizerProfileStore::readTxEqualizerProfiles()
{
    GuardedIni s(m_filePath);
    bool ok = false;
    const int count = s.value(QStringLiteral("profiles"), -1).toInt(&ok);
    // An absent count arrives as -1 and text that is no number clears 'ok'; in both cases the list
    // stays as it is.
    if (!ok || count < 1)
        return;
    // One record serves all passes. Each field read below is assigned on every pass, with a
    // default for an absent key, so no value carries over from the previous profile.
    TxEqualizerProfile p = defaultTxEqualizerProfile();
    for (int i : numberedGroups(s, count)) {
        s.beginGroup(QString::number(i));
        p.name = utf8Text(s, QStringLiteral("name"), QStringLiteral("Default"));
        p.enable = boolean(s, QStringLiteral("enable"), false);
        p.gain = clampedDouble(s, QStringLiteral("gain"), 0, -20, 20);
        for (int j = 0; j < kTxEqualizerBands; ++j) {
            p.bandGains[j] = clampedDouble(s, indexed("gain_band_", j), 0, -20, 20);
            p.bandFreqs[j] = clampedDouble(s, indexed("freq_band_", j), defaultEqualizerFreqs[j], 20, 20000);
            p.bandQualities[j] = clampedDouble(s, indexed("quality_band_", j), 2, 0.01, 30);
        }
        s.endGroup();
        // The result is ignored on purpose of keeping the first: a later group with a name already
        // in the list adds nothing.
        addTxEqualizerProfile(p);
    }
}

bool TxEqualizerProfileStore::writeTxEqualizerProfiles() const
{
    // The lambda runs before replaceIniFile() returns, so capturing 'this' is enough. The file is
    // new, so groups of profiles that no longer exist need no removal.
    return replaceIniFile(m_filePath, [this](QSettings& s) {
        s.setValue(QStringLiteral("profiles"), m_profiles.size());
        for (int i = 0; i < m_profiles.size(); ++i) {
            const TxEqualizerProfile& p = m_profiles[i];
            s.beginGroup(QString::number(i));
            s.setValue(QStringLiteral("name"), p.name.toUtf8());
            s.setValue(QStringLiteral("enable"), p.enable);
            s.setValue(QStringLiteral("gain"), p.gain);
            for (int j = 0; j < p.bandFreqs.size(); ++j) {
                // The number of frequencies decides how many bands are written. Shorter gain or
                // quality lists are filled up with 0 dB and 2, the same defaults the reader uses
                // for absent keys.
                s.setValue(indexed("gain_band_", j), p.bandGains.value(j, 0.0));
                s.setValue(indexed("freq_band_", j), p.bandFreqs[j]);
                s.setValue(indexed("quality_band_", j), p.bandQualities.value(j, 2.0));
            }
            s.endGroup();
        }
    });
}

// Processing profiles

TxProcProfileStore::TxProcProfileStore(QString filePath) : m_filePath(std::move(filePath)) {}

bool TxProcProfileStore::addTxProcProfile(const TxProcProfile& profile)
{
    if (indexOfTxProcProfile(profile.name) >= 0)
        return false;
    m_profiles.append(profile);
    return true;
}

// Later profiles move down by one, so an index obtained earlier no longer fits after a removal.
bool TxProcProfileStore::removeTxProcProfile(const QString& name)
{
    const int index = indexOfTxProcProfile(name);
    if (index < 0)
        return false;
    m_profiles.removeAt(index);
    return true;
}

// The profile to replace is found by the new one's own name, and its place in the list is kept. An
// unknown name changes nothing and returns false; it is not added.
bool TxProcProfileStore::replaceTxProcProfile(const TxProcProfile& profile)
{
    const int index = indexOfTxProcProfile(profile.name);
    if (index < 0)
        return false;
    m_profiles[index] = profile;
    return true;
}

int TxProcProfileStore::indexOfTxProcProfile(const QString& name) const
{
    for (int i = 0; i < m_profiles.size(); ++i)
        if (m_profiles[i].name == name)
            return i;
    return -1;
}

QStringList TxProcProfileStore::txProcProfileNames() const
{
    QStringList names;
    for (const TxProcProfile& profile : m_profiles)
        names.append(profile.name);
    return names;
}

void TxProcProfileStore::readTxProcProfiles()
{
    GuardedIni s(m_filePath);
    bool ok = false;
    const int count = s.value(QStringLiteral("tx_profiles"), -1).toInt(&ok);
    // Zero is a valid count here, as this list has no built-in profile and may have been saved
    // empty.
    if (!ok || count < 0)
        return;
    TxProcProfile p = defaultTxProcProfile();
    for (int i : numberedGroups(s, count)) {
        s.beginGroup(QString::number(i));
        p.name = utf8Text(s, QStringLiteral("name"), QString());
        if (p.name.isEmpty()) {
            // The group must be closed before skipping; otherwise the next beginGroup() would open
            // a group nested in this one.
            s.endGroup();
            continue;
        }
        p.dcBlockEnable = boolean(s, QStringLiteral("dc_block_enable"), false);
        p.dcBlockTau = clampedInt(s, QStringLiteral("dc_block_tau"), 10, 1, 100);
        p.rotatorEnable = boolean(s, QStringLiteral("rotator_enable"), false);
        p.rotatorTaps = clampedInt(s, QStringLiteral("rotator_taps"), 18, 1, 20);
        p.rotatorFreq = clampedInt(s, QStringLiteral("rotator_freq"), 200, 50, 1000);
        p.preProcEnable = boolean(s, QStringLiteral("preproc_enable"), false);
        p.preProcAttack = clampedInt(s, QStringLiteral("preproc_attack"), 10, 1, 100);
        p.preProcRelease = clampedInt(s, QStringLiteral("preproc_release"), 10, 1, 100);
        p.preProcBoost = clampedInt(s, QStringLiteral("preproc_boost"), 0, -40, 40);
        p.preProcMode = clampedInt(s, QStringLiteral("preproc_mode"), 0, 0, 2);
        p.noiseGateEnable = boolean(s, QStringLiteral("noiseGate_enable"), false);
        // The ratio falls back to 3 both when absent and when outside 1 to 15, while the
        // whole-number settings around it are moved to the nearest limit.
        p.noiseGateRatio = rangedDouble(s, QStringLiteral("noiseGate_ratio"), 3.0, 1, 15, 3.0);
        p.noiseGateThreshold = clampedInt(s, QStringLiteral("noiseGate_threshold"), -43, -80, -6);
        p.noiseGateAttack = clampedInt(s, QStringLiteral("noiseGate_attack"), 10, 1, 100);
        p.noiseGateRelease = clampedInt(s, QStringLiteral("noiseGate_release"), 10, 1, 100);
        p.compressorEnable = boolean(s, QStringLiteral("compressor_enable"), true);
        p.compressorRatio = rangedDouble(s, QStringLiteral("compressor_ratio"), 3.0, 1, 15, 3.0);
        p.compressorThreshold = clampedInt(s, QStringLiteral("compressor_threshold"), -40, -80, -6);
        p.compressorAttack = clampedInt(s, QStringLiteral("compressor_attack"), 10, 1, 100);
        p.compressorRelease = clampedInt(s, QStringLiteral("compressor_release"), 10, 1, 100);
        p.compressorType = clampedInt(s, QStringLiteral("compressor_type"), 1, 0, 1);
        p.compressorKnee = clampedInt(s, QStringLiteral("compressor_knee"), 10, 1, 100);
        p.limiterEnable = boolean(s, QStringLiteral("limiter_enable"), false);
        p.limiterAttack = rangedDouble(s, QStringLiteral("limiter_attack"), 10.0, 0.1, 100, 10.0);
        p.limiterRelease = clampedInt(s, QStringLiteral("limiter_release"), 50, 1, 1000);
        p.limiterHangTime = clampedInt(s, QStringLiteral("limiter_hangTime"), 100, 1, 1000);
        p.limiterInputBoost = clampedInt(s, QStringLiteral("limiter_inputBoost"), 0, -40, 40);
        p.limiterMaxAmplitude = clampedInt(s, QStringLiteral("limiter_maxAmplitude"), 0, -40, 40);
        p.agcEnable = boolean(s, QStringLiteral("agc_enable"), true);
        // The last argument differs from the default: an absent key gives 1.0, but a value that is
        // no number or lies outside 0.1 to 100 gives 10.0.
        p.agcAttack = rangedDouble(s, QStringLiteral("agc_attack"), 1.0, 0.1, 100, 10.0);
        p.agcRelease = clampedInt(s, QStringLiteral("agc_release"), 400, 1, 1000);
        p.agcHangTime = clampedInt(s, QStringLiteral("agc_hangTime"), 400, 1, 1000);
        p.agcMaxAmplitude = clampedInt(s, QStringLiteral("agc_maxAmplitude"), 0, -20, 3);
        p.clipperEnable = boolean(s, QStringLiteral("clipper_enable"), false);
        p.clipperThreshold = clampedInt(s, QStringLiteral("clipper_threshold"), -6, -30, 3);
        p.clipperType = clampedInt(s, QStringLiteral("clipper_type"), 1, 0, 1);
        p.clipperKnee = rangedDouble(s, QStringLiteral("clipper_knee"), 6.0, 0.1, 15, 3.0);
        p.clipperOutGain = integer(s, QStringLiteral("clipper_out_gain"), 0);
        for (int j = 0; j < kTxFilters; ++j) {
            p.filterEnable[j] = boolean(s, indexed("filter_enable_", j), false);
            p.filterType[j] = clampedInt(s, indexed("filter_type_", j), 1, 0, 6);
            p.filterFreq[j] = clampedInt(s, indexed("filter_freq_", j), 3500, 20, 20000);
            // Here too the two fallbacks differ: 6.0 for an absent key, 0.7 for an unusable value.
            p.filterQuality[j] = rangedDouble(s, indexed("filter_quality_", j), 6.0, 0.1, 20, 0.7);
            p.filterGain[j] = clampedDouble(s, indexed("filter_gain_", j), 0, -15, 15);
        }
        TxEqualizerProfile& eq = p.equalizer;
        eq.name = utf8Text(s, QStringLiteral("equalizer_name"), QStringLiteral("Default"));
        eq.enable = boolean(s, QStringLiteral("equalizer_enable"), false);
        // The equalizer inside a processing profile has its own format: gains and frequencies are
        // whole numbers, and gains are limited to 15 dB either way, where the equalizer profiles'
        // file allows fractions and 20 dB.
        eq.gain = clampedInt(s, QStringLiteral("equalizer_gain"), 0, -15, 15);
        for (int k = 0; k < kTxEqualizerBands; ++k) {
            eq.bandGains[k] = clampedInt(s, indexed("equalizer_gain_band_", k), 0, -15, 15);
            eq.bandFreqs[k] = clampedInt(s, indexed("equalizer_freq_band_", k), defaultEqualizerFreqs[k], 20, 20000);
            eq.bandQualities[k] = rangedDouble(s, indexed("equalizer_quality_band_", k), 2.0, 0.1, 20, 2.0);
        }
        s.endGroup();
        // Refused when an earlier group had the same name, so the first one in ascending order of
        // group numbers wins.
        addTxProcProfile(p);
    }
}

bool TxProcProfileStore::writeTxProcProfiles() const
{
    // Left-overs of earlier writes (lock and temporary files) go first.
    const QFileInfo target(m_filePath);
    QDir folder = target.absoluteDir();
    // The pattern needs a dot after the full file name, so it matches the temporary and "-check"
    // names of writeIniFileInOneStep() but not the settings file itself. The clean-up has to come
    // before replaceIniFile(), whose own temporary file has such a name.
    const QStringList stale = folder.entryList({target.fileName() + QLatin1String(".*")}, QDir::Files | QDir::Hidden);
    for (const QString& name : stale)
        folder.remove(name);

    return replaceIniFile(m_filePath, [this](QSettings& s) {
        // The count and the group numbers belong together: groups run from 0 to count - 1, and the
        // reader ignores a group whose number is not below the count.
        s.setValue(QStringLiteral("tx_profiles"), m_profiles.size());
        for (int i = 0; i < m_profiles.size(); ++i) {
            const TxProcProfile& p = m_profiles[i];
            s.beginGroup(QString::number(i));
            s.setValue(QStringLiteral("name"), p.name.toUtf8());
            s.setValue(QStringLiteral("dc_block_enable"), p.dcBlockEnable);
            s.setValue(QStringLiteral("dc_block_tau"), p.dcBlockTau);
            s.setValue(QStringLiteral("rotator_enable"), p.rotatorEnable);
            s.setValue(QStringLiteral("rotator_taps"), p.rotatorTaps);
            s.setValue(QStringLiteral("rotator_freq"), p.rotatorFreq);
            s.setValue(QStringLiteral("preproc_enable"), p.preProcEnable);
            s.setValue(QStringLiteral("preproc_attack"), p.preProcAttack);
            s.setValue(QStringLiteral("preproc_release"), p.preProcRelease);
            s.setValue(QStringLiteral("preproc_boost"), p.preProcBoost);
            s.setValue(QStringLiteral("preproc_mode"), p.preProcMode);
            s.setValue(QStringLiteral("noiseGate_enable"), p.noiseGateEnable);
            s.setValue(QStringLiteral("noiseGate_ratio"), p.noiseGateRatio);
            s.setValue(QStringLiteral("noiseGate_threshold"), p.noiseGateThreshold);
            s.setValue(QStringLiteral("noiseGate_attack"), p.noiseGateAttack);
            s.setValue(QStringLiteral("noiseGate_release"), p.noiseGateRelease);
            s.setValue(QStringLiteral("compressor_enable"), p.compressorEnable);
            s.setValue(QStringLiteral("compressor_ratio"), p.compressorRatio);
            s.setValue(QStringLiteral("compressor_threshold"), p.compressorThreshold);
            s.setValue(QStringLiteral("compressor_attack"), p.compressorAttack);
            s.setValue(QStringLiteral("compressor_release"), p.compressorRelease);
            s.setValue(QStringLiteral("compressor_type"), p.compressorType);
            s.setValue(QStringLiteral("compressor_knee"), p.compressorKnee);
            s.setValue(QStringLiteral("limiter_enable"), p.limiterEnable);
            s.setValue(QStringLiteral("limiter_attack"), p.limiterAttack);
            s.setValue(QStringLiteral("limiter_release"), p.limiterRelease);
            s.setValue(QStringLiteral("limiter_hangTime"), p.limiterHangTime);
            s.setValue(QStringLiteral("limiter_inputBoost"), p.limiterInputBoost);
            s.setValue(QStringLiteral("limiter_maxAmplitude"), p.limiterMaxAmplitude);
            s.setValue(QStringLiteral("agc_enable"), p.agcEnable);
            s.setValue(QStringLiteral("agc_attack"), p.agcAttack);
            s.setValue(QStringLiteral("agc_release"), p.agcRelease);
            s.setValue(QStringLiteral("agc_hangTime"), p.agcHangTime);
            s.setValue(QStringLiteral("agc_maxAmplitude"), p.agcMaxAmplitude);
            s.setValue(QStringLiteral("clipper_enable"), p.clipperEnable);
            s.setValue(QStringLiteral("clipper_threshold"), p.clipperThreshold);
            s.setValue(QStringLiteral("clipper_type"), p.clipperType);
            s.setValue(QStringLiteral("clipper_knee"), p.clipperKnee);
            s.setValue(QStringLiteral("clipper_out_gain"), p.clipperOutGain);
            for (int j = 0; j < kTxFilters; ++j) {
                s.setValue(indexed("filter_enable_", j), p.filterEnable[j]);
                s.setValue(indexed("filter_type_", j), p.filterType[j]);
                s.setValue(indexed("filter_freq_", j), p.filterFreq[j]);
                s.setValue(indexed("filter_quality_", j), p.filterQuality[j]);
                s.setValue(indexed("filter_gain_", j), p.filterGain[j]);
            }
            const TxEqualizerProfile& eq = p.equalizer;
            s.setValue(QStringLiteral("equalizer_name"), eq.name.toUtf8());
            s.setValue(QStringLiteral("equalizer_enable"), eq.enable);
            // The reader takes the gains and frequencies of this equalizer as integers, so
            // fractions are cut off here: 4.7 is stored as 4, whereas the text "4.7" would be read
            // back as 0. Qualities are read as doubles and keep their fraction.
            s.setValue(QStringLiteral("equalizer_gain"), towardZero(eq.gain));
            for (int k = 0; k < kTxEqualizerBands; ++k) {
                s.setValue(indexed("equalizer_gain_band_", k), towardZero(eq.bandGains.value(k, 0.0)));
                // value() covers lists with fewer entries than there are bands; a missing
                // frequency gets the default of its own band.
                s.setValue(indexed("equalizer_freq_band_", k), towardZero(eq.bandFreqs.value(k, defaultEqualizerFreqs[k])));
                s.setValue(indexed("equalizer_quality_band_", k), eq.bandQualities.value(k, 2.0));
            }
            s.endGroup();
        }
    });
}

TxEqualizerProfileStore& txEqualizerProfiles()
{
    // A local static is initialised once, on the first call, even when several threads arrive
    // together. The file is read only then, so later changes to it on the disk are not picked up.
    static TxEqualizerProfileStore store = [] {
        TxEqualizerProfileStore loaded(configDirectory() + QLatin1String("/tx_equalizer_profiles.ini"));
        loaded.readTxEqualizerProfiles();
        return loaded;
    }();
    return store;
}

TxProcProfileStore& txProcProfiles()
{
    // Loaded once, like the equalizer store. Callers get a reference to the same object, so a
    // profile added through one is visible to the others before anything is written.
    static TxProcProfileStore store = [] {
        TxProcProfileStore loaded(configDirectory() + QLatin1String("/tx_proc_profiles.ini"));
        loaded.readTxProcProfiles();
        return loaded;
    }();
    return store;
}
