#pragma once

#include <QThread>

namespace Korvane {
template <typename T>
struct complex;
}

// The stream servers between the device plug-in and the remote connections. Both derive from
// QThread, but no thread is started: every operation runs on its caller's thread. Frames and
// samples are pairs of doubles (left and right, or I and Q).

// Receiver audio out to the remote clients, transmit audio in from them.
class AudioServerAbstract : public QThread
{
    Q_OBJECT

public:
    using Frame = Korvane::complex<double>;

    using QThread::QThread;

    virtual void setSampleRate(double rate) = 0;
    virtual bool isRxAudioActive(quint32 trx) = 0;
    virtual void writeRxAudio(quint32 trx, const Frame* frames, int count) = 0;
    virtual bool readTxAudio(quint32 trx, Frame* frames, int count) = 0;
    virtual void requestTxAudio() = 0;
    virtual void advanceTxClock(quint32 trx, float amount) = 0;
};

// Receiver IQ out to the remote clients; the transmit request and source they recorded.
class IqServerAbstract : public QThread
{
    Q_OBJECT

public:
    using Sample = Korvane::complex<double>;

    using QThread::QThread;

    virtual void writeIq(quint32 receiver, const Sample* samples, int count) = 0;
    virtual bool hasClients() = 0;
    virtual void setTxRequest(bool state) = 0;
    virtual bool txRequest() = 0;
    virtual void setTxSource(int source) = 0;
    virtual int txSource() = 0;
};
