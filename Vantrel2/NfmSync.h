#pragma once

#include <QObject>

#include <array>

// FM repeater, burst-tone and CTCSS settings of receivers 0 to 9, shared by every view. Each
// setter ignores invalid receivers and unchanged values and announces every real change.
// GUI thread only.
class NfmSync : public QObject
{
    Q_OBJECT
public:
    // How a CTCSS tone is used.
    enum CtcssTone : int {
        CtcssRxTx = 0, // detect the received tone and send it
        CtcssRx = 1,   // detect only
        CtcssTx = 2,   // send only
    };
    Q_ENUM(CtcssTone)

    static constexpr int receiverCount = 10;

    // Created on the first call with the application object as parent.
    static NfmSync* instance();
    ~NfmSync() override;

public slots:
    void setBurstTone(int receiver, bool state);
    bool burstTone(int receiver) const;
    void setRptr(int receiver, bool state);
    bool rptr(int receiver) const;
    void setCtcss(int receiver, bool state);
    bool ctcss(int receiver) const;
    void setCtcssMode(int receiver, NfmSync::CtcssTone mode);
    NfmSync::CtcssTone ctcssMode(int receiver) const;
    void setBurstToneFreq(int receiver, int value);
    int burstToneFreq(int receiver) const;
    void setBurstToneTimeout(int receiver, int value);
    int burstToneTimeout(int receiver) const;
    void setRptrShift(int receiver, int value);
    int rptrShift(int receiver) const;
    void setCtcssRxId(int receiver, int index);
    int ctcssRxId(int receiver) const;
    void setCtcssTxId(int receiver, int index);
    int ctcssTxId(int receiver) const;
    void setCtcssLevel(int receiver, int value);
    int ctcssTxLevel(int receiver) const;

signals:
    void burstToneChanged(int receiver, bool state);
    void rptrChanged(int receiver, bool state);
    void ctcssChanged(int receiver, bool state);
    void ctcssModeChanged(int receiver, NfmSync::CtcssTone mode);
    void burstToneFreqChanged(int receiver, int value);
    void burstToneTimeoutChanged(int receiver, int value);
    void rptrShiftChanged(int receiver, int value);
    void ctcssRxIdChanged(int receiver, int index);
    void ctcssTxIdChanged(int receiver, int index);
    void ctcssLevelChanged(int receiver, int value);

private:
    struct Record
    {
        bool burstTone = false;
        bool rptr = false;
        bool ctcss = false;
        int ctcssMode = CtcssRxTx;
        int burstToneFreq = 1750;
        int burstToneTimeout = 800;
        int rptrShift = -600;
        int ctcssRxId = 1;
        int ctcssTxId = 1;
        int ctcssLevel = 15;
    };

    explicit NfmSync(QObject* parent);

    static bool valid(int receiver) { return receiver >= 0 && receiver < receiverCount; }
    // Stores 'value' into the field of 'receiver' and emits 'signal' when that changes it.
    template <typename T, typename Field, typename Signal>
    void update(int receiver, T value, Field Record::*field, Signal signal);
    template <typename Field>
    Field read(int receiver, Field Record::*field) const;

    std::array<Record, receiverCount> m_records{};
};
