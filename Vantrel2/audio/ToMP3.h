#pragma once

#include <QRunnable>
#include <QString>

#include <atomic>
#include <functional>

// One conversion of a finished line-out WAV file to MP3 by the external encoder, run on the
// global thread pool. The WAV file goes only when the encoder exited with 0 and left a non-empty
// MP3; otherwise the WAV stays, an MP3 this job made is removed and 'failed' hears why (in the
// operator's words, on the pool's thread). Without an encoder nothing is tried and nothing told.
class ToMP3 : public QRunnable
{
public:
    using Failed = std::function<void(const QString& wavPath, const QString& reason)>;

    explicit ToMP3(QString wavPath, Failed failed = {});
    void run() override;

    // The encoder: "ffmpeg" beside the program, else on PATH; empty when there is none.
    static QString encoderPath();

    // The shortest wait for the encoder (30 s); a long recording gets a tenth of its length.
    static void setMinimumWaitMs(int ms);
    static int minimumWaitMs();
    // How long the encoder may take for a WAV file of 'wavBytes' bytes.
    static int waitMsFor(qint64 wavBytes);

private:
    void fail(const QString& reason, const QString& detail);

    QString m_wavPath;
    Failed m_failed;
    static std::atomic<int> s_minimumWaitMs;
};
