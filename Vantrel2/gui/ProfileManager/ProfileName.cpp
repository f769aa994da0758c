/*
 * Decides which profile names may become file names and builds the profile paths;
 * profileFilePath() applies the check itself, so a refused name yields an empty string instead of
 * a path.
 */
#include "ProfileName.h"

#include "ConfigDirectory.h"

#include <algorithm>

bool isProfileNameAllowed(const QString& name)
{
    if (name.isEmpty())
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('.')
            || c.category() == QChar::Other_Control;
    });
}

QString profilesDirectory()
{
    return configDirectory() + QLatin1String("/profiles");
}

QString profileFilePath(const QString& name)
{
    if (!isProfileNameAllowed(name))
        return QString();
    return profilesDirectory() + QLatin1Char('/') + name + QLatin1String(".prfl");
}
