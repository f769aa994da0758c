#pragma once

#include "StreamClients.h"
#include "StreamHubs.h"
#include "StreamServerAbstract.h"

#include <atomic>

// The process-wide audio stream server: receiver audio from the device fanned out to the receiver
// clients of every registered set, transmit audio collected from their transmitter clients.
class AudioServer : public AudioServerAbstract
{
    Q_OBJECT

public:
    static AudioServer* instance();

    AudioServer();
    ~AudioServer() override;

    void setSampleRate(double rate) override;
    bool isRxAudioActive(quint32 trx) override;
    void writeRxAudio(quint32 trx, const Frame* frames, int count) override;
    bool readTxAudio(quint32 trx, Frame* frames, int count) override;
    void requestTxAudio() override;
    void advanceTxClock(quint32 trx, float amount) override;

    void addClientSet(AudioClientSet* set);
    void removeClientSet(AudioClientSet* set);
    void setRunning(bool running);
    void setReceiverCount(int count);

    bool isRunning() const { return m_running.load(); }
    int receiverCount() const { return m_receiverCount.load(); }
    double sampleRate() const { return m_hub.sampleRate(); }

private:
    std::atomic<bool> m_running{false};
    std::atomic<int> m_receiverCount{1};
    AudioStreamHub<AudioClientSet> m_hub;
};

// The process-wide IQ stream server: each receiver's IQ fanned out to the clients of every
// registered set; it also holds the transmit request and source recorded for the device.
class IqServer : public IqServerAbstract
{
    Q_OBJECT

public:
    static IqServer* instance();

    IqServer();
    ~IqServer() override;

    void writeIq(quint32 receiver, const Sample* samples, int count) override;
    bool hasClients() override;
    void setTxRequest(bool state) override;
    bool txRequest() override;
    void setTxSource(int source) override;
    int txSource() override;

    void addClientSet(IqClientSet* set);
    void removeClientSet(IqClientSet* set);
    void setRunning(bool running);
    void setReceiverCount(int count);

    bool isRunning() const { return m_running.load(); }
    int receiverCount() const { return m_hub.receiverCount(); }

private:
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_txRequest{false};
    std::atomic<int> m_txSource{0};
    IqStreamHub<IqClientSet> m_hub;
};
