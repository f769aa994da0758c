// Key tables: the keys of a settings group, each named once with how its value is written and how
// it is read back. A table lists its rows in the order they are read, and writing goes through the
// same rows; the order of the writes leaves no trace in the file (QSettings writes the groups and
// keys in an order of its own).
#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <utility>

struct SettingsKey
{
    using Reader = std::function<void(QSettings*, const QString&)>;

    QString key;
    // The value written; none: not written (by this table: a table is made for each use).
    std::function<QVariant()> value;
    // Reads the key and applies it; none: written only.
    Reader read = {};
    // Whether the key is written and read at all, asked at each use; none: always.
    std::function<bool()> when = {};
};

using SettingsKeys = QVector<SettingsKey>;

inline void writeKeys(QSettings* settings, const SettingsKeys& keys)
{
    for (const SettingsKey& k : keys)
        if (k.value && (!k.when || k.when()))
            settings->setValue(k.key, k.value());
}

inline void readKeys(QSettings* settings, const SettingsKeys& keys)
{
    for (const SettingsKey& k : keys)
        if (k.read && (!k.when || k.when()))
            k.read(settings, k.key);
}

// A row of a numbered family at one index: written when 'written', read when 'readable' (the
// family's two bounds); no row when neither.
inline void addKey(SettingsKeys& keys, QString key, bool written, std::function<QVariant()> value, bool readable,
                   SettingsKey::Reader read)
{
    if (!written && !readable)
        return;
    keys.append({std::move(key), written ? std::move(value) : nullptr, readable ? std::move(read) : nullptr});
}
