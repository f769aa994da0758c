#include "SearchDialog.h"

#include "SearchDialogItem.h"

SearchDialog::SearchDialog(QWidget *parent)
    : QDialog(parent)
{
    qRegisterMetaType<TransceiverMarlet2>("TransceiverMarlet2");  // the choice may cross threads
    ui.setupUi(this);
    setWindowFlags(Qt::Drawer);
}

SearchDialog::~SearchDialog() = default;

void SearchDialog::setTransceivers(const QList<TransceiverMarlet2> &list)
{
    // A row may be the sender of the signal that led here: let it finish before it goes.
    for (SearchDialogItem *item : qAsConst(m_items)) {
        ui.rxLayout->removeWidget(item);
        item->hide();
        item->deleteLater();
    }
    m_items.clear();

    for (const TransceiverMarlet2 &trx : list) {
        auto *item = new SearchDialogItem(ui.scrollAreaWidgetContents);
        item->setTransceiver(trx);
        m_items.prepend(item);
        ui.rxLayout->insertWidget(0, item);
        connect(item, &SearchDialogItem::transceiver, this, &SearchDialog::chooseTransceiver);
    }
}

void SearchDialog::chooseTransceiver(TransceiverMarlet2 trx)
{
    hide();
    emit transceiver(trx);
}
