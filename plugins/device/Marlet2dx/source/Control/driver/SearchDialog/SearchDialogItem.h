#pragma once

#include "TransceiverMarlet2.h"
#include "ui_SearchDialogItem.h"

#include <QColor>
#include <QWidget>

// One row of the search dialog: a found radio and its "Use" button.
class SearchDialogItem : public QWidget
{
    Q_OBJECT

public:
    explicit SearchDialogItem(QWidget *parent = nullptr);
    ~SearchDialogItem() override;

    void setTransceiver(const TransceiverMarlet2 &trx);
    TransceiverMarlet2 record() const { return m_transceiver; }
    QString text() const { return ui.lbText->text(); }
    QPushButton *useButton() const { return ui.pbUse; }

    // One piece of the row's rich text.
    static QString formatted(const QString &text, const QColor &color, int pointSize, bool bold, bool lineBreak);

signals:
    void transceiver(TransceiverMarlet2 trx);

private slots:
    void use();

private:
    Ui::SearchDialogItem ui;
    TransceiverMarlet2 m_transceiver;
};
