/* Preloaded into a program under measurement: wraps the SDL calls that show
 * a frame and that take events, and appends one line per call to the file
 * named by BENCH_PROBE_LOG, with CLOCK_MONOTONIC times in nanoseconds:
 *
 *   present <begin> <end>   SDL_RenderPresent, SDL_UpdateWindowSurface(Rects)
 *   wait <begin> 0          SDL_WaitEvent(Timeout) entered
 *   event <end> <type>      an event returned to the program (wait or poll)
 *   empty <end> 0           SDL_WaitEvent(Timeout) returned without an event
 *
 * Polls that find nothing are not logged: a drained queue says nothing new.
 * Each line is one write to a descriptor opened for appending, so the
 * launcher's own line and these stay in order, and a reader never sees half
 * a line. Only the program's own calls pass through here; SDL's calls inside
 * itself do not, so a present is counted once. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int logFd = -1;

static int64_t nowNs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
}

static void record(const char *format, int64_t a, int64_t b) {
    if (logFd < 0) {
        return;
    }
    char line[96];
    const int length = snprintf(line, sizeof line, format, (long long)a, (long long)b);
    if (length > 0 && (size_t)length < sizeof line) {
        ssize_t ignored = write(logFd, line, (size_t)length);
        (void)ignored;
    }
}

__attribute__((constructor)) static void openLog(void) {
    const char *path = getenv("BENCH_PROBE_LOG");
    if (path != NULL) {
        logFd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    }
}

/* The next definition of a wrapped function. dlsym gives it as an object
 * pointer; POSIX lets it be copied into a function pointer. */
static void findNext(void *functionPointer, size_t size, const char *name) {
    void *function = dlsym(RTLD_NEXT, name);
    if (function == NULL || size != sizeof function) {
        fprintf(stderr, "present_probe: %s not found\n", name);
        abort();
    }
    memcpy(functionPointer, &function, size);
}
#define FIND_NEXT(real, name) findNext(&(real), sizeof(real), name)

/* SDL_Event begins with its Uint32 type in every member of the union. */
static uint32_t eventType(const void *event) {
    return event != NULL ? *(const uint32_t *)event : 0;
}

static void recordEvent(int got, const void *event) {
    if (got == 1) {
        record("event %lld %lld\n", nowNs(), event != NULL ? (int64_t)eventType(event) : -1);
    }
}

void SDL_RenderPresent(void *renderer) {
    static void (*real)(void *);
    if (real == NULL) {
        FIND_NEXT(real, "SDL_RenderPresent");
    }
    const int64_t begin = nowNs();
    real(renderer);
    record("present %lld %lld\n", begin, nowNs());
}

int SDL_UpdateWindowSurface(void *window) {
    static int (*real)(void *);
    if (real == NULL) {
        FIND_NEXT(real, "SDL_UpdateWindowSurface");
    }
    const int64_t begin = nowNs();
    const int result = real(window);
    record("present %lld %lld\n", begin, nowNs());
    return result;
}

int SDL_UpdateWindowSurfaceRects(void *window, const void *rects, int count) {
    static int (*real)(void *, const void *, int);
    if (real == NULL) {
        FIND_NEXT(real, "SDL_UpdateWindowSurfaceRects");
    }
    const int64_t begin = nowNs();
    const int result = real(window, rects, count);
    record("present %lld %lld\n", begin, nowNs());
    return result;
}

int SDL_WaitEvent(void *event) {
    static int (*real)(void *);
    if (real == NULL) {
        FIND_NEXT(real, "SDL_WaitEvent");
    }
    record("wait %lld %lld\n", nowNs(), 0);
    const int got = real(event);
    if (got == 1) {
        recordEvent(got, event);
    } else {
        record("empty %lld %lld\n", nowNs(), 0);
    }
    return got;
}

int SDL_WaitEventTimeout(void *event, int timeout) {
    static int (*real)(void *, int);
    if (real == NULL) {
        FIND_NEXT(real, "SDL_WaitEventTimeout");
    }
    record("wait %lld %lld\n", nowNs(), 0);
    const int got = real(event, timeout);
    if (got == 1) {
        recordEvent(got, event);
    } else {
        record("empty %lld %lld\n", nowNs(), 0);
    }
    return got;
}

int SDL_PollEvent(void *event) {
    static int (*real)(void *);
    if (real == NULL) {
        FIND_NEXT(real, "SDL_PollEvent");
    }
    const int got = real(event);
    recordEvent(got, event);
    return got;
}
