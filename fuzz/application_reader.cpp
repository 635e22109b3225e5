#include "application_reader.h"

#include <cstddef>

namespace {

const char* const LetterLines[12] = {
    "Hey Zarin, ",
    "",
    "Please accept my application into Vorn Net, I ",
    "understand that you will send a response as soon as ",
    "you can, I appreciate the opportunity to join this ",
    "fantastic net and I know I will enjoy it! ",
    "",
    "Sincerely",
    "",
    nullptr,  // first and last name
    "",
    "",
};

const char* const ModemNames[3] = {"V.32", "V.42", "MNP"};
const char* const ModemTexts[3] = {"Modem Supports V.32: Yes ", "Modem Supports V.42: Yes ",
                                   "Modem Supports MNP: Yes "};

const std::string BoxRule(25, '\xC4');

std::string BoxLine(char left, std::string_view content, char right) {
    std::string line(23, ' ');
    line += left;
    line += content;
    line.append(25 - content.size(), ' ');
    line += right;
    return line;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        size_t at = text.find(separator, from);
        parts.emplace_back(text.substr(from, at == std::string_view::npos ? at : at - from));
        if (at == std::string_view::npos) return parts;
        from = at + 1;
    }
}

// Splits on exactly `count` - 1 separators, or fails.
bool SplitExactly(std::string_view text, char separator, size_t count,
                  std::vector<std::string>& parts) {
    parts = Split(text, separator);
    return parts.size() == count;
}

std::string NodelistSpeed(const std::string& speed) {
    if (speed == "14400" || speed == "19200" || speed == "28800" || speed == "9600") return "9600";
    if (speed == "4800" || speed == "2400" || speed == "1200") return speed;
    return "";
}

std::string Underscored(std::string text) {
    for (char& ch : text)
        if (ch == ' ') ch = '_';
    return text;
}

// The body lines, cut at CR LF; false when a bare CR or LF stands anywhere.
bool SplitLines(std::string_view bytes, std::vector<std::string>& lines, std::string& error) {
    size_t from = 0;
    for (;;) {
        size_t at = bytes.find("\r\n", from);
        std::string_view line = bytes.substr(from, at == std::string_view::npos ? at : at - from);
        if (line.find_first_of("\r\n") != std::string_view::npos) {
            error = "line " + std::to_string(lines.size() + 1) + " holds a bare CR or LF";
            return false;
        }
        lines.emplace_back(line);
        if (at == std::string_view::npos) return true;
        from = at + 2;
    }
}

}  // namespace

bool ParseApplication(std::string_view bytes, ReadApplication& out, std::string& error) {
    std::vector<std::string> lines;
    if (!SplitLines(bytes, lines, error)) return false;
    size_t at = 0;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(at + 1) + ": " + what + " in \"" +
                (at < lines.size() ? lines[at] : std::string("<end of file>")) + "\"";
        return false;
    };
    auto next = [&]() -> const std::string* { return at < lines.size() ? &lines[at] : nullptr; };
    auto expect = [&](std::string_view text) {
        if (!next() || *next() != text) return false;
        ++at;
        return true;
    };
    // A labelled line: the label, then the rest as one value.
    auto labelled = [&](std::string_view label, std::string& value) {
        if (!next() || !StartsWith(*next(), label)) return false;
        value = next()->substr(label.size());
        ++at;
        return true;
    };
    AnswersRecord& a = out.Answers;
    std::vector<std::string> parts;

    for (const char* text : LetterLines) {
        if (text == nullptr) {
            ++at;  // the names: read from the nodelist line, checked against the answers
            continue;
        }
        if (!expect(text)) return fail("the letter differs");
    }
    std::string nameLine, value;
    if (!labelled("Name:               ", nameLine)) return fail("no name line");
    if (!labelled("Date of Birth:      ", value) || !SplitExactly(value, '/', 3, parts))
        return fail("no birth date");
    a.BirthMonth = parts[0], a.BirthDay = parts[1], a.BirthYear = parts[2];
    if (!labelled("Address:            ", a.Address)) return fail("no address");
    if (!labelled("City, State,Zip:    ", value) || !SplitExactly(value, ',', 3, parts))
        return fail("no city, state and zip");
    a.City = parts[0], a.State = parts[1];
    std::string zip = parts[2];
    if (!SplitExactly(zip, '-', 2, parts)) return fail("no zip code");
    a.Zip = parts[0], a.ZipPlus4 = parts[1];
    if (!labelled("Voice Phone Number: 1-", value) || !SplitExactly(value, '-', 3, parts))
        return fail("no voice phone");
    a.VoiceArea = parts[0], a.VoiceExchange = parts[1], a.VoiceLine = parts[2];
    if (!labelled("BBS Name:           ", a.BbsName)) return fail("no board name");
    if (!labelled("BBS Phone Number:   1-", value) || !SplitExactly(value, '-', 3, parts))
        return fail("no board phone");
    a.BbsArea = parts[0], a.BbsExchange = parts[1], a.BbsLine = parts[2];
    if (!labelled("BBS Handle:         ", a.Handle)) return fail("no handle");
    if (!labelled("BBS Software:       ", a.BbsSoftware)) return fail("no board software");
    if (!labelled("Mailer Used:        ", a.Mailer)) return fail("no mailer");
    if (!labelled("Tosser User:        ", a.Tosser)) return fail("no tosser");
    for (bool more = true; more && next();) {
        more = false;
        for (int m = 0; m < 3; ++m)
            if (*next() == ModemTexts[m]) {
                out.ModemLines.emplace_back(ModemNames[m]);
                ++at;
                more = true;
                break;
            }
    }
    if (!labelled("I have ", value) || value.size() < 18 ||
        value.substr(value.size() - 18) != " Users on my BBS! ")
        return fail("no user count");
    a.UserCount = value.substr(0, value.size() - 18);
    if (!labelled("My BBS has been On-Line for ", value) || value.size() < 5 ||
        value.substr(value.size() - 5) != "Years")
        return fail("no years on line");
    a.YearsAsSysop = value.substr(0, value.size() - 5);
    if (!expect("") || !expect("I want these echo's turned on!")) return fail("no echo heading");
    if (!expect(BoxLine('\xDA', BoxRule, '\xBF'))) return fail("no box top");
    if (!expect(BoxLine('\xB3', "Sysop Echo", '\xB3'))) return fail("no Sysop Echo row");
    while (next() && *next() != BoxLine('\xC0', BoxRule, '\xD9')) {
        const std::string& row = *next();
        if (row.size() != 50 || row.compare(0, 24, std::string(23, ' ') + '\xB3') != 0 ||
            row[49] != '\xB3')
            return fail("not an echo box row");
        std::string label = row.substr(24, 25);
        while (!label.empty() && label.back() == ' ') label.pop_back();
        out.EchoLabels.push_back(label);
        ++at;
    }
    if (!next()) return fail("no box bottom");
    ++at;
    if (!expect("")) return fail("no empty line after the box");
    out.WantsBreGame = expect("I want in the BRE game, add me to the VRN_BRE echo and the game! ");
    for (int i = 0; i < 3; ++i)
        if (!expect("")) return fail("no empty line before the nodelist line");
    if (at >= lines.size()) return fail("no nodelist line");
    if (at + 1 != lines.size()) return fail("more lines after the nodelist line");
    const std::string& node = lines[at];
    parts = Split(node, ',');
    if (parts.size() < 7 || parts[6] != "XA") return fail("the nodelist line has no XA flag");
    out.NodeBbsName = parts[0];
    std::vector<std::string> pair;
    if (!SplitExactly(parts[1], '_', 2, pair)) return fail("no city_state");
    if (pair[0] != a.City || pair[1] != a.State) return fail("the location differs from the city line");
    if (!SplitExactly(parts[2], '_', 2, pair)) return fail("no first_last name");
    a.FirstName = pair[0], a.LastName = pair[1];
    if (nameLine != a.FirstName + " " + a.LastName || lines[9] != nameLine)
        return fail("the name lines differ from the nodelist name");
    if (parts[3] != "1-" + a.BbsArea + "-" + a.BbsExchange + "-" + a.BbsLine)
        return fail("the nodelist phone differs from the phone line");
    out.NodeSpeed = parts[4];
    if (parts[5] != "" && parts[5] != "CM") return fail("a CM field that is neither empty nor CM");
    out.NodeCm = parts[5] == "CM";
    out.NodeFlags.assign(parts.begin() + 7, parts.end());
    return true;
}

std::string CheckApplication(std::string_view bytes, const AnswersRecord& madeFrom) {
    ReadApplication read;
    std::string error;
    if (!ParseApplication(bytes, read, error)) return error;
    const AnswersRecord& a = read.Answers;
    const AnswersRecord& m = madeFrom;
    struct Pair {
        const char* Name;
        const std::string& Read;
        const std::string& Made;
    };
    const Pair pairs[] = {
        {"FirstName", a.FirstName, m.FirstName},       {"LastName", a.LastName, m.LastName},
        {"BirthMonth", a.BirthMonth, m.BirthMonth},    {"BirthDay", a.BirthDay, m.BirthDay},
        {"BirthYear", a.BirthYear, m.BirthYear},       {"Address", a.Address, m.Address},
        {"City", a.City, m.City},                      {"State", a.State, m.State},
        {"Zip", a.Zip, m.Zip},                         {"ZipPlus4", a.ZipPlus4, m.ZipPlus4},
        {"VoiceArea", a.VoiceArea, m.VoiceArea},       {"VoiceExchange", a.VoiceExchange, m.VoiceExchange},
        {"VoiceLine", a.VoiceLine, m.VoiceLine},       {"BbsName", a.BbsName, m.BbsName},
        {"BbsArea", a.BbsArea, m.BbsArea},             {"BbsExchange", a.BbsExchange, m.BbsExchange},
        {"BbsLine", a.BbsLine, m.BbsLine},             {"Handle", a.Handle, m.Handle},
        {"BbsSoftware", a.BbsSoftware, m.BbsSoftware}, {"Mailer", a.Mailer, m.Mailer},
        {"Tosser", a.Tosser, m.Tosser},                {"UserCount", a.UserCount, m.UserCount},
        {"YearsAsSysop", a.YearsAsSysop, m.YearsAsSysop},
    };
    for (const Pair& p : pairs)
        if (p.Read != p.Made)
            return std::string("the file's ") + p.Name + " \"" + p.Read + "\" is not the answer \"" +
                   p.Made + "\"";

    // Yes answers: every "Y" first, then every "y", each pass in table order.
    const std::string* modem[3] = {&m.SupportsV32b, &m.SupportsV42b, &m.SupportsMnp};
    std::vector<std::string> modemLines, echoLabels;
    for (const char* yes : {"Y", "y"}) {
        for (int i = 0; i < 3; ++i)
            if (*modem[i] == yes) modemLines.emplace_back(ModemNames[i]);
        for (int i = 0; i < EchoCount; ++i)
            if (m.EchoChoices[i] == yes) echoLabels.emplace_back(EchoTable[i].FileLabel);
    }
    if (read.ModemLines != modemLines) return "the modem lines differ from the answers";
    if (read.EchoLabels != echoLabels) return "the echo box differs from the answers";
    if (read.WantsBreGame != IsYes(m.WantsBreGame)) return "the BRE game line differs from the answer";

    if (read.NodeBbsName != Underscored(m.BbsName)) return "the nodelist name is not the board name";
    if (read.NodeSpeed != NodelistSpeed(m.ModemSpeed)) return "the nodelist speed is wrong";
    if (read.NodeCm != IsYes(m.AcceptsMail24h)) return "the CM flag differs from the answer";
    std::vector<std::string> flags;
    if (IsYes(m.SupportsV32b)) flags.emplace_back("V32b");
    if (IsYes(m.SupportsV42b)) flags.emplace_back("V42b");
    if (IsYes(m.SupportsMnp)) flags.emplace_back("MNP");
    if (read.NodeFlags != flags) return "the nodelist flags differ from the answers";
    return "";
}
