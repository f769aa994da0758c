#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class QObject;
class QSettings;

// What every fuzz target shares: a private configuration folder (HOME and the XDG folders point
// inside it), the Qt application object of the kind the parser needs, and Qt's messages kept
// quiet (a refused input logs a warning; thousands per second would drown libFuzzer's report).
namespace vtr::fuzz {

enum class App { Core, Widgets };

// Call once from LLVMFuzzerInitialize: sets the folders and creates the application object.
void init(int* argc, char*** argv, App app = App::Core);

// The private folder made by init(); the configuration folder of the product is below it.
QString root();
// The product's configuration folder (configDirectory()), created.
QString configDir();

// Replaces the file at 'path' with exactly 'data'.
void writeFile(const QString& path, const QByteArray& data);

// Delivers the events an input posted (queued calls, deferred deletes). Left queued, their
// blocks look to libFuzzer like a leak of the input and set off a leak scan after every one.
void settle();

// Lets Qt forget the settings files read so far. Qt keeps the parsed content of a settings file
// after its last reader has gone, for the next reader of the same file; what an input's file left
// there outlives the input, and libFuzzer, seeing more blocks allocated than freed, scans the heap
// for leaks after every such input (more than half of a settings target's time). Cheap when only
// files passed to forgetSettingsFile() were read since the last call; a parse of a few hundred
// keys otherwise.
void forgetSettingsFiles();
// Removes the settings file at 'path' and lets Qt forget what it read from it; no reader of it may
// be left.
void forgetSettingsFile(const QString& path);

// The input file at 'path' read as the program reads its INI files: values Qt cannot read safely
// left out (readableIniPath). Going, it removes the file, and the copy it may have read instead,
// and lets Qt forget them.
class IniInput
{
public:
    explicit IniInput(const QString& path);
    ~IniInput();
    IniInput(const IniInput&) = delete;
    IniInput& operator=(const IniInput&) = delete;

    QSettings* settings() const { return m_settings.get(); }

private:
    QString m_path;
    QTemporaryFile m_copy;
    QString m_read;
    std::unique_ptr<QSettings> m_settings;
};

// Drops the delayed single-shot calls (QTimer::singleShot with a delay) that have not run yet. A
// target that keeps its objects for the whole run calls it after each input: a deferred step of
// one input would otherwise run during a later one, at a moment that depends on the machine's
// speed. The object built for each input and deleted after it lost them the same way.
void dropDeferredCalls();

// Runs the delayed single-shot calls that have not run yet at once, those of the shortest delay
// first, and those they start in turn: what would follow the input over the next seconds, without
// the wait and in an order that does not depend on the machine's speed.
void runDeferredCalls();

// Ends an input of a target that keeps its objects: settle(), dropDeferredCalls() and
// forgetSettingsFiles().
void endInput();

// True when VTR_FUZZ_CHECK_REUSE is set: the targets that keep their objects then also read every
// input into objects built for it alone and fail when the two disagree, which shows a reset that
// left some earlier input's state behind. Slow; for checking a target after it changed.
bool checkReuse();

// The classes, names and stored property values of 'root' and the objects below it, in creation
// order.
using ObjectState = QList<QStringList>;
ObjectState stateOf(const QObject* root);
// Fails, naming the first difference, unless the two are the same.
void expectSameState(const ObjectState& kept, const ObjectState& fresh);
// What 'write' writes into an empty settings file, one "key=value" line per key: the state of an
// object whose values are members rather than properties, as its own writer saves it.
ObjectState writtenState(const std::function<void(QSettings*)>& write);

// Aborts with a message: a broken invariant is a finding like a crash.
[[noreturn]] void fail(const char* what);

inline QByteArray bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), int(size));
}

} // namespace vtr::fuzz

#define FUZZ_CHECK(cond)                                                                          \
    do {                                                                                          \
        if (!(cond))                                                                              \
            ::vtr::fuzz::fail(__FILE__ ":" FUZZ_STR(__LINE__) ": " #cond);                         \
    } while (0)
#define FUZZ_STR2(x) #x
#define FUZZ_STR(x) FUZZ_STR2(x)
