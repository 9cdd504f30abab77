/* The least a program of the game's kind can do: the same window on the same
 * SDL software path as the game's host (title "Jatsi", 640 x 480 at the
 * largest whole multiple that fits the desktop, resizable, drawn into the
 * window surface, the window's own framebuffer), one black fill sent with
 * SDL_UpdateWindowSurface, and then nothing but SDL_WaitEvent until the
 * window is closed or a key is pressed. Its start-up time, memory and idle
 * CPU are the floor the game is measured against. Like the game, it keeps
 * libdbus from starting a session bus for SDL's input method question. */
#define _POSIX_C_SOURCE 200809L
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { Width = 640, Height = 480 };

/* A size change makes SDL replace the surface, so it is fetched each time. */
static int showBlack(SDL_Window *window) {
    SDL_Surface *surface = SDL_GetWindowSurface(window);
    if (surface == NULL || SDL_FillRect(surface, NULL, SDL_MapRGB(surface->format, 0, 0, 0)) != 0) {
        return -1;
    }
    return SDL_UpdateWindowSurface(window);
}

/* The game's session bus rule (hosts/sdl/session_bus.cpp): where no bus is
 * announced in DBUS_SESSION_BUS_ADDRESS (not empty) and the user's own socket
 * $XDG_RUNTIME_DIR/bus is not there, libdbus is told that there is none, so
 * that it starts no bus (dbus-launch --autolaunch) that outlives the program. */
static void keepFromStartingASessionBus(void) {
    const char *address = getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != NULL && *address != '\0') {
        return;
    }
    const char *runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime != NULL && *runtime != '\0') {
        static const char Bus[] = "/bus";
        const size_t length = strlen(runtime);
        char *path = malloc(length + sizeof Bus);
        if (path != NULL) {
            memcpy(path, runtime, length);
            memcpy(path + length, Bus, sizeof Bus);
            struct stat status;
            const int found = stat(path, &status) == 0 && S_ISSOCK(status.st_mode) &&
                              status.st_uid == getuid();
            free(path);
            if (found) {
                return;
            }
        }
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

int main(int argc, char **argv) {
    (void)argc;
    (void)argv;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    keepFromStartingASessionBus();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    int scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        const int across = usable.w / Width;
        const int down = usable.h / Height;
        scale = across < down ? across : down;
        if (scale < 1) {
            scale = 1;
        }
    }
    SDL_Window *window = SDL_CreateWindow("Jatsi", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          Width * scale, Height * scale, SDL_WINDOW_RESIZABLE);
    if (window == NULL || SDL_GetWindowSurface(window) == NULL) {
        fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_SetWindowMinimumSize(window, Width, Height);
    if (showBlack(window) != 0) {
        fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }

    SDL_Event event;
    int open = 1;
    while (open && SDL_WaitEvent(&event) == 1) {
        switch (event.type) {
        case SDL_QUIT:
        case SDL_KEYDOWN:
            open = 0;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                open = 0;
            } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                       event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                showBlack(window);
            }
            break;
        default:
            break;
        }
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
