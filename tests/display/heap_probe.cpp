// Preloaded (LD_PRELOAD) into the program by the input test, to read how
// much memory the program's own thread holds in use through malloc between
// frames. The program draws on one thread, whose allocations malloc serves
// from its main arena; the GL driver's threads each get an arena of their
// own, and what they hold grows and shrinks as the driver likes (zink's grows
// by some 50 KiB a second with no input at all). A resident size would blur
// it further with pages that malloc keeps or gives back, and a frame holds
// some 1 MiB while it draws: read just after a glXSwapBuffers returns, it is
// the same from frame to frame.
//
// A thread of its own waits on the fifo that HEAP_PROBE names; for each
// opening of it, it has the program's thread take a reading after its next
// frame, and writes it to the fifo HEAP_PROBE.out: bytes in use in the main
// arena and in chunks mapped on their own (which no arena holds).
#include <GL/glx.h>
#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::atomic<bool> wanted{false};
std::atomic<long long> reading{-1};

// malloc_info's report, in a buffer of its own so that writing it takes
// nothing from the heap it describes.
char report[1 << 20];

long long field(const char *from, const char *name) {
    const char *at = std::strstr(from, name);
    at = at ? std::strstr(at, "size=\"") : nullptr;
    unsigned long long size;
    if (!at || std::sscanf(at, "size=\"%llu\"", &size) != 1)
        return -1;
    return static_cast<long long>(size);
}

// The main arena is the report's first heap: its bytes from the system less
// its free chunks (fast bins, and the rest, its top chunk among them); the
// chunks mapped on their own are counted after the last heap.
long long main_arena_in_use() {
    static std::FILE *out = fmemopen(report, sizeof report, "w");
    if (!out)
        return -1;
    std::rewind(out);
    if (malloc_info(0, out) != 0)
        return -1;
    std::fputc('\0', out);
    std::fflush(out);
    const char *heap = std::strstr(report, "<heap nr=\"0\">");
    const char *after = heap ? std::strstr(heap, "</heap>") : nullptr;
    const char *mapped = after ? std::strstr(after, "<total type=\"mmap\"") : nullptr;
    if (!mapped)
        return -1;
    const long long fast = field(heap, "<total type=\"fast\"");
    const long long rest = field(heap, "<total type=\"rest\"");
    const long long system = field(heap, "<system type=\"current\"");
    const long long chunks = field(mapped, "<total type=\"mmap\"");
    if (fast < 0 || rest < 0 || system < 0 || chunks < 0)
        return -1;
    return system - fast - rest + chunks;
}

void *answer(void *fifo) {
    const std::string requests = static_cast<const char *>(fifo);
    const std::string replies = requests + ".out";
    for (;;) {
        std::FILE *request = std::fopen(requests.c_str(), "r");
        if (!request)
            return nullptr;
        // Read to the end, so that the writer's write never meets a closed fifo.
        while (std::fgetc(request) != EOF) {
        }
        std::fclose(request);
        reading.store(-1);
        wanted.store(true);
        while (wanted.load())
            usleep(1000);
        std::FILE *reply = std::fopen(replies.c_str(), "w");
        if (!reply)
            return nullptr;
        if (reading.load() >= 0)
            std::fprintf(reply, "%lld\n", reading.load());
        std::fclose(reply);
    }
}

__attribute__((constructor)) void start() {
    const char *fifo = std::getenv("HEAP_PROBE");
    if (!fifo)
        return;
    // Past its limit of arenas (eight a core) malloc has new threads share
    // the arenas there are, the main one among them: give each its own.
    mallopt(M_ARENA_MAX, 1 << 16);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, answer, const_cast<char *>(fifo)) == 0)
        pthread_detach(thread);
}

} // namespace

extern "C" void glXSwapBuffers(Display *display, GLXDrawable drawable) {
    using swap = void (*)(Display *, GLXDrawable);
    static const swap next = reinterpret_cast<swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    next(display, drawable);
    if (wanted.load()) {
        reading.store(main_arena_in_use());
        wanted.store(false);
    }
}
