/*
 * Declares a widget that is driven from two sides: its own controls call the private wiring set up
 * in the constructor, and outside code reaches the same controls through accessors and public
 * slots. Profile requests leave as signals carrying the bare name, without the active mark, and
 * the receiver is expected to report the result through markActiveProfile. The accessors hand out
 * pointers to child widgets that Qt deletes together with this one.
 */
#pragma once

#include <QList>
#include <QWidget>

class AntSwitchControl;
class DeviceManagerAbstract;
class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTableWidget;

// The central widget of the KT9-style window: the transmit-enable (TRX) button and the transmit
// controls it governs, compressor, VOX and CTCSS controls, the tune-drive label, the transmit
// antenna buttons, the profile table and the antenna panel.
class CentralWidgetKT9 : public QWidget
{
    Q_OBJECT
public:
    explicit CentralWidgetKT9(DeviceManagerAbstract* manager, QWidget* parent = nullptr);

    QPushButton* trxButton() const { return m_trx; }
    // The widgets that onTrx enables and disables as one.
    const QList<QWidget*>& txControls() const { return m_txControls; }
    QSlider* compSlider() const { return m_compSlider; }
    QDoubleSpinBox* compSpin() const { return m_compSpin; }
    // An index outside 0 to 2 gives a null pointer, because QList::value is used.
    QSlider* voxSlider(int mic) const { return m_vox.value(mic); }
    QSlider* voxTimeoutSlider() const { return m_voxTimeout; }
    QComboBox* ctcssRx() const { return m_ctcssRx; }
    QComboBox* ctcssTx() const { return m_ctcssTx; }
    QLabel* tuneDriveLabel() const { return m_tuneDrive; }
    QPushButton* txAntButton(int index) const { return m_txAnt.value(index); }
    QButtonGroup* txAntGroup() const { return m_txAntGroup; }
    QButtonGroup* micGroup() const { return m_micGroup; }
    QTableWidget* profileTable() const { return m_profiles; }
    QLineEdit* profileName() const { return m_profileName; }
    AntSwitchControl* antSwitch() const { return m_antSwitch; }
    // Buttons and controls the window drives.
    QPushButton* compButton() const { return m_compButton; }
    QPushButton* rxEqButton() const { return m_rxEqButton; }
    QPushButton* txEqButton() const { return m_txEqButton; }
    QPushButton* notchButton() const { return m_notchButton; }
    QPushButton* speakerButton() const { return m_speakerButton; }
    QPushButton* vhfLnaButton() const { return m_vhfLnaButton; }
    QPushButton* wfmStereoButton() const { return m_wfmStereo; }
    // The index is not range-checked, so it must be 0 for RIT or 1 for XIT.
    QWidget* tuningControl(int index) const { return m_tuning[index]; }
    QWidget* atuControls() const { return m_atuControls; }
    QWidget* atuHiddenControl() const { return m_atuHidden; }

    // The settings pane that a frequency entry closes.
    void setSettingsPane(QWidget* pane) { m_pane = pane; }

    // The selected profile's name; empty when no row (or a row of fewer than 3 characters).
    QString selectedProfile() const;
    // Marks 'name' as the active profile (a "* " before its row text).
    void markActiveProfile(const QString& name);

signals:
    // Repeats each toggle of the SPK button.
    void speakersEnableChanged(bool state);
    void profileChanged(QString name);
    void profileAdded(QString name);
    void profileRemoved(QString name);
    void profileUpdated(QString name);

public slots:
    void onNextProfileSelected();
    void onPrevProfileSelected();
    void setCompress(int value);
    void setCompress(double value);
    void onCtcssRxTone(int index);
    void onCtcssTxTone(int index);
    // Handles a slider's own signal; the overload with a transceiver number moves a slider from
    // outside.
    void onVoxThreshold(int value);
    void onVoxThreshold(uint tranceiver, int value);
    void onVoxTimeout(int value);
    void onNumPad(double value);
    void onTrx(bool state);
    void onTuneDrive(int value);
    void onProfile(int row, int coloumn);
    void onProfileApply();
    void onProfileUpdate();
    void onProfileDelete();
    void onProfileAdd();
    void onTxHfEnableChanged(int index, bool state);

private:
    QString rowName(int row) const;

    // May be null, so the slots test it before each call; it is stored but not owned.
    DeviceManagerAbstract* m_manager;
    QPushButton* m_trx;
    // Borrowed pointers to widgets that also have their own members below; filled once in the
    // constructor.
    QList<QWidget*> m_txControls;
    QSlider* m_compSlider;
    QDoubleSpinBox* m_compSpin;
    // The position is the microphone number, equal to the button id in m_micGroup.
    QList<QSlider*> m_vox;
    QSlider* m_voxTimeout;
    QComboBox* m_ctcssRx;
    QComboBox* m_ctcssTx;
    QLabel* m_tuneDrive;
    QList<QPushButton*> m_txAnt;
    QButtonGroup* m_txAntGroup;
    QButtonGroup* m_micGroup;
    QTableWidget* m_profiles;
    QLineEdit* m_profileName;
    AntSwitchControl* m_antSwitch;
    QPushButton* m_compButton;
    QPushButton* m_rxEqButton;
    QPushButton* m_txEqButton;
    QPushButton* m_notchButton;
    QPushButton* m_speakerButton;
    QPushButton* m_vhfLnaButton;
    QPushButton* m_wfmStereo;
    // Position 0 is RIT and 1 is XIT.
    QWidget* m_tuning[2];
    QWidget* m_atuControls;
    QWidget* m_atuHidden;
    // Stays null until setSettingsPane is called, and onNumPad allows for that.
    QWidget* m_pane = nullptr;
};
