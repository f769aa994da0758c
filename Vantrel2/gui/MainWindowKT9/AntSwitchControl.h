#pragma once

#include <QList>
#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;

// The antenna panel of the KT9-style window: receive and transmit antennas for HF (four each) and
// VHF (two each), each chosen by a combo box mirrored by a row of buttons. It remembers the last
// two receive antennas so that pressing the current one again goes back to the one before.
class AntSwitchControl : public QWidget
{
    Q_OBJECT
public:
    enum Range { Hf = 0, Vhf = 1 };

    explicit AntSwitchControl(QWidget* parent = nullptr);

    QComboBox* rxHfCombo() const { return m_combo[0]; }
    QComboBox* txHfCombo() const { return m_combo[1]; }
    QComboBox* rxVhfCombo() const { return m_combo[2]; }
    QComboBox* txVhfCombo() const { return m_combo[3]; }
    QButtonGroup* rxHfGroup() const { return m_group[0]; }
    QButtonGroup* txHfGroup() const { return m_group[1]; }
    QButtonGroup* rxVhfGroup() const { return m_group[2]; }
    QButtonGroup* txVhfGroup() const { return m_group[3]; }
    QLabel* rxLabel() const { return m_rxLabel; }
    QLabel* txLabel() const { return m_txLabel; }
    int rxRange() const { return m_rxRange; }
    int txRange() const { return m_txRange; }
    const QList<int>& recentRx() const { return m_recent; }

    // Puts 'index' first in the recent list (see selectRx for the choice itself).
    void rememberRx(int index);
    // The "RX A<n>" choice: returns the antenna to select and sets it on the receive combo box.
    int selectRx(int index);
    // Steps the receive antenna of the current range to the next one.
    void stepRx();
    // The checked receive (transmit) button id of the current range; -1 when none.
    int checkedRx() const;
    int checkedTx() const;

public slots:
    void setRxAntSw(int index);
    void setTxAntSw(int index);
    void setRxVhfAntSw(int index);
    void setTxVhfAntSw(int index);
    void onRxVhfMode(uint trx, bool state);
    void onTxVhfMode(uint trx, bool state);
    void onRxAntEnable(int index, bool enable);
    void onTxHfEnableChanged(int index, bool state);

signals:
    void rxAntChanged(int index);
    void txAntChanged(int index);
    void rxVhfAntChanged(int index);
    void txVhfAntChanged(int index);

private:
    void follow(int which, int index);

    QComboBox* m_combo[4];
    QButtonGroup* m_group[4];
    QLabel* m_rxLabel;
    QLabel* m_txLabel;
    QList<QPushButton*> m_rxButtons;
    int m_rxRange = Hf;
    int m_txRange = Hf;
    QList<int> m_recent;
};
