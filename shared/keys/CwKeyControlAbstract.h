#pragma once

#include <QThread>

#include <memory>

// Receives every key and paddle change that passes through the CW key control.
class CwKeyListener
{
public:
    virtual ~CwKeyListener() = default;
    virtual void keyChanged(uint transmitter, uint src, bool key) = 0;
    virtual void paddlesChanged(uint transmitter, uint src, bool dash, bool dot) = 0;
};

// The program-wide hub for CW keying and keyer PTT requests. The thread is never started; the
// object lives in the main thread. The order of the signals and of the virtual operations is
// shared by the program and the plug-ins that receive the hub's address.
class CwKeyControlAbstract : public QThread
{
    Q_OBJECT

public:
    explicit CwKeyControlAbstract(QObject* parent = nullptr);
    ~CwKeyControlAbstract() override;

    virtual void setKey(uint transmitter, uint src, bool key) = 0;
    virtual void setPaddles(uint transmitter, uint src, bool dash, bool dot) = 0;
    virtual void setTrx(uint tranceiver, uint ptt, bool state) = 0;
    // Default: the listener is not kept.
    virtual void addListener(std::shared_ptr<CwKeyListener> listener);

signals:
    void key(uint transmitter, uint src, bool dash, bool dot);
    void key(uint transmitter, uint src, bool down);
    void trx(uint tranceiver, uint ptt, bool state);
};
