#include "ToMP3.h"

#include "WaveFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtDebug>

#include <algorithm>

std::atomic<int> ToMP3::s_minimumWaitMs{30000};

ToMP3::ToMP3(QString wavPath) : m_wavPath(std::move(wavPath)) {}

QString ToMP3::encoderPath()
{
    const QString beside = QCoreApplication::applicationDirPath() + QLatin1String("/ffmpeg");
    const QFileInfo info(beside);
    if (info.isFile() && info.isExecutable())
        return beside;
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

void ToMP3::setMinimumWaitMs(int ms)
{
    s_minimumWaitMs = std::max(0, ms);
}

int ToMP3::minimumWaitMs()
{
    return s_minimumWaitMs.load();
}

int ToMP3::waitMsFor(qint64 wavBytes)
{
    const qint64 audioMs = std::max<qint64>(0, wavBytes - Wave::WaveFile::kHeaderBytes) * 1000
        / Wave::WaveFile::kBytesPerSecond;
    return static_cast<int>(std::min<qint64>(std::max<qint64>(minimumWaitMs(), audioMs / 10), INT_MAX));
}

void ToMP3::run()
{
    const QFileInfo wav(m_wavPath);
    if (!wav.exists())
        return;
    const QString mp3 = m_wavPath.left(m_wavPath.size() - 4) + QLatin1String(".mp3");
    const QString encoder = encoderPath();
    if (encoder.isEmpty())
        return;
    const bool mp3WasThere = QFileInfo::exists(mp3);

    QProcess process;
    process.setWorkingDirectory(wav.absolutePath());
    // Any question the encoder asks (an MP3 of that name is there) is answered by end of input.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(encoder, {QStringLiteral("-i"), m_wavPath, QStringLiteral("-acodec"), QStringLiteral("mp3"), mp3});
    if (!process.waitForStarted()) {
        qWarning() << Q_FUNC_INFO << "cannot start" << encoder << process.errorString();
        return;
    }
    const int waitMs = waitMsFor(wav.size());
    bool finished = process.waitForFinished(waitMs);
    if (!finished) {
        process.kill();
        process.waitForFinished(-1);
    }
    const QFileInfo result(mp3);
    const bool success = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
        && result.exists() && result.size() > 0 && !mp3WasThere;
    if (success) {
        QFile::remove(m_wavPath);
        return;
    }
    if (!mp3WasThere && QFileInfo::exists(mp3))
        QFile::remove(mp3);
    if (!finished)
        qWarning() << Q_FUNC_INFO << "encoder still running after" << waitMs << "ms, stopped; kept" << m_wavPath;
    else
        qWarning() << Q_FUNC_INFO << "encoder failed (exit" << process.exitCode() << "); kept" << m_wavPath;
}
