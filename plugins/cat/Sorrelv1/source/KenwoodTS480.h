#pragma once

#include "CatAbstract.h"
#include "CwParam.h"
#include "HighResTimer.h"
#include "vtrCommand.h"

#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class Control;
class QLayout;
class QTabWidget;
class QWidget;

// Root object of the TS-480 CAT plug-in: one CAT channel per receiver, each a tab of one tab
// widget, all fed by one command object. It polls the CAT ports' input lines on the program's
// high-resolution timer.
class KenwoodTS480 : public CatAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "Korvane.Vantrel2.plugin" FILE "Sorrelv1.json")
    Q_INTERFACES(CatAbstract)

public:
    // The parent is ignored: the plug-in object has none.
    explicit KenwoodTS480(QWidget* parent = nullptr);
    ~KenwoodTS480() override;

    QString name() override;
    bool attach(QLayout* layout, bool, bool) override;
    void detach() override;
    void spare() override;
    void writeSettings(QSettings* settings) override;
    void readSettings(QSettings* settings) override;
    void saveProfile(QSettings* settings) override;
    void loadProfile(QSettings* settings) override;
    void setManager(DeviceManagerAbstract* manager) override;

    // One tick of the line poll (the timer's thread): every running CAT port's CTS, then DSR.
    // False while no CAT port runs.
    bool pollCatLines();

public slots:
    void setCommand(QVariant string) override;
    void setChannels(uint value) override;
    void setTxChannels(quint32 count);

private slots:
    void on4K(bool state);
    void onTxAvalible(bool state);

private:
    void createControls();
    void addTabs();
    void applyCwParam(const SDR::CwParam& param);
    void withdrawLinePoll();
    // Takes the channels out of the list under the lock, then destroys them.
    void destroyControls();

    unsigned m_channelCount = 1;
    vtrCommand m_command;
    // Shared by the line poll, the list's changes and every channel's port teardown.
    std::shared_ptr<std::mutex> m_lock = std::make_shared<std::mutex>();
    std::vector<std::shared_ptr<Control>> m_channels;
    QTabWidget* m_tabs = nullptr;
    QPointer<QLayout> m_layout;
    QPointer<DeviceManagerAbstract> m_manager;
    QPointer<DeviceManagerAbstract> m_connectedManager; // whose signals reach this object
    bool m_txAvailable = true;
    bool m_started = false; // the radio's power state, as the program last told it
    std::function<bool()> m_linePoll;
    QPointer<HighResTimer> m_pollTimer;
    HighResTimer::CallbackId m_pollId = 0;
};
