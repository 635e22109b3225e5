// The net's nodelist segment as the hub keeps it: one line per node after
// the net's Host line, each ",<node>,<name>,<location>,<sysop>,<phone>,
// <speed>,<flags>" (or with Pvt, Hold, Down or Hub before the first comma),
// lines ended by CR LF.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

constexpr int MostNodeNumber = 32767;

// A nodelist line's fields, split at every comma.
std::vector<std::string_view> NodelistFields(std::string_view line);

// The new node's line, without its line end: ",<node>," and the letter's
// nodelist line, then the extra flags. Every blank in a field is made "_";
// control bytes are dropped; an empty name, location or sysop is "Unknown",
// an empty phone "-Unpublished-" and an empty speed "300" (the least
// FTS-5000 lists); empty flags are left out.
std::string SegmentLine(int node, std::string_view letterLine, std::string_view extraFlags);

// Extra flags as the hub's sysop types them ("IBN,INA:bbs.example.org"):
// printable, without blanks, no empty flag. False with why otherwise.
bool CheckExtraFlags(std::string_view flags, std::string& why);

// The node numbers the segment's lines give, comments (";") left aside.
std::set<int> SegmentNodes(std::string_view segment);

// The segment with the line added: a last line without its CR LF gets it,
// and a DOS end-of-file mark (1A) stays at the end.
std::string SegmentWithLine(std::string_view segment, std::string_view line);
