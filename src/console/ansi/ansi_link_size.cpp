// The caller's screen. At the start the link asks the terminal what it is
// (device attributes), where the cursor lands when sent to the far corner
// (CSI 255;255H, CSI 6n: the screen's size) and, on telnet, for its window
// size (NAWS). A CTerm is asked too for its status line's type and its
// emulated speed; one that shows 24 rows because of its status line has the
// line hidden for the run and given back at the end. A speed it emulates
// below the link's own becomes the link's rate. While the screen is smaller
// than 80x25 a notice stands in for the program, which waits until the
// terminal says it grew; a larger screen shows the program at its top left.
// At the end the link waits for the terminal to have had everything and
// for the music sent to it to have played.
#include <string>

#include "console/ansi/ansi_link_parts.h"
#include "console/ansi/ansi_writer.h"
#include "console/ansi/cterm_detect.h"
#include "console/ansi/telnet.h"
#include "console/console.h"

namespace {

// How long a terminal may take to answer the start's questions; one that
// says nothing in that time is taken for an 80x25 one without CTerm's
// palette and music.
constexpr int64_t AnswerUs = 500000;
// While the screen is too small, how often it is asked its size again
// (NAWS says so by itself).
constexpr int64_t RecheckUs = 2000000;

constexpr const char* AskPosition = "\033[6n";
constexpr const char* AskCornerPosition = "\033[255;255H\033[6n";
constexpr const char* HideStatusLine = "\033[0$~";

// The screen's size as last reported (0: not known, taken as 80x25).
int columns = 0;
int rows = 0;
// The terminal answers CSI 6n.
bool answersPosition = false;
// The status line's type to give back at the end (-1: the link left it).
int statusTypeBack = -1;
// The notice is what the terminal shows.
bool noticeShown = false;
int64_t recheckAtUs = -1;
unsigned positionsWanted = 0;
// The reports already taken.
unsigned sizesSeen = 0, positionsSeen = 0;

bool PositionsIn() { return LinkAnswers().Positions >= positionsWanted; }

// Sends the questions and waits for the answer to the last of them, a
// CSI 6n, which a terminal gives after those to everything before it.
void Ask(const std::string& questions) {
    positionsWanted = LinkAnswers().Positions + 1;
    LinkSend(questions);
    LinkWaitFor(LinkNowUs() + AnswerUs, PositionsIn);
}

// Centred on a screen of `width` columns; the same words as the terminal's.
void NoticeLine(std::string& out, int row, int width, const std::string& text) {
    int length = static_cast<int>(text.size());
    int column = width > length ? (width - length) / 2 + 1 : 1;
    out += "\033[" + std::to_string(row) + ";" + std::to_string(column) + "H";
    out += text.substr(0, static_cast<size_t>(width > 0 ? width : 0));
}

}  // namespace

void LearnTerminal() {
    columns = rows = 0;
    answersPosition = false;
    statusTypeBack = -1;
    noticeShown = false;
    recheckAtUs = -1;
    sizesSeen = positionsSeen = 0;
    if (LinkSettings.Telnet) LinkSendTelnetCommand(TelnetAskWindowSize);
    Ask(std::string(CtermQuery) + AskCornerPosition);
    const CtermReplyScanner& answers = LinkAnswers();
    LinkIsCterm = answers.Found;
    if (LinkIsCterm) {
        std::string questions = std::string(StatusTypeQuery) + SpeedQuery;
        bool shortByOne = answersPosition && rows < ScreenRows;
        if (shortByOne) questions += std::string(HideStatusLine) + AskCornerPosition;
        else questions += AskPosition;
        int rowsBefore = rows;
        Ask(questions);
        if (shortByOne && rows > rowsBefore) {
            // Hiding it gained rows: the line was there; back at the end as
            // it was (the terminal's own indicator when it did not say).
            statusTypeBack = answers.StatusDisplayType > 0 ? answers.StatusDisplayType : 1;
        }
        long bytesPerSecond = SpeedIndexBitsPerSecond(answers.SpeedIndex) / 10;
        if (bytesPerSecond > 0) SetLinkEmulatedRate(bytesPerSecond);
    }
}

// A window size (NAWS) speaks for the screen as much as a cursor position;
// the later of the two holds.
void LinkSizeNews() {
    const TelnetReceiver& telnet = LinkTelnet();
    const CtermReplyScanner& answers = LinkAnswers();
    if (LinkSettings.Telnet && telnet.WindowSizes != sizesSeen && telnet.WindowColumns > 0 &&
        telnet.WindowRows > 0) {
        columns = telnet.WindowColumns;
        rows = telnet.WindowRows;
    }
    if (answers.Positions != positionsSeen) {
        answersPosition = true;
        columns = answers.PositionColumn;
        rows = answers.PositionRow;
    }
    sizesSeen = telnet.WindowSizes;
    positionsSeen = answers.Positions;
    // The wait shows the notice, or the program again once it fits.
    if (LinkScreenTooSmall() != noticeShown) LinkFrameOwed = true;
    if (!LinkScreenTooSmall()) noticeShown = false;
}

bool LinkScreenTooSmall() { return columns > 0 && rows > 0 && (columns < ScreenColumns || rows < ScreenRows); }

int64_t LinkSizeRecheckUs() {
    if (!LinkScreenTooSmall() || !answersPosition) return -1;
    return recheckAtUs;
}

void LinkRecheckSize(int64_t nowUs) {
    if (recheckAtUs < 0 || nowUs < recheckAtUs) return;
    LinkSend(AskCornerPosition);
    LinkFlushSome();
    recheckAtUs = nowUs + RecheckUs;
}

void LinkShowSizeNotice() {
    if (noticeShown) return;
    std::string out = "\033[0m";
    if (LinkIsCterm) out += AnsiPaletteReset();
    out += "\033[2J";
    int top = rows / 2 - 1;
    if (top < 1) top = 1;
    NoticeLine(out, top, columns, "vornapp needs a window of at least");
    NoticeLine(out, top + 1, columns, "80 columns and 25 rows.");
    NoticeLine(out, top + 2, columns,
               "This one has " + std::to_string(columns) + " columns and " + std::to_string(rows) + " rows.");
    NoticeLine(out, top + 3, columns, "Please make it larger.");
    out += "\033[H";
    LinkSend(out);
    LinkFlushSome();
    LinkForgetScreen();
    noticeShown = true;
    recheckAtUs = LinkNowUs() + RecheckUs;
}

std::string LinkStatusLineBack() {
    if (statusTypeBack < 0) return {};
    return "\033[" + std::to_string(statusTypeBack) + "$~";
}

void LinkAwaitTerminal(int64_t deadlineUs) {
    LinkFlushUntil(deadlineUs);
    int64_t musicLeftUs = LinkMusicLeftUs();
    if (answersPosition) {
        positionsWanted = LinkAnswers().Positions + 1;
        LinkSend(AskPosition);
        LinkFlushUntil(deadlineUs);
        musicLeftUs = LinkMusicLeftUs();
        // The terminal answers once it has had all that came before: the
        // music reached it that much later than it was sent, and still
        // has as long to play as it had when the question went.
        LinkWaitFor(deadlineUs, PositionsIn);
    }
    int64_t musicEndsUs = LinkNowUs() + musicLeftUs;
    LinkWaitFor(musicEndsUs < deadlineUs ? musicEndsUs : deadlineUs, [] { return false; });
}
