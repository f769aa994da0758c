#pragma once

#include <QObject>
#include <QPointer>

class QCheckBox;
class QLabel;
class QMenu;
#include <QPushButton>
class QSlider;
class QWidgetAction;

// The volume and monitor popup of the main window's control panel: a menu button that offers the
// volume and monitor sliders and the monitor switches while the panel hides its own controls.
class VolumeMenu : public QObject
{
    Q_OBJECT

public:
    explicit VolumeMenu(QObject* parent = nullptr);
    ~VolumeMenu() override;

    // Builds the button, its menu and the popup widget; called right after construction.
    void init();

    QPushButton* button() const { return m_button; }
    QSlider* volumeSlider() const { return m_volume; }
    QSlider* monitorSlider() const { return m_monitor; }
    QLabel* volumeLabel() const { return m_volumeLabel; }
    QLabel* monitorLabel() const { return m_monitorLabel; }
    bool volumeVisible() const { return m_volumeVisible; }
    bool monitorVisible() const { return m_monitorVisible; }
    bool receiveOnly() const { return m_receiveOnly; }

signals:
    void volumeVisibleChanged(bool);
    void monitorVisibleChanged(bool);
    void muteChanged(bool);
    void monitorEnableChanged(bool);
    void monInVacChanged(bool);
    void monForRecorderChanged(bool);
    void disableSaveDriveChanged(bool);
    void volumeChanged(int);
    void monitorChanged(int);

public slots:
    void setVolumeVisible(bool state);
    void setMonitorVisible(bool state);
    void setVolume(int dB);
    void setMonitor(int value);
    void setMute(bool enable);
    void setMonitorEnable(bool enable);
    void setMonInVac(bool enable);
    void setMonForRecorder(bool enable);
    void setDisableSaveDrive(bool disable);
    void setReceiveOnly(bool enable);

private:
    void updateButton();

    bool m_monitorVisible = false;
    bool m_volumeVisible = true;
    bool m_receiveOnly = false;
    QPointer<QPushButton> m_button;
    QMenu* m_menu = nullptr;
    QWidgetAction* m_action = nullptr;
    QSlider* m_volume = nullptr;
    QSlider* m_monitor = nullptr;
    QLabel* m_volumeLabel = nullptr;
    QLabel* m_monitorLabel = nullptr;
    QCheckBox* m_mute = nullptr;
    QCheckBox* m_monitorEnable = nullptr;
    QCheckBox* m_monInVac = nullptr;
    QCheckBox* m_monForRecorder = nullptr;
    QCheckBox* m_disableSaveDrive = nullptr;
};
