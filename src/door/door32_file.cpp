#include "door/door32_file.h"

#include <vector>

#include "door/door_system.h"

namespace {

constexpr int Door32Lines = 11;

struct LineCheck {
    const char* Name;  // "the comm type"
    long Limit;
};

// The comm handle of a telnet caller: a whole number, a sign allowed (hosts
// write -1 for "no socket").
bool ReadHandle(std::string_view text, long& handle) {
    text = TrimBlanks(text);
    bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    long value = 0;
    if (!ReadDropNumber(text, 2147483647, value) || TrimBlanks(text).size() != text.size()) return false;
    handle = negative ? -value : value;
    return true;
}

// Why a handle is no link to a caller, and what the sysop does about it.
std::string SocketProblem(long handle, DoorSocketState state) {
    const std::string name = "the comm handle " + std::to_string(handle);
    const char* stdioHint = "; if the host runs its doors on standard input and output, add --stdio";
    switch (state) {
    case DoorSocketState::NotOpen:
        if (handle < 0)
            return name + " names no socket: the host runs its doors on standard input and output, so add --stdio "
                          "to the door's command line";
        return name + " is not an open descriptor: the host did not hand its socket to the door" + stdioHint;
    case DoorSocketState::NotSocket:
        return name + " is not a socket" + stdioHint;
    case DoorSocketState::NotStream:
        return name + " is not a stream socket" + stdioHint;
    case DoorSocketState::NotConnected:
        return name + " is a socket with no caller on it (not connected)" + stdioHint;
    case DoorSocketState::NoSockets:
        return "the system's sockets cannot be used" + std::string(stdioHint);
    case DoorSocketState::Connected:
        break;
    }
    return {};
}

}  // namespace

bool ParseDoor32(std::string_view text, Door32Info& info, DropProblem& problem) {
    std::vector<std::string_view> lines;
    if (!SplitDropLines(text, Door32Lines, Door32Lines, "a DOOR32.SYS file has eleven lines", lines, problem))
        return false;

    static const LineCheck Numbers[Door32Lines] = {
        {"the comm type", 2},
        {nullptr, 0},  // the comm handle: its use depends on the link
        {"the baud rate", 2147483647},
        {nullptr, 0},
        {nullptr, 0},  // the record number: checked on its own below
        {nullptr, 0},
        {nullptr, 0},
        {"the security level", DropAnyCount},
        {"the minutes left", DropAnyCount},
        {"the emulation", 4},
        {"the node number", DropAnyCount},
    };
    long values[Door32Lines] = {};
    for (int n = 0; n < Door32Lines; ++n) {
        if (Numbers[n].Name == nullptr) continue;
        if (!ReadDropNumberLine(lines, n + 1, Numbers[n].Name, Numbers[n].Limit, values[n], problem)) return false;
    }
    // The record number names the caller's folder: digits and nothing else.
    std::string record;
    if (!ReadDropRecordLine(lines, 5, record, problem)) return false;

    info.CommType = static_cast<DoorCommType>(values[0]);
    info.CommHandle = std::string(TrimBlanks(lines[1]));
    info.BaudRate = values[2];
    info.BbsSoftware = std::string(TrimBlanks(lines[3]));
    info.UserRecord = record;
    info.RealName = std::string(TrimBlanks(lines[5]));
    info.UserHandle = std::string(TrimBlanks(lines[6]));
    info.SecurityLevel = values[7];
    info.MinutesLeft = values[8];
    info.Emulation = static_cast<int>(values[9]);
    info.Node = values[10];
    return true;
}

bool Door32Caller(const Door32Info& info, bool stdio, DoorCaller& caller, DropProblem& problem) {
    if (info.CommType == DoorCommType::Serial) {
        problem = {1, "comm type 1 (a serial port) is not supported: vornapp runs on a telnet socket (2) or on "
                      "standard input and output (0, or --stdio)"};
        return false;
    }
    if (info.Emulation == 0) {
        problem = {10, "emulation 0 (plain ASCII) is not supported: vornapp needs an ANSI terminal"};
        return false;
    }
    DoorCaller described;
    described.Kind = DropFileKind::Door32;
    described.Folder = info.UserRecord;
    described.MinutesLeft = info.MinutesLeft;
    described.Node = info.Node;
    described.Name = info.RealName;
    if (!stdio && info.CommType == DoorCommType::Telnet) {
        long handle = 0;
        if (!ReadHandle(info.CommHandle, handle)) {
            problem = {2, info.CommHandle.empty()
                              ? std::string("the comm handle is missing (the line is empty)")
                              : "the comm handle must be a socket's number, not '" +
                                    DropPrintable(info.CommHandle) + "'"};
            return false;
        }
        DoorSocketState state = handle < 0 ? DoorSocketState::NotOpen : CheckDoorSocket(static_cast<int>(handle));
        if (state != DoorSocketState::Connected) {
            problem = {2, SocketProblem(handle, state)};
            return false;
        }
        described.OnSocket = true;
        described.Socket = static_cast<int>(handle);
    }
    caller = described;
    return true;
}
