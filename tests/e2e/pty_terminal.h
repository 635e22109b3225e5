// A program running in a pseudo-terminal, watched through a libvterm screen:
// what the end-to-end tests and the benchmarks see of vornapp, exactly as a
// person at an xterm would.
//
//   PtyTerminal term;
//   term.Start({.Program = VornappPath()});        // 80x25, xterm-256color
//   term.WaitForText("Quit", 10000);               // polls the pty, no sleeps
//   term.SendKey(PtyKey::Down);
//   term.WaitUntil([&] { return term.CursorRow() == 11; }, 5000);
//   std::string row = term.RowText(11);            // UTF-8, 1-based rows
//   PtyCell cell = term.CellAt(30, 11);            // 1-based column, row
//   ExitResult end = term.WaitForExit(5000);
//   termios modes = term.Modes();                  // after the exit too
//
// Everything the program writes is fed into libvterm; the replies libvterm
// produces (cursor position reports, device attributes) go back to the
// program, as a real terminal would send them. Every wait reads the pty as
// it goes, so the program is never blocked on a full pty buffer.
//
// Coordinates are 1-based, column first, as in the program itself.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

struct PtyOptions {
    std::string Program;                 // path of the executable
    std::vector<std::string> Args;       // arguments after argv[0]
    int Columns = 80;
    int Rows = 25;
    std::string Term = "xterm-256color";  // empty: TERM is unset
    std::string Locale = "C.UTF-8";       // LC_ALL; empty: LC_ALL is unset
    std::string WorkingDirectory;         // empty: the current one
    // Added to (or replacing in) the inherited environment. LINES, COLUMNS
    // and ESCDELAY are always removed first, so the window size and the
    // terminal library's defaults come from here only.
    std::vector<std::pair<std::string, std::string>> Env;
    std::vector<std::string> UnsetEnv;
};

// Keys as xterm sends them; the cursor keys follow the terminal's cursor-key
// mode (ESC [ A normally, ESC O A once the program has switched it on).
enum class PtyKey { Up, Down, Left, Right, Home, End, PageUp, PageDown, Escape, Enter, Tab, Backspace, F1 };

// One cell of the screen.
struct PtyCell {
    std::string Text;  // the character as UTF-8; a blank for an empty cell
    char32_t Char;     // the code point; ' ' for an empty cell
    // Colours as PC colour numbers (0 black, 1 blue, 4 red, 7 light grey ...),
    // mapped back from the terminal's ANSI palette index (bits 0 and 2
    // swapped). A bold foreground of index 0-7 counts as the bright colour
    // 8-15, as an 8-colour terminal shows it. The terminal's default
    // foreground is 7 and its default background 0, flagged below. A colour
    // outside the sixteen gives -1. Reverse video is applied.
    int Foreground;
    int Background;
    bool Bold;
    bool Reverse;
    bool DefaultForeground;
    bool DefaultBackground;
    int RawForeground;  // the terminal's palette index as sent, -1 if none
    int RawBackground;
};

struct ExitResult {
    bool Exited = false;    // ended by exit(); Code holds the status
    bool Signalled = false; // ended by a signal; Signal holds it
    bool TimedOut = false;  // still running when the wait gave up
    int Code = -1;
    int Signal = 0;
};

// Ended by the signal itself, or by an exit with the shell's 128 + signal.
bool EndedBy(const ExitResult& end, int signal);

// Reads the master side of a pty until everything written to its slave side
// so far has come out, handing it to `take`. A program that has ended may
// have written bytes the kernel has not passed on yet, so an empty read
// proves nothing; a mark written to the slave side now comes out behind all
// of them (and is not handed on). False if it did not within timeoutMs.
bool ReadPtyToEnd(int master, int slave, int timeoutMs, const std::function<void(const char*, size_t)>& take);

class PtyTerminal {
public:
    PtyTerminal();
    ~PtyTerminal();  // kills a child still running, closes the pty
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    // Opens the pty at the given size and starts the program in it, in a new
    // session with the pty as its controlling terminal. Returns false (with
    // Error() set) when the pty or the process cannot be made; an exec
    // failure shows as exit status 127.
    bool Start(const PtyOptions& options);
    const std::string& Error() const { return error_; }
    pid_t Pid() const { return pid_; }

    // Input to the program.
    void Send(std::string_view bytes);
    void SendKey(PtyKey key);
    // The bytes SendKey would send for this key right now.
    std::string KeyBytes(PtyKey key);

    // Reads whatever the program wrote within timeoutMs (0: only what is
    // already there) and feeds it to the screen. Returns the number of bytes.
    size_t Pump(int timeoutMs = 0);
    // Waits until pred() holds, reading the pty meanwhile; pred is checked
    // after each chunk of output. False on timeout.
    bool WaitUntil(const std::function<bool()>& pred, int timeoutMs);
    // Waits until some row contains the text (UTF-8). Row 0: any row.
    bool WaitForText(std::string_view text, int timeoutMs, int row = 0);
    // Waits until the program has written nothing for quietMs. False if it
    // kept writing for the whole timeout. Only for a test of quiet itself
    // (nothing more may come): a busy machine can make a pause look like
    // quiet, and a screen that animates is never quiet. To know a screen is
    // complete, wait for what it shows (WaitUntil, WaitForText, and the
    // screens' own waits in vornapp_session.h).
    bool WaitForSettle(int quietMs, int timeoutMs);

    // The screen as the terminal shows it.
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    std::string RowText(int row) const;          // whole row, UTF-8, trailing blanks kept
    std::string Text(int column, int row, int length) const;
    std::string ScreenText() const;              // all rows joined by '\n'
    bool ScreenContains(std::string_view text) const;
    PtyCell CellAt(int column, int row) const;
    // 1-based cursor position.
    int CursorColumn() const;
    int CursorRow() const;
    bool CursorVisible() const { return cursorVisible_; }

    // What the program wrote so far, in bytes, and the raw bytes themselves.
    uint64_t BytesReceived() const { return bytesReceived_; }
    const std::string& Output() const { return output_; }
    void ClearOutput() { output_.clear(); }
    // The texts of the OSC strings the terminal did not act on itself, in
    // order: a palette change arrives as "4;1;rgb:aa/00/00".
    const std::vector<std::string>& OscSeen() const { return osc_; }
    int BellCount() const { return bells_; }

    // Sets a new window size: the pty's (the kernel sends SIGWINCH to the
    // program's process group) and the screen's.
    void Resize(int columns, int rows);
    void SendSignal(int signal);
    // Closes the master side: the program's terminal hangs up (SIGHUP).
    void CloseMaster();
    bool MasterOpen() const { return master_ >= 0; }

    // Waits for the program to end, reading its output meanwhile. Once it
    // has ended, further calls return the same result. When it is seen to
    // have ended (here or by Running), everything it wrote before has been
    // read and shown: a test looks at the last screen right away.
    ExitResult WaitForExit(int timeoutMs);
    bool Running();

    // The pty's terminal modes as they are now; valid after the program
    // ended too (the harness keeps the slave side open).
    termios Modes() const;
    // The modes the pty had before the program started.
    const termios& InitialModes() const { return initialModes_; }

    // Microseconds on a monotonic clock, for benchmarks.
    static int64_t NowUs();

private:
    void Feed(const char* bytes, size_t length);
    void FeedScreen(const char* bytes, size_t length);
    void FlushReplies();
    void WriteAll(std::string_view bytes);
    bool ReapIfEnded(bool block);
    void ReadToEnd();
    static constexpr int ReadToEndMs = 10000;

    friend struct PtyTerminalHooks;  // libvterm's callbacks

    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    int columns_ = 80;
    int rows_ = 25;
    bool cursorVisible_ = true;
    bool ended_ = false;
    ExitResult result_;
    uint64_t bytesReceived_ = 0;
    std::string output_;
    std::string cutCharacter_;  // the start of a UTF-8 character, its rest to come
    std::vector<std::string> osc_;
    int bells_ = 0;
    termios initialModes_{};
    std::string error_;
};
