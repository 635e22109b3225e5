// Drives the whole program on the headless console with arbitrary keys:
// menu choices, form fields, prompts and saves. After every run, and after
// every save, it checks what must always hold:
//  - the program never ends by itself (only Quit or Escape end the loop);
//  - the cursor stands on the 80x25 screen, whenever the screen is shown;
//  - every answer is within its field's width and filter;
//  - a save that returned left a file named after the first name that reads
//    back into the answers it was written from, and changed nothing in the
//    answers but the blanks of the board's name.
// A broken rule prints what it saw and aborts, so the fuzzer keeps the input.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "answers/answers.h"
#include "app/main_menu.h"
#include "application_reader.h"
#include "console/console.h"
#include "console/headless/headless.h"

namespace {

struct FieldRule {
    const char* Name;
    std::string AnswersRecord::* Field;
    size_t Width;
    char Mode;  // 'A' blank and letters, 'N' digits, '.' bytes 32-122
};

const FieldRule FieldRules[] = {
    {"BbsName", &AnswersRecord::BbsName, 52, 'A'},
    {"FirstName", &AnswersRecord::FirstName, 20, 'A'},
    {"LastName", &AnswersRecord::LastName, 20, 'A'},
    {"Address", &AnswersRecord::Address, 52, '.'},
    {"City", &AnswersRecord::City, 21, 'A'},
    {"State", &AnswersRecord::State, 2, 'A'},
    {"Zip", &AnswersRecord::Zip, 5, 'N'},
    {"ZipPlus4", &AnswersRecord::ZipPlus4, 4, 'N'},
    {"Handle", &AnswersRecord::Handle, 21, 'A'},
    {"CoSysop", &AnswersRecord::CoSysop, 20, 'A'},
    {"VoiceArea", &AnswersRecord::VoiceArea, 3, 'N'},
    {"VoiceExchange", &AnswersRecord::VoiceExchange, 3, 'N'},
    {"VoiceLine", &AnswersRecord::VoiceLine, 4, 'N'},
    {"BbsArea", &AnswersRecord::BbsArea, 3, 'N'},
    {"BbsExchange", &AnswersRecord::BbsExchange, 3, 'N'},
    {"BbsLine", &AnswersRecord::BbsLine, 4, 'N'},
    {"BirthMonth", &AnswersRecord::BirthMonth, 2, 'N'},
    {"BirthDay", &AnswersRecord::BirthDay, 2, 'N'},
    {"BirthYear", &AnswersRecord::BirthYear, 2, 'N'},
    {"ModemSpeed", &AnswersRecord::ModemSpeed, 5, 'N'},
    {"BbsSoftware", &AnswersRecord::BbsSoftware, 10, 'A'},
    {"AcceptsMail24h", &AnswersRecord::AcceptsMail24h, 1, 'A'},
    {"Mailer", &AnswersRecord::Mailer, 14, 'A'},
    {"Tosser", &AnswersRecord::Tosser, 13, 'A'},
    {"SupportsV32b", &AnswersRecord::SupportsV32b, 1, 'A'},
    {"SupportsV42b", &AnswersRecord::SupportsV42b, 1, 'A'},
    {"SupportsMnp", &AnswersRecord::SupportsMnp, 1, 'A'},
    {"UserCount", &AnswersRecord::UserCount, 6, '.'},
    {"YearsAsSysop", &AnswersRecord::YearsAsSysop, 2, '.'},
    {"WantsBreGame", &AnswersRecord::WantsBreGame, 1, '.'},
};

bool IsLetter(unsigned char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

bool Accepts(char mode, unsigned char ch) {
    switch (mode) {
        case 'A': return ch == ' ' || IsLetter(ch);
        case 'N': return ch >= '0' && ch <= '9';
        default: return ch >= 32 && ch <= 122;
    }
}

const uint8_t* runData = nullptr;
size_t runSize = 0;

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "\nfuzz_program: %s\n%s", what.c_str(), ScreenDump().c_str());
    std::fprintf(stderr, "keys (%zu):", runSize);
    for (size_t i = 0; i < runSize; ++i) std::fprintf(stderr, " %02x", runData[i]);
    std::fprintf(stderr, "\n");
    std::abort();
}

std::string Quoted(const std::string& text) { return "\"" + Cp437ToUtf8(text) + "\""; }

void CheckAnswers(const AnswersRecord& answers) {
    for (const FieldRule& rule : FieldRules) {
        const std::string& value = answers.*rule.Field;
        if (value.size() > rule.Width)
            Fault(std::string(rule.Name) + " is longer than its field: " + Quoted(value));
        for (unsigned char ch : value) {
            // A save turns the board name's blanks into underscores.
            if (rule.Field == &AnswersRecord::BbsName && ch == '_') continue;
            if (!Accepts(rule.Mode, ch))
                Fault(std::string(rule.Name) + " holds a byte its filter refuses (" +
                      std::to_string(ch) + "): " + Quoted(value));
        }
    }
    for (int i = 0; i < EchoCount; ++i) {
        const std::string& value = answers.EchoChoices[i];
        if (value.size() > 1 || (value.size() == 1 && !Accepts('A', static_cast<unsigned char>(value[0]))))
            Fault("echo answer " + std::to_string(i + 1) + " is not one letter or blank: " + Quoted(value));
    }
    if (!answers.OtherNets.empty() || !answers.BelongsToOtherNets.empty())
        Fault("OtherNets or BelongsToOtherNets was filled");
}

void CheckCursor() {
    if (CursorColumn() < 1 || CursorColumn() > ScreenColumns || CursorRow() < 1 || CursorRow() > ScreenRows)
        Fault("the cursor stands off the screen at column " + std::to_string(CursorColumn()) + ", row " +
              std::to_string(CursorRow()));
}

std::string Underscored(std::string text) {
    for (char& ch : text)
        if (ch == ' ') ch = '_';
    return text;
}

bool SameAnswers(const AnswersRecord& x, const AnswersRecord& y) {
    for (const FieldRule& rule : FieldRules)
        if (x.*rule.Field != y.*rule.Field) return false;
    return x.EchoChoices == y.EchoChoices && x.OtherNets == y.OtherNets &&
           x.BelongsToOtherNets == y.BelongsToOtherNets;
}

// Removes every file the saves left, so each run starts in an empty directory.
void RemoveSavedFiles() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(".", ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

std::filesystem::path workDir;

void RemoveWorkDir() {
    std::error_code ignored;
    std::filesystem::remove_all(workDir, ignored);
}

}  // namespace

// The link routes the main menu's call of SaveApplication through here
// (-Wl,--wrap), so each save is checked against the answers it started from.
extern "C" void __real__Z15SaveApplicationv();
extern "C" void __wrap__Z15SaveApplicationv() {
    const AnswersRecord before = Answers;
    __real__Z15SaveApplicationv();
    AnswersRecord expected = before;
    expected.BbsName = Underscored(before.BbsName);
    if (!SameAnswers(Answers, expected))
        Fault("the save changed answers other than the board name's blanks");
    const std::string name = before.FirstName + ".APP";
    std::ifstream file(name, std::ios::binary);
    if (!file) Fault("the save returned but left no file " + Quoted(name));
    std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::string difference = CheckApplication(bytes, before);
    if (!difference.empty()) Fault("the file " + Quoted(name) + " does not read back: " + Cp437ToUtf8(difference));
}

// Every time the screen is shown, the cursor must stand on it.
extern "C" void __real__Z14BackendPresentv();
extern "C" void __wrap__Z14BackendPresentv() {
    CheckCursor();
    __real__Z14BackendPresentv();
}

// The continue prompt polls for its key while it animates. All the keys of a
// run are typed at once, so when none is queued and the script is empty no
// key will ever come: the run ends there as it does at a blocking read.
extern "C" bool __real__Z10KeyWaitingv();
extern "C" bool __wrap__Z10KeyWaitingv() {
    if (__real__Z10KeyWaitingv()) return true;
    if (HeadlessKeysLeft() == 0) throw ScriptExhausted();
    return false;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Saves land in a directory of this process's own.
    std::string pattern = (std::filesystem::temp_directory_path() / "vornapp-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
        std::perror("fuzz_program: no work directory");
        std::exit(1);
    }
    workDir = pattern;
    std::atexit(RemoveWorkDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    runData = data;
    runSize = size;
    HeadlessReset();
    StartConsole();
    Answers = AnswersRecord{};
    HeadlessType(std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        MainMenuLoop();
    } catch (const ScriptExhausted&) {
        // The keys ran out while the program waited for one: a normal end.
    } catch (const ProgramEnded& ended) {
        Fault("the program ended itself with status " + std::to_string(ended.Status));
    }
    CheckCursor();
    CheckAnswers(Answers);
    RemoveSavedFiles();
    return 0;
}
