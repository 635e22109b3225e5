// A BBS caller's terminal for the door tests: vornapp started as a door (on a
// socketpair that stands for the caller's telnet connection, or on pipes for
// --stdio), and a small code page 437 ANSI terminal that shows what arrives.
//
//   BbsClient client;
//   client.Start({.Directory = dir, .DropLines = DoorDropLines(...)});
//   client.WaitForText("Quit", 10000);
//   client.Send("\r");
//   BbsCell cell = client.CellAt(30, 11);
//   ExitResult end = client.WaitForExit(5000);
//
// The terminal keeps the rules of the BBS terminals: bytes are code page 437
// glyphs (bytes below 32 too, on a CTerm), SGR 1 is a bright foreground, ED 2
// homes the cursor on a CTerm. It wraps either as CTerm does (as soon as
// column 80 is written) or as a VT does (at the next character). It speaks
// telnet when asked to: IAC IAC is a data 255, IAC DO NAWS is answered
// (with the window's size when the client has NAWS), and anything else
// after an IAC from the door is noted as a fault. It answers CSI 6n; a
// CTerm also answers CSI c and DECRQSS and takes DECSSDT, and its window
// may have a status line that takes its last row, as SyncTERM's does.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ansi_model_terminal.h"
#include "pty_terminal.h"
#include "screen_snapshot.h"

struct BbsCell {
    uint8_t Byte = ' ';  // code page 437
    int Foreground = 7;  // PC colour 0-15
    int Background = 0;  // PC colour 0-7
};

enum class BbsLink { Socket, Pipes };

struct BbsOptions {
    std::string Program;       // empty: the built vornapp
    std::string Directory;     // the door's working directory
    // The drop file's text; written as DOOR32.SYS in Directory unless empty.
    std::string DropFile;
    // Arguments after argv[0]; empty: --door32 DOOR32.SYS (and --stdio for pipes).
    std::vector<std::string> Args;
    BbsLink Link = BbsLink::Socket;
    bool Telnet = true;        // the client speaks telnet (socket links)
    bool Cterm = false;        // answer CSI c as SyncTERM does
    // The window's rows and columns (the model shows at most 80x25), the
    // status line's type (CTerm's DECSSDT; 1 takes the last row), whether
    // CSI 6n is answered, and whether the client has NAWS.
    int Rows = 25;
    int Columns = 80;
    int StatusType = 0;
    bool AnswersPosition = true;
    bool Naws = false;
    bool VtWrap = false;       // wrap at the next character, not at once
    // The descriptor number the socket has in the door (written on line 2
    // by DoorDropFile when asked for -1).
    int SocketFd = 5;
    std::vector<std::pair<std::string, std::string>> Env;
    // The caller's link carries at most this many bytes a second from the
    // door (0: as fast as they come), as a 9600 bit/s modem line carries
    // 960: what it has not carried yet waits in the door's socket.
    int BytesPerSecond = 0;
};

// A drop file for the tests: telnet on the given socket number unless comm
// is given, the record number, the minutes left.
std::string DoorDropFile(int comm, int handle, const std::string& record = "42", long minutes = 60,
                         int emulation = 1);

class BbsClient {
public:
    BbsClient() = default;
    ~BbsClient();
    BbsClient(const BbsClient&) = delete;
    BbsClient& operator=(const BbsClient&) = delete;

    bool Start(const BbsOptions& options);
    const std::string& Error() const { return error_; }
    pid_t Pid() const { return pid_; }

    // Bytes as the caller types them (255 doubled on a telnet link), and
    // bytes sent exactly as given (telnet commands).
    void Send(std::string_view bytes);
    void SendRaw(std::string_view bytes);

    size_t Pump(int timeoutMs = 0);
    bool WaitUntil(const std::function<bool()>& pred, int timeoutMs);
    bool WaitForText(std::string_view text, int timeoutMs, int row = 0);
    // Waits until the door has read every byte sent to it so far (none is
    // left in the link), reading its output meanwhile. False on timeout.
    bool WaitForLinkTaken(int timeoutMs);
    // Quiet for quietMs; only for a test of quiet itself (see PtyTerminal).
    bool WaitForSettle(int quietMs, int timeoutMs);

    // The screen: UTF-8 text of the glyphs, 1-based column and row.
    std::string RowText(int row) const;
    std::string Text(int column, int row, int length) const;
    std::string ScreenText() const;
    bool ScreenContains(std::string_view text) const;
    BbsCell CellAt(int column, int row) const;
    ScreenSnapshot Snapshot() const;
    int CursorColumn() const { return term_.Column; }
    int CursorRow() const { return term_.Row; }

    // What arrived: the data bytes (telnet taken out), the OSC strings'
    // texts, the ANSI music strings, telnet faults (an IAC not followed by IAC).
    const std::string& Output() const { return output_; }
    void ClearOutput() { output_.clear(); }
    uint64_t BytesReceived() const { return bytesReceived_; }
    // Every byte as it came over the link, telnet commands included.
    const std::string& Wire() const { return wire_; }
    const std::vector<std::string>& OscSeen() const { return term_.Oscs; }
    const std::vector<std::string>& MusicSeen() const { return term_.Music; }
    int TelnetFaults() const { return telnetFaults_; }
    int AttributeQueries() const { return term_.Queries; }
    // Throttled links: the most bytes seen waiting in the link at once.
    int MostQueued() const { return mostQueued_; }
    // The door's standard error, read so far.
    const std::string& Stderr() const { return stderr_; }

    // The caller's window takes a new size (told by NAWS where the client
    // has it).
    void Resize(int columns, int rows);
    int StatusType() const { return term_.StatusType; }
    const std::vector<std::string>& StatusTypesSeen() const { return term_.StatusTypes; }
    int Rows() const { return ModelRows(term_); }

    // From now on CSI 6n is answered or not (a terminal that has gone
    // silent, its link still read).
    void SetAnswersPosition(bool answers) { term_.AnswersPosition = answers; }

    // The caller hangs up.
    void CloseLink();
    // Waits for the door to end; then reads the link to its end, so that
    // everything the door wrote has arrived.
    ExitResult WaitForExit(int timeoutMs);
    bool Running();

private:
    void Feed(const char* bytes, size_t length);
    void ReadStderr();
    bool Reap(bool block);
    void WriteAll(std::string_view bytes);
    void Negotiate(uint8_t verb, uint8_t option);
    void SendWindowSize();

    BbsOptions options_;
    pid_t pid_ = -1;
    int readFd_ = -1;   // the door's output
    int writeFd_ = -1;  // the door's input
    int errFd_ = -1;
    bool ended_ = false;
    ExitResult result_;
    std::string error_;
    std::string stderr_;

    // What the caller's terminal shows: the tests' one code page 437 model.
    ModelTerminal term_;
    enum class TelnetPhase { Data, Iac, Option, Sub, SubIac } telnet_ = TelnetPhase::Data;
    uint8_t telnetVerb_ = 0;
    bool nawsOn_ = false;  // the client has agreed to report its size
    int columns_ = 80;

    std::string output_;
    std::string wire_;
    uint64_t bytesReceived_ = 0;
    int telnetFaults_ = 0;
    int mostQueued_ = 0;
    int64_t throttleStartMs_ = -1;
    uint64_t throttled_ = 0;  // bytes taken since throttleStartMs_
};

// Code page 437 byte to UTF-8.
std::string BbsGlyph(uint8_t byte);

// The program's screens as the caller sees them (as vornapp_session.h has
// them for the pty).
bool IntroPromptShown(const BbsClient& client);
int MenuBarEntry(const BbsClient& client);
bool MainMenuShown(const BbsClient& client);
bool WaitForMainMenu(BbsClient& client, int timeoutMs);
// From the main menu to the save message's prompt: the bar moved to "Save
// Answers" and chosen. False when a step does not show.
bool ChooseSaveAndWaitForItsPrompt(BbsClient& client, int timeoutMs);
std::string DescribeScreen(const BbsClient& client);
inline ScreenSnapshot TakeSnapshot(const BbsClient& client) { return client.Snapshot(); }

// Keys as a BBS terminal sends them.
inline void SendDown(BbsClient& client) { client.Send("\033[B"); }
inline void SendEnter(BbsClient& client) { client.Send("\r"); }
inline void SendDown(PtyTerminal& term) { term.SendKey(PtyKey::Down); }
inline void SendEnter(PtyTerminal& term) { term.SendKey(PtyKey::Enter); }
