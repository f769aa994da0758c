#include "IniVariants.h"

#include <QFile>
#include <QMetaType>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cctype>
#include <vector>

// The checks below follow the rules by which QSettings' INI reader splits a file into lines and
// decodes a value, so that a "@Variant(" produced by escapes, quotes or continued lines is seen as
// Qt will see it. Nothing is handed to Qt to find out: a value it cannot read may crash it.

namespace {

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

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One logical line of the file: where it starts, its length, the offset of its first unquoted '='
// (-1 when none).
struct IniLine {
    int start = 0;
    int length = 0;
    int equals = -1;
};

// The next logical line from 'pos': a backslash escapes the next byte (a line break too), quotes
// span line breaks, an unquoted ';' ends the line, a ';' at its start makes it a comment.
bool nextLine(const QByteArray& data, int& pos, IniLine& line)
{
    const int size = data.size();
    bool inQuotes = false;
    line.equals = -1;
    line.start = pos;
    while (line.start < size && isSpace(data[line.start]))
        ++line.start;
    int i = line.start;
    while (i < size) {
        const char ch = data[i++];
        if (ch == '=') {
            if (!inQuotes && line.equals == -1)
                line.equals = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == line.start + 1) {
                ++line.start;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (ch == '\\') {
            if (i < size) {
                const char escaped = data[i++];
                if (i < size) {
                    const char next = data[i];
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else if (ch == ';') {
            if (i == line.start + 1) {
                while (i < size && data[i] != '\n' && data[i] != '\r')
                    ++i;
                while (i < size && isSpace(data[i]))
                    ++i;
                line.start = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    pos = i;
    line.length = i - line.start;
    return line.length > 0;
}

// A decoded character; 'raw' when it is a byte of 0x80 or above taken as it stands, whose value
// depends on the text codec.
struct DecodedChar {
    uint value;
    bool raw;
};
using Element = std::vector<DecodedChar>;

// The elements of the value in data[from, to), decoded as the INI reader does: escapes ("\x" hex
// and octal of any length, kept to 16 bits; the C escapes; an unknown one skipped; a line break),
// quotes, unquoted commas between elements, spaces skipped at an element's start and after a
// closing quote and chopped at the end of an unquoted element.
std::vector<Element> decodedElements(const QByteArray& data, int from, int to)
{
    static const char escapeCodes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},
                                          {'r', '\r'}, {'t', '\t'}, {'v', '\v'}, {'"', '"'},
                                          {'?', '?'}, {'\'', '\''}, {'\\', '\\'}};
    std::vector<Element> elements;
    Element current;
    bool inQuotes = false;
    bool quoted = false;
    size_t chopLimit = 0;
    int i = from;
    auto skipSpaces = [&] {
        while (i < to && (data[i] == ' ' || data[i] == '\t'))
            ++i;
        chopLimit = current.size();
    };
    auto chopTrailingSpaces = [&] {
        while (current.size() > chopLimit
               && (current.back().value == ' ' || current.back().value == '\t'))
            current.pop_back();
    };
    auto numeric = [&](int base) {
        uint value = 0;
        if (base == 8)
            value = uint(data[i++] - '0');
        for (; i < to; ++i) {
            char c = data[i];
            int digit = -1;
            if (c >= '0' && c <= '7')
                digit = c - '0';
            else if (base == 16 && c >= '8' && c <= '9')
                digit = c - '0';
            else if (base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
                digit = (c | 0x20) - 'a' + 10;
            if (digit < 0)
                break;
            value = ((value * uint(base)) + uint(digit)) & 0xFFFF;
        }
        current.push_back({value, false});
    };

    skipSpaces();
    while (i < to) {
        const char ch = data[i];
        if (ch == '\\') {
            if (++i >= to)
                break;
            const char code = data[i++];
            bool known = false;
            for (const auto& e : escapeCodes) {
                if (code == e[0]) {
                    current.push_back({uint(uchar(e[1])), false});
                    known = true;
                    break;
                }
            }
            if (known) {
                chopLimit = current.size();
                continue;
            }
            if (code == 'x') {
                if (i < to && std::isxdigit(uchar(data[i])))
                    numeric(16);
            } else if (code >= '0' && code <= '7') {
                --i;
                numeric(8);
            } else if ((code == '\n' || code == '\r') && i < to) {
                const char next = data[i];
                if ((next == '\n' || next == '\r') && next != code)
                    ++i;
            }
            chopLimit = current.size();
        } else if (ch == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipSpaces();
        } else if (ch == ',' && !inQuotes) {
            if (!quoted)
                chopTrailingSpaces();
            elements.push_back(std::move(current));
            current.clear();
            quoted = false;
            ++i;
            skipSpaces();
        } else {
            current.push_back({uint(uchar(ch)), uchar(ch) >= 0x80});
            ++i;
        }
    }
    if (!quoted)
        chopTrailingSpaces();
    elements.push_back(std::move(current));
    return elements;
}

// Whether every "@Variant(" in 'element' declares a fixed-size type in four plain bytes (and a
// colour a spec Qt knows).
bool variantsReadable(const Element& element)
{
    static const char mark[] = "@Variant(";
    const size_t markSize = sizeof mark - 1;
    for (size_t at = 0; at + markSize <= element.size(); ++at) {
        size_t n = 0;
        while (n < markSize && element[at + n].value == uint(uchar(mark[n])))
            ++n;
        if (n < markSize)
            continue;
        const size_t typeAt = at + markSize;
        if (typeAt + 4 > element.size())
            return false;
        quint32 type = 0;
        for (size_t k = 0; k < 4; ++k) {
            const DecodedChar& c = element[typeAt + k];
            if (c.raw || c.value > 0xFF)
                return false;
            type = (type << 8) | c.value;
        }
        if (!fixedSizeVariant(type))
            return false;
        // A colour's first byte (the stream is Qt 4.0's: no null flag) is its spec, loaded
        // straight into the enum: only Invalid .. ExtendedRgb (0 .. 5) are values of it.
        const size_t specAt = typeAt + 4;
        if (type == QMetaType::QColor && specAt < element.size()
            && (element[specAt].raw || element[specAt].value > 5))
            return false;
    }
    return true;
}

QString keyOf(const QByteArray& data, const IniLine& line)
{
    return QString::fromUtf8(data.mid(line.start, line.equals - line.start).trimmed());
}

} // namespace

QByteArray withoutUnreadableVariants(const QByteArray& iniText, QStringList* dropped)
{
    const int bom = iniText.startsWith("\xef\xbb\xbf") ? 3 : 0;
    QByteArray kept;
    kept.reserve(iniText.size());
    kept += iniText.left(bom);
    int pos = bom;
    int copiedTo = bom;
    IniLine line;
    while (nextLine(iniText, pos, line)) {
        if (iniText[line.start] == '[' || line.equals < 0)
            continue;
        bool readable = true;
        for (const Element& element : decodedElements(iniText, line.equals + 1, line.start + line.length))
            readable = readable && variantsReadable(element);
        if (readable)
            continue;
        if (dropped)
            *dropped << keyOf(iniText, line);
        kept += iniText.mid(copiedTo, line.start - copiedTo);
        copiedTo = line.start + line.length;
    }
    kept += iniText.mid(copiedTo);
    return kept;
}

namespace {

// The file's text without the unsafe values, each logged; false when it holds none (or cannot be
// read, when Qt will not read it either).
bool safeText(const QString& path, QByteArray* kept)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    if (!text.contains('@') && !text.contains('\\'))
        return false;
    QStringList dropped;
    *kept = withoutUnreadableVariants(text, &dropped);
    for (const QString& key : qAsConst(dropped))
        qWarning("The value of \"%s\" in %s cannot be read safely; it is left out",
                 qPrintable(key), qPrintable(path));
    return !dropped.isEmpty();
}

QString copyOf(const QByteArray& kept, QTemporaryFile& copy)
{
    if (!copy.open() || copy.write(kept) != kept.size() || !copy.flush())
        return QString(); // nothing readable rather than the unsafe file
    return copy.fileName();
}

} // namespace

QString readableIniPath(const QString& path, QTemporaryFile& copy)
{
    QByteArray kept;
    return safeText(path, &kept) ? copyOf(kept, copy) : path;
}

bool dropUnreadableVariants(const QString& path, bool* dropped)
{
    QByteArray kept;
    const bool unsafe = safeText(path, &kept);
    if (dropped)
        *dropped = unsafe;
    if (!unsafe)
        return true;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(kept) == kept.size() && file.commit();
}
