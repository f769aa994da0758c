#pragma once

#include <QList>
#include <QObject>

class QTabWidget;
class SkimmerControlItem;

// The skimmer links of all receivers, one item per receiver, each a tab of one tab widget. It
// relays the items' signals, so the main window connects once whatever the number of items.
class SkimmerControl : public QObject
{
    Q_OBJECT

public:
    SkimmerControl();
    ~SkimmerControl() override;

    // Makes the number of items equal to 'count' (at least 1); items leave from the end.
    void setChannels(int count);
    // The rate at which the device writes the receiver rings: every item's input rate, also of
    // items made later (44100 Hz until set).
    void setInputRate(double rate);

    // Owned by the options page that holds it once placed there; never deleted here.
    QTabWidget* tabWidget = nullptr;
    // Item i serves receiver i and is tab i; the tab widget owns them, and an item leaves the list
    // when it is deleted.
    QList<SkimmerControlItem*> items;

signals:
    void connectTelnet(int id, bool state);
    void vfoChanged(quint32 receiver, quint32 channel, double freq);

public slots:
    void on4K(bool state);

private:
    void addItem();

    double m_inputRate;
};
