#pragma once

#include <QObject>

// Keeps the drive levels of the receiver windows in step: a window reports a drive or tone-drive
// change and every window hears it (each ignores its own). One per program; the program creates
// it at start-up and deletes it at exit.
class DriveControl : public QObject
{
    Q_OBJECT

public:
    // The instance, created on the first call when the program has not created it.
    static DriveControl* instance();
    ~DriveControl() override;

    bool sync() const { return m_sync; }

signals:
    void driveChanged(QObject* object, uint band, uint mode, double value);
    void toneChanged(QObject* object, uint band, double value);
    void syncChanged(bool state);

public slots:
    void setDrive(QObject* object, uint band, uint mode, double value);
    void setTone(QObject* object, uint band, double value);
    void setSync(bool state);

private:
    DriveControl();

    bool m_sync = false;
};
