/* Starts a program under measurement: appends "exec <time>" (CLOCK_MONOTONIC,
 * nanoseconds) to the probe's log and replaces itself with the program, the
 * probe preloaded. The time is taken just before execv, so what follows it
 * (loading the program and its libraries, opening the window) counts.
 *
 *   launch PROBE.so LOG PROGRAM [ARGUMENT...]
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char **argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: %s PROBE.so LOG PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    if (setenv("LD_PRELOAD", argv[1], 1) != 0 || setenv("BENCH_PROBE_LOG", argv[2], 1) != 0) {
        perror("setenv");
        return 1;
    }
    const int log = open(argv[2], O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (log < 0) {
        fprintf(stderr, "%s: %s: %s\n", argv[0], argv[2], strerror(errno));
        return 1;
    }
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[64];
    const int length = snprintf(line, sizeof line, "exec %lld 0\n",
                                (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    if (write(log, line, (size_t)length) != length) {
        perror("write");
        return 1;
    }
    close(log);
    execv(argv[3], argv + 3);
    fprintf(stderr, "%s: %s: %s\n", argv[0], argv[3], strerror(errno));
    return 127;
}
