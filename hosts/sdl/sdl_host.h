// The host that runs the game in a window: SDL2 for the picture, the keyboard,
// the event wait and the bell; POSIX for the clock, signals, the terminal and
// the top-ten file; with --speak, speech-dispatcher for the game's words.
//
// Besides the game's own exit statuses, the host ends the process with
//   128 + the signal  for SIGINT, SIGTERM and SIGHUP, never in the middle of a
//                     save (the display is given back first);
//   1                 when the connection to the X server is lost, saying so in
//                     one line on standard error; the list is left as it is.
//
// With the coach's strip the window shows the game's 640 x 480 unchanged,
// and beside or below it the rows of the coach's advice.
#pragma once

#include "hosts/key_queue.h"
#include "hosts/key_translation.h"
#include "hosts/posix/files.h"
#include "hosts/sdl/advice_strip.h"
#include "hosts/sdl/bell.h"
#include "hosts/sdl/window_picture.h"
#include "hosts/speechd/voice.h"
#include "platform/host.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Window;
struct SDL_Surface;
struct SDL_KeyboardEvent;
union SDL_Event;

namespace hosts::speechd {
class Speaker;
}

namespace game {
struct Game;
}

namespace hosts::sdl {

// From any thread: wakes the game thread's wait for events, and true; false
// while the window's events are not open (before the window opens, or once
// it closed), when there is no wait to wake.
bool wakeWaitingGame();

class SdlHost : public platform::Console, public platform::Outputs, public platform::Process {
public:
    // Takes over SIGINT, SIGTERM and SIGHUP (unless they were ignored when the
    // program started): build the host before anything else starts a thread.
    // Until the window is open, any of them ends the program at once.
    // With adviceStrip the window has the coach's strip beside or below the game;
    // without it the window is the game's picture alone.
    explicit SdlHost(bool adviceStrip = false);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // From now on, says the game's descriptions and the coach's advice
    // aloud through the player's speech service (--speak); without this
    // call the host reaches for no speech service at all. Call it after
    // the host is built: the speaker has a thread of its own. With a rate
    // (-100 to 100), the speech goes at that rate.
    void speak(std::optional<int> rate = std::nullopt);
    // With --speak, the keys to hear again (speech/hear_again.h) read the
    // game's texts from this game, and never reach it; without --speak
    // they are the game's keys as before.
    void hearAgainFrom(const game::Game& heard) { heardGame = &heard; }
    // Called on the game thread for each wake that reaches the window's
    // events (wakeWaitingGame's, the signal watcher's, the bell's): each
    // call asks whether what the hook waits for has come.
    void whenWoken(std::function<void()> hook) { wokenHook = std::move(hook); }

    // With the coach: H at a hold choice or the category menu calls ask,
    // which says whether it took the key (the coach in its Ask mode); a key
    // taken never reaches the game (whose key there H is not), any other
    // is typed as before, as is H at any other wait. Without this call H is
    // always the game's.
    void askFor(std::function<bool()> ask) { askedForAdvice = std::move(ask); }
    // With the strip: its foot shows the coach's mode ("Opas: Aina (F10:
    // vaihda)") from names, the one at current, and F10 or a click on that
    // line opens a small menu of them in the strip, chosen with the arrow
    // keys and Enter or a click, closed with Escape or F10 again; choose
    // then gets the index of the mode chosen. While the menu is open no key
    // reaches the game, and F10 never does. Without this call F10 is the
    // game's, as without the coach.
    void offerCoachModes(std::vector<std::string> names, int current,
                         std::function<void(int)> choose);
    // Shows the advice the player asked for, and says it at once with
    // --speak: the wait it belongs to has begun already.
    void adviseAsked(const platform::Advice& advice);

    // The game's view of this host: these three parts and its files.
    operator platform::Host() { return {*this, *this, *this, files}; }

    // The display and the input.
    bool openDisplay() override;
    void closeDisplay() override;
    std::optional<platform::Keystroke> nextKeystroke() override;
    void waitForEvent() override;
    void waitForKeyPress() override;
    void offerInput(const platform::InputOffer& offer) override;
    void present(const platform::Framebuffer& pixels) override;
    // Starts the beep and returns at once; a beep that comes while one sounds
    // merges into it.
    void soundBell() override;

    // What the game tells the player besides the picture.
    void describe(std::string_view utf8) override;
    // Shows the advice in the strip, and says it with --speak.
    void advise(const platform::Advice& advice) override;
    // With the strip, the dice and holds it marks.
    void mirror(const platform::ScreenMirror& screen) override;

    // The process.
    float secondsSinceMidnight() override;
    void reportWithoutDisplay(std::string_view report, std::string_view keyPrompt) override;
    void reportProblem(std::string_view line) override;
    [[noreturn]] void exitProcess(int status) override;

private:
    // The top-ten file over POSIX, whose lock is waited for in slices so
    // that a signal ends the game during the wait as it does in the others.
    class WindowFiles : public posix::Files {
    public:
        explicit WindowFiles(SdlHost& windowHost) : owner(windowHost) {}
        platform::FileError lockFile(int handle) override;

    private:
        SdlHost& owner;
    };

    std::function<void()> wokenHook;
    // While the woken hook runs: advice it gives is for a wait begun already.
    bool adviceIsLate = false;

    enum class EventKind { Other, KeyPress };

    // Queues what the event typed and reacts to the window's own events;
    // a closed window or a pending signal ends the process from here.
    EventKind handleEvent(const SDL_Event& event);
    // A keystroke for the queue; one that finds it full is dropped with a beep.
    void queueKeystroke(platform::Keystroke keystroke);
    // Handles every event already waiting, without blocking.
    void drainEvents();
    // Blocks for the next event. While the bell sounds the wait also ends
    // when its device is due to be closed, and closes it.
    bool waitForNextEvent(SDL_Event& event);
    // Paints the whole window surface, black borders and the whole scaled
    // frame, and sends all of it; false when the window has no surface.
    bool repaintWindow();
    // Whether surface is the one the frame was last painted into, as it was.
    bool isPaintedSurface(const SDL_Surface* surface) const;
    void repaintIfWanted();
    void toggleFullscreen();
    // Where the game's picture sits in a window of this size, the strip
    // beside or below it when there is one.
    PictureLayout gameLayout(int width, int height) const;
    // Paints the strip into the surface where the layout puts it, drawn
    // anew at the layout's size; the window pixels it took.
    PixelRect paintStrip(SDL_Surface* surface, const AdviceLayout& layout);
    void endIfSignalled();
    // Says what a key to hear again asks for, with --speak; false for any
    // other key, and for every key without --speak.
    bool heardAgain(const SDL_KeyboardEvent& key, const hosts::KeyTranslation& translation);
    // Shows the advice's text in the strip, and marks the dice its keys
    // would hold, painting it at once.
    void showInStrip(const platform::Advice& advice);
    // Paints the strip at once with what it shows now, if that changed.
    void refreshStrip();
    // What the strip shows now, from the advice, the mirror and the menu.
    StripContent stripContent() const;
    // The mode menu's keys while it is open, and F10; true for a key the
    // menu took, which then reaches nothing else.
    bool modeMenuKey(const SDL_KeyboardEvent& key);
    // A press of the primary button in the strip, in window pixels: true
    // when it fell on the mode line or the menu, which took it.
    bool modeMenuClick(int windowX, int windowY);
    void chooseMode(int index);
    // With --speak, says what the mode menu does now (menuSpoken).
    void sayMenu(MenuHeard what);
    // Passes on, once, why the speaker fell silent.
    void reportSpeechTrouble();

    bool sdlStarted = false;
    SDL_Window* window = nullptr;
    // Why the display could not be opened, in SDL's words or ours.
    std::string displayProblem;
    // The frame the window shows, as colour indices: a present sends only
    // what differs from it, and a repaint shows it again. All black (index 0)
    // until the first present, like the window at open.
    std::unique_ptr<platform::Framebuffer> shownFrame;
    // True until a present changes the frame: it is then all black, and the
    // fill of the borders paints all of it.
    bool shownAllBlack = false;
    // The window surface the frame was last painted into, as it was then. SDL
    // makes a new one after a size change, perhaps at the same address, so
    // its size and format count as well as the pointer.
    SDL_Surface* paintedSurface = nullptr;
    int paintedWidth = 0;
    int paintedHeight = 0;
    std::uint32_t paintedFormat = 0;
    WindowColours surfaceColours{};
    // Set by an expose, a size change or a full-screen switch: the next
    // chance repaints the whole window.
    bool repaintWanted = false;
    hosts::KeyQueue keystrokes;
    // What a click means at the game's present wait.
    platform::InputOffer inputOffer;
    // The window's size in the coordinates of its mouse events, as the
    // events handled so far give it.
    int windowWidth = 0;
    int windowHeight = 0;
    Bell bell;
    // What is said, with --speak only.
    std::unique_ptr<speechd::Speaker> speaker;
    std::unique_ptr<speechd::Narration> narration;
    // The game whose texts the keys to hear again read; not owned.
    const game::Game* heardGame = nullptr;
    // The coach's strip as its cells, at the size it was last painted, and
    // the advice it shows; null without the strip.
    std::unique_ptr<StripCells> adviceStrip;
    // What the strip was last drawn with.
    StripContent stripShown;
    // The advice told last, its keys, and the dice as they were when it
    // was told: its marks stand while the dice are those.
    std::string adviceText;
    std::vector<platform::Keystroke> adviceKeys;
    std::optional<StripDice> adviceDice;
    // The dice as the last mirror showed them, at a hold choice only.
    std::optional<StripDice> mirroredDice;
    std::function<bool()> askedForAdvice;
    // The coach's modes, the one in force, the menu when open, and where a
    // choice goes; no names, no menu.
    std::vector<std::string> modeNames;
    int currentMode = 0;
    std::optional<int> menuSelected;
    std::function<void(int)> modeChosen;
    // Whether a voice has heard the mode line and the coach's keys.
    bool modeLineSaid = false;
    WindowFiles files{*this};
};

} // namespace hosts::sdl
