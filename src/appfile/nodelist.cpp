#include "appfile/nodelist.h"

#include "answers/answers.h"

void ToNodelistName(std::string& text) {
    for (char& ch : text)
        if (ch == ' ') ch = '_';
}

std::string_view NodelistSpeed(const std::string& modemSpeed) {
    struct SpeedRow {
        const char* Answer;
        const char* Written;
    };
    // Anything faster than 9600 is listed as 9600.
    static const SpeedRow Speeds[] = {
        {"14400", "9600"}, {"19200", "9600"}, {"28800", "9600"}, {"9600", "9600"},
        {"4800", "4800"},  {"2400", "2400"},  {"1200", "1200"},
    };
    for (const SpeedRow& row : Speeds)
        if (modemSpeed == row.Answer) return row.Written;
    return {};
}

std::string NodelistEntry() {
    ToNodelistName(Answers.BbsName);
    std::string line;
    line += Answers.BbsName;
    line += ',';
    line += Answers.City;
    line += '_';
    line += Answers.State;
    line += ',';
    line += Answers.FirstName;
    line += '_';
    line += Answers.LastName;
    line += ",1-";
    line += Answers.BbsArea;
    line += '-';
    line += Answers.BbsExchange;
    line += '-';
    line += Answers.BbsLine;
    line += ',';
    line += NodelistSpeed(Answers.ModemSpeed);
    line += ',';
    if (IsYes(Answers.AcceptsMail24h)) line += "CM";
    line += ",XA";
    if (IsYes(Answers.SupportsV32b)) line += ",V32b";
    if (IsYes(Answers.SupportsV42b)) line += ",V42b";
    if (IsYes(Answers.SupportsMnp)) line += ",MNP";
    return line;
}

void WriteNodelistEntry(CheckedFile& file) { WriteChecked(file, NodelistEntry()); }
