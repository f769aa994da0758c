#pragma once

#include "TransceiverMarlet2.h"
#include "ui_SearchDialog.h"

#include <QDialog>
#include <QList>

class SearchDialogItem;

// Lists the radios a search found, newest row first; "Use" on a row closes the dialog and hands
// that radio on. The device object fills it after every search and runs it modally.
class SearchDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SearchDialog(QWidget *parent = nullptr);
    ~SearchDialog() override;

    void setTransceivers(const QList<TransceiverMarlet2> &list);
    // The rows shown, from the top.
    QList<SearchDialogItem *> items() const { return m_items; }

signals:
    void transceiver(TransceiverMarlet2 trx);

private slots:
    void chooseTransceiver(TransceiverMarlet2 trx);

private:
    Ui::SearchDialog ui;
    QList<SearchDialogItem *> m_items;
};
