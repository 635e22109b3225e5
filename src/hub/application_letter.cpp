/*
 * Turns an application letter's text back into the answers in it, and gives the nodelist line to
 * use for it. ReadApplicationLetter cuts the text into lines, matches them against the labels in
 * Letter, and takes the last line that is not empty as the nodelist line, from which the modem
 * speed and the mail hours are read. LetterNodelistLine works on that finished result and rebuilds
 * the line's front from the answers when commas have shifted its fields. Both find their place in
 * the line by its XA flag.
 */
#include "hub/application_letter.h"

#include <vector>

#include "appfile/application_file.h"
#include "appfile/letter_layout.h"
#include "hub/segment_line.h"

namespace {

constexpr std::string_view DoorNoteStart = "Saved by the door on ";

// The text's lines: CR LF, a lone CR and a lone LF each end one.
std::vector<std::string_view> Lines(std::string_view text) {
    // The pieces are views into the text, which must outlive them. Blank lines are kept as empty
    // pieces, but a line end at the very end adds none: "a", CR LF, CR LF, "b", CR LF gives "a",
    // "" and "b".
    std::vector<std::string_view> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
        at = end + 1;
    }
    return lines;
}

// On a mismatch `rest` is left as it was. The reader relies on this when it passes an answer's own
// field here: a line with another label does not wipe what was read before.
bool After(std::string_view line, std::string_view label, std::string& rest) {
    if (line.substr(0, label.size()) != label) return false;
    rest = std::string(line.substr(label.size()));
    return true;
}

// "a-b-c" (or "a/b/c"): the first two pieces, and the rest as the third.
void ThreeParts(std::string_view text, char mark, std::string& first, std::string& second, std::string& third) {
    // With fewer than two marks the whole text goes into the first piece and the other two stay
    // untouched, so nothing the applicant wrote is lost. Marks after the second stay in the third:
    // "1-2-3-4" gives "1", "2" and "3-4".
    size_t one = text.find(mark);
    size_t two = one == std::string_view::npos ? one : text.find(mark, one + 1);
    if (two == std::string_view::npos) {
        first = std::string(text);
        return;
    }
    first = std::string(text.substr(0, one));
    second = std::string(text.substr(one + 1, two - one - 1));
    third = std::string(text.substr(two + 1));
}

// "City, with commas,ST,12345-6789": the state and zip from the right.
void CityStateZip(std::string_view text, AnswersRecord& a) {
    // "Troy, Old Town,NY,12180-0001" gives the city "Troy, Old Town", the state "NY", the zip
    // "12180" and the plus-four "0001". With fewer than two commas the whole text becomes the
    // city. The test for 0 keeps zipAt - 1 from wrapping round.
    size_t zipAt = text.rfind(',');
    size_t stateAt = zipAt == std::string_view::npos || zipAt == 0 ? std::string_view::npos : text.rfind(',', zipAt - 1);
    if (stateAt == std::string_view::npos) {
        a.City = std::string(text);
        return;
    }
    a.City = std::string(text.substr(0, stateAt));
    a.State = std::string(text.substr(stateAt + 1, zipAt - stateAt - 1));
    std::string_view zip = text.substr(zipAt + 1);
    size_t dash = zip.rfind('-');
    a.Zip = std::string(zip.substr(0, dash));
    if (dash != std::string_view::npos) a.ZipPlus4 = std::string(zip.substr(dash + 1));
}

// Where the save's line has its XA flag, which it always writes after the
// speed and the CM field: counted from the right, since an answer with a
// comma in it makes more fields before it. 0 when it is not there.
size_t XaField(const std::vector<std::string_view>& fields) {
    // The index runs from the last field down to 2, so a result other than 0 always has the speed
    // and CM fields before it, and callers may take xa - 2 and xa - 1 unchecked.
    for (size_t i = fields.size(); i-- > 2;)
        if (fields[i] == "XA") return i;
    return 0;
}

std::string WithoutCommas(std::string_view text) {
    std::string kept;
    for (char ch : text)
        if (ch != ',') kept += ch;
    return kept;
}

}  // namespace

std::string LetterNodelistLine(const ApplicationLetter& letter) {
    std::vector<std::string_view> fields = NodelistFields(letter.NodelistLine);
    size_t xa = XaField(fields);
    // With no comma in the answers, XA is field 6: four fields from the answers, the speed, CM,
    // then XA. Such a line is given back as it is, and so is one without XA or from a letter that
    // was not recognised.
    if (!letter.Recognised || xa == 6 || xa == 0) return letter.NodelistLine;
    const AnswersRecord& a = letter.Answers;
    // The four front fields are made again without commas, since one left in an answer would shift
    // the fields once more.
    std::string line = WithoutCommas(a.BbsName) + "," + WithoutCommas(a.City) + "_" + WithoutCommas(a.State) + "," +
                       WithoutCommas(a.FirstName) + "_" + WithoutCommas(a.LastName) + ",1-" + WithoutCommas(a.BbsArea) +
                       "-" + WithoutCommas(a.BbsExchange) + "-" + WithoutCommas(a.BbsLine);
    // From the speed on, the old fields are copied. A BBS name "Bits, Bytes" puts XA at 7, so
    // copying starts at field 5.
    for (size_t i = xa - 2; i < fields.size(); ++i) {
        line += ',';
        line += fields[i];
    }
    return line;
}

namespace {

void FromNodelistLine(std::string_view line, AnswersRecord& a) {
    std::vector<std::string_view> fields = NodelistFields(line);
    size_t xa = XaField(fields);
    // Without XA the speed and the mail hours stay as they were, rather than being read from the
    // wrong fields.
    if (xa == 0) return;
    a.ModemSpeed = std::string(fields[xa - 2]);
    a.AcceptsMail24h.assign(1, fields[xa - 1] == "CM" ? 'Y' : 'N');
}

}  // namespace

ApplicationLetter ReadApplicationLetter(std::string_view text) {
    ApplicationLetter letter;
    AnswersRecord& a = letter.Answers;
    std::vector<std::string_view> lines = Lines(text);
    // Whatever line ends the text had, the copy has one CR after each line, the last included.
    for (std::string_view line : lines) {
        letter.Text += line;
        letter.Text += '\r';
    }
    // Only the first line can be the door's note; it also stays in the text.
    if (!lines.empty() && lines.front().substr(0, DoorNoteStart.size()) == DoorNoteStart)
        letter.DoorNote = std::string(lines.front());

    std::string rest;
    bool named = false, bbsNamed = false, echoes = false;
    for (std::string_view line : lines) {
        // The first test that matches takes the line, so the order of this chain counts. Where a
        // branch is empty, the test itself has already stored the answer.
        if (After(line, Letter::Name, rest)) {
            // Split at the first blank: "Mary Ann Smith" gives "Mary" and "Ann Smith". A single
            // word leaves the last name unset.
            size_t blank = rest.find(' ');
            a.FirstName = rest.substr(0, blank);
            if (blank != std::string::npos) a.LastName = rest.substr(blank + 1);
            named = true;
        } else if (After(line, Letter::DateOfBirth, rest)) {
            ThreeParts(rest, '/', a.BirthMonth, a.BirthDay, a.BirthYear);
        } else if (After(line, Letter::Address, a.Address)) {
        } else if (After(line, Letter::CityStateZip, rest)) {
            CityStateZip(rest, a);
        } else if (After(line, Letter::VoicePhone, rest)) {
            ThreeParts(rest, '-', a.VoiceArea, a.VoiceExchange, a.VoiceLine);
        } else if (After(line, Letter::BbsName, a.BbsName)) {
            bbsNamed = true;
        } else if (After(line, Letter::BbsPhone, rest)) {
            ThreeParts(rest, '-', a.BbsArea, a.BbsExchange, a.BbsLine);
        } else if (After(line, Letter::Handle, a.Handle) || After(line, Letter::Software, a.BbsSoftware) ||
                   After(line, Letter::Mailer, a.Mailer) || After(line, Letter::Tosser, a.Tosser)) {
        } else if (line == Letter::ModemLines[0]) {
            a.SupportsV32b = "Y";
        } else if (line == Letter::ModemLines[1]) {
            a.SupportsV42b = "Y";
        } else if (line == Letter::ModemLines[2]) {
            a.SupportsMnp = "Y";
        } else if (line.size() >= Letter::UsersBefore.size() + Letter::UsersAfter.size() &&
                   line.substr(0, Letter::UsersBefore.size()) == Letter::UsersBefore &&
                   line.substr(line.size() - Letter::UsersAfter.size()) == Letter::UsersAfter) {
            // The length test before this keeps the two fixed parts from overlapping, so the
            // subtraction cannot go below zero.
            a.UserCount = std::string(line.substr(Letter::UsersBefore.size(),
                                                  line.size() - Letter::UsersBefore.size() - Letter::UsersAfter.size()));
        } else if (line.size() >= Letter::YearsBefore.size() + Letter::YearsAfter.size() &&
                   line.substr(0, Letter::YearsBefore.size()) == Letter::YearsBefore &&
                   line.substr(line.size() - Letter::YearsAfter.size()) == Letter::YearsAfter) {
            a.YearsAsSysop = std::string(line.substr(Letter::YearsBefore.size(),
                                                     line.size() - Letter::YearsBefore.size() - Letter::YearsAfter.size()));
        } else if (line == Letter::EchoHeading) {
            // Echo rows count only after this heading; the flag is not cleared again.
            echoes = true;
        } else if (line == Letter::BreGame) {
            a.WantsBreGame = "Y";
        } else if (echoes) {
            // The whole row must equal the one EchoBoxRow builds for the table's label; a row that
            // differs sets nothing.
            for (int i = 0; i < EchoCount; ++i)
                if (line == EchoBoxRow(EchoTable[i].FileLabel)) a.EchoChoices[i] = "Y";
        }
    }
    for (size_t i = lines.size(); i-- > 0;) {
        if (lines[i].empty()) continue;
        letter.NodelistLine = std::string(lines[i]);
        break;
    }
    // Both labels must have been seen, though their values may be empty, and the last line must
    // have a comma.
    letter.Recognised = named && bbsNamed && letter.NodelistLine.find(',') != std::string::npos;
    if (letter.Recognised) {
        // In a letter not recognised, the choices not found stay empty instead of becoming "N":
        // nothing was read that would show a no.
        FromNodelistLine(letter.NodelistLine, a);
        // Set by the character: GCC 12 sees a false overlap in assigning a
        // literal here (-Wrestrict, GCC bug 105329).
        for (std::string* yes : {&a.WantsBreGame, &a.SupportsV32b, &a.SupportsV42b, &a.SupportsMnp})
            if (yes->empty()) yes->assign(1, 'N');
        for (std::string& echo : a.EchoChoices)
            if (echo.empty()) echo.assign(1, 'N');
    }
    return letter;
}
