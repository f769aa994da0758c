#include "IniVariants.h"

#include <QFile>
#include <QMetaType>
#include <QSettings>
#include <QTemporaryFile>
#include <QtEndian>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <optional>

namespace {

// The value of a digit of 'base' (8 or 16), or -1.
int digitValue(char c, int base)
{
    if (c >= '0' && c <= '7')
        return c - '0';
    if (base == 16 && std::isxdigit(uchar(c)))
        return QByteArray(1, c).toInt(nullptr, 16);
    return -1;
}

// The type a stored "@Variant(...)" value declares: its first four bytes, big-endian, read back
// through the INI escapes ("\0" and other octal, "\x" hex, "\n" and the other C escapes).
// nullopt when the text cannot be read that far.
std::optional<quint32> declaredVariantType(const QByteArray& value)
{
    static const QByteArray mark = "@Variant(";
    const int start = value.indexOf(mark);
    if (start < 0)
        return std::nullopt;
    QByteArray bytes;
    int i = start + mark.size();
    while (i < value.size() && bytes.size() < 4) {
        if (value[i] != '\\') {
            bytes += value[i++];
            continue;
        }
        if (++i >= value.size())
            return std::nullopt;
        int base = 0;
        if (value[i] == 'x') {
            base = 16;
            ++i;
        } else if (digitValue(value[i], 8) >= 0) {
            base = 8;
        } else {
            // Qt's reader skips an escape it does not know: such text is not read as written.
            static const char known[] = "a\ab\bf\fn\nr\rt\tv\v\"\"?\?''\\\\";
            const char* at = value[i] ? std::strchr(known, value[i]) : nullptr;
            if (!at || (at - known) % 2 != 0)
                return std::nullopt;
            bytes += at[1];
            ++i;
            continue;
        }
        uint v = 0;
        int digits = 0;
        for (int d; i < value.size() && (d = digitValue(value[i], base)) >= 0; ++i, ++digits)
            v = std::min<uint>(v * uint(base) + uint(d), 0x10000);
        if (digits == 0 || v > 0xFF)
            return std::nullopt;
        bytes += char(v);
    }
    if (bytes.size() < 4)
        return std::nullopt;
    return qFromBigEndian<quint32>(bytes.constData());
}

// Types whose stream form has a fixed size.
bool fixedSizeVariant(quint32 type)
{
    switch (type) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QChar:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
    case QMetaType::QPoint:
    case QMetaType::QPointF:
    case QMetaType::QSize:
    case QMetaType::QSizeF:
    case QMetaType::QRect:
    case QMetaType::QRectF:
    case QMetaType::QLine:
    case QMetaType::QLineF:
    case QMetaType::QUuid:
    case QMetaType::QColor:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace {

// The line filter: values whose declared type is not a fixed-size one.
QByteArray withoutVariantLines(const QByteArray& iniText, QStringList* dropped)
{
    const QList<QByteArray> lines = iniText.split('\n');
    QByteArray kept;
    kept.reserve(iniText.size());
    for (int n = 0; n < lines.size(); ++n) {
        const QByteArray& line = lines[n];
        const int eq = line.indexOf('=');
        if (eq >= 0 && line.indexOf("@Variant(", eq) >= 0) {
            const std::optional<quint32> type = declaredVariantType(line.mid(eq + 1));
            if (!type || !fixedSizeVariant(*type)) {
                if (dropped)
                    *dropped << QString::fromUtf8(line.left(eq).trimmed());
                continue;
            }
        }
        kept += line;
        if (n + 1 < lines.size())
            kept += '\n';
    }
    return kept;
}

// Whether Qt reads every value of 'iniText' without running out of memory. Escapes, quotes and
// continued lines can hide a value's "@Variant(" from the line filter; Qt's reader then throws
// std::bad_alloc out of the parse, which the trial catches on a throwaway copy.
bool qtReadsAllValues(const QByteArray& iniText)
{
    if (!iniText.contains('@') && !iniText.contains('\\'))
        return true;
    QTemporaryFile file;
    if (!file.open() || file.write(iniText) != iniText.size() || !file.flush())
        return true; // nowhere to try: the line filter's result stands
    try {
        QSettings trial(file.fileName(), QSettings::IniFormat);
        for (const QString& key : trial.allKeys())
            (void)trial.value(key);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool suspicious(const QByteArray& line)
{
    return line.contains('@') || line.contains('\\');
}

QString keyOf(const QByteArray& line)
{
    const int eq = line.indexOf('=');
    return QString::fromUtf8(eq >= 0 ? line.left(eq).trimmed() : line.trimmed().left(40));
}

// The text without the lines 'drop' picks, their keys in 'dropped'. A line ending in a backslash
// goes on in the next one, for Qt's reader as here.
template <typename Drop>
QByteArray withoutLines(const QByteArray& iniText, QStringList* dropped, Drop drop)
{
    const QList<QByteArray> lines = iniText.split('\n');
    QByteArray kept;
    for (int n = 0; n < lines.size(); ++n) {
        QByteArray unit = lines[n];
        while (n + 1 < lines.size() && (unit.endsWith('\\') || unit.endsWith("\\\r")))
            unit += '\n' + lines[++n];
        if (drop(unit)) {
            if (dropped)
                *dropped << keyOf(unit);
            continue;
        }
        kept += unit;
        if (n + 1 < lines.size())
            kept += '\n';
    }
    return kept;
}

} // namespace

QByteArray withoutUnreadableVariants(const QByteArray& iniText, QStringList* dropped)
{
    QByteArray kept = withoutVariantLines(iniText, dropped);
    if (qtReadsAllValues(kept))
        return kept;
    // A line that Qt cannot read on its own goes; then, if need be, every line that could hide a
    // value (one continued over several lines).
    kept = withoutLines(kept, dropped, [](const QByteArray& line) {
        return suspicious(line) && !qtReadsAllValues(line);
    });
    if (qtReadsAllValues(kept))
        return kept;
    kept = withoutLines(kept, dropped, suspicious);
    if (qtReadsAllValues(kept))
        return kept;
    if (dropped)
        *dropped << QStringLiteral("(every value)");
    return QByteArray();
}

QString readableIniPath(const QString& path, QTemporaryFile& copy)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return path;
    const QByteArray text = file.readAll();
    if (!text.contains('@') && !text.contains('\\'))
        return path;
    QStringList dropped;
    const QByteArray kept = withoutUnreadableVariants(text, &dropped);
    if (dropped.isEmpty())
        return path;
    for (const QString& key : qAsConst(dropped))
        qWarning("The value of \"%s\" in %s cannot be read safely; it is left out",
                 qPrintable(key), qPrintable(path));
    if (!copy.open() || copy.write(kept) != kept.size() || !copy.flush())
        return QString(); // nothing readable rather than the unsafe file
    return copy.fileName();
}
