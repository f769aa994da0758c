#pragma once

#include "vtrCommand.h"

#include <QPointer>
#include <QVector>
#include <QWidget>

class ManagerLoader;
class QLabel;
class QSettings;
class VtrSlider;

// The mixer panel of one transceiver: volume and balance of its two receive channels, VFO A
// (channel 0) and VFO B (channel 1). A slider change goes to the radio, the CAT plug-in and the
// device manager, and is announced. GUI thread only.
class vtrVolumeControl : public QWidget
{
    Q_OBJECT

public:
    vtrVolumeControl(vtrCommand* command, uint trx, ManagerLoader* managerLoader);
    ~vtrVolumeControl() override;

    // Channel 0 or 1; other channels are ignored. The slider changes only when the value differs.
    void setVolumeValue(int channel, int dB);
    void setBalanceValue(int channel, int dB);

    // Made without parent for the window to place; deleted here unless something adopted it.
    QWidget* panel() const { return m_panel; }
    VtrSlider* volumeSlider(int channel) const { return channel == 0 ? m_volumeA : m_volumeB; }
    VtrSlider* balanceSlider(int channel) const { return channel == 0 ? m_balanceA : m_balanceB; }

    vtrCommand* command() const { return m_command; }
    vtrCommand* commandCat() const { return m_catCommand; }
    uint trx() const { return m_trx; }

    void setCommandCat(vtrCommand* object);

    void writeSettings(QSettings* settings);
    void readSettings(QSettings* settings);
    void writeProfile(QSettings* settings);
    void readProfile(QSettings* settings);

signals:
    void muteDisable();
    void volumeChanged(uint channel, int dB);
    void balanceChanged(uint channel, int dB);

public slots:
    void postInit();

private slots:
    void changeVolumeA(int value);
    void enterVolumeA();
    void leaeveVolumeA();
    void changeVolumeB(int value);
    void enterVolumeB();
    void leaeveVolumeB();
    void changeBalanceA(int value);
    void enterBalanceA();
    void leaeveBalanceA();
    void changeBalanceB(int value);
    void enterBalanceB();
    void leaeveBalanceB();
    void setVolume(quint32 receiver, int channel, int dB);

private:
    struct Link
    {
        VtrSlider* slider;
        const char* signal;
        const char* slot;
    };
    QVector<Link> links() const;

    VtrSlider* makeSlider(const char* name, int minimum, int maximum);
    void changeVolume(int channel, int value);
    void changeBalance(int channel, int value);
    void writeLevels(QSettings* settings);
    // Reads the four levels into the sliders; 'current' takes each slider's value as the default.
    void readLevels(QSettings* settings, bool current);
    static QString balanceText(int value);
    QString volumeText(int value) const;

    vtrCommand* m_command;
    uint m_trx;
    ManagerLoader* m_managerLoader;
    QPointer<vtrCommand> m_catCommand;

    QPointer<QWidget> m_panel;
    VtrSlider* m_volumeA = nullptr;
    VtrSlider* m_volumeB = nullptr;
    VtrSlider* m_balanceA = nullptr;
    VtrSlider* m_balanceB = nullptr;
    QLabel* m_volumeLabelA = nullptr;
    QLabel* m_volumeLabelB = nullptr;
    QLabel* m_balanceLabelA = nullptr;
    QLabel* m_balanceLabelB = nullptr;
};
