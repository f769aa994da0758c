#pragma once

#include <QObject>

class Manager;
class QAction;
class QActionGroup;
class QMenu;

// The choice of the transmit microphone and the microphone AGC switch, as a drop-down menu.
// The controls of all receiver windows stay in step through MicSync.
class MicrophoneControl : public QObject
{
    Q_OBJECT

public:
    explicit MicrophoneControl(Manager* manager);
    ~MicrophoneControl() override;

    QMenu* menu() const { return m_menu; }
    QActionGroup* micGroup() const { return m_group; }
    QAction* agcAction() const { return m_agc; }
    int currentMic() const { return m_current; }

public slots:
    void setCurrentMic(int id);
    void setAgc(bool enable);

signals:
    void currentChanged(int id);
    void agcChanged(bool enable);

private:
    void createMenu();

    int m_current = 0;
    Manager* m_manager;
    QMenu* m_menu = nullptr;
    QActionGroup* m_group = nullptr;
    QAction* m_agc = nullptr;
};
