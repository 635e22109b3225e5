#include "app/command_line.h"

#include <string_view>

#include "door/door_log.h"

namespace {

constexpr int MostIdleMinutes = 24 * 60;

// The last refusal's line, for the sysop's log.
std::string refusal;

bool Refuse(std::FILE* err, const char* format, std::string_view what) {
    char line[512];
    std::snprintf(line, sizeof line, format, static_cast<int>(what.size()), what.data());
    refusal = WithoutControls(line);
    std::fprintf(err, "%s\nTry 'vornapp --help'.\n", refusal.c_str());
    return false;
}

// The options that take the next argument as their value.
bool TakesValue(std::string_view arg) {
    return arg == "--door32" || arg == "--dropfile" || arg == "--log" || arg == "--idle-minutes" ||
           arg == "--outbound" || arg == "--inbound" || arg == "--queue" || arg == "--flag" || arg == "--netmail" ||
           arg == "--door-dir" || arg == "--jam" || arg == "--segment" || arg == "--binkd-nodes" || arg == "--flags" ||
           arg == "--domain";
}

// The hub's own options, and those of the door, which the hub's mode has none of.
bool HubOption(std::string_view arg) {
    return arg == "--netmail" || arg == "--door-dir" || arg == "--jam" || arg == "--segment" ||
           arg == "--binkd-nodes" || arg == "--flags" || arg == "--domain" || arg == "--list" || arg == "--assign" ||
           arg == "--password-in-reply";
}
bool DoorOption(std::string_view arg) {
    return arg == "--door32" || arg == "--dropfile" || arg == "--log" || arg == "--idle-minutes" ||
           arg == "--inbound" || arg == "--stdio";
}

// A binkd domain: letters, digits, '-' and '_', as binkd takes one.
bool GoodDomain(std::string_view name) {
    if (name.empty() || name.size() > 32) return false;
    for (char ch : name)
        if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' ||
              ch == '_'))
            return false;
    return true;
}

// A whole number of minutes, 1 to a day, digits only.
bool ReadMinutes(std::string_view text, int& minutes) {
    if (text.empty() || text.size() > 4) return false;
    int value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return false;
        value = value * 10 + (ch - '0');
    }
    if (value < 1 || value > MostIdleMinutes) return false;
    minutes = value;
    return true;
}

}  // namespace

const std::string& CommandLineRefusal() { return refusal; }

std::string LogFileNamed(int argc, const char* const* argv) {
    std::string log;
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view arg = argv[i];
        if (!TakesValue(arg)) continue;
        ++i;  // a value, whatever it looks like
        if (arg == "--log" && argv[i][0] != '\0') log = argv[i];
    }
    return log;
}

bool ParseCommandLine(int argc, const char* const* argv, CommandLine& commandLine, std::FILE* err) {
    refusal.clear();
    CommandLine parsed;
    bool idleGiven = false;
    std::string_view firstHubOption, firstDoorOption;
    HubCommand& hub = parsed.HubJob;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (HubOption(arg) && firstHubOption.empty()) firstHubOption = arg;
        if (DoorOption(arg) && firstDoorOption.empty()) firstDoorOption = arg;
        if (arg == "--hub") {
            parsed.Hub = true;
        } else if (arg == "--list") {
            hub.List = true;
        } else if (arg == "--password-in-reply") {
            hub.PasswordInReply = true;
        } else if (arg == "--assign") {
            if (i + 2 >= argc) return Refuse(err, "vornapp: option '%.*s' needs an application's id and a node number", arg);
            if (hub.Assign) return Refuse(err, "vornapp: one '%.*s' at a time", arg);
            hub.Assign = true;
            hub.AssignId = argv[++i];
            hub.AssignNode = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            parsed.Action = ProgramAction::Help;
        } else if (arg == "--version") {
            parsed.Action = ProgramAction::Version;
        } else if (arg == "--ansi-bbs") {
            parsed.AnsiBbs = true;
        } else if (arg == "--stdio") {
            parsed.Stdio = true;
        } else if (TakesValue(arg)) {
            if (i + 1 >= argc) return Refuse(err, "vornapp: option '%.*s' needs a value", arg);
            std::string_view value = argv[++i];
            if (arg == "--door32" || arg == "--dropfile") {
                if (value.empty()) return Refuse(err, "vornapp: option '%.*s' needs a file name", arg);
                if (parsed.Door) return Refuse(err, "vornapp: one drop file only: '%.*s' is the second", arg);
                parsed.Door = true;
                parsed.DropFile = std::string(value);
                parsed.DropFileIsDoor32 = arg == "--door32";
            } else if (arg == "--log") {
                if (value.empty()) return Refuse(err, "vornapp: option '%.*s' needs a file name", arg);
                parsed.LogFile = std::string(value);
            } else if (arg == "--queue" || arg == "--flag") {
                if (value.empty()) return Refuse(err, "vornapp: option '%.*s' needs a file name", arg);
                if (arg == "--flag") parsed.Flags.emplace_back(value);
                else if (!parsed.Queue.empty())
                    return Refuse(err, "vornapp: one file to queue only: '%.*s' is the second", value);
                else parsed.Queue = std::string(value);
            } else if (arg == "--netmail" || arg == "--door-dir" || arg == "--jam" || arg == "--segment" ||
                       arg == "--binkd-nodes") {
                if (value.empty()) return Refuse(err, "vornapp: option '%.*s' needs a name", arg);
                std::string& named = arg == "--netmail"    ? hub.Sources.Netmail
                                     : arg == "--door-dir" ? hub.Sources.DoorDir
                                     : arg == "--jam"      ? hub.Sources.Jam
                                     : arg == "--segment"  ? hub.Files.Segment
                                                           : hub.Files.BinkdNodes;
                named = std::string(value);
                if (arg == "--door-dir") hub.Files.DoorDir = named;
            } else if (arg == "--flags") {
                hub.Flags = std::string(value);
            } else if (arg == "--domain") {
                if (!GoodDomain(value))
                    return Refuse(err, "vornapp: --domain takes a binkd domain (letters, digits, - and _), not '%.*s'",
                                  value);
                hub.Files.Domain = std::string(value);
            } else if (arg == "--outbound" || arg == "--inbound") {
                if (value.empty()) return Refuse(err, "vornapp: option '%.*s' needs a folder", arg);
                (arg == "--outbound" ? parsed.Outbound : parsed.Inbound) = std::string(value);
            } else {
                if (!ReadMinutes(value, parsed.IdleMinutes))
                    return Refuse(err, "vornapp: --idle-minutes takes a number of minutes from 1 to 1440, not '%.*s'",
                                  value);
                idleGiven = true;
            }
        } else {
            return Refuse(err, "vornapp: unknown option '%.*s'", arg);
        }
    }
    // --help and --version stand alone: every argument is known by now, and
    // the first one that is not the action is named.
    if (parsed.Action != ProgramAction::Run && argc > 2) {
        int action = 1;
        while (action < argc) {
            std::string_view arg = argv[action];
            if (arg == "--help" || arg == "-h" || arg == "--version") break;
            ++action;
        }
        std::string what = std::string("vornapp: option '") + argv[action] + "' stands alone, not with '" +
                           argv[action == 1 ? 2 : 1] + "'";
        return Refuse(err, "%.*s", what);
    }
    if (parsed.Hub) {
        hub.Files.Outbound = parsed.Outbound;
        if (!firstDoorOption.empty()) return Refuse(err, "vornapp: option '%.*s' is for a door, not the hub's mode", firstDoorOption);
        if (!parsed.Queue.empty() || !parsed.Flags.empty())
            return Refuse(err, "vornapp: option '%.*s' is for the applicant's mailer, not the hub's mode",
                          parsed.Queue.empty() ? "--flag" : "--queue");
        if (hub.Sources.Netmail.empty() && hub.Sources.DoorDir.empty() && hub.Sources.Jam.empty())
            return Refuse(err, "vornapp: %.*s needs --netmail DIR, --jam BASE or --door-dir DIR (or more)", "--hub");
        if (hub.Files.Segment.empty()) return Refuse(err, "vornapp: %.*s needs --segment FILE", "--hub");
        if (hub.List && hub.Assign) return Refuse(err, "vornapp: option '%.*s' goes without --assign", "--list");
        if (!hub.List && hub.Files.BinkdNodes.empty())
            return Refuse(err, "vornapp: %.*s needs --binkd-nodes FILE to assign", "--hub");
        if (!hub.List && parsed.Outbound.empty())
            return Refuse(err, "vornapp: %.*s needs --outbound DIR (the hub's outbound) to assign", "--hub");
        if (!hub.Assign && !hub.Flags.empty()) return Refuse(err, "vornapp: option '%.*s' goes with --assign", "--flags");
        if (hub.List && hub.PasswordInReply)
            return Refuse(err, "vornapp: option '%.*s' goes with --assign", "--password-in-reply");
        commandLine = parsed;
        return true;
    }
    if (!firstHubOption.empty()) return Refuse(err, "vornapp: option '%.*s' is for the hub's mode (--hub)", firstHubOption);
    const char* doorOnly = "vornapp: option '%.*s' is for door mode (--dropfile FILE or --door32 FILE)";
    if (!parsed.Door && parsed.Stdio) return Refuse(err, doorOnly, "--stdio");
    if (!parsed.Door && idleGiven) return Refuse(err, doorOnly, "--idle-minutes");
    if (!parsed.Door && !parsed.LogFile.empty()) return Refuse(err, doorOnly, "--log");
    if (!parsed.Door && !parsed.Inbound.empty()) return Refuse(err, doorOnly, "--inbound");
    if (parsed.Door && !parsed.Outbound.empty())
        return Refuse(err, "vornapp: option '%.*s' is for the applicant's own mailer, not a door: a door uses --inbound",
                      "--outbound");
    if (!parsed.Queue.empty() && parsed.Outbound.empty())
        return Refuse(err, "vornapp: option '%.*s' queues in the outbound that --outbound DIR names: give it too",
                      "--queue");
    if (!parsed.Queue.empty() && parsed.AnsiBbs)
        return Refuse(err, "vornapp: option '%.*s' shows no screen: it goes without --ansi-bbs", "--queue");
    if (!parsed.Flags.empty() && parsed.Outbound.empty() && parsed.Inbound.empty())
        return Refuse(err, "vornapp: option '%.*s' is touched after each netmail: give --outbound or --inbound too",
                      "--flag");
    if (parsed.Door && parsed.AnsiBbs)
        return Refuse(err, "vornapp: option '%.*s' goes without a drop file: a door always speaks ANSI-BBS", "--ansi-bbs");
    commandLine = parsed;
    return true;
}

void PrintUsage(std::FILE* out) {
    std::fputs(
        "Usage: vornapp [--ansi-bbs] [--outbound DIR [--flag FILE]...]\n"
        "       vornapp --outbound DIR --queue FILE.APP [--flag FILE]...\n"
        "       vornapp --dropfile FILE [--stdio] [--idle-minutes N] [--log FILE]\n"
        "               [--inbound DIR [--flag FILE]...]\n"
        "       vornapp --door32 FILE [--stdio] [--idle-minutes N] [--log FILE]\n"
        "               [--inbound DIR [--flag FILE]...]\n"
        "       vornapp --hub [--netmail DIR] [--jam BASE] [--door-dir DIR]\n"
        "               --segment FILE --binkd-nodes FILE --outbound DIR\n"
        "               [--domain NAME] [--ansi-bbs]\n"
        "       vornapp --hub ... --list\n"
        "       vornapp --hub ... --assign ID NODE [--flags F] [--password-in-reply]\n"
        "       vornapp --help | --version\n"
        "\n"
        "Fills in an application to join Vorn Net, a FidoNet-style echomail network,\n"
        "on a full 80x25 text screen, and saves it as <FirstName>.APP in the current\n"
        "directory: a letter with the answers and a nodelist line, to send to the hub.\n"
        "\n"
        "Options:\n"
        "  --ansi-bbs         speak code page 437 and ANSI-BBS to the terminal\n"
        "                     (SyncTERM, NetRunner, ANSI.SYS); the default when TERM\n"
        "                     is ansi, ansi-bbs, pcansi, syncterm or cterm\n"
        "  --outbound DIR     after each save, queue the application as netmail to the\n"
        "                     hub in DIR, your mailer's outbound for the hub's zone\n"
        "                     (BinkleyTerm style, as binkd keeps it); then poll the hub\n"
        "  --queue FILE.APP   with --outbound: queue that saved application again, with\n"
        "                     no screen, and end (status 0 when it is queued)\n"
        "  --flag FILE        touch FILE after each netmail queued or dropped (a\n"
        "                     mailer's or tosser's semaphore); may be given again\n"
        "  --dropfile FILE    run as a BBS door for the caller in the drop file FILE\n"
        "                     (DOOR32.SYS, DOOR.SYS or DORINFO1.DEF, told by its name\n"
        "                     and content); the file goes to <record>/<FirstName>.APP\n"
        "  --door32 FILE      the same for a DOOR32.SYS file of any name\n"
        "  --stdio            door mode: the caller is on standard input and output\n"
        "  --idle-minutes N   door mode: end after N minutes without a key (default 5)\n"
        "  --log FILE         door mode: append each run's start and end and every\n"
        "                     error to FILE, with the time\n"
        "  --inbound DIR      door mode: drop each saved application as a netmail\n"
        "                     packet to the hub's sysop in DIR, the tosser's inbound\n"
        "  --hub              the hub's side: list the applications that arrived (in\n"
        "                     the *.MSG folder --netmail, the JAM base --jam and the\n"
        "                     door's --door-dir)\n"
        "                     and give one a node number: its line appended to the\n"
        "                     nodelist segment --segment, a binkd node line with a\n"
        "                     new password to --binkd-nodes, and a reply held for\n"
        "                     the applicant in the hub's --outbound\n"
        "  --list             with --hub: print the applications, one a line (id,\n"
        "                     date, BBS name, sysop, state, tab-separated)\n"
        "  --assign ID NODE   with --hub: give application ID node number NODE, and\n"
        "                     print the new session password\n"
        "  --flags F          with --assign: extra nodelist flags for the new line\n"
        "  --password-in-reply  with --assign: put the password in the held reply\n"
        "  --domain NAME      with --hub: binkd's domain for the node line (vornnet)\n"
        "  --help             show this text and exit\n"
        "  --version          show the version and the hub it applies to, and exit\n"
        "\n"
        "Keys: arrows, Home and End move the bar, Enter picks, Esc leaves the menu.\n"
        "\n"
        "More in man vornapp.\n",
        out);
}
