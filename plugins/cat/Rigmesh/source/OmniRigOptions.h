#pragma once

#include "ui_OmniRigOptions.h"

#include <QString>
#include <QWidget>

// The plug-in's options page: link switch, the server's settings, the rigs' status and the swap.
class OmniRigOptions : public QWidget, public Ui::OmniRigOptions
{
    Q_OBJECT

public:
    explicit OmniRigOptions(QWidget* parent = nullptr);

signals:
    void swapChanged(bool state);

public slots:
    void rigStatus(quint32 receiver, QString status);
    void changedEnable(bool state);
};
