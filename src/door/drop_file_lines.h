// What the drop-file readers share: a drop file's text cut into lines, each
// line checked for length and control characters, numbers read strictly,
// and the one line a refusal puts on standard error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A line longer than this is refused.
constexpr size_t DropFileMaxLineBytes = 512;
// The most lines any format has (DOOR.SYS: 52); more are never looked at.
constexpr int DropFileMostLines = 64;

// What is wrong with a drop file: the line (0 for the file as a whole) and
// what is wrong with it, as a sentence fragment ("the comm type must be ...").
struct DropProblem {
    int Line = 0;
    std::string What;
};

// The first `wanted` lines of `text` (CR LF or LF at their ends, a leading
// byte-order mark dropped), or as many as there are when fewer than `needed`
// is no fault; false with `problem` filled in when a line is too long or
// holds a control character, or when there are fewer than `needed` lines
// (`format` names the file in that message: "a DOOR32.SYS file has eleven lines").
bool SplitDropLines(std::string_view text, int needed, int wanted, const char* format,
                    std::vector<std::string_view>& lines, DropProblem& problem);

// Blanks and tabs at both ends taken off.
std::string_view TrimBlanks(std::string_view text);
bool AllDigits(std::string_view text);
// A decimal number 0..limit, digits only, blanks around it allowed.
bool ReadDropNumber(std::string_view line, long limit, long& value);
// The same for a line that must hold one: false with `problem` saying why
// (`name` as "the node number").
bool ReadDropNumberLine(const std::vector<std::string_view>& lines, int line, const char* name, long limit,
                        long& value, DropProblem& problem);
// A user record number: digits only, leading zeros dropped, at most nine
// digits, so that it is safe as a folder name.
bool ReadDropRecordLine(const std::vector<std::string_view>& lines, int line, std::string& record,
                        DropProblem& problem);

// The text as it may appear in a message: printable ASCII, anything else as
// '?', cut to a few dozen bytes.
std::string DropPrintable(std::string_view text, size_t limit = 24);

// The whole line for standard error: "vornapp: PATH line N: WHAT".
std::string DropFileMessage(const std::string& path, const DropProblem& problem);

// Any number of minutes a drop file may give.
constexpr long DropAnyCount = 999999999;
