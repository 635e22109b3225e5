// Makes the README's pictures: runs the built vornapp in a pseudo-terminal,
// as a made-up sysop would, and writes
//   main-screen.svg          the main menu after the intro,
//   application-form.svg     the form partly filled in,
//   sample-application.txt   the file the save wrote, in UTF-8 with LF
// into the directory given (docs/ by default).
//
//   readme_pictures [DIRECTORY]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "screen_svg.h"
#include "vornapp_session.h"

namespace {

// The sysop's answers to the form's thirty fields, in the form's order,
// with each field's width: a shorter answer is ended with Enter.
struct FormAnswer {
    const char* Text;
    size_t Width;
};

const FormAnswer FormAnswers[] = {
    {"The Lighthouse BBS", 52}, {"Marten", 20}, {"Oakley", 20}, {"12 Harbour Lane", 52},
    {"Port Edith", 21}, {"ME", 2}, {"04101", 5}, {"2230", 4}, {"Lamplighter", 21}, {"Ada Oakley", 20},
    {"207", 3}, {"555", 3}, {"0142", 4}, {"207", 3}, {"555", 3}, {"0199", 4},
    {"04", 2}, {"17", 2}, {"68", 2}, {"14400", 5}, {"Wildcat", 10}, {"Y", 1}, {"FrontDoor", 14},
    {"Squish", 13}, {"Y", 1}, {"Y", 1}, {"N", 1}, {"240", 6}, {"6", 2}, {"Y", 1},
};
// The picture of the form is taken with this many fields answered and the
// next one typed but not yet ended.
constexpr size_t FormPictureAfter = 20;
const char* const SavedFile = "Marten.APP";

// The seventeen one-letter answers of the echo sign-up.
const char* const EchoAnswers = "YYNYNNYYNNNYNNYNN";

std::string Keys(const FormAnswer& a) {
    std::string keys = a.Text;
    if (keys.size() < a.Width) keys += '\r';
    return keys;
}

bool Fail(const std::string& what, const PtyTerminal& term) {
    std::fprintf(stderr, "readme_pictures: %s; the screen:\n%s\n", what.c_str(), DescribeScreen(term).c_str());
    return false;
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (!out) {
        std::fprintf(stderr, "readme_pictures: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("wrote %s\n", path.c_str());
    return true;
}

// The application file as a reader of the README sees it: code page 437 to
// UTF-8, CR LF to LF; like the file itself it has no line end after its
// last line.
std::string ReadableText(const std::string& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto b = static_cast<uint8_t>(bytes[i]);
        if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        if (b == '\n') {
            out += '\n';
            continue;
        }
        AppendUtf8(out, Cp437ToUnicode(b));
    }
    return out;
}

// Waits until the screen settles on what pred expects.
bool Reach(PtyTerminal& term, const std::function<bool()>& pred) {
    return term.WaitUntil(pred, 30000) && term.WaitForSettle(400, 10000) && pred();
}

// Waits for the continue prompt, which never settles: its word keeps moving.
bool ReachPrompt(PtyTerminal& term, const std::function<bool()>& pred = {}) {
    return term.WaitUntil([&] { return IntroPromptShown(term) && (!pred || pred()); }, 30000);
}

bool Run(const std::filesystem::path& outDirectory) {
    std::filesystem::create_directories(outDirectory);
    std::string work = MakeTempDirectory();
    PtyTerminal term;
    std::string why;
    if (!StartAtMainMenu(term, VornappOptions(80, 25, work), 30000, &why)) return Fail(why, term);
    if (!WriteFile(outDirectory / "main-screen.svg", ScreenSvg(term))) return false;

    // Apply: the first fields, and the next one typed but not ended.
    term.SendKey(PtyKey::Enter);
    std::string keys;
    for (size_t i = 0; i < FormPictureAfter; ++i) keys += Keys(FormAnswers[i]);
    const FormAnswer& open = FormAnswers[FormPictureAfter];
    keys += open.Text;
    term.Send(keys);
    if (!Reach(term, [&] { return term.Text(63, 17, 7) == open.Text; })) return Fail("the form did not fill", term);
    if (!WriteFile(outDirectory / "application-form.svg", ScreenSvg(term))) return false;

    // The rest of the form, its prompt and the fade.
    keys = "\r";
    for (size_t i = FormPictureAfter + 1; i < std::size(FormAnswers); ++i) keys += Keys(FormAnswers[i]);
    term.Send(keys);
    if (!ReachPrompt(term)) return Fail("the form did not end", term);
    term.SendKey(PtyKey::Enter);
    if (!WaitForMainMenu(term, 20000)) return Fail("the form did not return to the menu", term);

    // Sign up for some echo areas.
    term.SendKey(PtyKey::Down);
    term.SendKey(PtyKey::Down);
    term.SendKey(PtyKey::Enter);
    term.Send(EchoAnswers);
    if (!ReachPrompt(term)) return Fail("the sign-up did not end", term);
    term.SendKey(PtyKey::Enter);
    if (!WaitForMainMenu(term, 20000)) return Fail("the sign-up did not return to the menu", term);

    // Save: a key after the save message writes the file, a second one
    // leaves the screen.
    for (int i = 0; i < 4; ++i) term.SendKey(PtyKey::Down);
    term.SendKey(PtyKey::Enter);
    if (!ReachPrompt(term, [&] { return term.ScreenContains("Cool......"); }))
        return Fail("the save message did not show", term);
    term.SendKey(PtyKey::Enter);
    const std::filesystem::path saved = std::filesystem::path(work) / SavedFile;
    // The second prompt follows once the file is closed.
    term.WaitUntil([] { return false; }, 1000);
    term.SendKey(PtyKey::Enter);
    if (!WaitForMainMenu(term, 20000)) return Fail("the save did not return to the menu", term);
    term.SendKey(PtyKey::Escape);
    ExitResult end = term.WaitForExit(10000);
    if (!end.Exited || end.Code != 0) return Fail("vornapp did not end with status 0", term);

    std::ifstream in(saved, std::ios::binary);
    if (!in) return Fail("no " + saved.string() + " was written", term);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bool ok = WriteFile(outDirectory / "sample-application.txt", ReadableText(bytes));
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    return Run(argc > 1 ? argv[1] : "docs") ? 0 : 1;
}
