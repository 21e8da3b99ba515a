// Preloaded (LD_PRELOAD) into the program by the input test, to read how
// much memory the program's malloc holds in use between frames. A resident
// size blurs it with pages that malloc keeps or gives back as it likes, and
// a frame holds some 1 MiB while it draws: read just after each
// glXSwapBuffers returns, it is the same from frame to frame. A thread of
// its own waits on the fifo that HEAP_PROBE names; for each opening of it,
// it writes to the fifo HEAP_PROBE.out the last such reading, in bytes in
// use in the heap's arenas and in chunks of their own (0 before the first
// frame).
#include <GL/glx.h>
#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::atomic<size_t> between_frames{0};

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
        std::FILE *reply = std::fopen(replies.c_str(), "w");
        if (!reply)
            return nullptr;
        std::fprintf(reply, "%zu\n", between_frames.load());
        std::fclose(reply);
    }
}

__attribute__((constructor)) void start() {
    const char *fifo = std::getenv("HEAP_PROBE");
    pthread_t thread;
    if (fifo && pthread_create(&thread, nullptr, answer, const_cast<char *>(fifo)) == 0)
        pthread_detach(thread);
}

} // namespace

extern "C" void glXSwapBuffers(Display *display, GLXDrawable drawable) {
    using swap = void (*)(Display *, GLXDrawable);
    static const swap next = reinterpret_cast<swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    next(display, drawable);
    const struct mallinfo2 heap = mallinfo2();
    between_frames.store(heap.uordblks + heap.hblkhd);
}
