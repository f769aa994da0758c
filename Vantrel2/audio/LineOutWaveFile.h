#pragma once

#include "LineOutDeviceAbstract.h"
#include "WaveFile.h"

#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class QCheckBox;
class QLineEdit;
class QSpinBox;
class QWidget;

// The WAV output of a line-out channel: a writer thread drains the channel's ring every 10 ms into
// a series of WAV files of the page's length, each handed to the MP3 encoder when it is finished
// and conversion is ticked.
class LineOutWaveFile final : public LineOutDeviceAbstract
{
    Q_OBJECT

public:
    static constexpr std::size_t kBlockSamples = 960;

    // What the page says when the output opens; it cannot change while recording.
    struct Recording
    {
        QString folder;
        QString title;
        int minutes = 5;
        bool toMp3 = true;
    };

    explicit LineOutWaveFile(QWidget* page, QObject* parent = nullptr);
    ~LineOutWaveFile() override;

    // GUI thread: takes the page's settings, starts the writer thread.
    bool open(SoundCallback reader) override;
    // GUI thread: ends the writer thread, which finishes the current file first.
    bool close() override;
    bool isOpened() override { return m_opened; }
    void setCwCore(std::shared_ptr<CwCoreAbstract> core) override;

    // "Title_line_out__dd.MM.yyyy__hh.mm.ss" in the folder, before ".wav" and any "_N".
    static QString fileStem(const Recording& recording, const QDateTime& time);

signals:
    // Writer thread, once per open: no file could be created or written in 'folder', for the
    // reason given in the operator's words.
    void failed(const QString& folder, const QString& reason);
    // A conversion job, once per finished file whose MP3 could not be made: the WAV file at
    // 'wavPath' is kept, for the reason given in the operator's words.
    void conversionFailed(const QString& wavPath, const QString& reason);

public slots:
    void process();

protected:
    void run() override;

private:
    void startFile();
    void finishFile();
    void report(const QString& path, const QString& error, int code);

    std::atomic<bool> m_opened{false};
    SoundCallback m_reader;
    std::vector<float> m_block;
    std::vector<float> m_noInput;
    Wave::WaveFile m_wave;
    std::shared_ptr<CwCoreAbstract> m_cwCore;
    QPointer<QLineEdit> m_pathEdit;
    QPointer<QLineEdit> m_titleEdit;
    QPointer<QSpinBox> m_lengthBox;
    QPointer<QCheckBox> m_mp3Box;
    Recording m_recording;
    bool m_reported = false; // writer thread

    // What the conversion jobs, which may outlive this output, report through.
    struct ConversionReports
    {
        std::mutex lock;
        LineOutWaveFile* output = nullptr;
    };
    std::shared_ptr<ConversionReports> m_conversions;
};
