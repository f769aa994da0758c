/*
 * Carries out one firmware update per thread run. retryUpgrade() starts the thread, and run()
 * opens the command channel if needed, decides whether an update is due, loads the image, brings
 * the radio into its boot loader, writes the blocks and resets the radio. Each stage is announced
 * through state(), and finish() announces the outcome, which also permits the next run. Settings
 * shared with other threads are guarded by m_lock or are atomic.
 */
#include "FirmwareUpdater.h"

#include "CheckedConnect.h"
#include "FirmwareCipher.h"
#include "FirmwareImage.h"
#include "FirmwareUpdateGui.h"
#include "DefaultAddress.h"
#include "UdpCmd2.h"

#include <QFile>
#include <QIcon>
#include <QtEndian>

namespace fw = marlet2::firmware;

// The dialog's picture lives in this static library's resources (outside any namespace, as
// Q_INIT_RESOURCE needs).
static void initUpdaterResources()
{
    Q_INIT_RESOURCE(Updater2);
}

FirmwareUpdater::FirmwareUpdater(UdpCmd2* udp, QObject* parent)
    : QThread(parent)
    , m_udp(udp)
    , m_port(marlet2::kDefaultCommandPort)
    , m_address(marlet2::defaultDeviceAddress())
    , m_imagePath(QString::fromLatin1(fw::kMainImagePath))
    , m_gui(new FirmwareUpdateGui)
{
    initUpdaterResources();
    m_gui->setWindowTitle(tr("Firmware updating"));
    m_gui->setWindowIcon(QIcon(QStringLiteral(":/Merlet2/chip.png")));
    // Customised window hints with only the title leave the title bar without a close button.
    m_gui->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    CHECKED_CONNECT(this, SIGNAL(state(int)), m_gui, SLOT(setState(int)));
    CHECKED_CONNECT(this, SIGNAL(progress(int)), m_gui, SLOT(setProgress(int)));
    CHECKED_CONNECT(m_gui, SIGNAL(retry()), this, SLOT(retryUpgrade()));
}

FirmwareUpdater::~FirmwareUpdater()
{
    wait();
    // The dialog has no parent, so it is deleted here; the QPointer is null if it has already
    // gone.
    if (m_gui)
        m_gui->deleteLater();
}

void FirmwareUpdater::setPort(quint16 port)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_port = port;
}

quint16 FirmwareUpdater::port() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_port;
}

void FirmwareUpdater::setAddress(const QHostAddress& address)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_address = address;
}

QHostAddress FirmwareUpdater::address() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_address;
}

void FirmwareUpdater::setCipher(std::shared_ptr<FirmwareCipher> cipher)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_cipher = std::move(cipher);
}

void FirmwareUpdater::setImagePath(const QString& path)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_imagePath = path;
}

int FirmwareUpdater::versionMode(const char* info)
{
    const quint16 major = qFromLittleEndian<quint16>(info + 4);
    const quint16 minor = qFromLittleEndian<quint16>(info + 6);
    return int(major != kImageMajor) + 2 * int(minor != kImageMinor);
}

void FirmwareUpdater::retryUpgrade()
{
    // isRunning() alone is not enough: a retry can arrive after the final state was emitted but
    // before the thread has returned, and it would then be dropped.
    if (isRunning() && !m_ended.load())
        return;
    wait(); // a run that has shown its final state only returns
    // Cleared before the start, so that a second call during the new run is turned away.
    m_ended.store(false);
    start(QThread::NormalPriority);
}

void FirmwareUpdater::finish(int finalState)
{
    // Set before the signal, so that a retry made in answer to it is accepted.
    m_ended.store(true);
    emit state(finalState);
}

bool FirmwareUpdater::updateNeeded()
{
    // A radio already in its boot loader is rewritten without asking for its version, and
    // administrator mode skips both queries.
    if (m_adminMode.load() || m_udp->bootCheck())
        return true;
    char info[UdpCmd2::kInfoSize];
    // A radio whose information cannot be read counts as needing the update.
    return !m_udp->readInfo(info) || versionMode(info) != 0;
}

// Each path that returns nullopt also sets *failure, which run() passes on as the final state. The
// path is copied under the lock, so the mutex is not held while the file is read.
std::optional<QByteArray> FirmwareUpdater::loadImage(int* failure) const
{
    QString path;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        path = m_imagePath;
        if (!m_cipher) {
            qWarning("FirmwareUpdater: no boot-loader cipher; the radio is left as it is");
            *failure = QueryFailed;
            return std::nullopt;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("FirmwareUpdater: no firmware image at %s", qUtf8Printable(path));
        *failure = QueryFailed;
        return std::nullopt;
    }
    // One byte more than fits is enough to refuse the file.
    const QByteArray bytes = file.read(fw::kMainImageSize + 1);
    file.close();
    auto image = fw::mainImage(bytes);
    if (!image)
        *failure = ImageTooLong;
    return image;
}

void FirmwareUpdater::run()
{
    emit state(Starting);

    bool opened = false;
    if (!m_udp->isBound()) {
        if (!m_udp->open(port(), address())) {
            m_udp->wait(); // the channel thread of a failed bind ends by itself
            finish(OpenFailed);
            return;
        }
        opened = true;
    }
    // Leaves a channel that was already bound before this run open for its other users.
    const auto closeIfOpened = [&] {
        if (opened)
            m_udp->close();
    };

    if (!updateNeeded()) {
        finish(UpToDate);
        return;
    }

    // Image and cipher are checked before the radio is sent into its boot loader: a radio left
    // there without an image to write would divert every later start into the update.
    int failure = QueryFailed;
    const std::optional<QByteArray> image = loadImage(&failure);
    if (!image) {
        closeIfOpened();
        finish(failure);
        return;
    }
    // The run's own shared reference keeps the cipher alive even if setCipher() replaces it during
    // the write.
    std::shared_ptr<FirmwareCipher> cipher;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        cipher = m_cipher;
    }

    emit state(Connecting);
    // Fails only if the radio is not in the boot loader and two attempts to enter it fail as well.
    if (!m_udp->bootCheck() && !m_udp->bootEnter() && !m_udp->bootEnter()) {
        closeIfOpened();
        finish(BootEnterFailed);
        return;
    }

    if (m_udp->bootQuery() < 0) {
        finish(QueryFailed);
        return;
    }

    // A block that cannot be written ends the pass, and the second pass starts over with the
    // preparation and block 0; there is no resuming in the middle.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // On the second pass this takes the dialog from percentages back to the busy bar.
        emit state(Preparing);
        if (!m_udp->bootPrepare() && !m_udp->bootPrepare()) {
            closeIfOpened();
            finish(PrepareFailed);
            return;
        }
        msleep(unsigned(m_settleMs.load()));
        emit state(Writing);

        bool written = true;
        for (int k = 0; k < fw::kMainBlockCount; ++k) {
            QByteArray block = cipher->encipher(fw::block(*image, k), k);
            // The offset is that of the plain block in the image: block 1 goes to 1024 and the
            // last, block 447, to 457728 (0x6FC00).
            if (!m_udp->bootWriteFlash(block, unsigned(k * fw::kFlashBlockSize))) {
                written = false;
                break;
            }
            // Integer division gives 50 at block 224 and 99 at block 447, so 100 is sent
            // separately after the loop.
            emit progress(k * 100 / fw::kMainBlockCount);
        }
        if (!written)
            continue;

        emit progress(100);
        emit state(Restarting);
        msleep(unsigned(m_settleMs.load()));
        m_udp->bootReset();
        closeIfOpened();
        finish(Done);
        return;
    }
    closeIfOpened();
    finish(WriteFailed);
}
