/*
 * Checks that deleting a QObject takes it off the collector's list and leaves the others in order.
 */
#include "QGarbageCollectors.h"

#include <gtest/gtest.h>

TEST(QGarbageCollectors, DestroyedObjectsLeaveTheListInOrder)
{
    QGarbageCollectors list;
    auto* a = new QObject;
    auto* b = new QObject;
    auto* c = new QObject;
    list.append(a);
    list.append(b);
    list.append(a);
    list.append(c);
    // a was appended twice; one delete must leave no entry for it.
    delete a;
    EXPECT_EQ(list.objects(), (QList<QObject*>{b, c}));
    delete c;
    EXPECT_EQ(list.objects(), (QList<QObject*>{b}));
    delete b;
    EXPECT_TRUE(list.objects().isEmpty());
}
