#pragma once

#include <QRunnable>
#include <QString>

#include <atomic>

// One conversion of a finished line-out WAV file to MP3 by the external encoder, run on the
// global thread pool. The WAV file goes only when the encoder exited with 0 and left a non-empty
// MP3; otherwise the WAV stays and an MP3 this job made is removed.
class ToMP3 : public QRunnable
{
public:
    explicit ToMP3(QString wavPath);
    void run() override;

    // The encoder: "ffmpeg" beside the program, else on PATH; empty when there is none.
    static QString encoderPath();

    // The shortest wait for the encoder (30 s); a long recording gets a tenth of its length.
    static void setMinimumWaitMs(int ms);
    static int minimumWaitMs();
    // How long the encoder may take for a WAV file of 'wavBytes' bytes.
    static int waitMsFor(qint64 wavBytes);

private:
    QString m_wavPath;
    static std::atomic<int> s_minimumWaitMs;
};
