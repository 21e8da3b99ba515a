// Preloaded (LD_PRELOAD) into the program by the input test. Where
// HEAP_PROBE names a fifo, it does three things:
//
// - Each swap returns at the next tick of a 60 Hz clock, as on a desktop
//   whose display refreshes 60 times a second (Mesa's swap waits for the
//   refresh by default). Xvfb has no refresh, and there the program draws
//   so many frames a second (docs/testing.md, "Input") that even a drain
//   that takes only a few events a frame keeps up with a fast mouse.
// - At the start of each frame (its glClear), which comes after the drain
//   that ends the frame before, it counts the X events left waiting for the
//   program: those in Xlib's queue and those still unread on the connection
//   (32 bytes each). The program takes every event there is each frame, so
//   next to none are waiting then. A drain that falls behind leaves a
//   backlog that grows from frame to frame.
// - Just after a swap returns, it reads how much memory the program's own
//   thread holds in use through malloc. The program draws on one thread,
//   whose allocations malloc serves from its main arena. The GL driver's
//   threads each get an arena of their own, and what they hold grows and
//   shrinks as the driver likes (docs/testing.md, "Memory"). A resident size
//   would blur it further with pages that malloc keeps or gives back, and a
//   frame holds much more while it draws than between frames.
//
// A thread of its own waits on the fifo; for each opening of it, it has the
// program's thread take a reading after its next frame, and writes to the
// fifo HEAP_PROBE.out a line of three numbers: the frames drawn so far, the
// bytes in use in the main arena and in chunks mapped on their own (which no
// arena holds), and the fewest events waiting at the start of a frame since
// the reading before (-1 if no frame started).
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool probing = false; // set once, before the program's first frame
std::atomic<bool> wanted{false};
std::atomic<long long> reading{-1};
std::atomic<long long> frames{0};
std::atomic<long long> fewest_waiting{-1};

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
            std::fprintf(reply, "%lld %lld %lld\n", frames.load(), reading.load(),
                         fewest_waiting.exchange(-1));
        std::fclose(reply);
    }
}

__attribute__((constructor)) void start() {
    const char *fifo = std::getenv("HEAP_PROBE");
    if (!fifo)
        return;
    probing = true;
    // Past its limit of arenas (eight a core) malloc has new threads share
    // the arenas there are, the main one among them: give each its own.
    mallopt(M_ARENA_MAX, 1 << 16);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, answer, const_cast<char *>(fifo)) == 0)
        pthread_detach(thread);
}

// Waits for the next tick of a 60 Hz clock; one that is more than a second
// late starts the count again.
void wait_for_refresh() {
    constexpr long period = 1000000000L / 60;
    static timespec tick{};
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (tick.tv_sec == 0 || now.tv_sec > tick.tv_sec + 1)
        tick = now;
    tick.tv_nsec += period;
    if (tick.tv_nsec >= 1000000000L) {
        tick.tv_nsec -= 1000000000L;
        tick.tv_sec++;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &tick, nullptr) == EINTR) {
    }
}

} // namespace

extern "C" void glXSwapBuffers(Display *display, GLXDrawable drawable) {
    using swap = void (*)(Display *, GLXDrawable);
    static const swap next = reinterpret_cast<swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    next(display, drawable);
    if (probing)
        wait_for_refresh();
    frames.fetch_add(1);
    if (wanted.load()) {
        reading.store(main_arena_in_use());
        wanted.store(false);
    }
}

extern "C" void glClear(GLbitfield mask) {
    using clear = void (*)(GLbitfield);
    static const clear next = reinterpret_cast<clear>(dlsym(RTLD_NEXT, "glClear"));
    if (Display *display = probing ? glXGetCurrentDisplay() : nullptr) {
        int unread = 0;
        ioctl(ConnectionNumber(display), FIONREAD, &unread);
        const long long waiting = XEventsQueued(display, QueuedAlready) + unread / 32;
        long long fewest = fewest_waiting.load();
        while ((fewest < 0 || waiting < fewest) &&
               !fewest_waiting.compare_exchange_weak(fewest, waiting)) {
        }
    }
    next(mask);
}
