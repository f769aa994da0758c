#pragma once

// Receiver windows on an X server as the program shows them: the program's look, and what a
// window is built on. For the tests that link the receiver window and the resources.
#include "AppearanceResources.h"
#include "FontManager.h"
#include "GlSurface.h"
#include "GlobalConstants.h"
#include "Manager.h"
#include "ManagerLoader.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "StyleSheetControl.h"
#include "vtrCommand.h"
#include "vtrOptions.h"

#include <QApplication>
#include <QString>

namespace vtr::test {

// The program's surface format, appearance resources, fonts and dark style sheet; returns the sheet.
inline QString useProgramLook()
{
    useProgramFormat();
    initAppearanceResources();
    loadApplicationFonts();
    const QString sheet = StyleSheetControl::readStyleSheet(darkStyleSheet);
    qApp->setStyleSheet(sheet);
    return sheet;
}

// The command objects, manager loader and options receiver windows are made with, and the RPX
// state's transceiver count. For a small radio the manager has two transceivers and four bands
// and the VFOs run from 0 to 160 MHz.
struct ReceiverWindowHost
{
    explicit ReceiverWindowHost(uint transceivers, bool smallRadio = false)
    {
        Korvane::RpxTrxState* state = RpxManager::instance()->trxState();
        state->setTrxCount(transceivers);
        if (smallRadio) {
            state->setVfoLimits(0, 160000000);
            manager->setTranceivers(2);
            manager->setBands(4);
        }
        loader.setManager(manager);
    }

    vtrCommand command{true, false};
    vtrCommand pageCommand{true, false};
    ManagerLoader loader;
    Manager* manager = new Manager; // the loader's
    vtrOptions options{&pageCommand, false};
};

} // namespace vtr::test
