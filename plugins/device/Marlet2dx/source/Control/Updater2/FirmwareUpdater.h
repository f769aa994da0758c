#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class FirmwareCipher;
class FirmwareUpdateGui;
class UdpCmd2;

// Rewrites the radio's main firmware through its boot loader on a thread of its own: brings the
// radio into the boot loader, writes the image in 448 enciphered blocks and restarts the radio.
// Its progress dialog follows the states it emits.
class FirmwareUpdater : public QThread
{
    Q_OBJECT

public:
    enum State {
        Starting = 0,
        Connecting = 1,
        Preparing = 2,
        Writing = 3,
        WritingStep2 = 4,
        Restarting = 5,
        OpenFailed = 6,
        BootEnterFailed = 7,
        PrepareFailed = 8,
        QueryFailed = 9,
        ImageTooLong = 10,
        Unused11 = 11,
        WriteFailed = 12,
        Done = 13,
        UpToDate = 14,
    };

    // Version of the image the program carries.
    static constexpr quint16 kImageMajor = 72;
    static constexpr quint16 kImageMinor = 8;

    // 'udp' is the control core's command channel; it must outlive the updater.
    explicit FirmwareUpdater(UdpCmd2* udp, QObject* parent = nullptr);
    // Waits for a running update to end: its thread uses the command channel.
    ~FirmwareUpdater() override;

    // Radio port and address for the next run (the device options' values).
    void setPort(quint16 port);
    quint16 port() const;
    void setAddress(const QHostAddress& address);
    QHostAddress address() const;
    // In administrator mode every run rewrites the firmware.
    void setAdminMode(bool on) { m_adminMode = on; }

    // The cipher of the radio's boot loader. Without one no run enters the boot loader.
    void setCipher(std::shared_ptr<FirmwareCipher> cipher);
    // Where the image is read (the program resource unless set).
    void setImagePath(const QString& path);
    // The pause after preparing the boot loader and before restarting the radio (1000 ms).
    void setSettleDelay(int ms) { m_settleMs = ms; }

    FirmwareUpdateGui* gui() const { return m_gui; }

    // 0 when the device-information block reports the image's version; otherwise bit 0 for
    // another major and bit 1 for another minor version.
    static int versionMode(const char* info);

signals:
    void state(int value);
    void progress(int value);

public slots:
    // Starts a run unless one is running.
    void retryUpgrade();

protected:
    void run() override;

private:
    // Reads the image and builds what is written; the final state when it cannot.
    std::optional<QByteArray> loadImage(int* failure) const;
    bool updateNeeded();
    void finish(int finalState);

    UdpCmd2* m_udp;
    quint16 m_port;
    QHostAddress m_address;
    std::atomic<bool> m_adminMode{false};
    std::atomic<int> m_settleMs{1000};
    mutable std::mutex m_lock; // guards port, address, cipher and image path
    std::shared_ptr<FirmwareCipher> m_cipher;
    QString m_imagePath;
    // Set once a run has emitted its final state: from then on it only returns.
    std::atomic<bool> m_ended{true};
    QPointer<FirmwareUpdateGui> m_gui;
};
