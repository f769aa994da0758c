// Checks of a key table (SettingsKeys.h): the keys it reads in their order, each key written once,
// and its own output read back written again unchanged.
#pragma once

#include "SettingsKeys.h"

#include <QFile>
#include <QSettings>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vtr::test {

// The keys the table reads now, in the order it reads them.
inline QStringList readOrder(const SettingsKeys& keys)
{
    QStringList order;
    for (const SettingsKey& k : keys)
        if (k.read && (!k.when || k.when()))
            order << k.key;
    return order;
}

inline QStringList writtenKeys(const SettingsKeys& keys)
{
    QStringList written;
    for (const SettingsKey& k : keys)
        if (k.value && (!k.when || k.when()))
            written << k.key;
    return written;
}

// One key a line: what a failed comparison shows.
inline std::string lines(const QStringList& keys)
{
    return keys.join(QLatin1Char('\n')).toStdString();
}

inline QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes a table made by 'table' into a file of its own at 'path': the file holds exactly the
// written rows' keys, none twice in the table. Then reads the file through a second table and
// writes a third into 'path' + ".again": both files are the same, byte for byte, but for the keys
// 'placed' (a geometry or splitter state the platform lays out on reading).
inline void expectWrittenOnceAndReadBack(const std::function<SettingsKeys()>& table, const QString& path,
                                         const QStringList& placed = {})
{
    QStringList written = writtenKeys(table());
    QStringList unique = written;
    unique.removeDuplicates();
    EXPECT_EQ(unique.size(), written.size()) << "a key written twice";
    {
        QSettings s(path, QSettings::IniFormat);
        writeKeys(&s, table());
    }
    {
        QSettings s(path, QSettings::IniFormat);
        QStringList all = s.allKeys();
        all.sort();
        unique.sort();
        EXPECT_EQ(lines(all), lines(unique));
        readKeys(&s, table());
    }
    {
        QSettings s(path + QLatin1String(".again"), QSettings::IniFormat);
        writeKeys(&s, table());
    }
    for (const QString& file : {path, path + QLatin1String(".again")}) {
        QSettings s(file, QSettings::IniFormat);
        for (const QString& key : placed) {
            EXPECT_TRUE(s.contains(key)) << key.toStdString();
            s.remove(key);
        }
    }
    EXPECT_EQ(fileText(path).toStdString(), fileText(path + QLatin1String(".again")).toStdString());
}

} // namespace vtr::test
