/*
 * Runs a program on a pseudo-terminal and keeps, through libvterm, the screen a person there would
 * see. Start forks the child on the slave side; what it writes is read from the master by Pump and
 * handed to Feed, which stores the raw bytes, draws them and sends back the terminal's replies.
 * There is no background thread: the screen moves on only inside calls that read, so the waiting
 * methods pump while they check. The slave stays open here after the fork, which lets modes,
 * window size and the last output be handled even once the child has ended.
 */
#include "pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace {

// Takes a code point and adds one to four bytes, six bits to each continuation byte. U+2500 falls
// in the third branch: 0xE0 | 2, 0x80 | 0x14, 0x80 | 0 gives E2 94 80.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// ANSI palette order (red first) to PC order (blue first): swap bits 0 and 2.
int PcColour(int ansi) { return (ansi & ~5) | ((ansi & 1) << 2) | ((ansi & 4) >> 2); }

// Environment for the child: the parent's, less what would override the
// window size or the key timing, then the options on top.
std::vector<std::string> ChildEnvironment(const PtyOptions& o) {
    std::vector<std::string> removed = {"LINES", "COLUMNS", "ESCDELAY", "TERM", "LC_ALL"};
    // Names the options set are dropped from the inherited entries too; otherwise the child would
    // hold both, and a lookup commonly finds the first.
    for (const auto& [name, value] : o.Env) removed.push_back(name);
    for (const auto& name : o.UnsetEnv) removed.push_back(name);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string_view entry(*e);
        // An entry without '=' makes find return npos, so the whole entry counts as the name.
        std::string_view name = entry.substr(0, entry.find('='));
        bool drop = false;
        for (const auto& r : removed) drop = drop || name == r;
        if (!drop) env.emplace_back(entry);
    }
    // UnsetEnv wins over Term and Locale, so a test can start the child with no TERM at all; the
    // pairs in Env are added without this check.
    auto isUnset = [&](std::string_view name) {
        for (const auto& u : o.UnsetEnv)
            if (u == name) return true;
        return false;
    };
    if (!o.Term.empty() && !isUnset("TERM")) env.push_back("TERM=" + o.Term);
    if (!o.Locale.empty() && !isUnset("LC_ALL")) env.push_back("LC_ALL=" + o.Locale);
    for (const auto& [name, value] : o.Env) env.push_back(name + "=" + value);
    return env;
}

}  // namespace

// libvterm calls plain functions with a user pointer, so these static members turn that pointer
// back into the terminal. Returning 1 tells libvterm that the event was handled.
struct PtyTerminalHooks {
    static PtyTerminal* Self(void* user) { return static_cast<PtyTerminal*>(user); }

    static int Osc(const char* command, size_t length, void* user) {
        Self(user)->osc_.emplace_back(command, length);
        return 1;
    }
    static int Bell(void* user) {
        ++Self(user)->bells_;
        return 1;
    }
    // Properties other than cursor visibility are accepted as well: libvterm keeps a new value
    // only when the callback returns nonzero.
    static int TermProp(VTermProp prop, VTermValue* value, void* user) {
        if (prop == VTERM_PROP_CURSORVISIBLE) Self(user)->cursorVisible_ = value->boolean != 0;
        return 1;
    }
};

namespace {

// The slots go by position, so Osc must stay in the fifth, the one for OSC strings.
const VTermParserCallbacks FallbackCallbacks = {
    nullptr, nullptr, nullptr, nullptr, PtyTerminalHooks::Osc, nullptr, nullptr,
};

// Also by position: the fourth slot is for property changes and the fifth for the bell. With no
// scrollback callbacks, rows that scroll off the top are not kept here.
const VTermScreenCallbacks ScreenCallbacks = {
    nullptr, nullptr, nullptr, PtyTerminalHooks::TermProp, PtyTerminalHooks::Bell, nullptr, nullptr, nullptr,
};

}  // namespace

PtyTerminal::PtyTerminal() = default;

PtyTerminal::~PtyTerminal() {
    // A child still running is killed and then waited for, so that no zombie is left. One already
    // reaped must be skipped, as its process number may belong to another process by now.
    if (pid_ > 0 && !ended_) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    if (vt_ != nullptr) vterm_free(vt_);
}

// The steady clock keeps deadlines right when the system time is changed.
int64_t PtyTerminal::NowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// A true result means only that the fork worked. A failed chdir or execve shows later, as exit
// code 126 or 127.
bool PtyTerminal::Start(const PtyOptions& options) {
    columns_ = options.Columns;
    rows_ = options.Rows;
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns_);
    size.ws_row = static_cast<unsigned short>(rows_);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
        error_ = std::string("openpty: ") + std::strerror(errno);
        return false;
    }
    // Both descriptors close in the child at execve; the copies dup2 makes on 0, 1 and 2 do not
    // carry the flag. A master left open in the child would keep the terminal from hanging up when
    // CloseMaster closes ours.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    // Pump and WriteAll count on a read or write that cannot proceed returning at once instead of
    // blocking the test.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Taken before the child exists, so these are the modes it finds.
    tcgetattr(slave_, &initialModes_);

    vt_ = vterm_new(rows_, columns_);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_set_callbacks(screen_, &ScreenCallbacks, this);
    vterm_screen_set_unrecognised_fallbacks(screen_, &FallbackCallbacks, this);
    vterm_screen_reset(screen_, 1);

    // Everything the child needs is prepared before the fork.
    std::vector<std::string> args = {options.Program};
    args.insert(args.end(), options.Args.begin(), options.Args.end());
    std::vector<char*> argv;
    // argv holds pointers into the strings of args, so args must not change from here to the
    // execve; the same goes for env and envp.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = ChildEnvironment(options);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const char* dir = options.WorkingDirectory.empty() ? nullptr : options.WorkingDirectory.c_str();

    pid_ = fork();
    if (pid_ < 0) {
        error_ = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    if (pid_ == 0) {
        // Only a session leader without a controlling terminal can take one, so setsid has to come
        // before TIOCSCTTY.
        setsid();
        ioctl(slave_, TIOCSCTTY, 0);
        dup2(slave_, 0);
        dup2(slave_, 1);
        dup2(slave_, 2);
        // A fresh start for the signals the terminal library looks at.
        for (int s : {SIGINT, SIGTERM, SIGTSTP, SIGWINCH, SIGHUP, SIGQUIT, SIGPIPE, SIGCHLD})
            signal(s, SIG_DFL);
        // The signal mask survives execve, so one blocked in the test process would otherwise stay
        // blocked in the program.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (dir != nullptr && chdir(dir) != 0) _exit(126);
        // There is no search through PATH: Program must be a path that works from the directory
        // just entered. _exit leaves the test's exit handlers and copied stream buffers alone.
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return true;
}

namespace {

// How many bytes at the end of `text` begin a UTF-8 character whose other
// bytes have not come yet; 0 when it ends with a whole one.
size_t CutCharacterBytes(std::string_view text) {
    // Looks back for the last lead byte, three bytes at most. Text ending in E2 94 finds E2 at
    // back 2, where length 3 is more than 2, so 2 bytes are cut; with E2 94 80 the lead is at back
    // 3 and nothing is.
    for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        unsigned char c = static_cast<unsigned char>(text[text.size() - back]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte: its lead is further back
        size_t length = c >= 0xF8 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

}  // namespace

void PtyTerminal::Feed(const char* bytes, size_t length) {
    bytesReceived_ += length;
    output_.append(bytes, length);
    FeedScreen(bytes, length);
    // A program may ask the terminal something, such as the cursor position, and wait for the
    // answer, so replies go out as soon as the bytes are drawn.
    FlushReplies();
}

// libvterm takes a UTF-8 character whose bytes come in two reads for bad
// bytes (a replacement character, the rest of the row shifted): it is given
// whole characters only, the start of one cut off kept for the next read.
void PtyTerminal::FeedScreen(const char* bytes, size_t length) {
    std::string_view text(bytes, length);
    if (!cutCharacter_.empty()) {
        cutCharacter_.append(bytes, length);
        text = cutCharacter_;
    }
    const size_t cut = CutCharacterBytes(text);
    vterm_input_write(vt_, text.data(), text.size() - cut);
    // text may be a view into cutCharacter_ itself, so the tail is copied to a new string before
    // the old one is replaced.
    cutCharacter_ = std::string(text.substr(text.size() - cut));
}

void PtyTerminal::FlushReplies() {
    char buffer[4096];
    size_t n;
    while ((n = vterm_output_read(vt_, buffer, sizeof buffer)) > 0) WriteAll(std::string_view(buffer, n));
}

// Writes everything unless the master is closed or the write fails for good. It can draw output on
// the way, so the screen may have changed when it returns.
void PtyTerminal::WriteAll(std::string_view bytes) {
    while (!bytes.empty() && master_ >= 0) {
        ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            // The program is not reading and the pty is full; keep its
            // output moving so it can get back to reading.
            pollfd p{master_, POLLOUT, 0};
            // Waits at most 50 ms for room, then reads whether or not any came.
            poll(&p, 1, 50);
            char buffer[4096];
            ssize_t r = read(master_, buffer, sizeof buffer);
            if (r > 0) {
                bytesReceived_ += static_cast<uint64_t>(r);
                output_.append(buffer, static_cast<size_t>(r));
                // FeedScreen and not Feed: Feed would send replies through WriteAll again, in the
                // middle of the bytes being written. Replies made here wait in libvterm for the
                // next FlushReplies.
                FeedScreen(buffer, static_cast<size_t>(r));
            }
        } else {
            return;  // the program has gone
        }
    }
}

void PtyTerminal::Send(std::string_view bytes) { WriteAll(bytes); }

// The bytes depend on modes the program has set: Up is ESC [ A normally and ESC O A in application
// cursor mode. Replies still waiting are sent first, so that they are not taken for part of the
// key.
std::string PtyTerminal::KeyBytes(PtyKey key) {
    // Let the terminal encode the key, then take its bytes back.
    FlushReplies();
    VTermModifier none = VTERM_MOD_NONE;
    switch (key) {
        case PtyKey::Up: vterm_keyboard_key(vt_, VTERM_KEY_UP, none); break;
        case PtyKey::Down: vterm_keyboard_key(vt_, VTERM_KEY_DOWN, none); break;
        case PtyKey::Left: vterm_keyboard_key(vt_, VTERM_KEY_LEFT, none); break;
        case PtyKey::Right: vterm_keyboard_key(vt_, VTERM_KEY_RIGHT, none); break;
        case PtyKey::Home: vterm_keyboard_key(vt_, VTERM_KEY_HOME, none); break;
        case PtyKey::End: vterm_keyboard_key(vt_, VTERM_KEY_END, none); break;
        case PtyKey::PageUp: vterm_keyboard_key(vt_, VTERM_KEY_PAGEUP, none); break;
        case PtyKey::PageDown: vterm_keyboard_key(vt_, VTERM_KEY_PAGEDOWN, none); break;
        case PtyKey::Escape: vterm_keyboard_key(vt_, VTERM_KEY_ESCAPE, none); break;
        case PtyKey::Enter: vterm_keyboard_key(vt_, VTERM_KEY_ENTER, none); break;
        case PtyKey::Tab: vterm_keyboard_key(vt_, VTERM_KEY_TAB, none); break;
        case PtyKey::Backspace: vterm_keyboard_key(vt_, VTERM_KEY_BACKSPACE, none); break;
        case PtyKey::F1: vterm_keyboard_key(vt_, static_cast<VTermKey>(VTERM_KEY_FUNCTION(1)), none); break;
    }
    std::string bytes;
    char buffer[64];
    size_t n;
    while ((n = vterm_output_read(vt_, buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
    return bytes;
}

void PtyTerminal::SendKey(PtyKey key) { WriteAll(KeyBytes(key)); }

// Waits up to timeoutMs for the first bytes only, then takes what is already there, and returns
// the number of bytes read. Zero means a quiet program, a closed master or a failed read alike.
size_t PtyTerminal::Pump(int timeoutMs) {
    if (master_ < 0) return 0;
    size_t total = 0;
    pollfd p{master_, POLLIN, 0};
    int wait = timeoutMs;
    for (;;) {
        int ready = poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (p.revents & POLLIN) == 0) break;
        char buffer[16384];
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        Feed(buffer, static_cast<size_t>(n));
        // The limit is checked after each read, so the total may pass 256 KiB by less than one
        // buffer.
        total += static_cast<size_t>(n);
        // Take what is there, then return: a program that never stops
        // writing must not keep the caller here.
        if (total >= 256 * 1024) break;
        wait = 0;
    }
    return total;
}

bool PtyTerminal::WaitUntil(const std::function<bool()>& pred, int timeoutMs) {
    int64_t deadline = NowUs() + int64_t{timeoutMs} * 1000;
    for (;;) {
        // The condition is tested before the clock, so it is tried once even with a timeout of 0,
        // and again after the last Pump.
        if (pred()) return true;
        int64_t left = deadline - NowUs();
        if (left <= 0) return false;
        // Without output the screen cannot change; a dead program (or a
        // closed master) cannot write any more, so only the clock is left.
        if (master_ < 0) return pred();
        // Rounded up, so that 700 microseconds left waits 1 ms instead of spinning on 0. The cap
        // of 50 ms has the condition tried again even without output, for one that watches
        // something other than the screen.
        Pump(static_cast<int>(std::min<int64_t>(left / 1000 + 1, 50)));
    }
}

bool PtyTerminal::WaitForText(std::string_view text, int timeoutMs, int row) {
    return WaitUntil(
        [&] {
            // Rows count from 1; 0 or less searches the whole screen. Either way the text must lie
            // within one row.
            if (row > 0) return RowText(row).find(text) != std::string::npos;
            return ScreenContains(text);
        },
        timeoutMs);
}

// True once quietMs pass without output, counted from the call at the earliest. If quietMs is
// longer than timeoutMs, the result is false unless the master is closed.
bool PtyTerminal::WaitForSettle(int quietMs, int timeoutMs) {
    int64_t deadline = NowUs() + int64_t{timeoutMs} * 1000;
    int64_t lastOutput = NowUs();
    while (NowUs() < deadline) {
        if (master_ < 0) return true;
        int64_t quietUntil = lastOutput + int64_t{quietMs} * 1000;
        int64_t now = NowUs();
        if (now >= quietUntil) return true;
        // Sleeps to the end of the quiet time or to the deadline, whichever is nearer, plus up to
        // 1 ms so that the wait is never 0.
        int wait = static_cast<int>((std::min(quietUntil, deadline) - now) / 1000 + 1);
        if (Pump(wait) > 0) lastOutput = NowUs();
    }
    return false;
}

// length counts cells, not bytes: a box character is one cell but three bytes. Cells past the
// right edge are left out, so the result may be shorter than asked.
std::string PtyTerminal::Text(int column, int row, int length) const {
    std::string out;
    for (int c = column; c < column + length && c <= columns_; ++c) out += CellAt(c, row).Text;
    return out;
}

std::string PtyTerminal::RowText(int row) const { return Text(1, row, columns_); }

std::string PtyTerminal::ScreenText() const {
    std::string out;
    for (int r = 1; r <= rows_; ++r) {
        if (r > 1) out += '\n';
        out += RowText(r);
    }
    return out;
}

bool PtyTerminal::ScreenContains(std::string_view text) const {
    for (int r = 1; r <= rows_; ++r)
        if (RowText(r).find(text) != std::string::npos) return true;
    return false;
}

PtyCell PtyTerminal::CellAt(int column, int row) const {
    // Column and row count from 1. A place off the screen gives this blank in default colours, and
    // a cell nothing was written to keeps its space.
    PtyCell cell{" ", U' ', 7, 0, false, false, true, true, -1, -1};
    if (column < 1 || column > columns_ || row < 1 || row > rows_) return cell;
    VTermScreenCell vc{};
    VTermPos pos{row - 1, column - 1};
    vterm_screen_get_cell(screen_, pos, &vc);
    if (vc.chars[0] != 0) {
        cell.Char = vc.chars[0];
        cell.Text.clear();
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && vc.chars[i] != 0; ++i) AppendUtf8(cell.Text, vc.chars[i]);
    }
    cell.Bold = vc.attrs.bold != 0;
    cell.Reverse = vc.attrs.reverse != 0;
    cell.DefaultForeground = VTERM_COLOR_IS_DEFAULT_FG(&vc.fg);
    cell.DefaultBackground = VTERM_COLOR_IS_DEFAULT_BG(&vc.bg);
    // Gives the PC colour, or -1 for an RGB colour or an index of 16 and up. raw keeps the index
    // in ANSI order and stays -1 for default and RGB colours.
    auto map = [](const VTermColor& c, bool isDefault, int fallback, int& raw) {
        if (isDefault) return fallback;
        if (!VTERM_COLOR_IS_INDEXED(&c)) return -1;
        raw = c.indexed.idx;
        return raw < 16 ? PcColour(raw) : -1;
    };
    int fg = map(vc.fg, cell.DefaultForeground, 7, cell.RawForeground);
    int bg = map(vc.bg, cell.DefaultBackground, 0, cell.RawBackground);
    // Bold brightens the low eight: ANSI red 1 becomes PC 4, then 12. It must come before the
    // swap, so that in reverse the bright colour ends up as the background. The raw values and
    // default flags are not swapped.
    if (cell.Bold && fg >= 0 && fg < 8) fg |= 8;
    if (cell.Reverse) std::swap(fg, bg);
    cell.Foreground = fg;
    cell.Background = bg;
    return cell;
}

int PtyTerminal::CursorColumn() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col + 1;
}

int PtyTerminal::CursorRow() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row + 1;
}

void PtyTerminal::Resize(int columns, int rows) {
    // Output already waiting was drawn for the old size, so it is taken in first. libvterm is
    // resized before the ioctl, whose SIGWINCH may set the program redrawing at once.
    Pump(0);
    columns_ = columns;
    rows_ = rows;
    vterm_set_size(vt_, rows, columns);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(slave_, TIOCSWINSZ, &size);
}

void PtyTerminal::SendSignal(int signal) {
    if (pid_ > 0 && !ended_) kill(pid_, signal);
}

// Takes what output is waiting, then hangs up the terminal. The -1 is what the reading, writing
// and waiting methods check afterwards; the slave stays open.
void PtyTerminal::CloseMaster() {
    Pump(0);
    if (master_ >= 0) close(master_);
    master_ = -1;
}

// Collects the exit status once; later calls return true from ended_ without another waitpid. When
// it first returns true, the program's last output is already on the screen.
bool PtyTerminal::ReapIfEnded(bool block) {
    if (ended_) return true;
    if (pid_ <= 0) return false;
    int status = 0;
    pid_t r = waitpid(pid_, &status, block ? 0 : WNOHANG);
    if (r != pid_) return false;
    ended_ = true;
    if (WIFEXITED(status)) {
        result_.Exited = true;
        result_.Code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result_.Signalled = true;
        result_.Signal = WTERMSIG(status);
    }
    ReadToEnd();
    return true;
}

void PtyTerminal::ReadToEnd() {
    // A read from the master gives no end of file while slave_ is open here, so the end has to be
    // found by a mark.
    ReadPtyToEnd(master_, slave_, ReadToEndMs, [&](const char* bytes, size_t length) { Feed(bytes, length); });
    // Nothing more comes: a character left cut off is shown as it is.
    if (!cutCharacter_.empty()) {
        vterm_input_write(vt_, cutCharacter_.data(), cutCharacter_.size());
        cutCharacter_.clear();
    }
}

// Writes a mark to the slave, behind all the program wrote before it, and reads the master until
// the mark comes out. Returns false if it does not come in time, but what was read is still handed
// to take.
bool ReadPtyToEnd(int master, int slave, int timeoutMs, const std::function<void(const char*, size_t)>& take) {
    // An APC string, which a terminal shown it by mistake would swallow.
    static constexpr std::string_view Mark = "\033_vornapp-e2e-end\033\\";
    if (master < 0 || slave < 0) return false;
    // The flags belong to the open terminal, which the child's descriptors 0 to 2 share, so they
    // are put back at the end for any process still using it.
    int flags = fcntl(slave, F_GETFL);
    fcntl(slave, F_SETFL, flags | O_NONBLOCK);
    std::string_view unsent = Mark;
    std::string pending;
    bool found = false;
    const int64_t deadline = PtyTerminal::NowUs() + int64_t{timeoutMs} * 1000;
    while (!found && PtyTerminal::NowUs() < deadline) {
        while (!unsent.empty()) {
            ssize_t n = write(slave, unsent.data(), unsent.size());
            if (n <= 0) break;  // the pty is full: read some first
            unsent.remove_prefix(static_cast<size_t>(n));
        }
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0 || (p.revents & POLLIN) == 0) continue;
        char buffer[16384];
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        pending.append(buffer, static_cast<size_t>(n));
        // Searches the new bytes and one mark's length before them, in case the mark was split
        // between reads. With 1000 bytes pending, 100 of them new, and a mark of 19, the search
        // starts at 881.
        size_t at = pending.find(Mark, pending.size() > Mark.size() + static_cast<size_t>(n)
                                           ? pending.size() - Mark.size() - static_cast<size_t>(n)
                                           : 0);
        if (at != std::string::npos) {
            // Anything behind the mark comes from a process still holding
            // the terminal; it is output all the same.
            pending.erase(at, Mark.size());
            found = true;
        }
    }
    // Handed on in one piece, never cut where the reads happened to end:
    // libvterm loses the start of an OSC string that comes in two writes.
    if (!pending.empty()) take(pending.data(), pending.size());
    fcntl(slave, F_SETFL, flags);
    return found;
}

bool PtyTerminal::Running() {
    Pump(0);
    return !ReapIfEnded(false);
}

// On a timeout the program is left running and result_ untouched, so the call can be repeated. For
// a program that has already ended, the stored result comes back even with a timeout of 0.
ExitResult PtyTerminal::WaitForExit(int timeoutMs) {
    int64_t deadline = NowUs() + int64_t{timeoutMs} * 1000;
    while (!ReapIfEnded(false)) {
        if (NowUs() >= deadline) {
            ExitResult timedOut;
            timedOut.TimedOut = true;
            return timedOut;
        }
        // The program's last output arrives while it ends; a closed master
        // leaves nothing to read, so wait on the clock in short steps.
        if (master_ >= 0) {
            // Reading is also what lets the program end: one blocked on a full pty would never
            // reach its exit.
            Pump(10);
        } else {
            pollfd none{-1, 0, 0};
            poll(&none, 1, 10);
        }
    }
    return result_;
}

termios PtyTerminal::Modes() const {
    termios t{};
    // Asked of the slave held here, so the modes the program left behind can still be read after
    // it has ended.
    tcgetattr(slave_, &t);
    return t;
}

// A program may die of the signal, or catch it and exit with 128 plus its number as shells report
// it: 143 for SIGTERM, which is 15. Both count.
bool EndedBy(const ExitResult& end, int signal) {
    return (end.Signalled && end.Signal == signal) || (end.Exited && end.Code == 128 + signal);
}
