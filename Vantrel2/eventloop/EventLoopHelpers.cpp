/*
 * Helpers that pause while events keep being handled and that make a combo box measure its entries
 * again.
 */
#include "EventLoopHelpers.h"

#include <QComboBox>
#include <QEventLoop>
#include <QTimer>

void waitWithEventLoop(int ms)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The timer fires only from the loop below, so starting it first cannot lose the timeout.
    timer.start(ms < 2 ? 1 : ms);
    loop.exec(QEventLoop::AllEvents);
}

void refreshComboBoxItems(QComboBox* box)
{
    // A different text makes the box measure the entry again.
    for (int i = 0; i < box->count(); ++i) {
        const QString text = box->itemText(i);
        box->setItemText(i, QStringLiteral("  "));
        box->setItemText(i, text);
    }
}
