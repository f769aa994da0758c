#pragma once

#include "TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QMetaObject>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <ostream>

// Readable texts in the test's messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace loadertest {

// A program folder of one test: device/, cat/ and velkor/ beside each other, filled with copies
// of built plug-ins under the names the test gives (the loaders list by file name).
class ProgramFolder
{
public:
    explicit ProgramFolder(const QString& name = currentTestName()) : m_root(vtr::test::freshDir(name))
    {
        for (const char* kind : {"device", "cat", "velkor"})
            QDir().mkpath(m_root + QLatin1Char('/') + QLatin1String(kind));
    }

    QString root() const { return m_root; }
    QString folder(const QString& kind) const { return m_root + QLatin1Char('/') + kind; }

    // A recording plug-in ("RecordingDevice", "RecordingCat", "RecordingPanel") as kind/name.so.
    void recording(const QString& kind, const QString& plugin, const QString& name)
    {
        copy(QStringLiteral(VTR_RECORDING_PLUGIN_DIR "/") + plugin + QStringLiteral(".so"), kind, name + ".so");
    }
    // A plug-in of the build, e.g. ("cat", "Sorrelv1") from build/bin/cat/Sorrelv1.so.
    void built(const QString& kind, const QString& plugin, const QString& name = QString())
    {
        copy(QStringLiteral(VTR_BIN_DIR "/") + kind + QLatin1Char('/') + plugin + QStringLiteral(".so"), kind,
             (name.isEmpty() ? plugin : name) + QStringLiteral(".so"));
    }
    // A Qt plug-in of another program: Qt's own GIF reader.
    void foreign(const QString& kind, const QString& name)
    {
        copy(QLibraryInfo::location(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats/libqgif.so"), kind,
             name + QStringLiteral(".so"));
    }
    // A shared library that holds no plug-in.
    void plain(const QString& kind, const QString& name)
    {
        copy(QStringLiteral(VTR_RECORDING_PLUGIN_DIR "/PlainLibrary.so"), kind, name + QStringLiteral(".so"));
    }
    void text(const QString& kind, const QString& name)
    {
        QFile file(folder(kind) + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a library\n");
    }

    static QString currentTestName()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return QString::fromLatin1(info->test_suite_name()) + QLatin1Char('-')
            + QString::fromLatin1(info->name()).replace(QLatin1Char('/'), QLatin1Char('-'));
    }

private:
    void copy(const QString& from, const QString& kind, const QString& to)
    {
        const QString target = folder(kind) + QLatin1Char('/') + to;
        ASSERT_TRUE(QFile::copy(from, target)) << from.toStdString() << " -> " << target.toStdString();
    }

    QString m_root;
};

// The calls a recording plug-in saw since the last take.
inline QStringList takeCalls(QObject* plugin)
{
    QStringList calls;
    EXPECT_TRUE(QMetaObject::invokeMethod(plugin, "takeCalls", Qt::DirectConnection, Q_RETURN_ARG(QStringList, calls)));
    return calls;
}
inline QStringList peekCalls(QObject* plugin)
{
    QStringList calls;
    EXPECT_TRUE(QMetaObject::invokeMethod(plugin, "peekCalls", Qt::DirectConnection, Q_RETURN_ARG(QStringList, calls)));
    return calls;
}

// A packed command as text: "code arg arg", doubles with up to 15 digits, switches as 0/1.
inline QString packed(const QVariant& command)
{
    QStringList parts;
    for (const QVariant& item : command.toList()) {
        if (item.type() == QVariant::Bool)
            parts << (item.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
        else if (item.type() == QVariant::Double)
            parts << QString::number(item.toDouble(), 'g', 15);
        else if (item.type() == QVariant::List)
            parts << QStringLiteral("[list of %1]").arg(item.toList().size());
        else
            parts << item.toString();
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace loadertest
