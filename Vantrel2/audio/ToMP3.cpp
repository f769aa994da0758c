#include "ToMP3.h"

#include "WaveFile.h"
#include "WriteFailure.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtDebug>

#include <algorithm>

std::atomic<int> ToMP3::s_minimumWaitMs{30000};

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ToMP3", text);
}

// Why a conversion failed, in the operator's words; 'stoppedAfterMs' is -1 when the encoder ended
// on its own. A folder that cannot take the MP3 is the likeliest reason, and the one the operator
// can mend.
QString failureReason(const QString& folder, int stoppedAfterMs, const QProcess& encoder, bool mp3WasThere)
{
    const QString trouble = folderWriteTrouble(folder);
    if (!trouble.isEmpty())
        return trouble;
    if (stoppedAfterMs >= 0)
        return tr("the encoder did not finish within %1 s").arg(stoppedAfterMs / 1000);
    if (encoder.exitStatus() != QProcess::NormalExit)
        return tr("the encoder crashed");
    if (mp3WasThere)
        return tr("an MP3 file of that name is there already");
    if (encoder.exitCode() != 0)
        return tr("the encoder ended with code %1").arg(encoder.exitCode());
    return tr("the encoder made no MP3 file");
}

} // namespace

ToMP3::ToMP3(QString wavPath, Failed failed) : m_wavPath(std::move(wavPath)), m_failed(std::move(failed)) {}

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
        fail(tr("the encoder %1 does not start").arg(encoder), process.errorString());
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
    // Looked at before the encoder's part-written MP3 goes: a disk the MP3 filled is full only
    // while that file is there.
    const QString reason = failureReason(wav.absolutePath(), finished ? -1 : waitMs, process, mp3WasThere);
    if (!mp3WasThere && QFileInfo::exists(mp3))
        QFile::remove(mp3);
    fail(reason, finished ? QStringLiteral("exit %1").arg(process.exitCode()) : QStringLiteral("stopped"));
}

void ToMP3::fail(const QString& reason, const QString& detail)
{
    qWarning() << Q_FUNC_INFO << "MP3 conversion failed:" << reason << "(" << detail << "); kept" << m_wavPath;
    if (m_failed)
        m_failed(m_wavPath, reason);
}
