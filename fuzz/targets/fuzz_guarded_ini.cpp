// A profile ("profiles/<name>.prfl") and "lang.ini" as the program opens them: every group and
// every key of the file read through the guarded reader, then a value written into it through
// the guarded writer and read back. With the GUI types registered, as in the program, a value Qt
// cannot read safely would crash either.
#include "FuzzEnv.h"
#include "GuardedIni.h"

#include <QDir>
#include <QFile>

static QString g_profile;
static QString g_language;

namespace {

// Reads every value below the current group. A group named "" is the current one again: not
// entered.
void readAll(QSettings& s, int depth = 0)
{
    for (const QString& key : s.childKeys())
        s.value(key);
    if (depth > 32)
        return;
    for (const QString& group : s.childGroups()) {
        if (group.isEmpty())
            continue;
        s.beginGroup(group);
        readAll(s, depth + 1);
        s.endGroup();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vtr::fuzz::init(argc, argv, vtr::fuzz::App::Widgets);
    QDir().mkpath(vtr::fuzz::configDir() + QStringLiteral("/profiles"));
    g_profile = vtr::fuzz::configDir() + QStringLiteral("/profiles/fuzz.prfl");
    g_language = vtr::fuzz::configDir() + QStringLiteral("/lang.ini");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = vtr::fuzz::bytes(data, size);
    vtr::fuzz::writeFile(g_profile, input);
    {
        GuardedIni profile(g_profile);
        readAll(profile);
    }
    FUZZ_CHECK(QFile(g_profile).size() == qint64(size)); // a read leaves the file alone

    vtr::fuzz::writeFile(g_language, input);
    bool written = false;
    {
        GuardedIni language(g_language, GuardedIni::ReadWrite);
        readAll(language);
        language.setValue(QStringLiteral("Vantrel2_language/current"), 31);
        language.sync();
        written = language.status() == QSettings::NoError;
    }
    if (written) {
        GuardedIni language(g_language);
        FUZZ_CHECK(language.value(QStringLiteral("Vantrel2_language/current")).toInt() == 31);
        readAll(language);
    }
    vtr::fuzz::forgetSettingsFile(g_profile);
    vtr::fuzz::forgetSettingsFile(g_language);
    vtr::fuzz::settle();
    return 0;
}
