/*
 * Hands out one shared object; the QPointer notices its deletion, after which another is made.
 */
#include "FreeTx.h"

#include <QCoreApplication>
#include <QPointer>

FreeTx::FreeTx(QObject* parent)
    : QObject(parent)
{
}

FreeTx* FreeTx::instance()
{
    static QPointer<FreeTx> instance;
    if (!instance)
        instance = new FreeTx(QCoreApplication::instance());
    return instance;
}
