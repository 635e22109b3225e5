// The drop file a door is started with: read from disk (a regular file,
// only as much as a drop file can hold), its format told by its name or
// else by its first lines, and handed to that format's reader, which
// describes the caller or refuses the file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "door/door_caller.h"

// The bytes of the file at `path`, at most what the longest drop file needs
// and a little more. On failure: false, and `message` is the whole line
// for standard error.
bool ReadDropFileText(const std::string& path, std::string& text, std::string& message);

// The format a file of this name holds: DOOR32.SYS, DOOR.SYS, DORINFOn.DEF
// (any case, in any folder). Otherwise the format whose first lines the
// text has (line 1 a comm type 0-2: DOOR32.SYS; "COMn:": DOOR.SYS; line 4
// a port: DORINFO). Nothing when neither tells.
std::optional<DropFileKind> RecogniseDropFile(std::string_view path, std::string_view text);

// Reads the file and its caller: `kind` as given (--door32) or recognised
// (--dropfile); `stdio`: the caller is on standard input and output whatever
// the file says. On failure: false and the line for standard error.
bool ReadDropFile(const std::string& path, std::optional<DropFileKind> kind, bool stdio, DoorCaller& caller,
                  std::string& message);
