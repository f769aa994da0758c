#pragma once

#include <QList>
#include <QObject>

// Holds object pointers and drops every entry of an object when that object is destroyed.
class QGarbageCollectors : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Appends 'object' and forgets it when it is destroyed.
    void append(QObject* object);
    const QList<QObject*>& objects() const { return m_objects; }

private slots:
    void onDestroyed(QObject* object);

private:
    QList<QObject*> m_objects;
};
