#include "ftn_judges.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "vornapp_session.h"

namespace {

const std::string Script = FTN_JUDGES_SCRIPT;

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char ch : text) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return quoted + "'";
}

std::string Field(const std::string& bytes, size_t at, size_t length) {
    std::string field = bytes.substr(at, length);
    return field.substr(0, field.find('\0'));
}

}  // namespace

// A loopback port nobody listens on now.
int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

FtnJudges::~FtnJudges() {
    std::string ignored;
    if (hubStarted_) Run("stop " + Quoted(root_), ignored);
}

bool FtnJudges::Run(const std::string& arguments, std::string& why) const {
    std::string command = "bash " + Quoted(Script) + " " + arguments;
    int status = std::system(command.c_str());
    if (status == 0) return true;
    why = "'" + command + "' ended with status " + std::to_string(WEXITSTATUS(status)) + "\n" + Logs();
    return false;
}

// The peers' programs, unpacked by scripts/setup.sh into a folder of the
// build (VORNAPP_FTN_PEERS, else the one this build looks in), go first on
// the PATH of the tests and the programs they start; else binkd is looked
// for in /usr/sbin, which a user's PATH may leave out.
static void PutPeersOnPath() {
    const char* named = std::getenv("VORNAPP_FTN_PEERS");
    const std::string peers = named && *named ? named : FTN_PEERS_DEFAULT;
    const char* path = std::getenv("PATH");
    std::string dirs = std::string(path ? path : "/usr/bin:/bin") + ":/usr/sbin";
    if (access((peers + "/usr/sbin/binkd").c_str(), X_OK) == 0)
        dirs = peers + "/usr/bin:" + peers + "/usr/sbin:" + dirs;
    setenv("PATH", dirs.c_str(), 1);
}

bool FtnJudges::Start(std::string& why, const std::string& password) {
    static const bool pathSet = (PutPeersOnPath(), true);
    (void)pathSet;
    for (const char* program : {"binkd", "crashmail", "crashwrite"}) {
        if (std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) != 0) {
            why = std::string(program) + " is not there: scripts/setup.sh build unpacks it into build/ftn-peers "
                                         "(or set VORNAPP_FTN_PEERS to the folder that holds usr/sbin/binkd)";
            return false;
        }
    }
    root_ = MakeTempDirectory();
    int port = FreePort();
    if (root_.empty() || port < 0) {
        why = "no scratch folder or no free port";
        return false;
    }
    if (!Run("setup " + Quoted(root_) + " " + std::to_string(port) + (password.empty() ? "" : " " + Quoted(password)),
             why))
        return false;
    if (!Run("hub " + Quoted(root_), why)) return false;
    hubStarted_ = true;
    return true;
}

bool FtnJudges::Poll(std::string& why) { return Run("poll " + Quoted(root_), why); }

bool FtnJudges::Toss(std::string& why, const std::string& folder) {
    return Run("toss " + Quoted(root_) + " " + Quoted(folder.empty() ? HubInbound() : folder), why);
}

std::vector<TossedMessage> FtnJudges::Netmail() const {
    std::vector<std::pair<long, std::string>> files;
    for (const std::string& name : FolderNames(root_ + "/netmail"))
        if (name.size() > 4 && name.substr(name.size() - 4) == ".msg") files.emplace_back(std::atol(name.c_str()), name);
    std::sort(files.begin(), files.end());
    std::vector<TossedMessage> messages;
    for (const auto& [number, name] : files) {
        std::string bytes = FileBytes(root_ + "/netmail/" + name);
        if (bytes.size() < 190) continue;
        messages.push_back(ReadStoredMessage(bytes));
        messages.back().File = name;
    }
    return messages;
}

TossedMessage ReadStoredMessage(const std::string& bytes) {
    TossedMessage message;
    if (bytes.size() < 190) return message;
    message.From = Field(bytes, 0, 36);
    message.To = Field(bytes, 36, 36);
    message.Subject = Field(bytes, 72, 72);
    message.Attribute = static_cast<uint16_t>(static_cast<unsigned char>(bytes[186]) |
                                              static_cast<unsigned char>(bytes[187]) << 8);
    std::string text = bytes.substr(190);
    text = text.substr(0, text.find('\0'));
    size_t at = 0;
    while (at < text.size() && text[at] == '\x01') {
        size_t end = text.find('\r', at);
        if (end == std::string::npos) end = text.size();
        message.Kludges.push_back(text.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    message.Body = at < text.size() ? text.substr(at) : std::string();
    return message;
}

bool WaitForFileText(const std::string& path, const std::string& text, int timeoutMs) {
    // Woken by each change in the file's folder (the file made, written or
    // moved in), never by the passing of time alone.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0) return false;
    if (inotify_add_watch(watch, folder.c_str(), IN_MODIFY | IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
        close(watch);  // no folder to watch: nothing will write there
        return FileBytes(path).find(text) != std::string::npos;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool found = false;
    while (!(found = FileBytes(path).find(text) != std::string::npos)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd event{watch, POLLIN, 0};
        if (poll(&event, 1, static_cast<int>(left.count())) <= 0) continue;
        char drained[4096];
        while (read(watch, drained, sizeof drained) > 0) {
        }
    }
    close(watch);
    return found;
}

std::string FtnJudges::Logs() const {
    std::string logs;
    for (const char* log : {"/hub/binkd.log", "/applicant/binkd.log", "/crash/crashmail.log", "/crash/crashmail.out"})
        logs += std::string("--- ") + log + "\n" + FileBytes(root_ + log);
    return logs;
}

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string AsNetmailBody(const std::string& fileBytes) {
    std::string body;
    for (size_t i = 0; i < fileBytes.size(); ++i) {
        if (fileBytes[i] == '\r' && i + 1 < fileBytes.size() && fileBytes[i + 1] == '\n') continue;
        body += fileBytes[i] == '\n' ? '\r' : fileBytes[i];
    }
    if (!body.empty() && body.back() != '\r') body += '\r';
    return body;
}

std::string TzutcKludgeNow() {
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    long minutes = local.tm_gmtoff / 60;
    long shown = minutes < 0 ? -minutes : minutes;
    char text[32];
    std::snprintf(text, sizeof text, "TZUTC: %s%02ld%02ld", minutes < 0 ? "-" : "", shown / 60, shown % 60);
    return text;
}
