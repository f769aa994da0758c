#pragma once

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

// The band-scope window's form, written by hand: a 50-pixel control row with the decimation
// selector above the display. setupUi builds the tree, retranslateUi sets every text.
class Ui_vtrBandScope
{
public:
    QVBoxLayout* vlMain;
    QWidget* widget;
    QHBoxLayout* hlScale;
    QLabel* label;
    QComboBox* cbDecimate;

    void setupUi(QWidget* vtrBandScope);
    void retranslateUi(QWidget* vtrBandScope);
};
