#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QVector>

class PanelReceiverAbstract;

// Turns the keys of a hardware control panel into key functions. A panel driver posts custom
// events of types 2000 to 2186 (a press/release pair per key, a few one-shot types); the key's
// item tells a short press from a long one (800 ms) and repeats the two zoom keys, and the
// function then calls the registered panel receivers, changes the panel state, emits a play or
// record signal, cycles the knob step mode or injects a keystroke. GUI thread, no locks; time
// comes from the clock seam. Only the program creates the instance; plug-ins use the manager's
// getKeyControl().
class KeyControl : public QObject
{
    Q_OBJECT
public:
    class Item;

    static KeyControl* instance();

    explicit KeyControl(QObject* parent = nullptr);
    ~KeyControl() override;

    // Panel receivers, called in the order added. Not owned; GUI thread. Adding one twice or a
    // null one does nothing.
    void addReceiver(PanelReceiverAbstract* receiver);
    void removeReceiver(PanelReceiverAbstract* receiver);

    // The key item of function 'id' (0 to 75), null outside.
    Item* item(int id) const;

public slots:
    void setShift(bool enable);
    bool shift();
    void setRx2Enable(bool enable);
    bool rx2Enable();
    void setRx2Tune(bool enable);
    bool rx2Tune();
    void setSwapAB(bool enable);
    bool swapAB();
    void setSwapDI(bool enable);
    bool swapDI();
    void setRit(bool enable);
    bool rit();
    void setXit(bool enable);
    bool xit();
    void setRit(quint32 tranceiver, bool enable);
    bool rit(quint32 tranceiver);
    void setXit(quint32 tranceiver, bool enable);
    bool xit(quint32 tranceiver);
    void switchPlay(int tranceiver);
    void switchPlayTx(int tranceiver);
    void switchRec(int tranceiver);
    void update();
    void setShutDown();

private slots:
    void longFunction();
    void onZoomAdd();
    void onZoomSub();

signals:
    void shiftChanged();
    void rx2EnableChanged();
    void rx2EnableChanged(bool enable);
    void rx2TuneChanged();
    void swapABChanged();
    void swapDIChanged();
    void ritChanged();
    void xitChanged();
    void shutDown();
    void playChanged(quint32 tranceiver);
    void playTxChanged(quint32 tranceiver);
    void recChanged(quint32 tranceiver);

protected:
    void customEvent(QEvent* event) override;

private:
    // Press modes.
    enum { NoAction = -1, ShortPress = 0, LongPress = 1 };

    void dispatchFunction(int id, int mode);
    void press(int id);
    void release(int id);
    quint32 tuned() const { return m_rx2Tune ? 1 : 0; }
    // Calls 'operation' on every receiver, in list order.
    template <typename... Args, typename... Values>
    void each(void (PanelReceiverAbstract::*operation)(Args...), Values... values);
    void storeFlag(bool& flag, bool value, void (KeyControl::*changed)());

    QVector<Item*> m_items;
    QVector<PanelReceiverAbstract*> m_receivers;
    bool m_shift = false;
    bool m_rx2Enable = false;
    bool m_rx2Tune = false;
    bool m_swapAB[2] = {false, false};
    bool m_swapDI = false;
    bool m_rit[2] = {false, false};
    bool m_xit[2] = {false, false};
};

// The timing of one key: short or long press, and for the zoom keys ticks at 800, 1600 and
// 2400 ms after the press, then every 200 ms until the release.
class KeyControl::Item : public QObject
{
    Q_OBJECT
public:
    explicit Item(QObject* parent = nullptr);

    void setAutoRepeat(bool enable) { m_autoRepeat = enable; }
    bool autoRepeat() const { return m_autoRepeat; }
    bool isPressed() const { return m_pressed; }

    void press();
    // The press mode: -1 when the key is not held, 1 when held more than 800 ms, else 0.
    int release();
    // Runs every tick that is due by the clock. The item's timer calls it; tests call it after
    // stepping the clock.
    void tick();

signals:
    void timeout();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void step();

    bool m_pressed = false;
    bool m_autoRepeat = false;
    bool m_scheduled = false;
    int m_repeatCount = 0;
    int m_intervalMs = 800;
    qint64 m_pressMs = 0;
    qint64 m_dueMs = 0;
    QBasicTimer m_timer;
};
