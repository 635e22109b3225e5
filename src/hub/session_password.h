// A fresh session password for a new node's mailer line.
#pragma once

#include <string>

// Eight characters from 32 that cannot be mistaken for one another on the
// telephone or in a configuration file (capital letters and digits, no I,
// O, 0 or 1), drawn from the system's random source. Eight, so that it
// also serves as a packet password. False with why when there is no random
// source.
bool NewSessionPassword(std::string& password, std::string& why);

// The letters it is drawn from.
inline constexpr const char* PasswordAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
