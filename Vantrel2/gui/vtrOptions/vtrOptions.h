#pragma once

#include "ControlFft.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class DeviceManagerAbstract;
class PanoramaOptions;
class QHBoxLayout;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSettings;
class QStackedWidget;
class QVBoxLayout;
class vtrCommand;

// The program's options dialog: a row of page icons, the selected page and the button row. The
// "Display" page (PanoramaOptions) is its own; the main window fills the other pages through
// 'layouts'. The dialog publishes its address in the application property "AppMainOptions" while it
// lives. GUI thread only.
class vtrOptions : public QWidget
{
    Q_OBJECT

public:
    // Page numbers, in list order.
    enum Page {
        PageDevice = 0,
        PageSoundCard,
        PageVac,
        PageDisplay,
        PageCat,
        PagePanel,
        PageFeatures,
        PageSync,
        PageSkimmer,
        PageShortcuts,
        PageIqRecorder,
        PageSpots,
        PageRpx,
        PageStand,
        PageCount
    };

    // The application property that holds the dialog's address (qulonglong) while it lives.
    static constexpr const char* AppProperty = "AppMainOptions";
    // Delay of the steps that readSettings leaves for later (4K, title text, skin).
    static constexpr int DeferredStepMs = 500;
    static constexpr int MinimumWidth = 880;
    static constexpr int MinimumWidth4K = 1200;

    vtrOptions(vtrCommand* command, bool adminMode);
    ~vtrOptions() override;

    void readSettings(QSettings* settings);
    void writeSettings(QSettings* settings);
    // Stores the manager and hands it to the Display page.
    void setManager(DeviceManagerAbstract* manager);

    bool isAdminMode() const { return adminMode; }
    int currentStyleIndex() const { return styleIndex; }
    ControlFft* fftControl() const { return controlFft; }

    // Hosts add their page with addWidget to the layout of its page number.
    QList<QHBoxLayout*> layouts;
    QList<QWidget*> pages;
    // The list entries in page order; page 13's is null without administrator mode.
    QList<QListWidgetItem*> items;
    PanoramaOptions* panoramaOptions = nullptr;

signals:
    void titleText(QString text);
    void applyOpt();
    void defaultOptions();

public slots:
    void retranslate();
    void onLanguageChanged(int index);
    void setCurrentLanguage();
    void updateStyle();
    void updateTitleText();
    void changedDefault();
    void onPowerMode(int index);
    void onDisconnectSignals();
    void onConnectSignals();
    void onEnable4K();

private:
    void initGui();
    void connectBandPlan();
    void showLocation();

    vtrCommand* command;
    QListWidget* listWidget = nullptr;
    QStackedWidget* stackWidget = nullptr;
    QPushButton* buttonDefault = nullptr;
    QPushButton* buttonCancel = nullptr;
    QPushButton* buttonApply = nullptr;
    QPushButton* buttonOk = nullptr;
    QVBoxLayout* layoutMain = nullptr;
    QHBoxLayout* layoutButton = nullptr;
    QPointer<ControlFft> controlFft;
    DeviceManagerAbstract* manager = nullptr;
    bool adminMode;
    int styleIndex = 0;
};
