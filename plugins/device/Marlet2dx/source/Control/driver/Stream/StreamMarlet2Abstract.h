#pragma once

#include <QThread>

// The radio's data stream: a thread that receives the datagrams and five handlers for their types.
class StreamMarlet2Abstract : public QThread
{
    Q_OBJECT
public:
    using QThread::QThread;

    virtual void processRx(quint8* data, int size) = 0;
    virtual void processTx(quint8* data, int size) = 0;
    virtual void processBandScope(quint8* data, int size) = 0;
    virtual void processSensors(quint8* data, int size) = 0;
    virtual void processButtons(quint8* data, int size) = 0;
};
