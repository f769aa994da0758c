/*
 * Builds the dialog from its form and lends out two widgets, which the dialog keeps owning.
 */
#include "PaFirmwareDialog.h"

#include "ui_PaFirmwareDialog.h"

PaFirmwareDialog::PaFirmwareDialog(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::PaFirmwareDialog>())
{
    ui->setupUi(this);
}

// Defined here because unique_ptr needs the complete Ui type to delete it.
PaFirmwareDialog::~PaFirmwareDialog() = default;

QLabel* PaFirmwareDialog::title() const
{
    return ui->lbTitle;
}

QProgressBar* PaFirmwareDialog::progressBar() const
{
    return ui->pProgressBar;
}
