#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QProgressBar;

namespace Ui {
class PaFirmwareDialog;
}

// The small progress dialog of the tuner and amplifier firmware updates.
class PaFirmwareDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PaFirmwareDialog(QWidget* parent = nullptr);
    ~PaFirmwareDialog() override;

    QLabel* title() const;
    QProgressBar* progressBar() const;

private:
    std::unique_ptr<Ui::PaFirmwareDialog> ui;
};
