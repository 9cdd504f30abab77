#include "hosts/sdl/sdl_host.h"

#include "coach/mode.h"
#include "hosts/posix/files.h"
#include "hosts/posix/signals.h"
#include "hosts/posix/terminal.h"
#include "hosts/sdl/keymap.h"
#include "hosts/sdl/session_bus.h"
#include "hosts/speechd/speaker.h"
#include "platform/ega_palette.h"
#include "speech/hear_again.h"
#include "state/wait.h"
#if JATSI_X11_ERRORS
#include "hosts/sdl/x11_errors.h"
#endif

#include <SDL.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace hosts::sdl {

namespace {

constexpr const char* WindowTitle = "Jatsi";

// The connection to the display lost, the window destroyed by another
// program, or another request refused by the X server: the status Xlib's own
// handlers end the process with.
constexpr int DisplayTroubleExitStatus = 1;

// How long the game waits for a lock at a time before it looks for a signal.
constexpr int LockWaitSliceMilliseconds = 50;

// The event that ends the game thread's wait for a signal, or for the bell's
// device to be closed, and whether SDL's event queue is open to take it. The
// mutex is held by the signal watcher while it pushes its wake event, and by
// the game thread while it opens or closes the queue.
std::mutex wakeMutex;
bool eventsOpen = false;
Uint32 wakeEventType = SDL_USEREVENT;

// The signal watcher's part: a wake event while SDL's event queue is open.
bool wakeGameThread() {
    const std::lock_guard lock(wakeMutex);
    if (!eventsOpen) {
        return false;
    }
    SDL_Event event{};
    event.type = wakeEventType;
    SDL_PushEvent(&event);
    return true;
}

} // namespace

bool wakeWaitingGame() {
    return wakeGameThread();
}

namespace {

// SDL's last error as "SDL: ...", or nothing when it has none worth showing:
// after some failures it holds bytes of a string already freed.
std::string sdlError() {
    const std::string_view error = SDL_GetError();
    if (error.empty() ||
        !std::all_of(error.begin(), error.end(), [](char c) { return c >= ' ' && c <= '~'; })) {
        return {};
    }
    return "SDL: " + std::string(error);
}

// When no real display can be opened, SDL falls back to drivers that show
// nothing and read no keys: the game would wait there for ever, unseen.
bool isInvisibleDriver(const char* driver) {
    constexpr std::array<std::string_view, 3> Invisible{"offscreen", "dummy", "evdev"};
    return driver == nullptr || std::find(Invisible.begin(), Invisible.end(),
                                          std::string_view(driver)) != Invisible.end();
}

// Ends the game for a display it can no longer use, with one line on
// standard error: "jatsi: " and what went wrong.
[[noreturn]] void endForDisplayTrouble(const std::string& what) {
    // Another thread waits until no save is under way.
    if (!posix::onGameThread()) {
        posix::waitUntilEndable();
    }
    posix::writeToStandardError("jatsi: " + what + "\n");
    posix::endAtOnce(DisplayTroubleExitStatus);
}

// "the display :0 " for a display with a name; "the display " otherwise.
std::string theDisplay(const char* displayName) {
    std::string text = "the display ";
    if (displayName != nullptr && *displayName != '\0') {
        text += displayName;
        text += ' ';
    }
    return text;
}

// Xlib found the connection to the X server gone, on this thread.
[[noreturn]] void endForLostDisplay(const char* displayName) {
    endForDisplayTrouble("the connection to " + theDisplay(displayName) + "was lost");
}

// The X server refused a request, on this thread: most likely one about the
// game's window after another program destroyed it.
[[noreturn]] void endForRefusedRequest(const char* displayName, bool windowGone,
                                       const char* description) {
    if (windowGone) {
        endForDisplayTrouble("the window on " + theDisplay(displayName) +
                             "was destroyed by another program");
    }
    endForDisplayTrouble(theDisplay(displayName) + "refused a request of the game (" +
                         std::string(description) + ")");
}

// Events the game never reads. SDL drops them before they reach the queue,
// so they do not wake a waiting game either. A touch screen's tap comes as
// the mouse press that SDL makes of it, so its own finger events would be
// the same press a second time.
constexpr std::array IgnoredEvents{
    SDL_KEYUP,      SDL_TEXTEDITING,  SDL_MOUSEMOTION,   SDL_MOUSEBUTTONUP,   SDL_MOUSEWHEEL,
    SDL_FINGERDOWN, SDL_FINGERUP,     SDL_FINGERMOTION,  SDL_DROPFILE,        SDL_DROPTEXT,
    SDL_DROPBEGIN,  SDL_DROPCOMPLETE, SDL_KEYMAPCHANGED, SDL_CLIPBOARDUPDATE,
};

} // namespace

SdlHost::SdlHost(bool withAdviceStrip) {
    if (withAdviceStrip) {
        adviceStrip = std::make_unique<StripCells>();
    }
    // Also ignores SIGPIPE: a report to a terminal or pipe that has gone away
    // must never end the game, least of all in the middle of a save.
    posix::takeSignals();
    posix::ignoreFileSizeSignal();
}

SdlHost::~SdlHost() {
    closeDisplay();
}

void SdlHost::speak(std::optional<int> rate) {
    if (speaker) {
        return;
    }
    speaker = std::make_unique<speechd::Speaker>(rate);
    narration = std::make_unique<speechd::Narration>(*speaker);
}

void SdlHost::reportSpeechTrouble() {
    if (speaker) {
        if (const std::optional<std::string> line = speaker->takeReport()) {
            reportProblem(*line);
        }
    }
}

void SdlHost::offerInput(const platform::InputOffer& offer) {
    inputOffer = offer;
    if (narration) {
        narration->waitBegins();
        // The strip's mode line by ear, once: after the first wait's
        // description and advice, the mode and the keys of the coach.
        if (!modeLineSaid && !modeNames.empty()) {
            modeLineSaid = true;
            narration->advisedLate(game::spokenLine(
                menuSpoken(MenuHeard::ModeLine, modeNames, currentMode, currentMode)));
        }
        reportSpeechTrouble();
    }
}

void SdlHost::describe(std::string_view utf8) {
    if (narration) {
        narration->described(utf8);
    }
}

bool SdlHost::openDisplay() {
    if (sdlStarted) {
        return true;
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window surface is then the window's own framebuffer (shared memory
    // with the X server) instead of one that SDL backs with an OpenGL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A game that waits for the player may let the screen saver start.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // A tap on a touch screen is a press of the primary button.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    // The click that brings the window to the front only does that, so that
    // coming back to the game never chooses a category by chance.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "0");
    posix::noteGameThread();
#if JATSI_X11_ERRORS
    takeErrorReports(endForRefusedRequest);
    takeLostConnections(endForLostDisplay);
#endif
    keepFromStartingASessionBus();
    // Video only: the joystick and sensor subsystems would make every event
    // wait poll instead of sleeping. Drivers that are tried and fail (Wayland
    // without a compositor, say) complain on standard error; the game does not.
    bool started = false;
    {
        const posix::QuietStandardError quiet;
        started = SDL_Init(SDL_INIT_VIDEO) == 0;
    }
    if (!started) {
        displayProblem = sdlError();
        SDL_Quit();
        return false;
    }
    if (const char* driver = SDL_GetCurrentVideoDriver(); isInvisibleDriver(driver)) {
        // What made the real drivers fail is lost by then.
        displayProblem = "SDL found no display to use and fell back to its " +
                         std::string(driver != nullptr ? driver : "null") + " driver";
        SDL_Quit();
        return false;
    }
    sdlStarted = true;

    // The largest whole multiple of the picture (640 x 480) that fits the
    // desktop; with the coach, the same multiple and the strip beside or
    // below it where the desktop has room for one.
    int width = platform::FramebufferWidth;
    int height = platform::FramebufferHeight;
    int leastWidth = width;
    int leastHeight = height;
    SDL_Rect usable{};
    const bool measured = SDL_GetDisplayUsableBounds(0, &usable) == 0;
    if (adviceStrip != nullptr) {
        // A desktop of unknown size gets the strip below the picture.
        const AdviceLayout layout = layoutWithAdvice(
            measured ? usable.w : width, measured ? usable.h : height + AdviceStripHeight);
        width = layout.width;
        height = layout.height;
        // The least window with room for the strip on the same side.
        if (layout.side == AdviceSide::Beside) {
            leastWidth += (LeastAdviceColumns + 2) * 8;
        } else {
            leastHeight += AdviceStripHeight;
        }
    } else if (measured) {
        const int scale = layoutPicture(usable.w, usable.h).scale;
        width *= scale;
        height *= scale;
    }
    window = SDL_CreateWindow(WindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                              height, SDL_WINDOW_RESIZABLE);
    // The game draws into the window surface itself; without one there is
    // no picture to show.
    if (window == nullptr || SDL_GetWindowSurface(window) == nullptr) {
        displayProblem = sdlError();
        closeDisplay();
        return false;
    }
    SDL_SetWindowMinimumSize(window, leastWidth, leastHeight);
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);

    for (const SDL_EventType type : IgnoredEvents) {
        SDL_EventState(type, SDL_IGNORE);
    }
    SDL_StartTextInput();
    {
        const std::lock_guard lock(wakeMutex);
        const Uint32 registered = SDL_RegisterEvents(1);
        wakeEventType = registered != static_cast<Uint32>(-1) ? registered : Uint32{SDL_USEREVENT};
        eventsOpen = true;
    }

    shownFrame = std::make_unique<platform::Framebuffer>();
    shownAllBlack = true;
    // The window's first events (shown, exposed) mostly come in with its
    // mapping: the whole paint below answers those that are here already.
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1) {
        handleEvent(event);
    }
    repaintWanted = false;
    if (!repaintWindow()) {
        displayProblem = sdlError();
        closeDisplay();
        return false;
    }
    posix::startSignalWatcher(wakeGameThread);
    return true;
}

void SdlHost::closeDisplay() {
    const posix::EndableCall endable;
    if (!sdlStarted) {
        return;
    }
    bell.close();
    {
        const std::lock_guard lock(wakeMutex);
        eventsOpen = false;
    }
    // The window surface goes with its window.
    if (window != nullptr) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    SDL_Quit();
    sdlStarted = false;
    shownFrame.reset();
    paintedSurface = nullptr;
    repaintWanted = false;
}

std::optional<platform::Keystroke> SdlHost::nextKeystroke() {
    const posix::EndableCall endable;
    endIfSignalled();
    if (narration) {
        narration->inputPolled();
        reportSpeechTrouble();
    }
    if (sdlStarted) {
        drainEvents();
    }
    return keystrokes.take();
}

void SdlHost::waitForEvent() {
    const posix::EndableCall endable;
    endIfSignalled();
    if (narration) {
        narration->inputPolled();
        reportSpeechTrouble();
    }
    if (!sdlStarted || !keystrokes.empty()) {
        return;
    }
    SDL_Event event;
    if (waitForNextEvent(event)) {
        handleEvent(event);
    }
    drainEvents();
}

void SdlHost::waitForKeyPress() {
    const posix::EndableCall endable;
    endIfSignalled();
    if (narration) {
        narration->inputPolled();
        reportSpeechTrouble();
    }
    if (!sdlStarted) {
        return;
    }
    // Presses already waiting were made before the wait began: their
    // keystrokes are queued, but they do not end the wait.
    drainEvents();
    SDL_Event event;
    while (waitForNextEvent(event)) {
        if (handleEvent(event) == EventKind::KeyPress) {
            break;
        }
        repaintIfWanted();
    }
    drainEvents();
}

void SdlHost::drainEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1) {
        handleEvent(event);
    }
    // A burst of size changes (a window dragged larger) is painted once.
    repaintIfWanted();
}

bool SdlHost::waitForNextEvent(SDL_Event& event) {
    for (;;) {
        const std::optional<int> bellDue = bell.settle();
        if (!bellDue) {
            return SDL_WaitEvent(&event) == 1;
        }
        if (SDL_WaitEventTimeout(&event, *bellDue) == 1) {
            return true;
        }
    }
}

void SdlHost::queueKeystroke(platform::Keystroke keystroke) {
    if (!keystrokes.push(keystroke)) {
        soundBell();
    }
}

SdlHost::EventKind SdlHost::handleEvent(const SDL_Event& event) {
    EventKind kind = EventKind::Other;
    if (event.type == wakeEventType && wokenHook) {
        // What the hook advises is for the wait under way, begun already.
        adviceIsLate = true;
        wokenHook();
        adviceIsLate = false;
    }
    switch (event.type) {
    case SDL_QUIT:
        SdlHost::exitProcess(0);
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            SdlHost::exitProcess(0);
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            windowWidth = event.window.data1;
            windowHeight = event.window.data2;
            repaintWanted = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            repaintWanted = true;
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN: {
        // A held key repeats like a PC keyboard's: each repeat is queued like
        // a press, but only a real press ends a wait for a key press.
        const bool repeat = event.key.repeat != 0;
        const hosts::KeyTranslation translation =
            translateKeyDown(event.key.keysym.sym, event.key.keysym.mod);
        if (translation.action == hosts::KeyAction::ToggleFullscreen) {
            if (!repeat) {
                toggleFullscreen();
            }
            break;
        }
        // Like the full-screen key, a key to hear again and the keys of
        // the coach's mode menu are the host's own: they end no wait for a
        // key press.
        if (modeMenuKey(event.key) || heardAgain(event.key, translation)) {
            break;
        }
        if (translation.action == hosts::KeyAction::Deliver) {
            queueKeystroke(translation.keystroke);
        }
        if (!repeat) {
            kind = EventKind::KeyPress;
        }
        break;
    }
    case SDL_TEXTINPUT: {
        // While the mode menu is open, what is typed is the menu's.
        if (menuSelected) {
            break;
        }
        const TranslatedText translated = translateText(event.text.text);
        for (const platform::Keystroke keystroke : translated.keystrokes) {
            if (askedForAdvice && coach::asksForAdvice(keystroke) &&
                (inputOffer.kind == platform::WaitKind::Holds ||
                 inputOffer.kind == platform::WaitKind::Category) &&
                askedForAdvice()) {
                continue;
            }
            queueKeystroke(keystroke);
        }
        // The name entry rings for a character it cannot take, as for any
        // other key it does not know; the other waits ignore it unheard.
        if (translated.dropped && inputOffer.kind == platform::WaitKind::Line) {
            bell.ring(wakeEventType);
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN: {
        // The primary button only (a tap comes as one): a right or middle
        // click doing what a left one does would surprise. A press stands
        // for the key of the place it hit in the picture, laid out as for
        // the window's size when the press came, which the paint may not
        // have caught up with yet.
        if (event.button.button != SDL_BUTTON_LEFT ||
            modeMenuClick(event.button.x, event.button.y)) {
            break;
        }
        const PicturePoint point =
            picturePoint(gameLayout(windowWidth, windowHeight), event.button.x, event.button.y);
        const platform::PointerPress press = platform::pointerPress(inputOffer, point.x, point.y);
        if (press.keystroke) {
            queueKeystroke(*press.keystroke);
        }
        if (press.isKeyPress) {
            kind = EventKind::KeyPress;
        }
        break;
    }
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        repaintWanted = true;
        break;
    default:
        break;
    }
    endIfSignalled();
    return kind;
}

bool SdlHost::isPaintedSurface(const SDL_Surface* surface) const {
    return surface != nullptr && surface == paintedSurface && surface->w == paintedWidth &&
           surface->h == paintedHeight && surface->format->format == paintedFormat;
}

void SdlHost::present(const platform::Framebuffer& pixels) {
    const posix::EndableCall endable;
    endIfSignalled();
    if (window == nullptr) {
        return;
    }
    SDL_Surface* const surface = SDL_GetWindowSurface(window);
    if (!isPaintedSurface(surface) || repaintWanted) {
        *shownFrame = pixels;
        shownAllBlack = false;
        repaintWanted = !repaintWindow();
        return;
    }
    const FrameChanges changes = findChanges(*shownFrame, pixels);
    if (changes.count == 0) {
        return;
    }
    *shownFrame = pixels;
    shownAllBlack = false;
    const PictureLayout layout = gameLayout(surface->w, surface->h);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        repaintWanted = true;
        return;
    }
    const WindowPixels into{static_cast<std::uint8_t*>(surface->pixels), surface->pitch, surface->w,
                            surface->h, surface->format->BytesPerPixel};
    std::array<SDL_Rect, MaxChangedBands> sent{};
    int count = 0;
    for (int band = 0; band < changes.count; ++band) {
        const PixelRect& part = changes.bands[static_cast<std::size_t>(band)];
        scalePart(*shownFrame, part, layout, surfaceColours, into);
        const PixelRect shown = windowRect(layout, part, surface->w, surface->h);
        if (!shown.empty()) {
            sent[static_cast<std::size_t>(count++)] = {shown.x, shown.y, shown.width, shown.height};
        }
    }
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    if (count > 0 && SDL_UpdateWindowSurfaceRects(window, sent.data(), count) != 0) {
        repaintWanted = true;
    }
}

bool SdlHost::repaintWindow() {
    if (window == nullptr || shownFrame == nullptr) {
        return false;
    }
    SDL_Surface* const surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) {
        return false;
    }
    // The colours in this surface's own format, once for each surface.
    if (!isPaintedSurface(surface)) {
        for (std::size_t colour = 0; colour < platform::EgaColours.size(); ++colour) {
            const std::uint32_t argb = platform::EgaColours[colour];
            surfaceColours[colour] =
                SDL_MapRGB(surface->format, static_cast<Uint8>(argb >> 16U),
                           static_cast<Uint8>(argb >> 8U), static_cast<Uint8>(argb));
        }
        paintedSurface = surface;
        paintedWidth = surface->w;
        paintedHeight = surface->h;
        paintedFormat = surface->format->format;
    }
    // Black everywhere first: the borders around the scaled picture, and
    // all of a frame that is still black from the start.
    if (SDL_FillRect(surface, nullptr, surfaceColours[0]) != 0) {
        return false;
    }
    if (shownAllBlack && adviceStrip == nullptr) {
        return SDL_UpdateWindowSurface(window) == 0;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        return false;
    }
    const PictureLayout layout = gameLayout(surface->w, surface->h);
    if (!shownAllBlack) {
        scalePart(*shownFrame, {0, 0, platform::FramebufferWidth, platform::FramebufferHeight},
                  layout, surfaceColours,
                  {static_cast<std::uint8_t*>(surface->pixels), surface->pitch, surface->w,
                   surface->h, surface->format->BytesPerPixel});
    }
    if (adviceStrip != nullptr) {
        paintStrip(surface, layoutWithAdvice(surface->w, surface->h));
    }
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    return SDL_UpdateWindowSurface(window) == 0;
}

PictureLayout SdlHost::gameLayout(int width, int height) const {
    return adviceStrip != nullptr ? layoutWithAdvice(width, height).game
                                  : layoutPicture(width, height);
}

PixelRect SdlHost::paintStrip(SDL_Surface* surface, const AdviceLayout& layout) {
    if (adviceStrip->width != layout.stripWidth || adviceStrip->height != layout.stripHeight) {
        *adviceStrip = stripCells(stripShown, layout.stripWidth, layout.stripHeight);
    }
    const PixelRect whole{0, 0, adviceStrip->width, adviceStrip->height};
    scaleStrip(*adviceStrip, layout.strip, surfaceColours,
               {static_cast<std::uint8_t*>(surface->pixels), surface->pitch, surface->w, surface->h,
                surface->format->BytesPerPixel});
    return windowRect(layout.strip, whole, surface->w, surface->h);
}

bool SdlHost::heardAgain(const SDL_KeyboardEvent& key, const hosts::KeyTranslation& translation) {
    if (!narration || heardGame == nullptr || translation.action != hosts::KeyAction::Deliver ||
        (key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) {
        return false;
    }
    const std::optional<speech::HearAgain> what =
        speech::hearAgainOf(translation.keystroke, heardGame->adviser != nullptr);
    if (!what) {
        return false;
    }
    // A held key says it once.
    if (key.repeat == 0) {
        narration->heardAgain(speech::hearAgainText(*heardGame, *what));
    }
    return true;
}

void SdlHost::advise(const platform::Advice& advice) {
    if (narration) {
        // A voice reads a line break as the end of its text: the one line.
        if (adviceIsLate) {
            narration->advisedLate(advice.spoken);
        } else {
            narration->advised(advice.spoken);
        }
    }
    showInStrip(advice);
}

void SdlHost::adviseAsked(const platform::Advice& advice) {
    if (narration) {
        narration->heardAgain(advice.spoken);
    }
    showInStrip(advice);
}

void SdlHost::mirror(const platform::ScreenMirror& screen) {
    if (adviceStrip == nullptr) {
        return;
    }
    mirroredDice.reset();
    if (screen.kind == platform::WaitKind::Holds && screen.dice.size() == 5) {
        StripDice dice;
        for (std::size_t p = 0; p < screen.dice.size(); ++p) {
            dice.values[p] = screen.dice[p].value;
            if (screen.dice[p].held) {
                dice.held = static_cast<std::uint8_t>(dice.held | 1U << p);
            }
        }
        mirroredDice = dice;
    }
    refreshStrip();
}

void SdlHost::showInStrip(const platform::Advice& advice) {
    if (adviceStrip == nullptr) {
        return;
    }
    adviceText = advice.text;
    adviceKeys.assign(advice.keys.begin(), advice.keys.end());
    adviceDice = mirroredDice;
    if (adviceDice) {
        adviceDice->advised = advisedHolds(adviceKeys, adviceDice->held);
    }
    refreshStrip();
}

StripContent SdlHost::stripContent() const {
    StripContent content;
    content.advice = adviceText;
    // Only while the dice are those the advice was told for, and only for
    // advice that says what to hold.
    if (!adviceKeys.empty() && adviceDice && mirroredDice &&
        mirroredDice->values == adviceDice->values) {
        content.dice = *mirroredDice;
        content.dice->advised = adviceDice->advised;
    }
    if (!modeNames.empty()) {
        content.modeLine =
            "Opas: " + modeNames[static_cast<std::size_t>(currentMode)] + " (F10: vaihda)";
    }
    if (menuSelected) {
        content.menu = StripMenu{modeNames, *menuSelected};
    }
    return content;
}

void SdlHost::offerCoachModes(std::vector<std::string> names, int current,
                              std::function<void(int)> choose) {
    if (adviceStrip == nullptr || names.empty()) {
        return;
    }
    modeNames = std::move(names);
    currentMode = std::clamp(current, 0, static_cast<int>(modeNames.size()) - 1);
    modeChosen = std::move(choose);
    refreshStrip();
}

bool SdlHost::modeMenuKey(const SDL_KeyboardEvent& key) {
    if (modeNames.empty()) {
        return false;
    }
    const SDL_Keycode sym = key.keysym.sym;
    const bool plain = (key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0;
    if (!menuSelected) {
        if (sym != SDLK_F10 || !plain) {
            return false;
        }
        if (key.repeat == 0) {
            menuSelected = currentMode;
            refreshStrip();
            sayMenu(MenuHeard::Opened);
        }
        return true;
    }
    const int last = static_cast<int>(modeNames.size()) - 1;
    // A move says the mode under the cursor, at either end again.
    switch (sym) {
    case SDLK_UP:
    case SDLK_KP_8:
        menuSelected = std::max(0, *menuSelected - 1);
        sayMenu(MenuHeard::Moved);
        break;
    case SDLK_DOWN:
    case SDLK_KP_2:
        menuSelected = std::min(last, *menuSelected + 1);
        sayMenu(MenuHeard::Moved);
        break;
    case SDLK_HOME:
        menuSelected = 0;
        sayMenu(MenuHeard::Moved);
        break;
    case SDLK_END:
        menuSelected = last;
        sayMenu(MenuHeard::Moved);
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        // Alt+Enter is the window's, menu or not.
        if (!plain) {
            return false;
        }
        if (key.repeat == 0) {
            chooseMode(*menuSelected);
        }
        return true;
    case SDLK_ESCAPE:
    case SDLK_F10:
        if (key.repeat == 0) {
            menuSelected.reset();
            sayMenu(MenuHeard::Closed);
        }
        break;
    default:
        // Every other key is the menu's while it is open, and does nothing.
        break;
    }
    refreshStrip();
    return true;
}

bool SdlHost::modeMenuClick(int windowX, int windowY) {
    if (modeNames.empty()) {
        return false;
    }
    const AdviceLayout layout = layoutWithAdvice(windowWidth, windowHeight);
    const int scale = std::max(1, layout.strip.scale);
    const int x = windowX - layout.strip.left;
    const int y = windowY - layout.strip.top;
    if (x < 0 || y < 0 || x / scale >= layout.stripWidth || y / scale >= layout.stripHeight) {
        return false;
    }
    const StripSpot spot =
        stripSpot(stripContent(), layout.stripWidth, layout.stripHeight, x / scale, y / scale);
    switch (spot.kind) {
    case StripSpot::Kind::ModeLine:
        if (menuSelected) {
            menuSelected.reset();
        } else {
            menuSelected = currentMode;
        }
        refreshStrip();
        sayMenu(menuSelected ? MenuHeard::Opened : MenuHeard::Closed);
        return true;
    case StripSpot::Kind::MenuItem:
        chooseMode(spot.item);
        return true;
    case StripSpot::Kind::Nothing:
        break;
    }
    // Anywhere else in the strip while the menu is open: the menu's.
    return menuSelected.has_value();
}

void SdlHost::chooseMode(int index) {
    menuSelected.reset();
    if (index >= 0 && index < static_cast<int>(modeNames.size())) {
        currentMode = index;
        if (modeChosen) {
            modeChosen(index);
        }
        sayMenu(MenuHeard::Chosen);
    }
    refreshStrip();
}

void SdlHost::sayMenu(MenuHeard what) {
    if (!narration || modeNames.empty()) {
        return;
    }
    // The player's own keys: said at once, in place of what is being said.
    narration->heardAgain(game::spokenLine(
        menuSpoken(what, modeNames, currentMode, menuSelected.value_or(currentMode))));
}

void SdlHost::refreshStrip() {
    const posix::EndableCall endable;
    endIfSignalled();
    if (adviceStrip == nullptr) {
        return;
    }
    StripContent content = stripContent();
    if (content == stripShown) {
        return;
    }
    stripShown = std::move(content);
    // Drawn anew at the next paint, at the size the window then has.
    adviceStrip->width = 0;
    if (window == nullptr) {
        return;
    }
    // Into the window at once where it shows the frame as painted; a
    // window that must be painted anew gets the strip with the rest.
    SDL_Surface* const surface = SDL_GetWindowSurface(window);
    if (!isPaintedSurface(surface) || repaintWanted) {
        repaintWanted = !repaintWindow();
        return;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        repaintWanted = true;
        return;
    }
    const PixelRect shown = paintStrip(surface, layoutWithAdvice(surface->w, surface->h));
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    if (shown.empty()) {
        return;
    }
    const SDL_Rect sent{shown.x, shown.y, shown.width, shown.height};
    if (SDL_UpdateWindowSurfaceRects(window, &sent, 1) != 0) {
        repaintWanted = true;
    }
}

void SdlHost::repaintIfWanted() {
    if (repaintWanted) {
        repaintWanted = !repaintWindow();
    }
}

void SdlHost::toggleFullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    repaintWanted = true;
}

void SdlHost::soundBell() {
    const posix::EndableCall endable;
    endIfSignalled();
    if (sdlStarted) {
        bell.ring(wakeEventType);
    }
}

float SdlHost::secondsSinceMidnight() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    const long hundredths = ((local.tm_hour * 60L + local.tm_min) * 60L + local.tm_sec) * 100L +
                            now.tv_nsec / 10'000'000L;
    return static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

void SdlHost::reportWithoutDisplay(std::string_view report, std::string_view keyPrompt) {
    const posix::EndableCall endable;
    const auto addLine = [](std::string& text, std::string_view line) {
        text += line;
        if (!text.empty() && text.back() != '\n') {
            text += '\n';
        }
    };
    // A key is awaited only on a terminal where this job may read one; a
    // game started otherwise asks for none.
    const bool keyAwaited = posix::keyCanBeTyped();
    std::string text;
    addLine(text, report);
    if (keyAwaited) {
        addLine(text, keyPrompt);
    }
    // Below the report, why there is no display.
    const char* display = std::getenv("DISPLAY");
    text += "jatsi: no window could be opened";
    text += display != nullptr && *display != '\0' ? " on the display " + std::string(display)
                                                   : std::string(": DISPLAY is not set");
    if (!displayProblem.empty()) {
        text += " (" + displayProblem + ")";
    }
    text += '\n';
    posix::writeToStandardError(text);
    if (keyAwaited) {
        posix::waitForTerminalKey();
    }
}

void SdlHost::reportProblem(std::string_view line) {
    posix::writeToStandardError("jatsi: " + std::string(line) + "\n");
}

platform::FileError SdlHost::WindowFiles::lockFile(int handle) {
    // A signal may end the game during this wait, however long another game
    // holds the lock: the lock comes before the list is read and written
    // again, so none of this save has been written yet. The wait goes in
    // slices, so that the game ends soon after the signal, as it does in
    // its other waits; should it not, the watcher may end it meanwhile.
    const posix::EndableCall endable;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(lockWaitMilliseconds);
    for (;;) {
        owner.endIfSignalled();
        const platform::FileError error = posix::lockWithin(handle, LockWaitSliceMilliseconds);
        if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            return error;
        }
    }
}

void SdlHost::exitProcess(int status) {
    const posix::EndableCall endable;
    closeDisplay();
    // What is left to say goes to the speech service before the end.
    if (narration) {
        narration->ending();
    }
    reportSpeechTrouble();
    narration.reset();
    speaker.reset();
    std::exit(status);
}

void SdlHost::endIfSignalled() {
    if (const int signal = posix::pendingSignal(); signal != 0) {
        closeDisplay();
        posix::endForSignal(signal);
    }
}

} // namespace hosts::sdl
