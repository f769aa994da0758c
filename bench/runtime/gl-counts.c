// Counts what a program shows through OpenGL, for bench/runtime/receive-cpu.sh: window frames
// (buffer swaps, and copies of parts of a back buffer: one frame for the copies after a flush)
// and waterfall rows (one-line uploads 512 texels wide whose line differs from the
// line uploaded before). Preloaded; the counts are three 64-bit words in the file named by
// VTR_GL_COUNTS, updated as they change.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

// Stands between a program and its GL library: each wrapper updates the counters and passes the
// call on with its arguments unchanged. Calls bound by the dynamic linker reach the exported
// functions, while addresses fetched by name go through lookUp, which stores the real address and
// hands out the counting function. The counter file is opened on the first counted call, and if
// that fails the calls are still forwarded.
typedef void (*SwapFn)(void*, unsigned long);
typedef void (*CopySubBufferFn)(void*, unsigned long, int, int, int, int);
typedef void (*FlushFn)(void);
typedef void (*TexSubImageFn)(unsigned, int, int, int, int, int, unsigned, unsigned, const void*);
typedef void* (*ProcFn)(const unsigned char*);

// Word 0 holds frames, word 1 the 512 x 1 uploads, word 2 those on a line other than the one
// before. Null while no file is mapped.
static volatile uint64_t* counts;
static int lastLine = -1;
// Starts set so that the first copy counts. Flush, copy, copy, flush, copy makes two frames.
static int flushed = 1;

static void openCounts(void)
{
    static int tried;
    if (tried)
        return;
    // Set before anything can fail, so that a failed open is not repeated on each call.
    tried = 1;
    const char* path = getenv("VTR_GL_COUNTS");
    if (!path)
        return;
    const int fd = open(path, O_RDWR | O_CREAT, 0600);
    if (fd < 0)
        return;
    // The length comes first, because touching a mapped page beyond the end of the file raises
    // SIGBUS. Counts already in the file are kept and continued.
    if (ftruncate(fd, 3 * sizeof(uint64_t)) == 0) {
        void* p = mmap(NULL, 3 * sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (p != MAP_FAILED)
            counts = (volatile uint64_t*)p;
    }
    // The mapping stays valid without the descriptor.
    close(fd);
}

void glXSwapBuffers(void* display, unsigned long drawable)
{
    static SwapFn real;
    // RTLD_NEXT searches the libraries after this one, so the lookup does not find this function
    // itself.
    if (!real)
        real = (SwapFn)dlsym(RTLD_NEXT, "glXSwapBuffers");
    openCounts();
    if (counts)
        ++counts[0];
    real(display, drawable);
}

static CopySubBufferFn realCopySubBuffer;
static FlushFn realFlush;

// Handed out only by lookUp, which has set realCopySubBuffer by then.
static void countingCopySubBuffer(void* display, unsigned long drawable, int x, int y, int w, int h)
{
    openCounts();
    if (counts && flushed)
        ++counts[0];
    flushed = 0;
    realCopySubBuffer(display, drawable, x, y, w, h);
}

static void countingFlush(void)
{
    flushed = 1;
    realFlush();
}

void glFlush(void)
{
    if (!realFlush)
        realFlush = (FlushFn)dlsym(RTLD_NEXT, "glFlush");
    countingFlush();
}

static TexSubImageFn realTexSubImage;

static void countingTexSubImage(unsigned target, int level, int x, int y, int w, int h, unsigned format,
                                unsigned type, const void* pixels)
{
    openCounts();
    if (counts && w == 512 && h == 1) {
        ++counts[1];
        if (y != lastLine)
            ++counts[2];
        lastLine = y;
    }
    realTexSubImage(target, level, x, y, w, h, format, type, pixels);
}

void glTexSubImage2D(unsigned target, int level, int x, int y, int w, int h, unsigned format, unsigned type,
                     const void* pixels)
{
    if (!realTexSubImage)
        realTexSubImage = (TexSubImageFn)dlsym(RTLD_NEXT, "glTexSubImage2D");
    countingTexSubImage(target, level, x, y, w, h, format, type, pixels);
}

static void* lookUp(const char* symbol, const unsigned char* name)
{
    static ProcFn real[2];
    // Also the index into real, so each of the two lookup functions keeps its own pointer.
    const int arb = strcmp(symbol, "glXGetProcAddressARB") == 0;
    if (!real[arb])
        real[arb] = (ProcFn)dlsym(RTLD_NEXT, symbol);
    void* f = real[arb] ? real[arb](name) : NULL;
    // Replaced only if the real lookup found it; otherwise the program gets null, as it would
    // without the counting.
    if (f && strcmp((const char*)name, "glTexSubImage2D") == 0) {
        realTexSubImage = (TexSubImageFn)f;
        return (void*)countingTexSubImage;
    }
    if (f && strcmp((const char*)name, "glXCopySubBufferMESA") == 0) {
        realCopySubBuffer = (CopySubBufferFn)f;
        return (void*)countingCopySubBuffer;
    }
    if (f && strcmp((const char*)name, "glFlush") == 0) {
        realFlush = (FlushFn)f;
        return (void*)countingFlush;
    }
    return f;
}

void* glXGetProcAddressARB(const unsigned char* name) { return lookUp("glXGetProcAddressARB", name); }
void* glXGetProcAddress(const unsigned char* name) { return lookUp("glXGetProcAddress", name); }
