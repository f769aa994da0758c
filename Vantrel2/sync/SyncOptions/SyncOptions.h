#pragma once

#include "ui_SyncOptions.h"

#include <QList>
#include <QPixmap>
#include <QWidget>

class QCheckBox;
class QSettings;

// The sync page of the options dialog: server address and port, the Connect switch, one
// "Sync RX" box per receiver and the filter and RIT switches.
class SyncOptions : public QWidget, public Ui::SyncOptions
{
    Q_OBJECT

public:
    static constexpr int defaultPort = 50040;

    explicit SyncOptions(QWidget* parent = nullptr);
    ~SyncOptions() override;

    // Rebuilds the "Sync RX" boxes, all checked, without announcing them.
    void setReceivers(unsigned count);
    // The "Sync RX" boxes; position = receiver index.
    const QList<QCheckBox*>& receiverBoxes() const { return m_receivers; }
    // The label of a receiver's box in the current language (receiver 0 is "Sync RX1").
    static QString receiverLabel(int index);

    void setConnectIcon(QPixmap icon);

    // All four work on the current group of 'settings'.
    void writeSettings(QSettings* settings);
    void readSettings(QSettings* settings);
    void writeProfile(QSettings* settings);
    void readProfile(QSettings* settings);

signals:
    void open(bool);
    bool changedSync(bool);
    void changedSyncFilter(bool);
    void changedSyncRit(bool);
    void paramChanged();

private slots:
    void changedAddr(const QString& text);
    void changedPort(int value);

private:
    struct Defaults
    {
        QString address;
        int port;
        bool keepReceivers; // a box without a key keeps its state (else it is checked)
        bool connect;
    };
    void write(QSettings* settings);
    void read(QSettings* settings, const Defaults& defaults);

    QList<QCheckBox*> m_receivers; // owned
};
