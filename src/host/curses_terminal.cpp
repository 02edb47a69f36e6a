/*
 * Shows the program's virtual screen through ncurses and turns the terminal's bytes into key
 * codes. Signal handlers mostly just set flags and write to a wake pipe; checkSignals, run from
 * present, presentSoon and poll, turns those flags into a TerminalSignal exception or a resize.
 * poll drives input: it draws a changed screen, hands out decoded keys, then sleeps until input, a
 * signal or a deadline. shown_ and shownGeneration_ record what was last drawn, so draw can skip
 * unchanged rows, and an empty shownGeneration_ forces a full redraw.
 */
#include "host/curses_terminal.hpp"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.hpp"

namespace talverine::platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

// A lone ESC counts as the Esc key when nothing follows it this soon.
constexpr std::chrono::milliseconds kEscDelay{80};
// presentSoon shows the screen at most this often.
constexpr std::chrono::milliseconds kPresentInterval{40};

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// What the signal handler may touch. A handler cannot reach an object, so
// these few values live here, written only while no handler is installed
// or as single sig_atomic_t stores.
volatile std::sig_atomic_t gEndingSignal = 0;
// Set by the handler and cleared by checkSignals before it asks for the size, so a resize arriving
// in between is handled next time.
volatile std::sig_atomic_t gResized = 0;
// The write end of the wake pipe, or -1 when there is none to write to.
int gWakeFd = -1;
termios gShellModes{};
char gRestoreBytes[256];
std::size_t gRestoreLength = 0;

// Runs in signal context, so it calls only async-signal-safe functions: tcsetattr, write and
// _exit. The first ending signal is merely recorded, which lets ordinary code unwind and run
// destructors.
void onSignal(int signal) {
    const int savedErrno = errno;
    if (signal == SIGWINCH) {
        gResized = 1;
    } else if (gEndingSignal != 0) {
        // A second request to end while the first is still unwinding (or a
        // long stage has not looked): give the terminal back and go now.
        tcsetattr(STDIN_FILENO, TCSANOW, &gShellModes);
        [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, gRestoreBytes, gRestoreLength);
        // The shell's convention for death by signal: SIGTERM, 15, gives 143.
        _exit(128 + signal);
    } else {
        gEndingSignal = signal;
    }
    // The byte makes ::poll return even when the signal lands just before the wait begins. The
    // pipe does not block, so a full one cannot hang the handler, and losing the byte then is
    // harmless because the pipe is already readable.
    if (gWakeFd >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = write(gWakeFd, &byte, 1);
    }
    // The interrupted code may be between a failed call and its look at errno, as in readInput.
    errno = savedErrno;
}

// The bytes that leave ncurses' screen mode, for the signal handler's last
// resort: attributes off, cursor shown, the alternate screen left.
void prepareRestoreBytes() {
    gRestoreLength = 0;
    for (const char* name : {"sgr0", "cnorm", "rmcup"}) {
        const char* text = tigetstr(const_cast<char*>(name));
        // tigetstr gives null for a capability the terminal lacks and -1 for a name that is not a
        // string capability.
        if (text == nullptr || text == reinterpret_cast<const char*>(-1)) continue;
        const std::size_t length = std::strlen(text);
        if (gRestoreLength + length > sizeof gRestoreBytes) break;
        std::memcpy(gRestoreBytes + gRestoreLength, text, length);
        gRestoreLength += length;
    }
}

// Reads the current LC_CTYPE, so setlocale must have run first.
bool utf8Locale() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// PC colour numbers (blue before red) as curses numbers.
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// What a terminal without Unicode shows for the PC's graphic characters.
wchar_t asciiStandIn(std::uint8_t byte) {
    if (byte >= 0x20 && byte < 0x7F) return byte;
    // Shades and solid blocks become '#', the line-drawing range '+': 0xC4, a horizontal line,
    // falls in the latter.
    if ((byte >= 0xB0 && byte <= 0xB2) || (byte >= 0xDB && byte <= 0xDF)) return L'#';
    if (byte >= 0xB3 && byte <= 0xDA) return L'+';
    if (byte == 0 || byte == 0xFF) return L' ';
    return L'?';
}

}  // namespace

// Takes the terminal over in its constructor and gives it back in release, which the destructor
// and a failed constructor share.
struct CursesTerminal::Curses {
    SCREEN* session = nullptr;
    termios shellModes{};
    int wake[2] = {-1, -1};
    std::vector<std::pair<int, struct sigaction>> previousHandlers;
    bool unicode = false;
    enum class Colors { None, Eight, Sixteen } colors = Colors::None;
    short pairOffset = 1;  // 0 when the terminal has too few pairs to spare pair 0

    Curses() {
        if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
            throw std::runtime_error("talverine runs in a terminal: its input and output must not be redirected.");
        std::setlocale(LC_ALL, "");
        unicode = utf8Locale();
        if (!unicode && std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr) unicode = utf8Locale();
        if (tcgetattr(STDIN_FILENO, &shellModes) != 0)
            throw std::runtime_error("the terminal's settings cannot be read.");
        if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0)
            throw std::runtime_error("the terminal cannot be watched for signals.");
        // The handler can run as soon as it is installed, so the values it reads are set first.
        gShellModes = shellModes;
        gEndingSignal = 0;
        gResized = 0;
        gWakeFd = wake[1];
        try {
            installHandlers();
            start();
        } catch (...) {
            // A constructor that throws gets no destructor call, so whatever was already set up is
            // undone here.
            release();
            throw;
        }
    }

    ~Curses() { release(); }
    Curses(const Curses&) = delete;
    Curses& operator=(const Curses&) = delete;

    void installHandlers() {
        // Installed before ncurses starts, so that it leaves these signals to
        // the program (it takes over only those still at their defaults).
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        // Ending signals wait while the handler runs, so two of them cannot interleave in its test
        // and store of gEndingSignal.
        for (int signal : kEndingSignals) sigaddset(&action.sa_mask, signal);
        for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH}) {
            struct sigaction previous {};
            if (sigaction(signal, &action, &previous) == 0) previousHandlers.emplace_back(signal, previous);
        }
    }

    void start() {
        // newterm reports an unknown terminal by returning null, where initscr would end the
        // process.
        session = newterm(nullptr, stdout, stdin);
        if (session == nullptr)
            throw std::runtime_error("the terminal type (TERM) is not known, so the screen cannot be drawn.");
        // Needs the terminal description that newterm has just loaded.
        prepareRestoreBytes();
        typeahead(-1);  // input is read by the program; never hold back a frame for it
        raw();
        noecho();
        nonl();
        intrflush(stdscr, FALSE);
        // raw() turned off flow control (Ctrl+Q and Ctrl+Y are the program's
        // keys); keep Ctrl+C, Ctrl+\ and Ctrl+Z as signals.
        termios modes{};
        if (tcgetattr(STDIN_FILENO, &modes) == 0) {
            modes.c_lflag |= ISIG;
            tcsetattr(STDIN_FILENO, TCSANOW, &modes);
        }
        // Makes the modes with ISIG restored the ones ncurses regards as the program's own, so it
        // must follow the change above.
        def_prog_mode();
        if (has_colors() && start_color() == OK) {
            if (COLORS >= 16 && COLOR_PAIRS >= 128) {
                colors = Colors::Sixteen;
            } else if (COLOR_PAIRS >= 64) {
                colors = Colors::Eight;
            }
            const int count = colors == Colors::Sixteen ? 128 : 64;
            // Pair 0 belongs to the terminal's default colours. With 256 pairs and 16 colours the
            // offset is 1 and pairs 1 to 128 are used; with exactly 64 it is 0, and black on black
            // falls on pair 0, which init_pair cannot set.
            pairOffset = COLOR_PAIRS > count ? 1 : 0;
            for (int fg = 0; colors != Colors::None && fg < count / 8; ++fg) {
                for (int bg = 0; bg < 8; ++bg) {
                    const short pair = static_cast<short>(pairOffset + fg * 8 + bg);
                    // Bright colours lie 8 above their plain forms: PC colour 9 is kCursesColor[1]
                    // + 8, or 4 + 8 = 12.
                    const short foreground = static_cast<short>(kCursesColor[fg & 7] + (fg >= 8 ? 8 : 0));
                    if (pair != 0) init_pair(pair, foreground, kCursesColor[bg]);
                }
            }
        }
    }

    // May be called after a partial setup. ncurses ends first so that the saved shell modes are
    // the last ones applied.
    void release() {
        if (session != nullptr) {
            endwin();
            delscreen(session);
            session = nullptr;
        }
        tcsetattr(STDIN_FILENO, TCSANOW, &shellModes);
        // Cleared before the pipe is closed, so a late signal cannot write to a descriptor that is
        // closed or reused.
        gWakeFd = -1;
        for (auto& [signal, previous] : previousHandlers) sigaction(signal, &previous, nullptr);
        previousHandlers.clear();
        for (int& fd : wake) {
            if (fd >= 0) close(fd);
            fd = -1;
        }
    }

    // The attribute byte holds the foreground in bits 0-3, the background in bits 4-6 and blink in
    // bit 7. With pairOffset 1, 0x1F is foreground 15 on background 1: pair 1 + 120 + 1 = 122 with
    // sixteen colours, or pair 1 + 56 + 1 = 58 plus bold with eight.
    void cellFor(const Cell& cell, cchar_t& out) const {
        const int fg = cell.attr & 15;
        const int bg = (cell.attr >> 4) & 7;
        attr_t attrs = (cell.attr & 0x80) ? A_BLINK : A_NORMAL;
        short pair = 0;
        switch (colors) {
        case Colors::Sixteen:
            pair = static_cast<short>(pairOffset + fg * 8 + bg);
            break;
        case Colors::Eight:
            pair = static_cast<short>(pairOffset + (fg & 7) * 8 + bg);
            if (fg >= 8) attrs |= A_BOLD;
            break;
        case Colors::None:
            if (bg != 0) attrs |= A_REVERSE;
            if (fg >= 8) attrs |= A_BOLD;
            break;
        }
        wchar_t text[2] = {unicode ? static_cast<wchar_t>(cp437ToUnicode(cell.ch)) : asciiStandIn(cell.ch), 0};
        setcchar(&out, text, attrs, pair, nullptr);
    }
};

// Keeps a reference to screen, which must outlive this object.
CursesTerminal::CursesTerminal(const Screen& screen)
    : screen_(screen),
      curses_(std::make_unique<Curses>()),
      decoder_([] {
          const char* term = std::getenv("TERM");
          return term != nullptr && std::string_view(term) == "linux" ? TerminalKind::LinuxConsole
                                                                      : TerminalKind::Emulator;
      }()) {}

// Defined here because unique_ptr needs the complete Curses type to destroy it.
CursesTerminal::~CursesTerminal() = default;

bool CursesTerminal::endingSignalArrived() const { return gEndingSignal != 0; }

// gEndingSignal is not cleared, so each later call throws again until the program has unwound.
void CursesTerminal::checkSignals() {
    if (gEndingSignal != 0) throw TerminalSignal{gEndingSignal};
    if (gResized != 0) {
        gResized = 0;
        winsize size{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
            resizeterm(size.ws_row, size.ws_col);
        shownGeneration_.reset();
    }
}

void CursesTerminal::drawTooSmall(int rows, int cols) {
    attrset(A_NORMAL);
    bkgdset(' ');
    erase();
    const std::string message = "Please make this window larger. talverine needs at least " +
                                std::to_string(kScreenCols) + " columns and " + std::to_string(kScreenRows) +
                                " rows; the window now has " + std::to_string(cols) + " columns and " +
                                std::to_string(rows) + " rows.";
    // Word-wrapped to the width there is.
    int row = 0;
    std::string line;
    std::string_view rest = message;
    while (!rest.empty() && row < rows) {
        const auto blank = rest.find(' ');
        const std::string_view word = rest.substr(0, blank);
        rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
        // The 1 is the joining blank. At 10 columns "Please" and "make" need 6 + 1 + 4 = 11 and
        // are split, while "make this" needs 9 and stays together.
        if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > cols) {
            mvaddnstr(row++, 0, line.c_str(), cols);
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    if (!line.empty() && row < rows) mvaddnstr(row, 0, line.c_str(), cols);
    curs_set(0);
    refresh();
}

void CursesTerminal::draw() {
    int rows = 0;
    int cols = 0;
    getmaxyx(stdscr, rows, cols);
    if (rows < kScreenRows || cols < kScreenCols) {
        drawTooSmall(rows, cols);
        tooSmall_ = true;
        // Recorded here too, so that poll does not redraw the message on each pass.
        shownGeneration_ = screen_.generation();
        return;
    }
    // After the message or a resize, the window no longer matches shown_, so comparing cells would
    // leave stale rows.
    const bool everything = tooSmall_ || !shownGeneration_;
    if (everything) {
        attrset(A_NORMAL);
        erase();
    }
    tooSmall_ = false;
    std::array<cchar_t, kScreenCols> line{};
    for (int row = 1; row <= kScreenRows; ++row) {
        bool changed = everything;
        for (int col = 1; col <= kScreenCols; ++col) {
            const Cell& cell = screen_.at(row, col);
            Cell& shown = shown_[static_cast<std::size_t>((row - 1) * kScreenCols + col - 1)];
            if (shown.ch != cell.ch || shown.attr != cell.attr) changed = true;
            // Copied for the whole row, even once a difference is found, or the next comparison
            // would use old cells.
            shown = cell;
        }
        if (!changed) continue;
        for (int col = 1; col <= kScreenCols; ++col)
            curses_->cellFor(screen_.at(row, col), line[static_cast<std::size_t>(col - 1)]);
        // Writing a whole row at once never wraps, not even in the last cell.
        mvadd_wchnstr(row - 1, 0, line.data(), kScreenCols);
    }
    if (screen_.cursorVisible()) {
        const CursorShape shape = screen_.cursorShape();
        curs_set(shape.endLine - shape.startLine >= 3 ? 2 : 1);
        // Placed after the rows are written, since the refresh leaves the cursor where the last
        // move put it; Screen counts from 1, curses from 0.
        move(screen_.cursorRow() - 1, screen_.cursorCol() - 1);
    } else {
        curs_set(0);
    }
    refresh();
    shownGeneration_ = screen_.generation();
}

void CursesTerminal::present() {
    checkSignals();
    draw();
    lastPresent_ = SteadyClock::now();
}

// A frame skipped for coming too early is not lost: the generations still differ, so a later call
// or poll draws it.
void CursesTerminal::presentSoon() {
    checkSignals();
    if (shownGeneration_ == screen_.generation()) return;
    if (SteadyClock::now() - lastPresent_ < kPresentInterval) return;
    present();
}

// Does a single read, which could block, so poll calls it only once ::poll has reported something
// on the input.
void CursesTerminal::readInput() {
    char bytes[256];
    const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
    if (count > 0) {
        decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(count)));
        // Each read that leaves an unfinished sequence restarts the Esc delay.
        if (decoder_.pending()) heldSince_ = SteadyClock::now();
        return;
    }
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
    // The terminal has gone (its window closed, the connection dropped).
    throw TerminalSignal{SIGHUP};
}

// Returns a key, or nothing once wait has passed; throws TerminalSignal when the program must end.
std::optional<KeyCode> CursesTerminal::poll(std::chrono::milliseconds wait) {
    checkSignals();
    if (shownGeneration_ != screen_.generation()) present();
    const auto deadline = SteadyClock::now() + wait;
    // Ensures that the terminal is looked at once even with a wait of zero.
    bool looked = false;
    for (;;) {
        while (const auto key = decoder_.next()) {
            // Keys typed while the screen cannot be seen are not acted on.
            if (!tooSmall_) return key;
        }
        const auto now = SteadyClock::now();
        if (decoder_.pending() && now - heldSince_ >= kEscDelay) {
            decoder_.timedOut();
            continue;
        }
        if (looked && now >= deadline) return std::nullopt;
        auto until = deadline;
        if (decoder_.pending()) until = std::min(until, heldSince_ + kEscDelay);
        // Rounded up: 0.4 ms cut to 0 would make the loop spin until the deadline. A time already
        // past becomes 0, not a negative timeout, which would wait forever.
        const auto timeout = std::chrono::ceil<std::chrono::milliseconds>(std::max(until - now, SteadyClock::duration{}));
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {curses_->wake[0], POLLIN, 0}};
        const int ready = ::poll(fds, 2, static_cast<int>(timeout.count()));
        looked = true;
        if (ready < 0 && errno != EINTR) throw TerminalSignal{SIGHUP};
        if (ready > 0 && fds[1].revents != 0) {
            char drained[64];
            // Emptied before the flags are checked, so a signal arriving after this leaves a fresh
            // byte to end the next wait. Left unread, the bytes would make each later ::poll
            // return at once.
            while (read(curses_->wake[0], drained, sizeof drained) > 0) {
            }
        }
        checkSignals();
        if (shownGeneration_ != screen_.generation()) present();
        // Hangups and errors go to readInput as well, where the read tells a lost terminal from
        // remaining input.
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) readInput();
    }
}

void CursesTerminal::beep() { ::beep(); }

// The terminal has no speaker of its own; its bell stands in for any tone.
void CursesTerminal::tone(int, int) { ::beep(); }

}  // namespace talverine::platform
