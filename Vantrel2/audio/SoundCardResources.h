#pragma once

#include <QString>

// The sound-card icons, registered before first use (they live in a static library).
void initSoundCardResources();

namespace soundCard {
inline const QString micEnable = QStringLiteral("://resource/SoundCard/mic_enable.png");
inline const QString micDisable = QStringLiteral("://resource/SoundCard/mic_disable.png");
inline const QString headphoneEnable = QStringLiteral("://resource/SoundCard/headphone_enable.png");
inline const QString headphoneDisable = QStringLiteral("://resource/SoundCard/headphone_disable.png");
inline const QString openOk = QStringLiteral("://resource/SoundCard/open_ok.png");
inline const QString openFailure = QStringLiteral("://resource/SoundCard/open_failure.png");
} // namespace soundCard
