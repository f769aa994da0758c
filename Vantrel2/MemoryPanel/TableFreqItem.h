#pragma once

#include <QTableWidgetItem>

// The memory table's frequency cell: sorts by the number its digits form.
class TableFreqItem : public QTableWidgetItem
{
public:
    explicit TableFreqItem(const QString& text);

    bool operator<(const QTableWidgetItem& other) const override;
};
