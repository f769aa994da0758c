#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

class CatAbstract;
class DeviceManagerAbstract;
class vtrCommand;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QStackedWidget;

// Loads the CAT plug-ins of "<program folder>/cat/", one page each, and pairs one of them with its
// command object: the plug-in named "Sorrelv1", else the first listed.
class CatLoader : public QWidget
{
    Q_OBJECT

public:
    // 'programFolder' empty: the application's folder.
    explicit CatLoader(const QString& programFolder = QString(), QWidget* parent = nullptr);
    ~CatLoader() override;

    vtrCommand* command() const { return m_command; }
    const QList<CatAbstract*>& plugins() const { return m_plugins; }
    void setManager(DeviceManagerAbstract* manager);
    void retranslate();

public slots:
    void setCmd(QVariant cmd);

private:
    void initGui();
    void load(const QString& path);

    bool m_debugMode = false;
    bool m_adminMode = false;
    QList<CatAbstract*> m_plugins;
    vtrCommand* m_command = nullptr;
    QComboBox* m_comboBox = nullptr;
    QLabel* m_label = nullptr;
    QStackedWidget* m_stack = nullptr;
    QList<QHBoxLayout*> m_pageLayouts;
    QList<QWidget*> m_pageWidgets;
    DeviceManagerAbstract* m_manager = nullptr;
};
