#pragma once

#include "ScreenSaverLock.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <vector>

class DeviceManagerAbstract;
class ColorRampEdit;
class ColorWgt;
class ViewImage;
class vtrCommand;
class Ui_PanoramaOptions;

// The display page of the options dialog: spectrum commands for the radio, the colours and
// backgrounds every panorama and the band scope follow, and a few application-wide switches
// (skin, 4K, country and amateur bands, screen-saver lock, log level). The form is public: the
// dialog, the panoramas, the receiver windows and the band scope read its controls directly.
// GUI thread only.
class PanoramaOptions : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ScreenSaverPeriodMs = 30000;

    PanoramaOptions(vtrCommand* command, QWidget* parent = nullptr);
    ~PanoramaOptions() override;

    // Pushes the state of chbHideSide to 'manager' and follows the box from then on; the same
    // manager again does nothing.
    void setManager(DeviceManagerAbstract* manager);
    // Re-emits the current display parameters to every receiver.
    void emitAll();
    // The screen-saver tick's period (30 s by default).
    void setScreenSaverPeriod(int ms);
    const ScreenSaverLock& screenSaverLock() const { return m_screenSaver; }
    // The user's background image file (stored with the settings, shown with "User").
    QString userImagePath() const { return m_userImagePath; }
    void setUserImagePath(const QString& path) { m_userImagePath = path; }

    Ui_PanoramaOptions* ui;
    // Swatches in their form containers.
    ColorWgt* colorLine = nullptr;
    ColorWgt* colorFill = nullptr;
    ColorWgt* colorGradientTop = nullptr;
    ColorWgt* colorGradientBottom = nullptr;
    ColorWgt* colorGrid = nullptr;
    ColorWgt* colorWfMonohrome = nullptr;
    ColorWgt* colorBackgroundSolid = nullptr;
    ColorWgt* colorBackgroundGradientTop = nullptr;
    ColorWgt* colorBackgroundGradientBottom = nullptr;
    ColorWgt* colorFilterA = nullptr;
    ColorWgt* colorFilterABand = nullptr;
    ColorWgt* colorFilterARit = nullptr;
    ColorWgt* colorFilterATx = nullptr;
    ColorWgt* colorFilterATxBand = nullptr;
    ColorWgt* colorFilterB = nullptr;
    ColorWgt* colorFilterBBand = nullptr;
    // The background image preview inside wgtImage.
    ViewImage* preview = nullptr;
    // The custom waterfall palette's editor inside wgtWfCustomColor.
    ColorRampEdit* rampEditor = nullptr;

public slots:
    void setSpectrFftSize(int value);
    int getSpectrFftSize();
    void setSpectrAveragingType(int value);
    int getSpectrAveragingType();
    void setSpectrAveragingNum(int value);
    int getSpectrAveragingNum();
    void setSpectrUpdate(int value);
    int getSpectUpdate();
    void setSpectrLineColor(QColor color);
    QColor getSpectrLineColor();
    void setSpectrFillColor(QColor color);
    QColor getSpectrFillColor();
    void setSpectrFillTransparent(int value);
    int getSpectFillTransparent();
    void retranslate();
    void setTxEnable(bool state);
    void changedAmateurRegion(int index);
    void changedEnableAmateurBand(bool state);

signals:
    void spectrLineColor(QColor color);
    void spectrFillColor(QColor color);
    void spectrFillTransparent(int value);
    void backgroundGradientColors(QColor top, QColor bottom);
    void backgroundImage(QImage img);
    void spectrGridColor(QColor color);
    void titleText(QString);
    void disconnectSinghals();
    void connectSignals();

private slots:
    void setFftIndex(int index);
    void changedBackgroundGradientColor(QColor color);
    void changedBackgroundImage(int id);
    void changedBackgroundType(int index);
    void openUserImage();
    void setGridColor(QColor color);
    void setGridColor(int value);
    void getTimeotScreenSaver();
    void on4K(bool state);
    void onCountry(int index);

private:
    void connectControls();
    void disconnectControls();
    void sendFft(quint32 size);
    void showRestartNotice(const QString& text);
    template<typename... Args>
    void link(Args&&... args);

    std::vector<QMetaObject::Connection> m_controlLinks;
    QMetaObject::Connection m_skinLink;

    vtrCommand* m_command;
    QTimer m_screenSaverTimer;
    QPointer<DeviceManagerAbstract> m_manager;
    int m_lastBackgroundImage = 0;
    QString m_userImagePath;
    ScreenSaverLock m_screenSaver;
};
