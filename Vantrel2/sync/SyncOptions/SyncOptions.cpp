/*
 * Keeps the sync page's widgets in step with the stored settings and reports edits as signals.
 * User actions on the form's widgets are relayed straight to the page's own signals, with address
 * and port edits merged into paramChanged. Two pairs of calls store and restore the page, and both
 * pairs share write and read; the readers differ in what a missing key means. The receiver boxes
 * must exist before a read or write, since both loop over the current boxes.
 */
#include "SyncOptions.h"

#include "CheckedConnect.h"

#include <QCheckBox>
#include <QSettings>

#include <mutex>

// The pictures live in a static library: registered before the form or the sync control uses them.
static void initSyncResources() { Q_INIT_RESOURCE(sync); }

SyncOptions::SyncOptions(QWidget* parent) : QWidget(parent)
{
    // The flag is shared by all pages, so the resources are registered once per process, and
    // before setupUi, which may already use the pictures.
    static std::once_flag resources;
    std::call_once(resources, initSyncResources);
    setupUi(this);
    CHECKED_CONNECT(pbStart, SIGNAL(toggled(bool)), this, SIGNAL(open(bool)));
    CHECKED_CONNECT(leAddr, SIGNAL(textChanged(const QString&)), this,
                    SLOT(changedAddr(const QString&)));
    CHECKED_CONNECT(sbPort, SIGNAL(valueChanged(int)), this, SLOT(changedPort(int)));
    CHECKED_CONNECT(chbFilter, SIGNAL(toggled(bool)), this, SIGNAL(changedSyncFilter(bool)));
    CHECKED_CONNECT(chbRitEnable, SIGNAL(toggled(bool)), this, SIGNAL(changedSyncRit(bool)));
}

// Deleting a box also removes it from its parent widget, so the QWidget destructor does not delete
// it a second time.
SyncOptions::~SyncOptions() { qDeleteAll(m_receivers); }

QString SyncOptions::receiverLabel(int index) { return tr("Sync RX") + QString::number(index + 1); }

void SyncOptions::setReceivers(unsigned count)
{
    qDeleteAll(m_receivers);
    // The pointers dangle after the deletion, so the list is emptied before new boxes go in.
    m_receivers.clear();
    for (unsigned i = 0; i < count; ++i) {
        auto* box = new QCheckBox;
        m_receivers.append(box);
        box->setText(receiverLabel(int(i)));
        // Checked before the connection below is made, so changedSync is not emitted for a new
        // box.
        box->setChecked(true);
        vlReceivers->insertWidget(int(i), box);
        CHECKED_CONNECT(box, SIGNAL(toggled(bool)), this, SIGNAL(changedSync(bool)));
    }
}

void SyncOptions::setConnectIcon(QPixmap icon) { pbStart->setIcon(QIcon(icon)); }

void SyncOptions::changedAddr(const QString&) { emit paramChanged(); }
void SyncOptions::changedPort(int) { emit paramChanged(); }

void SyncOptions::writeSettings(QSettings* settings) { write(settings); }
void SyncOptions::writeProfile(QSettings* settings) { write(settings); }

void SyncOptions::readSettings(QSettings* settings)
{
    // For a missing key: loopback address, default port, receiver boxes checked, Connect off.
    read(settings, {QStringLiteral("127.0.0.1"), defaultPort, false, false});
}

void SyncOptions::readProfile(QSettings* settings)
{
    // A profile lacking a key leaves the address, port, receiver boxes and Connect as they are
    // now.
    read(settings, {leAddr->text(), sbPort->value(), true, pbStart->isChecked()});
}

void SyncOptions::write(QSettings* settings)
{
    settings->setValue(QStringLiteral("IP_Address"), leAddr->text());
    settings->setValue(QStringLiteral("Port"), uint(sbPort->value()));
    for (int i = 0; i < m_receivers.size(); ++i)
        settings->setValue(QStringLiteral("SyncRx") + QString::number(i), m_receivers.at(i)->isChecked());
    settings->setValue(QStringLiteral("SyncFilter"), chbFilter->isChecked());
    settings->setValue(QStringLiteral("SyncRit"), chbRitEnable->isChecked());
    settings->setValue(QStringLiteral("Connect"), pbStart->isChecked());
}

void SyncOptions::read(QSettings* settings, const Defaults& defaults)
{
    // Setting the address read is not an edit.
    CHECKED_DISCONNECT(leAddr, SIGNAL(textChanged(const QString&)), this,
                       SLOT(changedAddr(const QString&)));
    leAddr->setText(settings->value(QStringLiteral("IP_Address"), defaults.address).toString());

    bool ok = false;
    // Read as 64 bits so that a huge number fails the range check instead of wrapping: 4294967376
    // cut to 32 bits would pass as port 80. Text that is no number clears ok and also gives the
    // default.
    const qlonglong port = settings->value(QStringLiteral("Port"), defaults.port).toLongLong(&ok);
    sbPort->setValue(ok && port >= sbPort->minimum() && port <= sbPort->maximum() ? int(port) : defaults.port);

    chbFilter->setChecked(settings->value(QStringLiteral("SyncFilter"), false).toBool());
    chbRitEnable->setChecked(settings->value(QStringLiteral("SyncRit"), false).toBool());
    // Comes after the address and port, because a change of the switch emits open at once and its
    // receiver may read them.
    pbStart->setChecked(settings->value(QStringLiteral("Connect"), defaults.connect).toBool());
    for (int i = 0; i < m_receivers.size(); ++i) {
        QCheckBox* box = m_receivers.at(i);
        const bool fallback = defaults.keepReceivers ? box->isChecked() : true;
        const QString key = QStringLiteral("SyncRx") + QString::number(i);
        box->setChecked(settings->value(key, fallback).toBool());
    }

    CHECKED_CONNECT(leAddr, SIGNAL(textChanged(const QString&)), this,
                    SLOT(changedAddr(const QString&)));
    emit paramChanged();
}
