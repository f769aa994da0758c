#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class FirmwareUpdateGui;
}

// The modal progress dialog of the main firmware update. It follows the updater's states, and on
// a failure asks whether to retry.
class FirmwareUpdateGui : public QDialog
{
    Q_OBJECT

public:
    explicit FirmwareUpdateGui(QWidget* parent = nullptr);
    ~FirmwareUpdateGui() override;

signals:
    void retry();

public slots:
    void setState(int value);
    void setProgress(int value);

private:
    void showError(const QString& detail);

    std::unique_ptr<Ui::FirmwareUpdateGui> ui;
};
