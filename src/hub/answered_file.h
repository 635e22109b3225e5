// What the hub has answered, kept beside the segment in <segment>.answered:
// one line per application, "<key> TAB <node> TAB <YYYY-MM-DD>" and CR LF,
// the key an application's MSGID or "door:<folder>". Lines that are not
// of that form are kept as they are and otherwise left aside.
#pragma once

#include <map>
#include <string>
#include <string_view>

std::string AnsweredFileFor(const std::string& segment);

// Key to node number.
std::map<std::string, int> ReadAnswered(std::string_view bytes);
std::string AnsweredLine(std::string_view key, int node, std::string_view date);
