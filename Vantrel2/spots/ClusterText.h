#pragma once

#include <QString>

// Text helpers shared by the cluster and skimmer telnet links.
namespace clustertext {

// The text without bell and the other control characters nodes put around their lines.
inline QString printable(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            out += c;
    return out;
}

inline bool isSpotLine(const QString& line)
{
    return line.startsWith(QLatin1String("DX de"), Qt::CaseInsensitive);
}

// A node's question for the callsign or login.
inline bool isLoginPrompt(const QString& text)
{
    return text.contains(QLatin1String("call"), Qt::CaseInsensitive)
           || text.contains(QLatin1String("login"), Qt::CaseInsensitive)
           || text.contains(QLatin1String("please enter"), Qt::CaseInsensitive);
}

} // namespace clustertext
