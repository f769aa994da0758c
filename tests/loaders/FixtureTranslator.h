#pragma once

#include <QByteArray>
#include <QTranslator>

namespace loadertest {

// A translation of the loaders' labels, installed for one test.
class FixtureTranslator : public QTranslator
{
public:
    QString translate(const char*, const char* source, const char*, int) const override
    {
        const QByteArray text(source);
        if (text == "Device:")
            return QStringLiteral("Gerät:");
        if (text == "Protocol:")
            return QStringLiteral("Protokoll:");
        return QString();
    }
    bool isEmpty() const override { return false; }
};

} // namespace loadertest
