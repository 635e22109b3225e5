/*
 * Builds and parses the names and .bsy marks that carry a process number, and uses that number to
 * clear a folder of what stopped runs left. The sweep lists the folder twice: first for
 * temporaries, removed outright, then for .bsy files, which are moved aside and read again before
 * they go. Both passes spare a file whose number does not parse, is this process's own or still
 * runs, or that is too young. Builders and parsers must change together, or leftovers are no
 * longer recognised.
 */
#include "netmail/netmail_temporaries.h"

#include "netmail/netmail_files.h"

namespace {

bool IsHex8(std::string_view text) {
    if (text.size() != 8) return false;
    for (char ch : text)
        if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'))) return false;
    return true;
}

// A process number: 1 to 9 digits, no leading zero.
long Number(std::string_view text) {
    // Nine digits at most fit a 32-bit long; 0 means no process number, and callers then leave the
    // file alone.
    if (text.empty() || text.size() > 9 || text[0] == '0') return 0;
    long value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return 0;
        value = value * 10 + (ch - '0');
    }
    return value;
}

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }
bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

std::string OutboundTemporaryName(const std::string& stem, long process) {
    return stem + ".vornapp-" + std::to_string(process) + ".tmp";
}

std::string InboundTemporaryName(long process, const std::string& serial) {
    return "vornapp-" + std::to_string(process) + "-" + serial + ".tmp";
}

std::string AsideBusyName(const std::string& stem, long process) {
    return stem + ".bsy.vornapp-" + std::to_string(process) + ".tmp";
}

std::string BusyMark(long process) { return "vornapp " + std::to_string(process) + "\n"; }

// For 6769abcd.bsy.vornapp-4242.tmp the .tmp goes, then the 8 hex digits, then the 13 characters
// of ".bsy.vornapp-", which leaves 4242.
long TemporaryProcess(std::string_view name) {
    if (!EndsWith(name, ".tmp")) return 0;
    name.remove_suffix(4);
    if (StartsWith(name, ".vornapp-check-")) return Number(name.substr(15));
    if (StartsWith(name, "vornapp-")) {
        std::string_view rest = name.substr(8);
        size_t dash = rest.find('-');
        if (dash == std::string_view::npos || !IsHex8(rest.substr(dash + 1))) return 0;
        return Number(rest.substr(0, dash));
    }
    if (name.size() > 8 && IsHex8(name.substr(0, 8))) {
        std::string_view rest = name.substr(8);
        if (StartsWith(rest, ".vornapp-")) return Number(rest.substr(9));
        if (StartsWith(rest, ".bsy.vornapp-")) return Number(rest.substr(13));
    }
    return 0;
}

long BusyMarkProcess(std::string_view bytes) {
    if (!StartsWith(bytes, "vornapp ") || !EndsWith(bytes, "\n")) return 0;
    // 9 is the 8-character prefix plus the newline: "vornapp 4242\n" has 13 bytes, so 4 digits are
    // read.
    return Number(bytes.substr(8, bytes.size() - 9));
}

std::vector<std::string> RemoveStoppedTemporaries(const std::string& folder) {
    std::vector<std::string> removed;
    for (const std::string& name : FolderEntries(folder)) {
        long process = TemporaryProcess(name);
        if (process == 0 || process == NetmailProcessId() || !ProcessGone(process)) continue;
        const std::string path = PathIn(folder, name);
        // ProcessGone answers for this machine only, so age is a second test before a file counts
        // as abandoned.
        if (FileAgeSeconds(path) < StoppedAfterSeconds) continue;
        std::string why;
        if (RemoveFileChecked(path, why)) removed.push_back(name);
    }
    // A node's .bsy that a stopped run of this program left keeps the
    // mailer away from that node until it goes.
    for (const std::string& name : FolderEntries(folder)) {
        if (name.size() != 12 || !EndsWith(name, ".bsy") || !IsHex8(std::string_view(name).substr(0, 8))) continue;
        if (RemoveStoppedBusy(folder, name.substr(0, 8))) removed.push_back(name);
    }
    return removed;
}

bool RemoveStoppedBusy(const std::string& folder, const std::string& stem) {
    const std::string busy = PathIn(folder, stem + ".bsy");
    std::string bytes, why;
    bool missing = false;
    // A file over 64 bytes is refused here and so stays, as does one that cannot be read.
    if (!ReadWholeFile(busy, 64, bytes, missing, why)) return false;
    long process = BusyMarkProcess(bytes);
    if (process == 0 || process == NetmailProcessId() || !ProcessGone(process)) return false;
    if (FileAgeSeconds(busy) < StoppedAfterSeconds) return false;
    // Taken aside first: of two runs that both found it stopped, only one
    // gets it; what it got is looked at again before it goes.
    const std::string aside = PathIn(folder, AsideBusyName(stem, NetmailProcessId()));
    RemoveFile(aside);
    if (!RenameOver(busy, aside, why)) return false;
    std::string taken;
    if (ReadWholeFile(aside, 64, taken, missing, why) && taken == bytes) {
        RemoveFile(aside);
        return true;
    }
    // Another program's .bsy came in its place meanwhile: given back.
    bool free = false;
    // RenameIfFree never replaces, so a .bsy made since the move keeps its place and the copy set
    // aside is dropped.
    if (!RenameIfFree(aside, busy, free, why)) RemoveFile(aside);
    return false;
}
