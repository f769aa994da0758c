#pragma once

#include <QWidget>

class QLabel;

// Two status-bar icons: microphone and headphones of the sound-card output, on or off.
class SoundOutStatusbar : public QWidget
{
    Q_OBJECT

public:
    explicit SoundOutStatusbar(QWidget* parent = nullptr);

    QLabel* lbMic;
    QLabel* lbHeadphone;

public slots:
    void setEnableMicrophone(bool enable);
    void setEnableHeadphone(bool enable);
};
