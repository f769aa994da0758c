/*
 * Turns radio state into visibility flags and minimum widths that windows follow through signals.
 * Setters store the input before they emit, so a slot that reads back sees the new value, and the
 * recomputing step comes last. ModulationMediator leaves that step to its subclasses through a
 * virtual call; the other classes have their own. Some outputs are re-announced on every
 * recomputation, while those that pass through assign or a comparison are announced only when they
 * differ.
 */
#include "ViewMediators.h"

#include <algorithm>

namespace {

// Sets 'field' to 'value'; true when that changed it.
bool assign(bool& field, bool value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

// ModulationMediator

void ModulationMediator::setModulation(Modulation index)
{
    if (index == m_modulation)
        return;
    m_modulation = index;
    // The echo goes out before the outputs are recomputed, so its slots can still find old output
    // values.
    emit modulationChanged(index);
    updateVisibility();
}

void ModulationMediator::setTxAvalible(bool state)
{
    if (state == m_txAvalible)
        return;
    m_txAvalible = state;
    emit txAvalibleChanged(state);
    updateVisibility();
}

bool ModulationMediator::modulationIsOneOf(std::initializer_list<Modulation> list) const
{
    return std::find(list.begin(), list.end(), m_modulation) != list.end();
}

// The receiver window's mediators

void MediatorNFM::updateVisibility()
{
    // With transmit available, WFM gives receive true and transmit false; NFM gives true for both.
    emit rxControlsVisibleChanged(modulationIsOneOf({Modulation::NFM, Modulation::WFM}));
    emit txControlsVisibleChanged(modulation() == Modulation::NFM && txAvalible());
}

void MediatorWFM::updateVisibility()
{
    // The two outputs are never true together: receive needs WFM, which the transmit condition
    // rules out.
    emit rxControlsVisibleChanged(modulation() == Modulation::WFM);
    emit txControlsVisibleChanged(txAvalible()
                                  && !modulationIsOneOf({Modulation::WFM, Modulation::DRM}));
}

void MediatorDRM::updateVisibility()
{
    emit rxControlsVisibleChanged(modulation() == Modulation::DRM && txAvalible());
}

void MediatorMicrophone::updateVisibility()
{
    // With transmit available, USB shows the controls and CW hides them. The initial false already
    // fits the initial inputs, so no constructor call is needed.
    const bool visible =
        txAvalible() && !modulationIsOneOf({Modulation::CW, Modulation::WFM, Modulation::DRM});
    if (assign(m_visible, visible))
        emit visibleChanged(visible);
}

void MediatorRemote::setRemote(bool enable)
{
    if (enable == m_remote)
        return;
    m_remote = enable;
    emit remoteChanged(enable);
    updateVisibility();
}

// The modulation plays no part, but the base class setters also end here, so a modulation change
// announces the unchanged remote flag again.
void MediatorRemote::updateVisibility()
{
    emit visibleRemoteControlsChanged(m_remote);
}

MediatorDSP::MediatorDSP(QObject* parent) : ModulationMediator(parent)
{
    // Called from this constructor because the base class has no version of its own to run. The
    // starting inputs (AM, local, no transmit) make bin, nb2 and rxEq true and leave anf, apf,
    // dse, txEq and nr false. Nobody is connected yet, so a window must read the getters for its
    // first state.
    updateVisibility();
}

void MediatorDSP::setRemote(bool state)
{
    if (state == m_remote)
        return;
    m_remote = state;
    emit remoteChanged(state);
    updateVisibility();
}

void MediatorDSP::updateVisibility()
{
    using M = Modulation;
    // All flags are worked out before the first signal. Local CW with transmit available, for
    // example, gives true for all of them except anf.
    const bool digitalOrDrm = modulationIsOneOf({M::DIGL, M::DIGU, M::DRM});
    const bool r = m_remote;

    // WFM is the case where the remote flag matters: hidden locally, shown remotely.
    const bool bin = !digitalOrDrm && (modulation() != M::WFM || r);
    const bool nb2 = !r;
    const bool anf = modulationIsOneOf({M::DSB, M::LSB, M::USB});
    const bool apf = modulationIsOneOf({M::LSB, M::USB, M::CW});
    const bool dse = modulation() == M::CW;
    const bool rxEq = !r && !digitalOrDrm;
    const bool txEq = txAvalible() && !modulationIsOneOf({M::DIGL, M::DIGU, M::WFM, M::DRM});
    // A remote device has the wider rule: AM is shown remotely, but not locally, where only the
    // four listed modes count.
    const bool nr = r ? !digitalOrDrm : modulationIsOneOf({M::DSB, M::LSB, M::USB, M::CW});

    // Announced in this order; the noise blanker 1 button is always shown.
    if (assign(m_bin, bin))
        emit binVisibleChanged(bin);
    if (assign(m_nb2, nb2))
        emit nb2VisibleChanged(nb2);
    if (assign(m_anf, anf))
        emit anfVisibleChanged(anf);
    if (assign(m_apf, apf))
        emit apfVisibleChanged(apf);
    if (assign(m_dse, dse))
        emit dseVisibleChanged(dse);
    if (assign(m_rxEq, rxEq))
        emit rxEqVisibleChanged(rxEq);
    if (assign(m_txEq, txEq))
        emit txEqVisibleChanged(txEq);
    if (assign(m_nr, nr))
        emit nrVisibleChanged(nr);
}

// MediatorTxControls

MediatorTxControls::MediatorTxControls(QObject* parent) : QObject(parent)
{
    // Without transmit both outputs come out false, as initialised, so nothing is emitted.
    updateVisibility();
}

void MediatorTxControls::setTransceivers(uint value)
{
    if (value == m_transceivers)
        return;
    // The count takes no part in the outputs and does not resize the modulation list; only
    // setModulation grows that.
    m_transceivers = value;
    emit transceiversChanged(value);
    updateVisibility();
}

void MediatorTxControls::setRemote(bool state)
{
    if (!assign(m_remote, state))
        return;
    emit remoteChanged(state);
    updateVisibility();
}

void MediatorTxControls::setTxAvalible(bool state)
{
    if (!assign(m_txAvalible, state))
        return;
    emit txAvalibleChanged(state);
    updateVisibility();
}

void MediatorTxControls::setModulation(uint trx, Modulation index)
{
    if (trx < uint(m_modulations.size())) {
        if (m_modulations[int(trx)] == index)
            return;
        m_modulations[int(trx)] = index;
    } else {
        const int filled = m_modulations.size();
        m_modulations.resize(int(trx) + 1);
        // From the initial list {AM}, setModulation(3, USB) has filled = 1, grows to four entries
        // and sets 1 to 3, giving {AM, USB, USB, USB}. The filled-in entries count in
        // updateVisibility like the others, yet only transceiver 3 is announced.
        std::fill(m_modulations.begin() + filled, m_modulations.end(), index);
    }
    emit modulationChanged(trx, index);
    updateVisibility();
}

void MediatorTxControls::updateVisibility()
{
    // One transceiver outside WFM and DRM is enough: {WFM, USB} passes, {WFM, DRM} does not. An
    // empty list would give false.
    const bool someTransmits =
        std::any_of(m_modulations.begin(), m_modulations.end(),
                    [](Modulation m) { return m != Modulation::WFM && m != Modulation::DRM; });
    const bool controls = m_txAvalible && someTransmits;
    // The monitor menu is the stricter output: it follows the controls but is also hidden for a
    // remote device.
    const bool monMenu = controls && !m_remote;
    if (assign(m_txControlsVisible, controls))
        emit txControlsVisibleChanged(controls);
    if (assign(m_txMonMenuVisible, monMenu))
        emit txMonMenuVisibleChanged(monMenu);
}

// MediatorMainWindowSize

MediatorMainWindowSize::MediatorMainWindowSize(QObject* parent) : QObject(parent)
{
    // With all inputs false both widths move from their initial 860 to 800.
    updateWidth();
}

// The shared path of the setters. 'echo' points to the signal to emit, and is null for the two KT9
// inputs, which have none.
void MediatorMainWindowSize::update(bool& field, bool value,
                                    void (MediatorMainWindowSize::*echo)(bool))
{
    if (!assign(field, value))
        return;
    if (echo)
        emit(this->*echo)(value);
    updateWidth();
}

void MediatorMainWindowSize::setRemote(bool state)
{
    update(m_remote, state, &MediatorMainWindowSize::remoteChanged);
}

void MediatorMainWindowSize::setHighDpi(bool state)
{
    update(m_highDpi, state, &MediatorMainWindowSize::highDpiChanged);
}

void MediatorMainWindowSize::setRx2Visible(bool state)
{
    update(m_rx2Visible, state, &MediatorMainWindowSize::rx2VisibleChanged);
}

void MediatorMainWindowSize::setRx2HorizontalView(bool state)
{
    update(m_rx2HorizontalView, state, &MediatorMainWindowSize::rx2HorizontalViewChanged);
}

void MediatorMainWindowSize::setTxAvalible(bool state)
{
    update(m_txAvalible, state, &MediatorMainWindowSize::txAvalibleChanged);
}

void MediatorMainWindowSize::setAntSwitcher(bool state)
{
    // Stored and echoed only: updateWidth does not read this flag, so the widths stay as they are.
    update(m_antSwitcher, state, &MediatorMainWindowSize::antSwitcherChanged);
}

void MediatorMainWindowSize::setAtu(bool state)
{
    update(m_atu, state, &MediatorMainWindowSize::atuChanged);
}

void MediatorMainWindowSize::setKT9(bool state)
{
    update(m_kt9, state, nullptr);
}

void MediatorMainWindowSize::setKT9Gui(bool state)
{
    update(m_kt9Gui, state, nullptr);
}

void MediatorMainWindowSize::setWidth(int) {}

// Picks fixed widths by screen density, then by transmit and remote. The second receiver adds
// width only when it is both visible and placed horizontally. The KT9 and ATU flags count only in
// the local transmit branches, and m_kt9Gui only together with m_kt9.
void MediatorMainWindowSize::updateWidth()
{
    const bool sideBySide = m_rx2Visible && m_rx2HorizontalView;
    const bool tx = m_txAvalible;
    int rxWidth = 0;
    int width = 0;
    if (m_highDpi) {
        if (tx && m_remote) {
            rxWidth = width = 1450;
        } else if (tx) {
            rxWidth = 1200;
            if (sideBySide)
                width = 2400;
            else if (m_kt9 && m_kt9Gui)
                width = 1250;
            else if (m_kt9)
                width = 1394;
            else
                width = 1200;
            // Added to whichever width was chosen above: side by side becomes 2400 + 125 = 2525,
            // and KT9 with its GUI 1250 + 125 = 1375.
            if (m_atu)
                width += 125;
        } else if (m_remote) {
            rxWidth = width = 1380;
        } else {
            rxWidth = 1200;
            width = sideBySide ? 2400 : 1200;
        }
    } else {
        // Here remote is tested before transmit, so a remote device gets 860 with or without it.
        if (m_remote) {
            rxWidth = width = 860;
        } else if (tx) {
            rxWidth = sideBySide ? 800 : 860;
            if (sideBySide)
                width = 1600;
            else if (m_kt9 && m_kt9Gui)
                width = 1250;
            else
                width = 860 + (m_atu ? 86 : 0) + (m_kt9 ? 154 : 0);
        } else {
            rxWidth = 800;
            width = sideBySide ? 1600 : 800;
        }
    }

    // The receiver width is announced first, and each width only when it differs.
    if (rxWidth != m_minimumRxWidth) {
        m_minimumRxWidth = rxWidth;
        emit minimumRxWidthChanged(rxWidth);
    }
    if (width != m_minimumWidth) {
        m_minimumWidth = width;
        emit minimumWidthChanged(width);
    }
}

// TrxControlViewMediator

void TrxControlViewMediator::setModulation(Modulation mode)
{
    if (mode == m_modulation)
        return;
    m_modulation = mode;
    updateVisibility();
}

void TrxControlViewMediator::setTxAvalible(bool state)
{
    if (!assign(m_txAvalible, state))
        return;
    updateVisibility();
}

void TrxControlViewMediator::setLockControlsInTx(bool lock)
{
    // The availability test must stand first: assign stores the value, so the other order would
    // change the lock while transmit is unavailable.
    if (!m_txAvalible || !assign(m_lock, lock))
        return;
    emit lockControlsInTxChanged(lock);
}

void TrxControlViewMediator::updateVisibility()
{
    const bool cw = m_modulation == Modulation::CW;
    // At most one of the two groups is visible, and neither without transmit. Going from AM to CW
    // announces the microphone controls hidden before the CW controls shown.
    const bool mic = m_txAvalible && !cw;
    const bool cwControls = m_txAvalible && cw;
    if (assign(m_visibleMic, mic))
        emit visibleMicControlsChanged(mic);
    if (assign(m_visibleCw, cwControls))
        emit visibleCwControlsChanged(cwControls);
}
