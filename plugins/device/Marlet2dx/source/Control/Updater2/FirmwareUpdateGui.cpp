/*
 * Turns the updater's state numbers into what the operator sees. States 0 to 2 open the dialog
 * with a busy bar, 3 and 4 switch it to percentages that setProgress() fills, and 5 goes back to
 * the busy bar. States 6 to 12 are failures and end in showError(), while 13 and 14 close the
 * dialog. Numbers outside this range change nothing.
 */
#include "FirmwareUpdateGui.h"

#include "PromptService.h"
#include "ui_FirmwareUpdateGui.h"

FirmwareUpdateGui::FirmwareUpdateGui(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::FirmwareUpdateGui>())
{
    ui->setupUi(this);
    setModal(true);
}

FirmwareUpdateGui::~FirmwareUpdateGui() = default;

void FirmwareUpdateGui::setState(int value)
{
    switch (value) {
    case 0:
    case 1:
    case 2:
        show();
        ui->lbStatus->setText(tr("Connection"));
        // A range of 0 to 0 makes QProgressBar show a busy animation instead of a percentage.
        ui->progressBar->setRange(0, 0);
        break;
    case 3:
    case 4:
        ui->lbStatus->setText(value == 3 ? tr("Executing step 1") : tr("Executing step 2"));
        // The range has to be set back to 0..100 here, or the bar would stay busy and show no
        // percentages.
        ui->progressBar->setRange(0, 100);
        ui->progressBar->setValue(0);
        break;
    case 5:
        ui->lbStatus->setText(tr("Reset"));
        ui->progressBar->setRange(0, 0);
        ui->progressBar->setValue(0);
        break;
    case 6:
        showError(tr("Can not open port."));
        break;
    case 7:
        showError(tr("Can not go into bootloader mode."));
        break;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
        showError(tr("Can not firmware update for Marlet2DX."));
        break;
    case 13:
        hide();
        break;
    case 14:
        hide();
        vtr::prompts().information(nullptr, tr("Vantrel2"), tr("Firmware is up to date."),
                                   QMessageBox::Ok);
        break;
    default:
        break;
    }
}

void FirmwareUpdateGui::setProgress(int value)
{
    ui->progressBar->setValue(value);
}

// On Retry the dialog stays open and the next run's states carry on in it; any other answer hides
// it.
void FirmwareUpdateGui::showError(const QString& detail)
{
    vtr::PromptService::Message box;
    box.kind = vtr::PromptService::Kind::Critical;
    box.text = tr("Firmware update error!");
    box.informativeText = detail;
    box.minimumWidth = 400;
    box.buttons = QMessageBox::Retry | QMessageBox::Cancel;
    box.defaultButton = QMessageBox::Retry;
    if (vtr::prompts().messageBox(box) == QMessageBox::Retry)
        emit retry();
    else
        hide();
}
