/*
 * Holds the widgets for the spot options and the server table, and turns edits into signals. A
 * server's address is its key throughout: in the table's first column, in serverColors, in
 * deleteConnect and in onConnectStatus. Servers enter by the Add button or by readSettings and
 * leave by the Delete key or by replaceServers; the signal to the listeners and the change of the
 * table go together.
 */
#include "SpotSettings.h"

#include "ColorPicker.h"
#include "ConnectStatusWidget.h"
#include "PromptService.h"
#include "ui_SpotSettings.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QSettings>
#include <QTimer>

namespace {

const QColor initialColor(62, 211, 183);

// Returns the fallback for text that is no number and for a value out of range, without clamping:
// a stored lifetime of 45 with a range of 1 to 30 reads as 10.
int readInt(QSettings* settings, const QString& key, int fallback, int low, int high)
{
    bool ok = false;
    const int value = settings->value(key, fallback).toInt(&ok);
    return ok && value >= low && value <= high ? value : fallback;
}

} // namespace

SpotSettings::SpotSettings(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::SpotSettings>())
{
    ui->setupUi(this);

    defaultColorPicker = new ColorPicker(this);
    defaultColorPicker->setFixedSize(40, 25);
    defaultColorPicker->setColor(initialColor);
    ui->gridLayout->addWidget(defaultColorPicker, 2, 1);

    serverColorPicker = new ColorPicker(ui->widget);
    serverColorPicker->setFixedSize(40, 25);
    serverColorPicker->setColor(initialColor);
    ui->pLayoutServerColor->addWidget(serverColorPicker);

    connect(ui->sbLiveTime, qOverload<int>(&QSpinBox::valueChanged), this,
            &SpotSettings::lifeTimeChanged);
    connect(ui->sbSpotsCount, qOverload<int>(&QSpinBox::valueChanged), this,
            &SpotSettings::maxSpotsChanged);
    connect(ui->pbAdd, &QPushButton::clicked, this, &SpotSettings::onNewConnect);
    connect(ui->chbEnable, &QCheckBox::toggled, this, [this](bool checked) {
        if (checked)
            emit allConnect();
        else
            emit allDisconnect();
    });
    ui->tableWidget->installEventFilter(this);
}

SpotSettings::~SpotSettings() = default;

QColor SpotSettings::defaultColor() const
{
    return defaultColorPicker->color();
}

// The checks run from callsign to address, port and duplicates, and the first failure warns and
// leaves the entered text in place. Nothing is signalled or listed until they have passed.
void SpotSettings::onNewConnect()
{
    auto warn = [this](vtr::PromptService::Kind kind, const QString& text) {
        vtr::prompts().message(this, kind, QCoreApplication::applicationName(), text,
                               QMessageBox::Ok, QMessageBox::NoButton);
    };
    const QString address = ui->leAddress->text();
    const QString callsign = ui->leCallsing->text();
    if (callsign.isEmpty()) {
        warn(vtr::PromptService::Kind::Warning, tr("Please enter your callsign, prior adding the server!"));
        return;
    }
    // Empty parts are dropped, so "host:" and ":7300" each leave one part and are refused, as is
    // an address with three parts.
    const QStringList parts = address.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (parts.size() != 2) {
        warn(vtr::PromptService::Kind::Warning, tr("Wrong server address!"));
        return;
    }
    bool ok = false;
    // toInt also fails on text such as "73a"; 0 and 65536 fall outside the port range.
    const int port = parts.at(1).toInt(&ok);
    if (!ok || port < 1 || port > 65535) {
        warn(vtr::PromptService::Kind::Warning, tr("Please enter server port!"));
        return;
    }
    for (int row = 0; row < ui->tableWidget->rowCount(); ++row) {
        const QTableWidgetItem* item = ui->tableWidget->item(row, 0);
        if (item && item->text() == address) {
            warn(vtr::PromptService::Kind::Information, tr("A connection already exists."));
            return;
        }
    }
    const QColor color = serverColorPicker->color();
    // The listeners get host:port:callsign, while the row keeps only host:port as its key.
    emit newConnect(address + QLatin1Char(':') + callsign, color);
    addConnectToList(address, color);
    ui->leAddress->clear();
}

void SpotSettings::addConnectToList(QString str, QColor color)
{
    auto* item = new QTableWidgetItem(str);
    // The text is the key for deletion and status, so it must not be edited in place.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    serverColors[str] = color;
    auto* status = new ConnectStatusWidget(color);
    const int row = ui->tableWidget->rowCount();
    ui->tableWidget->insertRow(row);
    ui->tableWidget->setItem(row, 0, item);
    // The cell holds both the item, read back as the key, and the widget with the status; the
    // table takes ownership of both.
    ui->tableWidget->setCellWidget(row, 0, status);
}

// Makes the table match the stored list, all or nothing: one changed colour, another order or
// another callsign signals a deletion for each listed server and a new connection for each stored
// one. The callsign is read from its field, so readSettings must fill that first.
void SpotSettings::replaceServers(const std::vector<std::pair<QString, QColor>>& stored)
{
    const QString callsign = ui->leCallsing->text();
    std::vector<std::pair<QString, QColor>> listed;
    for (int row = 0; row < ui->tableWidget->rowCount(); ++row) {
        const QTableWidgetItem* item = ui->tableWidget->item(row, 0);
        const QString address = item ? item->text() : QString();
        listed.emplace_back(address, serverColors[address]);
    }
    // The same servers under the same callsign keep their rows and running connections.
    if (listed == stored && callsign == m_connectedCallsign)
        return;
    for (const auto& server : listed)
        emit deleteConnect(server.first);
    ui->tableWidget->setRowCount(0);
    for (const auto& server : stored) {
        addConnectToList(server.first, server.second);
        emit newConnect(server.first + QLatin1Char(':') + callsign, server.second);
    }
    m_connectedCallsign = callsign;
}

bool SpotSettings::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != ui->tableWidget || event->type() != QEvent::KeyPress
        || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Delete)
        return QWidget::eventFilter(watched, event);

    vtr::PromptService::Message box;
    box.kind = vtr::PromptService::Kind::Warning;
    box.parent = this;
    box.title = QCoreApplication::applicationName();
    box.text = tr("Do you really want to delete server connection?");
    box.buttons = QMessageBox::Yes | QMessageBox::No;
    box.defaultButton = QMessageBox::No;
    if (vtr::prompts().messageBox(box) != QMessageBox::No) {
        // With no current cell the row is -1 and nothing is deleted.
        const int row = ui->tableWidget->currentRow();
        if (row >= 0) {
            const QTableWidgetItem* item = ui->tableWidget->item(row, 0);
            // The text is read before removeRow, which deletes the item.
            emit deleteConnect(item ? item->text() : QString());
            ui->tableWidget->removeRow(row);
        }
    }
    // The key counts as handled whatever the answer, so the table never sees it.
    return true;
}

// A report for an address without a row, such as one just deleted, is ignored.
void SpotSettings::onConnectStatus(QString key, int index)
{
    for (int row = 0; row < ui->tableWidget->rowCount(); ++row) {
        const QTableWidgetItem* item = ui->tableWidget->item(row, 0);
        if (!item || item->text() != key)
            continue;
        if (auto* status = qobject_cast<ConnectStatusWidget*>(ui->tableWidget->cellWidget(row, 0)))
            status->setStatus(index);
        return;
    }
}

void SpotSettings::writeSettings(QSettings* settings)
{
    settings->setValue(QStringLiteral("enable"), ui->chbEnable->isChecked());
    settings->setValue(QStringLiteral("color"), defaultColorPicker->color());
    settings->setValue(QStringLiteral("color2"), serverColorPicker->color());
    settings->setValue(QStringLiteral("lifetime"), ui->sbLiveTime->value());
    settings->setValue(QStringLiteral("max_spots"), ui->sbSpotsCount->value());
    settings->setValue(QStringLiteral("callsign"), ui->leCallsing->text().toUtf8());
    const int rows = ui->tableWidget->rowCount();
    // The count bounds the numbered keys server0, server1 and so on; readSettings stops at it, so
    // higher numbers left from a longer list have no effect.
    settings->setValue(QStringLiteral("servers"), rows);
    for (int row = 0; row < rows; ++row) {
        const QTableWidgetItem* item = ui->tableWidget->item(row, 0);
        const QString address = item ? item->text() : QString();
        settings->setValue(QStringLiteral("server") + QString::number(row), address.toUtf8());
        settings->setValue(QStringLiteral("server_color") + QString::number(row),
                           serverColors[address]);
    }
}

void SpotSettings::readSettings(QSettings* settings)
{
    defaultColorPicker->setColor(settings->value(QStringLiteral("color"), initialColor).value<QColor>());
    serverColorPicker->setColor(settings->value(QStringLiteral("color2"), initialColor).value<QColor>());
    ui->sbLiveTime->setValue(readInt(settings, QStringLiteral("lifetime"), 10, 1, 30));
    ui->sbSpotsCount->setValue(readInt(settings, QStringLiteral("max_spots"), 50, 10, 300));
    ui->leCallsing->setText(QString::fromUtf8(settings->value(QStringLiteral("callsign")).toByteArray()));

    // Re-reading replaces the listed servers: rows and connections that differ from the stored
    // ones go, the stored ones come (each once).
    std::vector<std::pair<QString, QColor>> stored;
    // Without a callsign the list stays empty, so replaceServers removes the servers shown.
    if (!ui->leCallsing->text().isEmpty()) {
        const int servers = settings->value(QStringLiteral("servers"), -1).toInt();
        if (servers <= 0) {
            replaceServers({});
            return;
        }
        // The limit keeps a corrupt count from driving a huge loop.
        for (int i = 0; i < std::min(servers, maxStoredServers); ++i) {
            const QColor color = settings->value(QStringLiteral("server_color") + QString::number(i),
                                                 serverColorPicker->color())
                                     .value<QColor>();
            const QByteArray address = settings->value(QStringLiteral("server") + QString::number(i))
                                           .toByteArray();
            if (!address.isEmpty())
                stored.emplace_back(QString::fromUtf8(address), color);
        }
    }
    replaceServers(stored);

    ui->chbEnable->setChecked(settings->value(QStringLiteral("enable"), false).toBool());
    // setChecked emits toggled only on a change. The repeat after one second sends the request
    // even if the box was already checked, with the state it has by then; as the timer call is
    // bound to the page, it is dropped if the page goes.
    if (ui->chbEnable->isChecked())
        QTimer::singleShot(1000, this, [this] { emit ui->chbEnable->toggled(ui->chbEnable->isChecked()); });
}
