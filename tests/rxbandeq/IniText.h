#pragma once

#include "TestEnv.h"

#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

// Settings files as text: fixtures are written by hand and written files are parsed here, not by
// QSettings, so a wrong key name cannot agree with itself.
namespace ini {

inline QString freshFile(const QString& name)
{
    return vtr::test::freshDir(name) + QLatin1String("/options.ini");
}

inline void write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text);
}

// "section/key" -> the value exactly as the file holds it.
inline QMap<QString, QString> read(const QString& path)
{
    QMap<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    QString section;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        values.insert(section + QLatin1Char('/') + line.left(eq), line.mid(eq + 1));
    }
    return values;
}

} // namespace ini
