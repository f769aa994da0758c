#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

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
