#pragma once

#include "ui_VelkorOptions.h"

#include <QList>
#include <QWidget>

class QSignalMapper;
class QTimer;

class QSettings;

// The page form of a first-kind panel: the panel picture, the page's options, the receiver, the
// PTT forwarding and the dial steps. The four settings routines work in the subgroup "Options"
// of whatever group the caller opened.
class VelkorOptions : public QWidget
{
    Q_OBJECT

public:
    explicit VelkorOptions(QWidget* parent = nullptr);
    ~VelkorOptions() override;

    Ui::VelkorOptions ui;

    void writeSettings(QSettings* settings);
    void readSettings(QSettings* settings);
    void saveProfile(QSettings* settings);
    void loadProfile(QSettings* settings);

    // One 50 ms single-shot per turning dial (index 0 unused); each fires unpressDial1 with its
    // dial number through the mapper.
    QList<QTimer*> dialTimers;
    QSignalMapper* dialMapper = nullptr;

public slots:
    // Releases pbDial1-3 after a turn; other numbers are ignored.
    void unpressDial1(int dial);

signals:
    void setLedKey(bool state);
    void setLedEncoder(bool state);

private:
    void write(QSettings* settings);
    // fromProfile: a missing or unusable value leaves the widget as it is.
    void read(QSettings* settings, bool fromProfile);
};
