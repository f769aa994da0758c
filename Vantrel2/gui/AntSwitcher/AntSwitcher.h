/*
 * Declares the antenna selectors and the small state object that moves reception to a chosen
 * antenna and back. The owner fills the name lists and trxCount, calls build() and then reads the
 * settings; after that, choices leave through the signals and outside changes come in through the
 * slots. Indices are positions in the name lists, and -1 in a selector means nothing is chosen.
 */
#pragma once

#include "AntennaSwitcherAbstract.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QSettings;
class QTimer;
class QWidgetAction;

// The RX ANT state: which antenna reception moves to, and where it returns.
class RxAntControl : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Last RX HF choice made with RX ANT off, which antRestore sends on the way back.
    int lastHfIndex = 0;
    // Where reception goes when RX ANT is switched on; it follows rxAntCombo while RX ANT is off,
    // too.
    int rxAntIndex = 0;
    bool active = false;

signals:
    void antChanged(int index);
    void antRestore(int index);
};

// The antenna selectors of the top control row. It never talks to the radio: every choice goes out
// as a signal, and the main window feeds the manager's changes back through the setters.
class AntSwitcher : public AntennaSwitcherAbstract
{
    Q_OBJECT

public:
    AntSwitcher();
    ~AntSwitcher() override;

    static AntSwitcher *instance();

    void setTrxCount(int count);
    void build();
    QWidget *rowWidget() const { return m_row; }

    bool isRxAntOn() const;
    bool isSavePerBand() const;
    bool isRxOnly(int index) const;

    int rxHfIndex() override;
    int txHfIndex(uint trx) override;
    int rxVhfIndex() override;
    int txVhfIndex() override;

    void refreshComboTexts();

    void readSettings(QSettings *settings);
    void writeSettings(QSettings *settings);
    void readProfile(QSettings *settings);
    void writeProfile(QSettings *settings);

    int trxCount = 1;
    // Read by build() only: a later change shows after the next call.
    QStringList rxHfAntennas;
    QStringList txHfAntennas;
    QStringList rxVhfAntennas;
    QStringList txVhfAntennas;
    // RX ANT state from the settings, held until m_rxOnlyRestore fires.
    bool pendingRxOnly = false;

    // Read by the receiver windows and the main window.
    QCheckBox *savePerBandBox = nullptr;
    QComboBox *rxHfCombo = nullptr;
    QComboBox *rxVhfCombo = nullptr;
    QComboBox *txVhfCombo = nullptr;
    QComboBox *rxAntCombo = nullptr;
    // One per transceiver, TRX1 at position 0; build() replaces them, so pointers must not be kept
    // across it.
    QList<QComboBox *> txHfCombos;
    QPushButton *buttonAnt = nullptr;
    QPushButton *buttonRxAnt = nullptr;
    QPushButton *buttonRxAntMenu = nullptr;
    // Button k belongs to entry k of rxAntCombo; of several antennas the last has no button.
    QList<QPushButton *> rxOnlyButtons;
    QMenu *menuRxAnt = nullptr;
    RxAntControl *rxAntControl = nullptr;

signals:
    void txHfChanged(int index);
    void txHfChanged(uint trx, uint index);
    // An index of -1 stands for all antennas.
    void txHfEnableChanged(int index, bool state);
    // Reports a change of one antenna's RX ONLY mark, not of the selection in rxAntCombo.
    void rxAntChanged(int index, bool state);
    void rxVhfMode(uint trx, bool state);
    void txVhfMode(uint trx, bool state);
    void rxAntEnable(int index, bool enable);
    void savePerBandChanged(bool state);
    void rxOnlyChanged(bool state);
    // Carries lastHfIndex when RX ANT goes off, in place of rxHfChanged.
    void restoreHfAnt(int index);

public slots:
    void postInit();
    void setRxHfIndex(int index);
    void setTxHfIndex(int index);
    void setTxHfIndex(uint trx, uint index);
    void setRxVhfIndex(int index);
    void setTxVhfIndex(int index);
    void setVFOA(double freq);
    void setVFOB(double freq);
    void setSplit(bool state);
    void setRxOnlyAnt(int index, bool state);
    void switchRxAnt();
    void onTxVhfMode(uint trx, bool state);
    void onRxVhfMode(uint trx, bool state);

private slots:
    void onRxHfIndex(int index);
    void onTxHfIndex(int index);
    void onRxVhfIndex(int index);
    void onTxVhfIndex(int index);
    void onRxOnly(bool state);
    void onRxAnt(bool state);
    void onRxAntChanged(int index);
    void onSavePerBand(bool state);

private:
    // Kept so that build() can cut the connection and delete the action, which takes the row and
    // its selector along.
    struct TrxRow
    {
        QWidget *row = nullptr;
        QWidgetAction *action = nullptr;
        QComboBox *combo = nullptr;
        QMetaObject::Connection connection;
    };

    QWidgetAction *addRow(QMenu *menu, const QString &label, QComboBox *combo);
    void setItemsEnabled(QComboBox *combo, int index, bool enabled);
    void refreshRxOnlyAvailability();
    void syncRxAntButton();
    static int readIndex(QSettings *settings, const QString &key, const QComboBox *combo, int fallback);

    // Guarded because a parent in the main window may delete it first.
    QPointer<QWidget> m_row;
    QMenu *m_antennaMenu = nullptr;
    QWidget *m_rxOnlyGrid = nullptr;
    QGridLayout *m_rxOnlyLayout = nullptr;
    // Also marks the place in the menu before which the TRX rows are inserted.
    QWidgetAction *m_rxOnlyAction = nullptr;
    QList<TrxRow> m_trxRows;
    QTimer *m_rxOnlyRestore = nullptr; // brings RX ANT back after the settings were read

    static QPointer<AntSwitcher> s_instance;
};
