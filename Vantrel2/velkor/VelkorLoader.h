#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class DeviceManagerAbstract;
class VelkorAbstract;
class vtrCommand;
class QComboBox;
class QLabel;
class QStackedWidget;

// Loads the control-panel plug-ins of "<program folder>/velkor/", one page each, and joins every
// one of them to its command object both ways.
class VelkorLoader : public QWidget
{
    Q_OBJECT

public:
    // 'programFolder' empty: the application's folder.
    explicit VelkorLoader(const QString& programFolder = QString(), QWidget* parent = nullptr);
    ~VelkorLoader() override;

    vtrCommand* command() const { return m_command; }
    const QList<VelkorAbstract*>& plugins() const { return m_plugins; }
    void setManager(DeviceManagerAbstract* manager);
    void retranslate();

private:
    void initGui();
    void load(const QString& path);

    bool m_debugMode = false;
    bool m_adminMode = false;
    vtrCommand* m_command = nullptr;
    QList<VelkorAbstract*> m_plugins;
    QComboBox* m_comboBox = nullptr;
    QLabel* m_label = nullptr;
    DeviceManagerAbstract* m_manager = nullptr;
    QStackedWidget* m_stack = nullptr;
};
