// Everything the applicant types, in one record shared by every screen, and
// the seventeen echo areas he may choose.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

constexpr int EchoCount = 17;

struct AnswersRecord {
    std::string BbsName;
    std::string FirstName;
    std::string LastName;
    std::string Address;
    std::string City;
    std::string State;
    std::string Zip;
    std::string ZipPlus4;
    std::string Handle;
    std::string CoSysop;
    std::string VoiceArea;
    std::string VoiceExchange;
    std::string VoiceLine;
    std::string BbsArea;
    std::string BbsExchange;
    std::string BbsLine;
    std::string BirthMonth;
    std::string BirthDay;
    std::string BirthYear;
    std::string ModemSpeed;
    std::string BbsSoftware;
    std::string AcceptsMail24h;
    std::string Mailer;
    std::string Tosser;
    std::string SupportsV32b;
    std::string SupportsV42b;
    std::string SupportsMnp;
    std::string UserCount;
    std::string YearsAsSysop;
    std::string WantsBreGame;
    // One answer per EchoTable row, same order (EchoChoices[0] is row 1).
    std::array<std::string, EchoCount> EchoChoices;
    std::string OtherNets;
    std::string BelongsToOtherNets;
};

extern AnswersRecord Answers;

struct EchoEntry {
    const char* SignUpLabel;
    const char* ReviewLabel;
    const char* FileLabel;
};

// The echo areas in the order every screen and the file list them
// (EchoTable[0] is row 1).
extern const EchoEntry EchoTable[EchoCount];

// A one-character answer is yes when it is exactly "Y" or "y".
bool IsYes(const std::string& answer);

// Where yes answers are listed (the echo areas, the modem lines), every "Y"
// comes first, then every "y", each group in the given order: the positions
// of those answers in that order.
std::vector<int> YesAnswersInListingOrder(std::span<const std::string* const> answers);
// The EchoTable rows chosen in EchoChoices, in listing order.
std::vector<int> ChosenEchoRows();
