/*
 * Gathers node number requests from three sources into one list: a *.MSG folder, a JAM base and
 * the door's record folders. ReadApplications runs the readers in that order, then drops second
 * copies and sorts. Both netmail readers pass each message through AsApplication, which decides
 * whether it is a request and names it, while ReadDoorRecords fills its applications itself.
 * MarkAnswered works on the finished list and finds each node number by the Key the readers set.
 * One bad message or file costs a line in `skipped`, but a source that cannot be opened ends the
 * whole read.
 */
#include "hub/hub_applications.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <set>

#include "appfile/settings.h"
#include "hub/answered_file.h"
#include "hub/jam_base.h"
#include "netmail/message.h"
#include "netmail/netmail_files.h"

namespace fs = std::filesystem;

namespace {

// The largest .APP file read, 256 KiB; a bigger one should be rare, as a letter is a page or so of
// text.
constexpr size_t MostLetterBytes = 256u << 10;
// A folder with more entries than this is not a netmail folder to read at
// once: the rest are left out, and said so.
constexpr size_t MostEntries = 100000;

// Equal but for the case of A to Z. The folding is done by hand, so the locale has no part in it
// and bytes outside ASCII must match exactly.
bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
        if (x != y) return false;
    }
    return true;
}

// The name must be longer than the ending, so a file called just ".msg" or ".app" does not match.
// ReadDoorRecords relies on this: what is left after cutting off ".app" is never empty.
bool EndsWith(std::string_view name, std::string_view end) {
    return name.size() > end.size() && SameText(name.substr(name.size() - end.size()), end);
}

// The file's last write in local time, in the form the list is sorted by; empty when it cannot be
// had.
std::string FileDate(const fs::path& path) {
    std::error_code failed;
    auto written = fs::last_write_time(path, failed);
    if (failed) return {};
    // The file clock may count from another epoch than the system clock, so the file's age is
    // taken on its own clock and applied to the system clock's present time.
    auto system = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        written - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
    std::time_t when = std::chrono::system_clock::to_time_t(system);
    const std::tm* local = std::localtime(&when);
    if (local == nullptr) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", local->tm_year + 1900, local->tm_mon + 1,
                  local->tm_mday, local->tm_hour, local->tm_min);
    return text;
}

// "42/Alex.APP" from a door's first line "... as 42/Alex.APP": the folder.
std::string DoorNoteFolder(const std::string& note) {
    // The last " as " is the one that counts, so the same word earlier in the note does no harm.
    // For "... as 42/Alex.APP" the path is "42/Alex.APP", its slash is at 2 and the result is
    // "42". No slash, or nothing before it, gives an empty string, which callers take as "not from
    // a door".
    size_t as = note.rfind(" as ");
    if (as == std::string::npos) return {};
    std::string path = note.substr(as + 4);
    size_t slash = path.find('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// Appends to `entries` in whatever order the file system gives them. A folder that cannot be
// opened is a failure with `why`; one that is too long is still a success, with a line in
// `skipped`.
bool ListFolder(const std::string& folder, std::vector<fs::directory_entry>& entries, std::vector<std::string>& skipped,
                std::string& why) {
    std::error_code failed;
    fs::directory_iterator it(folder, failed);
    if (failed) {
        why = "cannot read the folder " + folder + ": " + failed.message();
        return false;
    }
    for (; it != fs::directory_iterator(); it.increment(failed)) {
        if (failed) {
            why = "cannot read the folder " + folder + ": " + failed.message();
            return false;
        }
        // Tested before the entry is added, so a folder of exactly 100000 entries is read whole
        // without a remark, and the line appears only when there is one more.
        if (entries.size() >= MostEntries) {
            skipped.push_back(folder + ": only the first " + std::to_string(MostEntries) + " entries read");
            break;
        }
        entries.push_back(*it);
    }
    return true;
}

// A message to the hub's sysop with the request's subject, from a *.MSG
// file or a JAM base, as an application; false for any other message.
bool AsApplication(HubApplication& application, const std::string& file, const std::string& idWithoutMsgId,
                   const std::string& date) {
    const StoredMessage& message = application.Message;
    // Both tests ignore case. The caller must have filled application.Message before this, as
    // everything below is taken from it.
    if (!SameText(message.ToName, HubSysop) || !SameText(message.Subject, NodeRequestSubject)) return false;
    application.Source = ApplicationSource::Netmail;
    application.File = file;
    application.Letter = ReadApplicationLetter(message.Text);
    // Id prefers the MSGID, which stays the same wherever the message is stored; the file name or
    // JAM number is only the substitute.
    application.Id = message.MsgId.empty() ? idWithoutMsgId : message.MsgId;
    const std::string doorFolder = DoorNoteFolder(application.Letter.DoorNote);
    // A letter the door sent on as netmail gets the key its record would have, such as "door:42",
    // while its Id stays the message's own. ReadApplications tells such a letter by Key and Id
    // being different.
    application.Key = !doorFolder.empty() ? "door:" + doorFolder : application.Id;
    if (!doorFolder.empty()) {
        // Only the record's name here, not a path: a netmail does not know where the door's folder
        // is. AssignNode joins it to the door directory, and uses FirstName for the reply's file
        // name.
        application.DoorFolder = doorFolder;
        application.FirstName = application.Letter.Answers.FirstName;
    }
    application.Date = date;
    application.Where = FtnAddressText(message.From) + " netmail";
    return true;
}

void ReadNetmail(std::vector<HubApplication>& applications, std::vector<std::string>& skipped,
                 const std::vector<fs::directory_entry>& entries) {
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (!EndsWith(name, ".msg")) continue;
        const std::string path = entry.path().string();
        std::string bytes, failure;
        bool missing = false;
        if (!ReadWholeFile(path, MostStoredMessageBytes, bytes, missing, failure)) {
            // A file that went away between the listing and the read is passed over without a
            // line; any other failure is reported.
            if (!missing) skipped.push_back(path + ": " + failure);
            continue;
        }
        HubApplication application;
        if (!ReadStoredMessage(bytes, application.Message, failure)) {
            skipped.push_back(path + ": " + failure);
            continue;
        }
        // The message's own date comes first, and the file's time stands in when that date cannot
        // be put in sortable form.
        std::string date = SortableMessageDate(application.Message.Date);
        if (date.empty()) date = FileDate(entry.path());
        if (AsApplication(application, path, "msg:" + name, date)) applications.push_back(application);
    }
}

// Both files are needed to read any message, so here a missing file is a failure too, unlike a
// missing *.MSG file.
bool ReadJam(const std::string& base, std::vector<HubApplication>& applications, std::vector<std::string>& skipped,
             std::string& why) {
    std::string headers, texts, failure;
    bool missing = false;
    for (const char* end : {".jhr", ".jdt"}) {
        // The third character tells the two endings apart: 'h' in ".jhr", 'd' in ".jdt".
        std::string& bytes = end[2] == 'h' ? headers : texts;
        if (!ReadWholeFile(base + end, MostJamFileBytes, bytes, missing, failure)) {
            why = "cannot read the JAM base's " + base + end + ": " + failure;
            return false;
        }
    }
    std::vector<JamMessage> messages;
    if (!ReadJamBase(headers, texts, messages, skipped, failure)) {
        why = base + ".jhr: " + failure;
        return false;
    }
    for (JamMessage& read : messages) {
        HubApplication application;
        application.Message = std::move(read.Message);
        if (AsApplication(application, base + ".jhr", "jam:" + std::to_string(read.Number), read.Date))
            applications.push_back(application);
    }
    return true;
}

void ReadDoorRecords(std::vector<HubApplication>& applications, std::vector<std::string>& skipped,
                     const std::vector<fs::directory_entry>& entries) {
    for (const fs::directory_entry& record : entries) {
        std::error_code failed;
        // Only real folders count as records. Links are passed over, so the reading stays inside
        // the door's directory.
        if (!record.is_directory(failed) || record.is_symlink(failed)) continue;
        const std::string recordName = record.path().filename().string();
        std::vector<fs::directory_entry> files;
        std::string why;
        // One record that cannot be listed does not stop the others: its reason goes to `skipped`
        // instead of to the caller's `why`.
        if (!ListFolder(record.path().string(), files, skipped, why)) {
            skipped.push_back(why);
            continue;
        }
        for (const fs::directory_entry& file : files) {
            const std::string name = file.path().filename().string();
            if (!EndsWith(name, ".app")) continue;
            std::string bytes, failure;
            bool missing = false;
            if (!ReadWholeFile(file.path().string(), MostLetterBytes, bytes, missing, failure)) {
                if (!missing) skipped.push_back(file.path().string() + ": " + failure);
                continue;
            }
            HubApplication application;
            application.Source = ApplicationSource::Door;
            application.File = file.path().string();
            application.Letter = ReadApplicationLetter(bytes);
            // Id and Key come from the folder alone, so two .APP files in one record share both.
            application.Id = "door:" + recordName;
            application.Key = application.Id;
            // The full path here, unlike the bare record name AsApplication puts in the same
            // field; Source tells which of the two it is.
            application.DoorFolder = record.path().string();
            // Cuts the four characters of ".app" in either case: "Alex.APP" gives "Alex".
            application.FirstName = name.substr(0, name.size() - 4);
            application.Date = FileDate(file.path());
            application.Where = "door record " + recordName;
            applications.push_back(application);
        }
    }
}

}  // namespace

// Opens the folder without reading any entry; `why` is the system's message without the folder's
// name.
bool CheckReadableFolder(const std::string& folder, std::string& why) {
    std::error_code failed;
    fs::directory_iterator it(folder, failed);
    if (failed) {
        why = failed.message();
        return false;
    }
    return true;
}

bool CheckJamBase(const std::string& base, std::string& why) {
    for (const char* end : {".jhr", ".jdt"}) {
        const std::string file = base + end;
        std::error_code failed;
        fs::file_status status = fs::status(file, failed);
        if (failed) {
            why = file + ": " + failed.message();
            return false;
        }
        if (!fs::is_regular_file(status)) {
            why = file + " is not a file";
            return false;
        }
        // Opened as well as looked at, because a regular file may still refuse to be read.
        std::FILE* opened = std::fopen(file.c_str(), "rb");
        if (opened == nullptr) {
            why = file + ": " + std::strerror(errno);
            return false;
        }
        std::fclose(opened);
    }
    return true;
}

// `applications` is emptied first, but `skipped` is only added to. After a false return the list
// may hold what earlier sources gave, neither sorted nor freed of second copies.
bool ReadApplications(const HubSources& sources, std::vector<HubApplication>& applications,
                      std::vector<std::string>& skipped, std::string& why) {
    applications.clear();
    if (!sources.Netmail.empty()) {
        std::vector<fs::directory_entry> entries;
        if (!ListFolder(sources.Netmail, entries, skipped, why)) return false;
        ReadNetmail(applications, skipped, entries);
    }
    if (!sources.Jam.empty() && !ReadJam(sources.Jam, applications, skipped, why)) return false;
    if (!sources.DoorDir.empty()) {
        std::vector<fs::directory_entry> entries;
        if (!ListFolder(sources.DoorDir, entries, skipped, why)) return false;
        ReadDoorRecords(applications, skipped, entries);
    }
    // A door's application that also came as netmail keeps the record's row;
    // a message both in the folder and in the JAM base (the same MSGID) is
    // listed once, as the folder's.
    std::vector<HubApplication> kept;
    // The first message seen with a MSGID is kept, so the folder's copy wins only because the
    // folder is read before the JAM base.
    std::set<std::string> msgIds;
    for (const HubApplication& application : applications) {
        // True for a netmail from the door whose record is in the list as well. With no such
        // record, the netmail is the only trace of the application and stays.
        bool twice = application.Source == ApplicationSource::Netmail && application.Key != application.Id &&
                     std::any_of(applications.begin(), applications.end(), [&](const HubApplication& other) {
                         return other.Source == ApplicationSource::Door && other.Key == application.Key;
                     });
        if (application.Source == ApplicationSource::Netmail && !application.Message.MsgId.empty())
            twice = !msgIds.insert(application.Message.MsgId).second || twice;
        if (!twice) kept.push_back(application);
    }
    applications = std::move(kept);
    std::stable_sort(applications.begin(), applications.end(), [](const HubApplication& a, const HubApplication& b) {
        // The dates are text with the year first and fixed widths, so comparing them as strings
        // puts them in time order. An empty date sorts last, and equal dates go by Id.
        if (a.Date != b.Date) return a.Date > b.Date;
        return a.Id < b.Id;
    });
    return true;
}

void MarkAnswered(std::vector<HubApplication>& applications, const std::string& answeredBytes) {
    std::map<std::string, int> answered = ReadAnswered(answeredBytes);
    for (HubApplication& application : applications) {
        // Looked up by Key, not Id, so a door's application is found whether its netmail or its
        // record is in the list. One not found is set back to 0.
        auto found = answered.find(application.Key);
        application.Node = found == answered.end() ? 0 : found->second;
    }
}

std::string ApplicantName(const HubApplication& application) {
    const AnswersRecord& a = application.Letter.Answers;
    // A recognised letter gives the name even for a door's file; otherwise the message header or
    // the .APP's file name has to do.
    if (application.Letter.Recognised) return a.FirstName + (a.LastName.empty() ? "" : " " + a.LastName);
    if (application.Source == ApplicationSource::Netmail) return application.Message.FromName;
    return application.FirstName;
}

std::string ApplicantBbsName(const HubApplication& application) {
    if (application.Letter.Recognised) return application.Letter.Answers.BbsName;
    return "(not a vornapp letter)";
}
