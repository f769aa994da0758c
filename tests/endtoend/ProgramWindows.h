// The windows of the program under test, found as an operator would see them.
#pragma once

#include "vtrMainWindow.h"
#include "vtrReceiverWindow.h"

#include <QApplication>
#include <QWidget>

// The program's main window among the top levels; null before it is built.
inline vtrMainWindow* findMainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<vtrMainWindow*>(w))
            return window;
    return nullptr;
}

// The receiver window of transceiver 'trx' below 'main'; null when there is none.
inline vtrReceiverWindow* findReceiverWindow(QWidget* main, uint trx)
{
    for (vtrReceiverWindow* r : main->findChildren<vtrReceiverWindow*>())
        if (r->transceiver() == trx)
            return r;
    return nullptr;
}
