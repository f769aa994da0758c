#pragma once

#include "OmniRig_p.h"

#include <QBasicTimer>
#include <QObject>
#include <QString>

#include <array>

// The state the program wants each of the two rigs to have, written to the rigs on a 100 ms poll
// while the link is on, and the rigs' reports turned into per-transceiver signals. r is the rig
// index: 0 for the first rig, 1 for the second.
class OmniRig : public QObject
{
    Q_OBJECT

public:
    // Rig mode numbering.
    enum Mode : int { AM = 0, SAM, DSB, LSB, USB, CW, NFM, WFM, SPEC, DIGL, DIGU, DRM };
    Q_ENUM(Mode)

    // Parts of the wanted state that were given: the poll writes nothing else.
    enum Known : int {
        KnownVfoA = 0x1,
        KnownVfoB = 0x2,
        KnownMode = 0x4,
        KnownRit = 0x8,
        KnownXit = 0x10,
        KnownSplit = 0x20,
        KnownTx = 0x40,
    };

    static constexpr int pollMs = 100;
    // A report younger than this after our last write is taken for its echo.
    static constexpr qint64 echoMs = 30;

    explicit OmniRig(QObject* parent = nullptr);
    ~OmniRig() override;

    // Clock time (vtr::currentClock) of the last write to a rig; construction counts as one.
    qint64 lastWrite = 0;
    QBasicTimer pollTimer;
    OmniRig_p* worker = nullptr;
    bool enabled = false;
    bool secondRig = false;
    std::array<std::array<double, 2>, 2> target{{{0, 0}, {0, 0}}};
    std::array<int, 2> mode{{AM, AM}};
    std::array<int, 2> modeBits{{OmniRig_p::PM_AM, OmniRig_p::PM_AM}};
    std::array<bool, 2> rit{{false, false}};
    std::array<bool, 2> xit{{false, false}};
    std::array<bool, 2> split{{false, false}};
    std::array<bool, 2> tx{{false, false}};
    std::array<int, 2> known{{0, 0}};

    // Writers of the wanted state for rig r (0 or 1); other indices are ignored.
    void setTarget(uint r, uint channel, double hz);
    void setWantedMode(uint r, int rigMode);
    void setWantedRit(uint r, bool on);
    void setWantedXit(uint r, bool on);
    void setWantedSplit(uint r, bool on);
    void setWantedTx(uint r, bool on);

    void setEnable(bool on);
    // One poll: writes each difference between the wanted state and an online rig.
    void poll();
    // The bits with which rig n (1 or 2) is asked for a mode of the rig numbering.
    int modeToBits(int n, int mode);
    // The rig mode of reported bits.
    static int modeOfBits(int bits);
    // A wanted frequency as written to a rig: truncated toward zero, and only when it is finite and
    // lies within 0 to 2^31 - 1 Hz.
    static bool wantedHz(double hz, int& out);

    // Whether the worker exists and is ready.
    bool ready() const { return worker && worker->ok; }

signals:
    void visibleChanged(bool state);
    void statusChanged(quint32 transceiver, QString status);
    void typeChanged(quint32 transceiver, QString status);
    void vfoChanged(quint32 transceiver, quint32 channel, double freq);
    void modeChanged(quint32 transceiver, quint32 value);
    void ritChanged(quint32 transceiver, bool enable);
    void xitChanged(quint32 transceiver, bool enable);
    void splitChanged(quint32 transceiver, bool enable);
    void subRxChanged(quint32 transceiver, bool enable);
    void trxChanged(quint32 transceiver, bool enable);
    void ritOffsetChanged(quint32 transceiver, quint32 value);

protected:
    void timerEvent(QTimerEvent* event) override;

private slots:
    void changedStatus(OmniRig_p::RigId rig, QString status);
    void changedType(OmniRig_p::RigId rig, QString name);
    void changedFreq(OmniRig_p::RigId rig, int value);
    void changedFreqA(OmniRig_p::RigId rig, int value);
    void changedFreqB(OmniRig_p::RigId rig, int value);
    void changedRit(OmniRig_p::RigId rig, bool enable);
    void changedXit(OmniRig_p::RigId rig, bool enable);
    void changedSplit(OmniRig_p::RigId rig, bool enable);
    void changedSubRx(OmniRig_p::RigId rig, bool enable);
    void changedMode(OmniRig_p::RigId rig, OmniRig_p::RigParamX param);
    void changedTrx(OmniRig_p::RigId rig, bool enable);
    void changedRitOffset(OmniRig_p::RigId rig, int value);
    void changedRitReset(OmniRig_p::RigId rig);

private:
    void pollRig(int n);
    void wrote();
    // Whether a report of this rig passes: a ready link, old enough, an admitted rig.
    bool accepts(OmniRig_p::RigId rig) const;
    bool admitted(OmniRig_p::RigId rig) const { return rig == OmniRig_p::RIG1 || secondRig; }
    static uint indexOf(OmniRig_p::RigId rig) { return rig == OmniRig_p::RIG1 ? 0 : 1; }
};
