#pragma once

#include "Modulation.h"

#include <QObject>
#include <QVector>

// View-state mediators: they turn the current modulation, transmit availability, the remote flag
// and the window layout into visibility flags and minimum widths. An input setter returns at once
// when the value is unchanged; otherwise it stores the value, echoes it as a signal and recomputes
// the outputs. Windows only connect the outputs to setVisible or setMinimumWidth. GUI thread only.

// Inputs shared by the receiver window's mediators: modulation and transmit availability.
class ModulationMediator : public QObject
{
    Q_OBJECT
public:
    Modulation modulation() const { return m_modulation; }
    bool txAvalible() const { return m_txAvalible; }

    // Recomputes and announces the outputs from the current inputs.
    virtual void updateVisibility() = 0;

public slots:
    void setModulation(Modulation index);
    void setTxAvalible(bool state);

signals:
    void modulationChanged(Modulation index);
    void txAvalibleChanged(bool state);

protected:
    explicit ModulationMediator(QObject* parent) : QObject(parent) {}

    bool modulationIsOneOf(std::initializer_list<Modulation> list) const;

private:
    Modulation m_modulation = Modulation::AM;
    bool m_txAvalible = false;
};

// Receive controls for FM (NFM or WFM), transmit controls for NFM; both announced every time.
class MediatorNFM : public ModulationMediator
{
    Q_OBJECT
public:
    explicit MediatorNFM(QObject* parent = nullptr) : ModulationMediator(parent) {}
    void updateVisibility() override;

signals:
    void rxControlsVisibleChanged(bool visible);
    void txControlsVisibleChanged(bool visible);
};

class MediatorWFM : public ModulationMediator
{
    Q_OBJECT
public:
    explicit MediatorWFM(QObject* parent = nullptr) : ModulationMediator(parent) {}
    void updateVisibility() override;

signals:
    void rxControlsVisibleChanged(bool visible);
    void txControlsVisibleChanged(bool visible);
};

class MediatorDRM : public ModulationMediator
{
    Q_OBJECT
public:
    explicit MediatorDRM(QObject* parent = nullptr) : ModulationMediator(parent) {}
    void updateVisibility() override;

signals:
    void rxControlsVisibleChanged(bool visible);
};

// Microphone controls: transmit available and a voice modulation. Announced on change.
class MediatorMicrophone : public ModulationMediator
{
    Q_OBJECT
public:
    explicit MediatorMicrophone(QObject* parent = nullptr) : ModulationMediator(parent) {}
    void updateVisibility() override;
    bool visible() const { return m_visible; }

signals:
    void visibleChanged(bool visible);

private:
    bool m_visible = false;
};

// Controls shown only for a remote device; announced after every accepted input.
class MediatorRemote : public ModulationMediator
{
    Q_OBJECT
public:
    explicit MediatorRemote(QObject* parent = nullptr) : ModulationMediator(parent) {}
    void updateVisibility() override;
    bool remote() const { return m_remote; }

public slots:
    void setRemote(bool enable);

signals:
    void remoteChanged(bool enable);
    void visibleRemoteControlsChanged(bool visible);

private:
    bool m_remote = false;
};

// The receiver window's DSP buttons; each flag is announced on change.
class MediatorDSP : public ModulationMediator
{
    Q_OBJECT
public:
    explicit MediatorDSP(QObject* parent = nullptr);
    void updateVisibility() override;

    bool remote() const { return m_remote; }
    bool binVisible() const { return m_bin; }
    bool nrVisible() const { return m_nr; }
    bool nb1Visible() const { return m_nb1; }
    bool nb2Visible() const { return m_nb2; }
    bool anfVisible() const { return m_anf; }
    bool apfVisible() const { return m_apf; }
    bool dseVisible() const { return m_dse; }
    bool rxEqVisible() const { return m_rxEq; }
    bool txEqVisible() const { return m_txEq; }

public slots:
    void setRemote(bool state);

signals:
    void remoteChanged(bool state);
    void binVisibleChanged(bool visible);
    void nrVisibleChanged(bool visible);
    void nb1VisibleChanged(bool visible);
    void nb2VisibleChanged(bool visible);
    void anfVisibleChanged(bool visible);
    void apfVisibleChanged(bool visible);
    void dseVisibleChanged(bool visible);
    void rxEqVisibleChanged(bool visible);
    void txEqVisibleChanged(bool visible);

private:
    bool m_remote = false;
    bool m_bin = false;
    bool m_nr = false;
    bool m_nb1 = true;
    bool m_nb2 = true;
    bool m_anf = false;
    bool m_apf = false;
    bool m_dse = false;
    bool m_rxEq = false;
    bool m_txEq = false;
};

// The main window's transmit and monitor controls, from every transceiver's modulation.
class MediatorTxControls : public QObject
{
    Q_OBJECT
public:
    explicit MediatorTxControls(QObject* parent = nullptr);

    uint transceivers() const { return m_transceivers; }
    bool remote() const { return m_remote; }
    bool txAvalible() const { return m_txAvalible; }
    const QVector<Modulation>& modulations() const { return m_modulations; }
    bool txControlsVisible() const { return m_txControlsVisible; }
    bool txMonMenuVisible() const { return m_txMonMenuVisible; }

public slots:
    void setTransceivers(uint value);
    void setRemote(bool state);
    void setTxAvalible(bool state);
    // Grows the list up to 'trx' when needed, filling new entries with 'index'.
    void setModulation(uint trx, Modulation index);

signals:
    void transceiversChanged(uint value);
    void remoteChanged(bool state);
    void txAvalibleChanged(bool state);
    void modulationChanged(uint trx, Modulation index);
    void txControlsVisibleChanged(bool visible);
    void txMonMenuVisibleChanged(bool visible);

private:
    void updateVisibility();

    uint m_transceivers = 1;
    bool m_remote = false;
    bool m_txAvalible = false;
    QVector<Modulation> m_modulations{Modulation::AM};
    bool m_txControlsVisible = false;
    bool m_txMonMenuVisible = false;
};

// Minimum widths of the main window and of each receiver window.
class MediatorMainWindowSize : public QObject
{
    Q_OBJECT
public:
    explicit MediatorMainWindowSize(QObject* parent = nullptr);

    int minimumWidth() const { return m_minimumWidth; }
    int minimumRxWidth() const { return m_minimumRxWidth; }
    bool remote() const { return m_remote; }
    bool highDpi() const { return m_highDpi; }
    bool rx2Visible() const { return m_rx2Visible; }
    bool rx2HorizontalView() const { return m_rx2HorizontalView; }
    bool txAvalible() const { return m_txAvalible; }
    bool antSwitcher() const { return m_antSwitcher; }
    bool atu() const { return m_atu; }
    bool kt9() const { return m_kt9; }
    bool kt9Gui() const { return m_kt9Gui; }

    void updateWidth();

public slots:
    void setRemote(bool state);
    void setHighDpi(bool state);
    void setRx2Visible(bool state);
    void setRx2HorizontalView(bool state);
    void setTxAvalible(bool state);
    void setAntSwitcher(bool state);
    void setAtu(bool state);
    void setKT9(bool state);
    void setKT9Gui(bool state);
    // Takes no part in the widths.
    void setWidth(int value);

signals:
    void remoteChanged(bool state);
    void highDpiChanged(bool state);
    void rx2VisibleChanged(bool state);
    void rx2HorizontalViewChanged(bool state);
    void txAvalibleChanged(bool state);
    void antSwitcherChanged(bool state);
    void atuChanged(bool state);
    void minimumWidthChanged(int width);
    void minimumRxWidthChanged(int width);

private:
    // Stores 'value' into 'field'; on a change emits 'echo' (when given) and recomputes.
    void update(bool& field, bool value, void (MediatorMainWindowSize::*echo)(bool));

    bool m_remote = false;
    bool m_highDpi = false;
    bool m_rx2Visible = false;
    bool m_rx2HorizontalView = false;
    bool m_txAvalible = false;
    bool m_antSwitcher = false;
    bool m_atu = false;
    bool m_kt9 = false;
    bool m_kt9Gui = false;
    int m_minimumWidth = 860;
    int m_minimumRxWidth = 860;
};

// Microphone and CW controls and the transmit lock of one receiver window. Its inputs are plain
// operations; the outputs are announced on change.
class TrxControlViewMediator : public QObject
{
    Q_OBJECT
public:
    explicit TrxControlViewMediator(QObject* parent = nullptr) : QObject(parent) {}

    void setModulation(Modulation mode);
    // The modulation as a plain number, as the modulation buttons report it.
    void setModulation(int mode) { setModulation(Modulation(mode)); }
    void setTxAvalible(bool state);
    // Ignored while transmit is unavailable.
    void setLockControlsInTx(bool lock);

    Modulation modulation() const { return m_modulation; }
    bool txAvalible() const { return m_txAvalible; }
    bool visibleMicControls() const { return m_visibleMic; }
    bool visibleCwControls() const { return m_visibleCw; }
    bool lockControlsInTx() const { return m_lock; }

signals:
    void visibleMicControlsChanged(bool visible);
    void visibleCwControlsChanged(bool visible);
    void lockControlsInTxChanged(bool lock);

private:
    void updateVisibility();

    Modulation m_modulation = Modulation::AM;
    bool m_txAvalible = false;
    bool m_visibleMic = false;
    bool m_visibleCw = false;
    bool m_lock = false;
};
