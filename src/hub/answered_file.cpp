/*
 * Reads and writes the hub's list of answered applications; a line made by AnsweredLine is read
 * back by ReadAnswered, which passes over the date.
 */
#include "hub/answered_file.h"

std::string AnsweredFileFor(const std::string& segment) { return segment + ".answered"; }

std::map<std::string, int> ReadAnswered(std::string_view bytes) {
    std::map<std::string, int> answered;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        size_t tab = line.find('\t');
        // A line with an empty key or no tab is skipped; a missing second tab is allowed, and the
        // number then runs to the line's end.
        if (tab == 0 || tab == std::string_view::npos) continue;
        size_t tab2 = line.find('\t', tab + 1);
        std::string_view number = line.substr(tab + 1, tab2 == std::string_view::npos ? std::string_view::npos
                                                                                      : tab2 - tab - 1);
        int node = 0;
        // Five digits at most keep the sum within an int: 99999 is the highest node read.
        bool digits = !number.empty() && number.size() <= 5;
        for (size_t i = 0; digits && i < number.size(); ++i) {
            if (number[i] < '0' || number[i] > '9') digits = false;
            else node = node * 10 + (number[i] - '0');
        }
        // A key that comes twice keeps its last node, so an appended line overrides an earlier
        // one.
        if (digits && node > 0) answered[std::string(line.substr(0, tab))] = node;
    }
    return answered;
}

std::string AnsweredLine(std::string_view key, int node, std::string_view date) {
    std::string line(key);
    line += '\t';
    line += std::to_string(node);
    line += '\t';
    line += date;
    line += "\r\n";
    return line;
}
