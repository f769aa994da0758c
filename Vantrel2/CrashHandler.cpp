#include "CrashHandler.h"

#include "LastWords.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int kMaxFrames = 64;
constexpr int kPathMax = 4096;
constexpr int kModuleMax = 512;
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Everything the handler touches is static: it allocates nothing and may run on a small stack.
char g_dumpPath[kPathMax];
std::atomic<bool> g_dumpPathReady{false};
std::atomic<long> g_owner{0};
alignas(16) char g_altStack[64 * 1024];

struct Frame
{
    void* address;
    uintptr_t base;     // load address of the module holding it, 0 when unknown
    bool relative;      // the module is position-independent: its offsets count from 'base'
    char module[kModuleMax];
};
Frame g_frames[kMaxFrames];
void* g_addresses[kMaxFrames];

char g_mapsBuffer[8192];
char g_line[kPathMax + 256];

// The first mapping (file offset 0) of the module most recently seen in /proc/self/maps.
char g_basePath[kModuleMax];
uintptr_t g_baseStart;
bool g_baseReadable;

void writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += n;
        size -= size_t(n);
    }
}

// Appends "0x" and 'value' in lower-case hexadecimal at 'out'; returns the new end.
char* putHex(char* out, uintptr_t value)
{
    *out++ = '0';
    *out++ = 'x';
    char digits[2 * sizeof(value)];
    int n = 0;
    do {
        digits[n++] = "0123456789abcdef"[value & 0xf];
        value >>= 4;
    } while (value);
    while (n)
        *out++ = digits[--n];
    return out;
}

const char* parseHex(const char* p, uintptr_t* value)
{
    uintptr_t v = 0;
    for (;; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9')
            v = (v << 4) | uintptr_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            v = (v << 4) | uintptr_t(c - 'a' + 10);
        else
            break;
    }
    *value = v;
    return p;
}

const char* skipField(const char* p)
{
    while (*p && *p != ' ')
        ++p;
    while (*p == ' ')
        ++p;
    return p;
}

void copyString(char* to, const char* from, int capacity)
{
    int i = 0;
    for (; i < capacity - 1 && from[i]; ++i)
        to[i] = from[i];
    to[i] = '\0';
}

// One line of /proc/self/maps: "start-end perms offset dev inode   path".
void matchMapping(const char* line, int frames)
{
    uintptr_t start, end, offset;
    const char* p = parseHex(line, &start);
    if (*p != '-')
        return;
    p = parseHex(p + 1, &end);
    while (*p == ' ')
        ++p;
    const bool readable = p[0] == 'r';
    p = skipField(p);              // perms
    p = parseHex(p, &offset);
    p = skipField(p);              // offset
    p = skipField(p);              // device
    p = skipField(p);              // inode
    if (*p != '/')
        return;                    // anonymous or special mapping: no module

    if (offset == 0) {
        copyString(g_basePath, p, kModuleMax);
        g_baseStart = start;
        g_baseReadable = readable;
    }
    const bool sameModule = std::strncmp(g_basePath, p, kModuleMax - 1) == 0;
    for (int i = 0; i < frames; ++i) {
        const auto a = reinterpret_cast<uintptr_t>(g_frames[i].address);
        if (a < start || a >= end)
            continue;
        copyString(g_frames[i].module, p, kModuleMax);
        g_frames[i].base = sameModule ? g_baseStart : start - offset;
        // An executable linked at a fixed address (ELF type 2) takes absolute addresses.
        bool fixed = false;
        if (sameModule && g_baseReadable) {
            uint16_t type;
            std::memcpy(&type, reinterpret_cast<const char*>(g_baseStart) + 16, sizeof(type));
            fixed = type == 2;
        }
        g_frames[i].relative = !fixed;
    }
}

void resolveModules(int frames)
{
    g_basePath[0] = '\0';
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    size_t lineLength = 0;
    for (;;) {
        const ssize_t n = ::read(fd, g_mapsBuffer, sizeof(g_mapsBuffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i) {
            const char c = g_mapsBuffer[i];
            if (c == '\n') {
                g_line[lineLength] = '\0';
                matchMapping(g_line, frames);
                lineLength = 0;
            } else if (lineLength < sizeof(g_line) - 1) {
                g_line[lineLength++] = c;
            }
        }
    }
    ::close(fd);
}

void writeTrace(int fd, int frames)
{
    char line[kModuleMax + 64];
    for (int i = 0; i < frames; ++i) {
        const Frame& f = g_frames[i];
        const auto a = reinterpret_cast<uintptr_t>(f.address);
        char* out = putHex(line, a);
        *out++ = ' ';
        if (f.module[0]) {
            const size_t length = std::strlen(f.module);
            std::memcpy(out, f.module, length);
            out += length;
            *out++ = '+';
            out = putHex(out, f.relative ? a - f.base : a);
        }
        *out++ = '\n';
        writeAll(fd, line, size_t(out - line));
    }
}

} // namespace

void crashSignalHandler(int signal)
{
    const int savedErrno = errno;
    const long me = ::syscall(SYS_gettid);
    long expected = 0;
    if (!g_owner.compare_exchange_strong(expected, me)) {
        if (expected != me) {
            for (;;)
                ::pause(); // another thread is writing the trace and will end the process
        }
        ::signal(signal, SIG_DFL); // a crash inside the handler: end at once
        ::raise(signal);
        return;
    }

    // First what must not wait: a radio left transmitting is told to receive.
    vtr::sendLastWords();

    const int frames = ::backtrace(g_addresses, kMaxFrames);
    for (int i = 0; i < frames; ++i) {
        g_frames[i].address = g_addresses[i];
        g_frames[i].base = 0;
        g_frames[i].relative = true;
        g_frames[i].module[0] = '\0';
    }
    resolveModules(frames);

    if (g_dumpPathReady.load(std::memory_order_acquire)) {
        const int fd = ::open(g_dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            writeTrace(fd, frames);
            ::close(fd);
        }
    }
    writeTrace(STDERR_FILENO, frames);

    // The default action ends the process once this handler returns (the signal is blocked
    // until then), also for a signal that was sent rather than raised by a fault.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    errno = savedErrno;
}

namespace crash {

void install()
{
    // The first backtrace() loads the unwinder; doing it here keeps dlopen out of the handler.
    void* warmUp[2];
    ::backtrace(warmUp, 2);
    // Likewise the call into the seams library (nothing is prepared yet, so nothing is sent).
    vtr::sendLastWords();

    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof(g_altStack);
    ::sigaltstack(&stack, nullptr);

    struct sigaction action{};
    action.sa_handler = crashSignalHandler;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : kCrashSignals)
        ::sigaction(signal, &action, nullptr);
}

void setDumpPath(const QString& path)
{
    const QByteArray local = QFile::encodeName(path);
    if (local.size() >= kPathMax)
        return;
    g_dumpPathReady.store(false, std::memory_order_release);
    std::memcpy(g_dumpPath, local.constData(), size_t(local.size()) + 1);
    g_dumpPathReady.store(true, std::memory_order_release);
}

} // namespace crash
