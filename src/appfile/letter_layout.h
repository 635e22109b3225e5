// The application letter's fixed texts, which the save writes and the hub
// reads back: each answer's line starts with its label.
#pragma once

#include <string_view>

namespace Letter {

inline constexpr std::string_view Name = "Name:               ";
inline constexpr std::string_view DateOfBirth = "Date of Birth:      ";
inline constexpr std::string_view Address = "Address:            ";
inline constexpr std::string_view CityStateZip = "City, State,Zip:    ";
inline constexpr std::string_view VoicePhone = "Voice Phone Number: 1-";
inline constexpr std::string_view BbsName = "BBS Name:           ";
inline constexpr std::string_view BbsPhone = "BBS Phone Number:   1-";
inline constexpr std::string_view Handle = "BBS Handle:         ";
inline constexpr std::string_view Software = "BBS Software:       ";
inline constexpr std::string_view Mailer = "Mailer Used:        ";
inline constexpr std::string_view Tosser = "Tosser User:        ";
// The modem lines, in the order of V.32bis, V.42bis, MNP.
inline constexpr std::string_view ModemLines[3] = {"Modem Supports V.32: Yes ", "Modem Supports V.42: Yes ",
                                                   "Modem Supports MNP: Yes "};
inline constexpr std::string_view UsersBefore = "I have ";
inline constexpr std::string_view UsersAfter = " Users on my BBS! ";
inline constexpr std::string_view YearsBefore = "My BBS has been On-Line for ";
inline constexpr std::string_view YearsAfter = "Years";
inline constexpr std::string_view EchoHeading = "I want these echo's turned on!";
inline constexpr std::string_view RequiredEcho = "Sysop Echo";
inline constexpr std::string_view BreGame = "I want in the BRE game, add me to the VRN_BRE echo and the game! ";
inline constexpr std::string_view Signed = "Sincerely";

}  // namespace Letter
