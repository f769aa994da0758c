/*
 * Prunes its list through each object's destroyed signal; null is ignored and duplicates are kept.
 */
#include "QGarbageCollectors.h"

void QGarbageCollectors::append(QObject* object)
{
    if (!object)
        return;
    // One connection per object is enough, as onDestroyed() removes all its duplicates.
    if (!m_objects.contains(object))
        connect(object, &QObject::destroyed, this, &QGarbageCollectors::onDestroyed);
    m_objects.append(object);
}

void QGarbageCollectors::onDestroyed(QObject* object)
{
    m_objects.removeAll(object);
}
