/*
 * Records a line-out channel to disk. open() copies the page's settings and starts the thread,
 * where run() ticks process(). That drains the reader block by block, passes each block to the CW
 * core and appends it to the current WAV file. A file is created by the first block that finds
 * none open and finished once it passes the length limit, so one opening can yield a series.
 * close() ends the loop and waits while run() finishes the last file.
 */
#include "LineOutWaveFile.h"

#include "Clock.h"
#include "CwCoreAbstract.h"
#include "ToMP3.h"
#include "WriteFailure.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>
#include <QThreadPool>
#include <QTimer>
#include <QtDebug>

namespace {

constexpr int kTickMs = 10;
constexpr int kMaxNameTries = 10000;

} // namespace

LineOutWaveFile::LineOutWaveFile(QWidget* page, QObject* parent)
    : LineOutDeviceAbstract(parent), m_block(kBlockSamples, 0.0f),
      m_conversions(std::make_shared<ConversionReports>())
{
    m_conversions->output = this;
    if (page) {
        m_pathEdit = page->findChild<QLineEdit*>(QStringLiteral("lePath"));
        m_titleEdit = page->findChild<QLineEdit*>(QStringLiteral("leTitle"));
        m_lengthBox = page->findChild<QSpinBox*>(QStringLiteral("sbTime"));
        m_mp3Box = page->findChild<QCheckBox*>(QStringLiteral("chbConvertToMp3"));
    }
}

LineOutWaveFile::~LineOutWaveFile()
{
    // The thread goes first because it uses the members. The pointer is then cleared under the
    // lock a job holds while it emits: a job either completes its emit before this object goes, or
    // finds null and reports nothing.
    close();
    std::lock_guard<std::mutex> lock(m_conversions->lock);
    m_conversions->output = nullptr;
}

bool LineOutWaveFile::open(SoundCallback reader)
{
    if (m_opened)
        return false;
    if (m_cwCore) {
        m_cwCore->disable();
        m_cwCore->enable();
    }
    m_recording.folder = m_pathEdit ? m_pathEdit->text() : QString();
    m_recording.title = m_titleEdit ? m_titleEdit->text() : QString();
    m_recording.minutes = m_lengthBox ? m_lengthBox->value() : 5;
    // The box is disabled while recording; without an encoder the job finds none and ends.
    m_recording.toMp3 = m_mp3Box && m_mp3Box->isChecked();
    // Settings, reader and m_reported are plain members without a lock, so they are written before
    // start() lets the writer thread read them.
    m_reader = std::move(reader);
    m_reported = false;
    m_opened = true;
    start();
    return true;
}

bool LineOutWaveFile::close()
{
    if (!m_opened)
        return false;
    m_opened = false;
    quit();
    return wait();
}

void LineOutWaveFile::setCwCore(std::shared_ptr<CwCoreAbstract> core)
{
    m_cwCore = std::move(core);
}

void LineOutWaveFile::run()
{
    QTimer timer;
    // This object lives in the thread that created it, so an automatic connection would queue
    // process() over there. The direct one runs it on the timer's thread, the writer.
    connect(&timer, &QTimer::timeout, this, &LineOutWaveFile::process, Qt::DirectConnection);
    timer.start(kTickMs);
    // quit() from close() may come before the loop runs; the flag then ends it at once.
    if (m_opened)
        exec();
    timer.stop();
    if (m_wave.isOpen())
        finishFile();
}

QString LineOutWaveFile::fileStem(const Recording& recording, const QDateTime& time)
{
    const QString title = recording.title.isEmpty() ? QCoreApplication::applicationName() : recording.title;
    return recording.folder + QLatin1Char('/') + title + QLatin1String("_line_out__")
        + time.toString(QStringLiteral("dd.MM.yyyy__hh.mm.ss"));
}

void LineOutWaveFile::process()
{
    if (!m_reader || !m_opened)
        return;
    const std::int64_t limitSeconds = std::int64_t(m_recording.minutes) * 60;
    // One tick takes every block that is waiting, which catches up after a slow write; the
    // reader's false ends the loop until the next tick. The flag is tested per block so that a
    // backlog does not hold up close().
    while (m_opened && m_reader(m_noInput, m_block, 0, 2)) {
        if (!m_wave.isOpen())
            startFile();
        if (m_cwCore)
            m_cwCore->process({static_cast<std::int64_t>(m_block.size()), m_block.data()});
        // When startFile() failed, the block is dropped but the ring still drains, and the next
        // block tries to create a file again.
        if (m_wave.isOpen()) {
            if (!m_wave.write(m_block.data(), m_block.size()))
                report(m_wave.path(), m_wave.errorString(), m_wave.errorCode());
            // With 5 minutes the limit is 300: the block that takes seconds() past 300 is still
            // written here, and the next one starts a new file.
            if (m_wave.seconds() > limitSeconds)
                finishFile();
        }
    }
}

void LineOutWaveFile::startFile()
{
    // A name of a file already there, WAV or MP3, gets "_1", "_2", ... before ".wav".
    const QString stem = fileStem(m_recording, vtr::currentClock().now());
    QString path;
    for (int n = 0; n < kMaxNameTries; ++n) {
        const QString candidate = n == 0 ? stem : stem + QLatin1Char('_') + QString::number(n);
        path = candidate + QLatin1String(".wav");
        if (QFileInfo::exists(path) || QFileInfo::exists(candidate + QLatin1String(".mp3")))
            continue;
        if (m_wave.open(path))
            return;
        if (!QFileInfo::exists(path))
            break; // not a name taken meanwhile: the folder itself is the trouble
    }
    // Reached when the folder refuses a file or all 10000 names, the bare stem and "_1" to
    // "_9999", are used up; the path is the last one tried.
    report(path, m_wave.errorString(), m_wave.errorCode());
}

void LineOutWaveFile::finishFile()
{
    const QString path = m_wave.path();
    m_wave.close();
    if (!m_recording.toMp3)
        return;
    // The job holds its own share of the reports block, so lock and pointer stay valid after this
    // output is gone.
    QThreadPool::globalInstance()->start(
        new ToMP3(path, [reports = m_conversions](const QString& wav, const QString& reason) {
            std::lock_guard<std::mutex> lock(reports->lock);
            if (reports->output)
                emit reports->output->conversionFailed(wav, reason);
        }));
}

void LineOutWaveFile::report(const QString& path, const QString& error, int code)
{
    // Without this, a full disk would be reported again for every block.
    if (m_reported)
        return;
    m_reported = true;
    const QString folder = QFileInfo(path).absolutePath();
    const QString reason = writeFailureReason(folder, code);
    qWarning() << "Line out: cannot write" << path << ":" << reason << "(" << error << ")";
    emit failed(folder, reason);
}
