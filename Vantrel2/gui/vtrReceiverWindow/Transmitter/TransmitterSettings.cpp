// The window's group "TransmitterGui" in the settings: the controls' keys, the last profile folder,
// the current profile and a processing profile per microphone, with the switch between microphones.
#include "Transmitter.h"
#include "TransmitterKeys.h"

#include "SignalAnalyzerGui.h"
#include "TxGuiProfileControl.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSettings>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

using namespace txform;

// Microphones

void Transmitter::onUpdateMicProfile()
{
    // With a negative currentMic, or before initDone, the flag stays set, so a later call can
    // still store the change.
    if (!micProfileModified || currentMic < 0 || !initDone)
        return;
    micProfileModified = false;
    micProfiles[currentMic] = currentProcProfile();
}

// Switches to another microphone and brings up its stored profile, or gives it one. With the
// per-microphone checkbox off, currentMic keeps its old value, so no switch is remembered.
void Transmitter::setCurrentMic(int mic)
{
    if (mic < 0 || !initDone || !ui.chbSavePfofileForEachMic->isChecked() || mic == currentMic)
        return;
    const int old = currentMic;
    // This must precede applyProcProfile(): from here on onUpdateMicProfile() stores changes under
    // the new microphone, not over the old one's entry.
    currentMic = mic;
    const auto found = micProfiles.constFind(mic);
    if (found != micProfiles.constEnd()) {
        applyProcProfile(*found);
        return;
    }
    // A microphone without a profile starts from the previous one's settings.
    if (old >= 0)
        micProfiles.insert(mic, currentProcProfile());
}

// Settings

void Transmitter::writeSettings(QSettings* settings)
{
    settings->beginGroup(QStringLiteral("TransmitterGui"));
    for (const ControlKey& k : settingsKeys())
        settings->setValue(k.key, controlValue(k.control));
    settings->setValue(QStringLiteral("lastProfileDir"), m_lastProfileDir.toUtf8());
    settings->setValue(QStringLiteral("CurrentTxProfile"), ui.cbProcProfile->currentText().toUtf8());
    for (auto it = micProfiles.constBegin(); it != micProfiles.constEnd(); ++it) {
        settings->beginGroup(numbered("MicProfile", it.key()));
        writeMicProfile(settings, it.value());
        settings->endGroup();
    }
    // Called before endGroup(), so the analyzer's keys land inside "TransmitterGui";
    // readSettings() calls it at the same depth and under the same condition.
    if (m_trx == 0 && m_analyzer)
        m_analyzer->writeSettings(settings);
    settings->endGroup();
}

void Transmitter::readSettings(QSettings* settings)
{
    settings->beginGroup(QStringLiteral("TransmitterGui"));
    m_lastProfileDir = QString::fromUtf8(settings->value(QStringLiteral("lastProfileDir"), QByteArray()).toByteArray());

    for (const ControlKey& k : settingsReadKeys())
        readControl(*settings, k.key, k.control, k.fallback);

    // childGroups() lists what lies below the open group, so the list is taken before the loop
    // enters one of them.
    const QStringList groups = settings->childGroups();
    for (const QString& group : groups) {
        if (!group.contains(QLatin1String("MicProfile")))
            continue;
        settings->beginGroup(group);
        const TxProcProfile p = readMicProfile(settings);
        settings->endGroup();
        // The microphone number is made of the digits in the group name: "MicProfile1" gives 1,
        // "MicProfile12" gives 12 and is dropped by the limit below. A name without digits leaves
        // an empty text, which toInt() rejects.
        QString digits;
        for (const QChar c : group)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                digits += c;
        bool ok = false;
        const int mic = digits.toInt(&ok);
        if (ok && mic <= 2)
            micProfiles.insert(mic, p);
    }

    const QString current = QString::fromUtf8(settings->value(QStringLiteral("CurrentTxProfile")).toByteArray());
    if (!current.isEmpty())
        onProcProfileSelect(current);
    if (m_trx == 0 && m_analyzer)
        m_analyzer->readSettings(settings);
    settings->endGroup();
    // Done after the stored profile was selected, so the menu's check mark follows what the combo
    // box now shows.
    if (ui.cbProcProfile->count() > 0)
        m_profileControl->setCheckedProfile(ui.cbProcProfile->currentText());
}

// Works in the group the caller has opened. Writing and reading walk the same micProfileKeys()
// table, so a key added there is handled in both directions.
void Transmitter::writeMicProfile(QSettings* s, const TxProcProfile& p) const
{
    for (const MicProfileKey& k : micProfileKeys(ui))
        s->setValue(k.key, k.value(p));
}

TxProcProfile Transmitter::readMicProfile(QSettings* settings) const
{
    // Names are not stored, nor the qualities of the equalizer's first and last bands.
    TxProcProfile p;
    p.name = QStringLiteral("Default");
    p.equalizer.name.clear();
    p.equalizer.bandQualities[0] = p.equalizer.bandQualities[Bands - 1] = 0.0;
    for (const MicProfileKey& k : micProfileKeys(ui))
        k.read(*settings, k.key, p);
    return p;
}
