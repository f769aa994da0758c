// Every user-visible text of the main window in the current language, and the same asked of the
// windows and services the window owns.
#include "vtrMainWindow.h"

#include "About.h"
#include "CatLoader.h"
#include "CwWarning.h"
#include "DeviceControl.h"
#include "Futures.h"
#include "KeySequence.h"
#include "MemoryPanel.h"
#include "ProfileManager.h"
#include "SkimmerControl.h"
#include "SyncControl.h"
#include "SyncOptions.h"
#include "VelkorLoader.h"
#include "VtrDockWidget.h"
#include "VtrSlider.h"
#include "vtrCommand.h"
#include "vtrReceiverWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

namespace {

// The one device whose preamplifier steps are attenuator steps.
const QString AttenuatorDevice = QStringLiteral("WendrikDDC");
// The profile manager's add button is this much wider than its text.
constexpr int AddButtonMargin = 14;

} // namespace

// Runs on the language manager's retranslate signal, connected in connectObjects(). Each tr()
// looks its text up at the moment of the call, so the new translator must already be installed. A
// text that is set once elsewhere and not repeated here stays in the old language.
void vtrMainWindow::retranslate()
{
    ButtonDevice->setToolTip(tr("Device options"));
    ButtonProfiles->setToolTip(tr("Profile manager"));
    ButtonPower->setToolTip(tr("On/Off Vantrel2"));
    ButtonRx2Enabled->setText(tr("RX2"));
    ButtonRx2Enabled->setToolTip(tr("On/Off Second Receiver"));
    ButtonRx2Menu->setToolTip(tr("Second Receiver's display options"));
    // The match is on the exact text of the selector's current entry. An entry with any other
    // wording, translated or renamed, gets the preamplifier tooltips.
    const bool attenuator = m_deviceControl->selector()->currentText() == AttenuatorDevice;
    ButtonPreampSwitch->setToolTip(attenuator ? tr("Change ATT level") : tr("Change Preamp level"));
    ButtonPreamMenu->setToolTip(attenuator ? tr("Open and set ATT level") : tr("Open and set Preamp level"));
    ButtonBandScope->setText(tr("BS"));
    ButtonBandScope->setToolTip(tr("On/Off wide Band Scope"));
    ButtonPA->setText(tr("PA"));
    ButtonPA->setToolTip(tr("On/Off external PA control"));
    ButtonSC->setToolTip(tr("On/Off audio output to PC's sound card"));
    ButtonMemory->setText(tr("MEM"));
    ButtonMemory->setToolTip(tr("Memory panel"));
    LabelMainVolume->setText(tr("Volume:"));
    LabelMainVolume->setToolTip(tr("Main volume control"));
    SliderVolume->setToolTip(tr("Basic volume control"));
    ButtonMute->setToolTip(tr("On/Off volume"));
    LabelMonitor->setText(tr("Mon:"));
    ButtonMonitor->setText(tr("MON"));
    ButtonMonitor->setToolTip(tr("On/Off Monitor"));
    SliderMonitor->setToolTip(tr("Monitor own signal"));
    ButtonOptions->setText(tr("Options"));
    ButtonOptions->setToolTip(tr("Show options of Vantrel2"));
    ButtonAbout->setText(tr("About"));
    ButtonAbout->setToolTip(tr("Information about software"));
    ButtonShowNormal->setToolTip(tr("Fullscreen mode"));
    ButtonClose->setToolTip(tr("Close Vantrel2"));
    CheckBoxOptionsSwGui->setToolTip(tr("The choice is only recorded in the settings; this version has no KT9 window"));
    // QT_TR_NOOP only marks the words for the translation tools; the lookup happens in
    // tr(views[i]) below. The order must be that of m_rx2ViewActions, because text and action are
    // paired by index alone.
    const char* const views[] = {QT_TR_NOOP("Vertical"), QT_TR_NOOP("Horizontal"), QT_TR_NOOP("Window")};
    // Both bounds are needed: the 3 keeps i inside views, and the size keeps at() inside the list.
    // With two actions, "Window" is not used.
    for (int i = 0; i < m_rx2ViewActions.size() && i < 3; ++i)
        m_rx2ViewActions.at(i)->setText(tr(views[i]));
    DockBandScope->setWindowTitle(tr("Bandscope"));
    DockMemory->setWindowTitle(tr("Memory panel"));
    m_saveDriveBox->setText(tr("Save drive by band and mode."));
    m_monInVacBox->setText(tr("Always enabled MON in SSB for VAC"));
    m_monForRecorderBox->setText(tr("Always enabled MON for Voice Recorder"));

    m_cwWarning->retranslate();
    // qAsConst keeps the range loop from detaching, and so copying, a shared Qt container.
    for (vtrReceiverWindow* receiver : qAsConst(m_receivers))
        receiver->retranslate();
    m_deviceControl->retranslate();

    QTabWidget* tabs = m_skimmerControl->tabWidget;
    // Tabs count from 0 and receivers from 1, so tab 0 reads "RX 1". The context is named because
    // tr() would look in this window's own context, and the trailing space belongs to the key "RX
    // ".
    for (int i = 0; i < tabs->count(); ++i)
        tabs->setTabText(i, QCoreApplication::translate("SkimmerControl", "RX ") + QString::number(i + 1));

    if (m_memoryPanel)
        m_memoryPanel->retranslate();
    m_futures->retranslate();
    m_about->retranslate();
    m_command->appRetranslate();

    m_velkorLoader->retranslate();
    m_catLoader->retranslate();

    QPushButton* add = m_profileManager->addButton();
    add->setText(QCoreApplication::translate("ProfileManager", "Add"));
    // Measured after setText(), since the width depends on the translated word: a text 30 pixels
    // wide gives a button of 44. Being fixed, the width has to be worked out again for each
    // language.
    add->setFixedWidth(QFontMetrics(add->font()).horizontalAdvance(add->text()) + AddButtonMargin);
    m_profileManager->lineEdit()->setPlaceholderText(QCoreApplication::translate("ProfileManager", "Profile name"));
    m_profileManager->updateMenu()->setTitle(QCoreApplication::translate("ProfileManager", "Update"));
    m_profileManager->removeMenu()->setTitle(QCoreApplication::translate("ProfileManager", "Remove"));

    // Shared pages are the first window's: a later window of the same process goes without them.
    if (SyncOptions* sync = SyncControl::instance()->options()) {
        // The form's own texts come first. The receiver boxes and the two texts after them are set
        // later, so theirs stand even if the form writes to the same widgets.
        sync->retranslateUi(sync);
        const QList<QCheckBox*>& boxes = sync->receiverBoxes();
        // The label is made from the box's index, so the list must stay in receiver order.
        for (int i = 0; i < boxes.size(); ++i)
            boxes.at(i)->setText(SyncOptions::receiverLabel(i));
        sync->chbFilter->setText(QCoreApplication::translate("SyncOptions", "Sync filter"));
        sync->chbRitEnable->setText(QCoreApplication::translate("SyncOptions", "Sync RIT"));
    }
    // Without an instance there is no key page to translate, and the step is passed over.
    if (KeySequence* keys = KeySequence::instance())
        keys->ui.retranslateUi(keys);
}
