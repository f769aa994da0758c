#pragma once

#include "ui_SorrelV1Options.h"

#include <QWidget>

// One channel page of the TS-480 CAT plug-in: the generated form, built on construction. What
// its controls do belongs to the channel (Control).
class Options : public QWidget
{
public:
    explicit Options(QWidget* parent = nullptr);

    Ui::SorrelV1Options ui;
};
