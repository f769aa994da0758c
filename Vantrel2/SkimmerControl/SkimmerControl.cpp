/*
 * Keeps one skimmer tab per receiver in step with the receiver count. addItem() builds an item,
 * gives it the current input rate, chains its signals to this object's own and appends its tab.
 * setChannels() adds or removes items at the end until the count fits, so the remaining receiver
 * numbers stay valid.
 */
#include "SkimmerControl.h"

#include "CheckedConnect.h"
#include "EventLoopHelpers.h"
#include "SkimmerControlItem.h"

#include "ui_SkimmerControlItem.h"

#include <QTabWidget>

SkimmerControl::SkimmerControl() : m_inputRate(SkimmerIqOutput::kDefaultInputRate)
{
    tabWidget = new QTabWidget;
    tabWidget->setObjectName(QStringLiteral("MainTabSkimmerControl"));
    addItem();
}

SkimmerControl::~SkimmerControl() = default;

void SkimmerControl::addItem()
{
    // The size before the append is the receiver number; the tab title uses the size after it, so
    // item 0 shows as RX 1.
    auto* item = new SkimmerControlItem(items.size());
    item->setInputRate(m_inputRate);
    items.append(item);
    // The tab widget may go first (the main window deletes it when it closes): no item outlives
    // its place in the list.
    connect(item, &QObject::destroyed, this, [this, item] { items.removeOne(item); });
    CHECKED_CONNECT(item, SIGNAL(connectTelnet(int, bool)), this, SIGNAL(connectTelnet(int, bool)));
    CHECKED_CONNECT(item, SIGNAL(vfoChanged(quint32, quint32, double)), this,
                    SIGNAL(vfoChanged(quint32, quint32, double)));
    tabWidget->addTab(item, tr("RX ") + QString::number(items.size()));
}

void SkimmerControl::setChannels(int count)
{
    count = std::max(count, 1);
    while (items.size() < count)
        addItem();
    while (items.size() > count) {
        // Taken off the list first, so the destroyed handler finds nothing left to remove.
        SkimmerControlItem* item = items.takeLast();
        CHECKED_DISCONNECT(item, SIGNAL(connectTelnet(int, bool)), this, SIGNAL(connectTelnet(int, bool)));
        CHECKED_DISCONNECT(item, SIGNAL(vfoChanged(quint32, quint32, double)), this,
                           SIGNAL(vfoChanged(quint32, quint32, double)));
        tabWidget->removeTab(tabWidget->indexOf(item));
        // Without a parent the item cannot be deleted by the tab widget before the deferred
        // deletion runs.
        item->setParent(nullptr);
        item->deleteLater();
    }
}

void SkimmerControl::setInputRate(double rate)
{
    m_inputRate = rate;
    for (SkimmerControlItem* item : qAsConst(items))
        item->setInputRate(rate);
}

void SkimmerControl::on4K(bool)
{
    for (SkimmerControlItem* item : qAsConst(items)) {
        refreshComboBoxItems(item->ui->cbPaOut);
        refreshComboBoxItems(item->ui->cbPaSampleRate);
    }
}
