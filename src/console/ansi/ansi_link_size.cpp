// The caller's screen. At the start the link asks the terminal what it is
// (device attributes), where the cursor lands when sent to the far corner
// (CSI 255;255H, CSI 6n: the screen's size) and, on telnet, for its window
// size (NAWS). A CTerm is asked too for its status line's type and its
// emulated speed; one that shows 24 rows because of its status line has the
// line hidden for the run and given back at the end. A speed it emulates
// below the link's own becomes the link's rate. While the screen is smaller
// than 80x25 a notice stands in for the program, which waits until the
// terminal says it grew; a larger screen shows the program at its top left.
// A terminal that answers where its cursor is paces the link: a question
// after a frame is answered once the terminal has shown the frame, so a
// terminal that shows what it gets slowly (an emulated line, whether it
// says so or not) gets fewer frames, not a backlog. At the end the link
// waits for the terminal to have had everything and for the music sent to
// it to have played.
#include <string>

#include "console/ansi/ansi_link_parts.h"
#include "console/alarms.h"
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
// A question after a frame is waited for this long beyond the time the
// terminal takes to show what was on its way before it (at the pace it
// showed last, twice over); past that the link goes by the link alone
// until the terminal answers again. Never longer than GiveUpUs: a
// terminal that answers nothing for that long, with data waiting, is no
// longer waited for.
constexpr int64_t FrameAnswerUs = 2000000;
constexpr int64_t GiveUpUs = 30000000;
// The pace taken for a terminal before it has shown one: a 2400 bit/s
// line's, the slowest a caller is likely to emulate.
constexpr double UnknownShowRate = 240;
// Frames of this many bytes are followed by a question (a typed letter or a
// bar move costs no more than itself), and any frame that waits for the
// terminal.
constexpr size_t AskAfterBytes = 128;
// An answer is late once its question has waited this much longer than
// the quickest answer so far (the link's own round trip).
constexpr int64_t LateUs = 30000;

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
// The notice is what the terminal shows, drawn for this size and with this
// line of the program's bottom row.
bool noticeShown = false;
int noticeColumns = 0, noticeRows = 0;
std::string noticeBottomLine;
// The cursor was hidden for the notice: shown again with the program.
bool cursorHidden = false;
// The last size question (-1: none yet), for a link whose window tells
// nothing by itself.
int64_t lastSizeAskUs = -1;
int64_t recheckAtUs = -1;
unsigned positionsWanted = 0;
// The window-size reports already taken.
unsigned sizesSeen = 0;

// The position questions on their way, in the order the terminal answers
// them: what each asks, and how many bytes were queued with it.
enum class Asked : uint8_t { Size, Shown };
struct Question {
    Asked What;
    uint64_t After;
    int64_t SentUs;
    uint64_t Unanswered;  // bytes before it not known to be shown when it went
};
constexpr unsigned MostQuestions = 16;
Question questions[MostQuestions];
unsigned questionsSent = 0;      // in all; the terminal's answers count the same way
// How long the last answers took, and when their questions went: how far
// behind the link the terminal showed things lately.
struct Lag {
    int64_t SentUs;
    int64_t Us;
    uint64_t After;
};
Lag lags[MostQuestions];
unsigned lagsKept = 0;
unsigned positionsSeen = 0;      // answers taken
bool paced = false;              // frames wait for the terminal's answers
bool pacedFromStart = false;     // the terminal answered the start's questions
uint64_t answeredUpTo = 0;       // bytes before the last question answered
int64_t lastAnswerUs = -1;       // when that answer came
// The bytes a second the terminal showed while it had a backlog (0: not
// seen yet).
double showRate = 0;

void SendPositionQuestion(Asked what) {
    LinkSend(what == Asked::Size ? AskCornerPosition : AskPosition);
    uint64_t after = LinkBytesQueued();
    questions[questionsSent % MostQuestions] = {what, after, LinkNowUs(), after - answeredUpTo};
    ++questionsSent;
}

int64_t QuickestLag() {
    int64_t quickest = -1;
    unsigned kept = lagsKept < MostQuestions ? lagsKept : MostQuestions;
    for (unsigned i = 0; i < kept; ++i)
        if (quickest < 0 || lags[i].Us < quickest) quickest = lags[i].Us;
    return quickest > 0 ? quickest : 0;
}

// When the answer to a question is overdue: the time the terminal takes
// to show what was on its way before it, twice, and a margin.
int64_t AnswerDueUs(const Question& q) {
    double rate = showRate > 0 ? showRate : UnknownShowRate;
    double showing = static_cast<double>(q.Unanswered) * 1e6 / rate;
    int64_t wait = FrameAnswerUs + QuickestLag() + static_cast<int64_t>(2 * showing);
    return q.SentUs + (wait < GiveUpUs ? wait : GiveUpUs);
}

// An answer to `q` came now: the terminal's pace, from the bytes it showed
// since its last answer and the time it took. A question sent by the time
// of that answer, or just after it (on it), had its bytes waiting there:
// the terminal showed them all the time since. One sent later came after
// a frame to a terminal that had shown everything: it took the time since
// the frame went out (just before its question) less the link's own lag.
void NotePace(const Question& q, int64_t nowUs) {
    if (lastAnswerUs < 0 || q.After < answeredUpTo + AskAfterBytes) return;
    int64_t fromUs = q.SentUs <= lastAnswerUs + LateUs ? lastAnswerUs : q.SentUs + QuickestLag();
    if (nowUs - fromUs <= LateUs) return;  // not slow enough to tell
    double sample = static_cast<double>(q.After - answeredUpTo) * 1e6 / static_cast<double>(nowUs - fromUs);
    showRate = showRate <= 0 ? sample : showRate * 0.5 + sample * 0.5;
}

bool QuestionOut(Asked what) {
    for (unsigned n = positionsSeen; n < questionsSent; ++n)
        if (questions[n % MostQuestions].What == what) return true;
    return false;
}

bool PositionsIn() { return positionsSeen >= positionsWanted; }

// Sends the questions and waits for the answer to the last, a position
// question, which a terminal gives after those to everything before it.
void Ask(const std::string& before, Asked what) {
    LinkSend(before);
    SendPositionQuestion(what);
    positionsWanted = questionsSent;
    LinkWaitFor(LinkNowUs() + AnswerUs, PositionsIn);
}

// Centred on a screen of `width` columns; the same words as the terminal's.
// Never the screen's last cell (a terminal that wraps at once would scroll).
void NoticeLine(std::string& out, int row, int width, int height, const std::string& text) {
    int room = row == height ? width - 1 : width;
    if (room <= 0) return;
    std::string shown = text.substr(0, static_cast<size_t>(room));
    int length = static_cast<int>(shown.size());
    int column = room > length ? (room - length) / 2 + 1 : 1;
    out += "\033[" + std::to_string(row) + ";" + std::to_string(column) + "H";
    out += shown;
}

}  // namespace

void LearnTerminal() {
    columns = rows = 0;
    answersPosition = false;
    statusTypeBack = -1;
    noticeShown = cursorHidden = false;
    recheckAtUs = -1;
    lastSizeAskUs = -1;
    sizesSeen = positionsSeen = questionsSent = lagsKept = 0;
    paced = pacedFromStart = false;
    answeredUpTo = 0;
    lastAnswerUs = -1;
    showRate = 0;
    if (LinkSettings.Telnet) LinkSendTelnetCommand(TelnetAskWindowSize);
    Ask(CtermQuery, Asked::Size);
    const CtermReplyScanner& answers = LinkAnswers();
    LinkIsCterm = answers.Found;
    if (LinkIsCterm) {
        std::string settings = std::string(StatusTypeQuery) + SpeedQuery;
        bool shortByOne = answersPosition && rows < ScreenRows;
        if (shortByOne) settings += HideStatusLine;
        int rowsBefore = rows;
        Ask(settings, shortByOne ? Asked::Size : Asked::Shown);
        if (shortByOne && rows > rowsBefore) {
            // Hiding it gained rows: the line was there; back at the end as
            // it was (the terminal's own indicator when it did not say).
            statusTypeBack = answers.StatusDisplayType > 0 ? answers.StatusDisplayType : 1;
        }
        long bytesPerSecond = SpeedIndexBitsPerSecond(answers.SpeedIndex) / 10;
        if (bytesPerSecond > 0) SetLinkEmulatedRate(bytesPerSecond);
    }
    // Only a terminal that answered from the start is waited for.
    paced = pacedFromStart = answersPosition && PositionsIn();
    SetLinkPacedByAnswers(paced);
}

void LinkMarkFrame(size_t frameBytes) {
    if (!paced || QuestionOut(Asked::Shown) || frameBytes < AskAfterBytes) return;
    SendPositionQuestion(Asked::Shown);
}

bool LinkTerminalLate() {
    if (!paced || positionsSeen >= questionsSent) return false;
    int64_t waited = LinkNowUs() - questions[positionsSeen % MostQuestions].SentUs;
    return waited > QuickestLag() + LateUs;
}

void LinkAskWhatIsShown() {
    if (!paced || QuestionOut(Asked::Shown)) return;
    uint64_t lastAsked = questionsSent > 0 ? questions[(questionsSent - 1) % MostQuestions].After : 0;
    if (LinkBytesQueued() > lastAsked) SendPositionQuestion(Asked::Shown);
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
    sizesSeen = telnet.WindowSizes;
    bool more = false;
    for (; positionsSeen < answers.Positions; ++positionsSeen) {
        answersPosition = true;
        if (positionsSeen >= questionsSent) continue;  // an answer to nothing asked
        const Question& q = questions[positionsSeen % MostQuestions];
        LinkTerminalHas(q.After);
        NotePace(q, LinkNowUs());
        if (q.After > answeredUpTo) answeredUpTo = q.After;
        lastAnswerUs = LinkNowUs();
        lags[lagsKept++ % MostQuestions] = {q.SentUs, LinkNowUs() - q.SentUs, q.After};
        if (pacedFromStart && !paced) {
            // It answers again: paced again.
            paced = true;
            SetLinkPacedByAnswers(true);
        }
        unsigned at = positionsSeen % CtermReplyScanner::PositionsKept;
        if (q.What == Asked::Size) {
            columns = answers.PositionColumns[at];
            rows = answers.PositionRows[at];
        }
        more = q.After < LinkBytesQueued();
    }
    // Frames went out while the terminal was asked: asked again after them.
    if (more && paced && LinkUp) LinkMarkFrame(AskAfterBytes);
    LinkSizeChanged();
}

void LinkSizeChanged() {
    // The wait shows the notice (again, for the size the window has now),
    // or the program again once it fits.
    bool small = LinkScreenTooSmall();
    if (small && (!noticeShown || columns != noticeColumns || rows != noticeRows) && LinkUp) LinkFrameOwed = true;
    if (!small && noticeShown && LinkUp) LinkFrameOwed = true;
    if (!small) noticeShown = false;
    if (!small && cursorHidden && LinkUp) {
        LinkSend(AnsiCursorShow);
        cursorHidden = false;
    }
}

void LinkWindowSize(int windowColumns, int windowRows) {
    if (windowColumns <= 0 || windowRows <= 0) return;
    columns = windowColumns;
    rows = windowRows;
    LinkSizeChanged();
}

void LinkAskSizeIfIdle(int64_t quietSinceUs) {
    // The window's size comes by itself from a terminal of ours (SIGWINCH)
    // and from a telnet client that reports it (NAWS); any other terminal
    // that answers is asked after a frame that ends a quiet spell.
    if (!answersPosition || !LinkUp || LinkSettings.LocalTerminal || LinkTelnet().WindowSizes > 0) return;
    int64_t now = LinkNowUs();
    if (now - quietSinceUs < RecheckUs || (lastSizeAskUs >= 0 && now - lastSizeAskUs < RecheckUs)) return;
    if (QuestionOut(Asked::Size)) return;
    SendPositionQuestion(Asked::Size);
    lastSizeAskUs = now;
    // The question took the cursor to the far corner: back where it was.
    LinkPutCursorBack();
}

bool LinkScreenTooSmall() { return columns > 0 && rows > 0 && (columns < ScreenColumns || rows < ScreenRows); }

int64_t LinkSizeRecheckUs() {
    if (!LinkScreenTooSmall() || !answersPosition) return -1;
    return recheckAtUs;
}

void LinkRecheckSize(int64_t nowUs) {
    if (recheckAtUs < 0 || nowUs < recheckAtUs) return;
    recheckAtUs = nowUs + RecheckUs;
    if (QuestionOut(Asked::Size)) return;  // the last is not answered yet
    SendPositionQuestion(Asked::Size);
    lastSizeAskUs = nowUs;
    LinkFlushSome();
}

int64_t LinkPacingCheckUs() {
    if (!paced || positionsSeen >= questionsSent) return -1;
    return AnswerDueUs(questions[positionsSeen % MostQuestions]);
}

void LinkCheckPacing(int64_t nowUs) {
    int64_t due = LinkPacingCheckUs();
    if (due < 0 || nowUs < due) return;
    // No answer in time: the link goes by what it sees of the link alone
    // until the terminal answers again.
    paced = false;
    SetLinkPacedByAnswers(false);
    LinkTerminalHas(LinkBytesQueued());
}

void LinkShowSizeNotice() {
    std::string bottom(BottomLineText());
    if (noticeShown && noticeColumns == columns && noticeRows == rows && noticeBottomLine == bottom) return;
    std::string out = "\033[0m";
    if (LinkIsCterm) out += AnsiPaletteReset();
    out += AnsiCursorHide;
    out += "\033[2J";
    const std::string lines[] = {
        "vornapp needs a window of at least",
        "80 columns and 25 rows.",
        "This one has " + std::to_string(columns) + " columns and " + std::to_string(rows) + " rows.",
        "Please make it larger.",
    };
    constexpr int Lines = 4;
    // The program's notice (a minute left, the time up) on the last row.
    int free = bottom.empty() ? rows : rows - 1;
    if (free >= Lines) {
        int top = free / 2 - 1;
        if (top < 1) top = 1;
        if (top + Lines - 1 > free) top = free - Lines + 1;
        for (int i = 0; i < Lines; ++i) NoticeLine(out, top + i, columns, rows, lines[i]);
    } else {
        // Too small even for the notice: what fits, the size first.
        const int order[] = {2, 0, 1, 3};
        for (int i = 0; i < free; ++i) NoticeLine(out, i + 1, columns, rows, lines[order[i]]);
    }
    if (!bottom.empty()) NoticeLine(out, rows, columns, rows, bottom);
    out += "\033[H";
    LinkSend(out);
    LinkAskWhatIsShown();
    LinkFlushSome();
    LinkForgetScreen();
    noticeShown = cursorHidden = true;
    noticeColumns = columns;
    noticeRows = rows;
    noticeBottomLine = bottom;
    recheckAtUs = LinkNowUs() + RecheckUs;
}

std::string LinkStatusLineBack() {
    if (statusTypeBack < 0) return {};
    return "\033[" + std::to_string(statusTypeBack) + "$~";
}

namespace {

// How late the music sent lately reached the terminal, at the most: each
// string was shown no later than the first answer after it, less the time
// the terminal took to show what came between them at its pace; the
// terminal's queue plays the strings in turn, so it ends at most that
// much later than it would have as sent.
int64_t MusicLagUs() {
    const LinkMusicSent* strings = nullptr;
    unsigned count = LinkMusicSentLately(strings);
    unsigned kept = lagsKept < MostQuestions ? lagsKept : MostQuestions;
    int64_t longest = 0;
    for (unsigned i = 0; i < count; ++i) {
        const LinkMusicSent& m = strings[i];
        int64_t reachedUs = -1;
        for (unsigned k = 0; k < kept; ++k) {
            const Lag& l = lags[k];
            if (l.After < m.After || l.SentUs < m.SentUs) continue;
            // A terminal whose pace was never seen never had a backlog: it
            // had the string as late as its answers after it were.
            if (showRate <= 0) {
                if (l.Us > longest) longest = l.Us;
                continue;
            }
            int64_t showingUs = static_cast<int64_t>(static_cast<double>(l.After - m.After) * 1e6 / showRate);
            int64_t bound = l.SentUs + l.Us - showingUs;
            if (reachedUs < 0 || bound < reachedUs) reachedUs = bound;
        }
        if (reachedUs - m.SentUs > longest) longest = reachedUs - m.SentUs;
    }
    return longest;
}

}  // namespace

namespace {

bool keysEndTheWait = false;

bool ShownOrKey() { return PositionsIn() || (keysEndTheWait && !LinkScreenTooSmall() && !KeyQueueEmpty()); }
bool KeyCame() { return keysEndTheWait && !LinkScreenTooSmall() && !KeyQueueEmpty(); }
bool SentOrKey() { return !LinkOutputPending() || KeyCame(); }

// The terminal stopped answering: a question of its is overdue.
bool TerminalSilent() {
    return pacedFromStart && positionsSeen < questionsSent &&
           LinkNowUs() >= AnswerDueUs(questions[positionsSeen % MostQuestions]);
}

}  // namespace

bool LinkAwaitTerminal(bool stopOnKey) {
    keysEndTheWait = stopOnKey;
    // The link's own queue first: as long as the terminal's pace needs for
    // it, and a margin.
    double rate = showRate > 0 ? showRate : UnknownShowRate;
    int64_t flushUs = FrameAnswerUs + static_cast<int64_t>(2e6 * static_cast<double>(LinkBytesUnsent()) / rate);
    LinkFlushSome();
    LinkWaitFor(LinkNowUs() + (flushUs < GiveUpUs ? flushUs : GiveUpUs), SentOrKey);
    if (KeyCame()) return false;
    int64_t musicLagUs = 0;
    if (answersPosition && !TerminalSilent()) {
        SendPositionQuestion(Asked::Shown);
        const Question q = questions[(questionsSent - 1) % MostQuestions];
        positionsWanted = questionsSent;
        LinkFlushSome();
        LinkWaitFor(AnswerDueUs(q), SentOrKey);
        LinkWaitFor(AnswerDueUs(q), ShownOrKey);
        if (KeyCame()) return false;
        musicLagUs = MusicLagUs();
    }
    // The terminal plays its music in turn: a tune that reached it late
    // (behind a screen it showed slowly) ends that much later than it
    // would have as sent.
    int64_t musicEndsUs = LinkNowUs() + LinkMusicLeftUs(musicLagUs);
    LinkWaitFor(musicEndsUs, KeyCame);
    return !KeyCame();
}
