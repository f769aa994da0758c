#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QSettings;
class QSpinBox;
class QToolButton;
class QVBoxLayout;
class RenderArea;

// The page of one line-out channel: the sound card with its Enable box and level meter, and the
// WAV recording's Enable box, folder, title, file length and MP3 choice.
class LineOutChannelOptions : public QWidget
{
    Q_OBJECT

public:
    struct Form
    {
        QCheckBox* chbEnableSoundCard;
        QComboBox* cbDevicesOut;
        QVBoxLayout* pLayoutOutputLevel;
        QCheckBox* chbEnableWave;
        QLineEdit* lePath;
        QToolButton* pbWaveOpen;
        QLineEdit* leTitle;
        QSpinBox* sbTime;
        QCheckBox* chbConvertToMp3;
        QLabel* lbFileInfo;
    };

    explicit LineOutChannelOptions(QWidget* parent = nullptr);

    // Into the group the caller has opened.
    void writeSettings(QSettings* settings) const;
    void readSettings(QSettings* settings);

    Form ui;
    RenderArea* meter;

signals:
    void openedSC();
    void closedSC();
    void openedWave();
    void closedWave();
    void signalLevel(float dB);

public slots:
    void onOpen();

private:
    void buildForm();
};
