// The caller a drop file describes, as every drop-file reader hands it to
// door mode: checked in full, so that door mode only runs it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class DropFileKind : uint8_t { Door32, DoorSys, Dorinfo };

struct DoorCaller {
    DropFileKind Kind = DropFileKind::Door32;
    // The caller's link: an inherited, connected stream socket (a telnet
    // connection), or else standard input and output without telnet.
    bool OnSocket = false;
    int Socket = -1;
    // The caller's own folder under the working directory: the user record
    // number, or where the format has no number the caller's name made safe
    // with ".caller" after it (DorinfoFolderName).
    std::string Folder;
    long MinutesLeft = 0;
    long Node = -1;  // -1: the file does not say
    // The caller's name as the file gives it (empty: it gives none).
    std::string Name;
};

// The name of a drop-file format as sysops write it: "DOOR32.SYS".
const char* DropFileKindName(DropFileKind kind);

// A caller's name as a folder name: ASCII letters and digits kept, every
// other run of bytes one '_', no '_' at either end, at most 40 bytes; the
// last name joined with '_' unless it is empty or repeats the first.
// Empty when nothing of the name is left.
std::string SafeFolderName(std::string_view first, std::string_view last);
// The folder of a caller known by his name alone (DORINFO1.DEF): the safe
// name and ".caller", "Alex_Sampleton.caller". The mark keeps it apart from
// every record number's folder (digits alone: a caller named "12" is not
// record 12) and from the working directory's other folders (a caller
// named "inbound" does not get the netmail's). Empty when the safe name is.
std::string DorinfoFolderName(std::string_view first, std::string_view last);
