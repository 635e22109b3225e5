// The notice that stands in for the program while the caller's window is
// smaller than 80x25 follows the window: drawn again at every size it
// reports, centred for that size, inside it (never its last cell), what
// fits on a window too small for the whole notice, the cursor hidden.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "console_fixture.h"
#include "console/ansi/ansi_writer.h"
#include "console/link_script.h"

namespace {

std::string WindowSize(int columns, int rows) {
    std::string report = "\xff\xfa\x1f";
    for (int v : {columns >> 8, columns & 255, rows >> 8, rows & 255}) {
        report += static_cast<char>(v);
        if (v == 255) report += '\xff';
    }
    return report + "\xff\xf0";
}

struct NoticeText {
    int Row, Column;
    std::string Text;
};

// The notices drawn, each as its texts with where they begin.
std::vector<std::vector<NoticeText>> Notices(const std::string& sent) {
    const std::string start = std::string(AnsiCursorHide) + "\033[2J";
    std::vector<std::vector<NoticeText>> all;
    for (size_t at = sent.find(start); at != std::string::npos; at = sent.find(start, at + 1)) {
        size_t end = sent.find("\033[H", at + start.size());
        std::string body = sent.substr(at + start.size(), end - at - start.size());
        std::vector<NoticeText> texts;
        for (size_t p = body.find("\033["); p != std::string::npos;) {
            size_t h = body.find('H', p);
            int row = 0, column = 0;
            std::sscanf(body.c_str() + p, "\033[%d;%dH", &row, &column);
            size_t next = body.find("\033[", h);
            texts.push_back({row, column, body.substr(h + 1, next == std::string::npos ? next : next - h - 1)});
            p = next;
        }
        all.push_back(texts);
    }
    return all;
}

}  // namespace

TEST(SizeNotice, ItFollowsTheWindowThroughEverySize) {
    struct Size {
        int Columns, Rows;
    };
    const Size sizes[] = {{79, 25}, {80, 24}, {100, 20}, {60, 10}, {30, 3}};
    LinkScript script;
    ModelTerminal caller;
    ModelReset(caller, WrapRule::AtOnce);
    script.Caller = &caller;
    std::string first = "\xff\xfb\x1f" + WindowSize(sizes[0].Columns, sizes[0].Rows);
    script.Input.push_back({10000, first});
    int64_t at = 2000000;
    for (size_t i = 1; i < std::size(sizes); ++i, at += 2000000)
        script.Input.push_back({at, WindowSize(sizes[i].Columns, sizes[i].Rows)});
    script.Input.push_back({at, WindowSize(80, 25)});
    script.Input.push_back({at + 3000000, "\r"});
    script.Input.push_back({at + 8000000, "\033"});
    UseScriptedLink(script, AnsiLinkSettings{.Telnet = true});
    int status = EndStatusOf([] { RunMainMenu(); });
    EndScriptedLink();
    EXPECT_EQ(status, 0);
    std::vector<std::vector<NoticeText>> notices = Notices(script.AllSent);
    ASSERT_EQ(notices.size(), std::size(sizes)) << "one notice for each size";
    for (size_t i = 0; i < notices.size(); ++i) {
        const Size& size = sizes[i];
        SCOPED_TRACE(std::to_string(size.Columns) + "x" + std::to_string(size.Rows));
        const std::string says =
            "This one has " + std::to_string(size.Columns) + " columns and " + std::to_string(size.Rows) + " rows.";
        bool saysSize = false;
        ASSERT_LE(notices[i].size(), static_cast<size_t>(size.Rows)) << "what fits";
        for (const NoticeText& t : notices[i]) {
            EXPECT_GE(t.Row, 1);
            EXPECT_LE(t.Row, size.Rows) << t.Text;
            EXPECT_GE(t.Column, 1);
            int last = t.Column + static_cast<int>(t.Text.size()) - 1;
            EXPECT_LE(last, t.Row == size.Rows ? size.Columns - 1 : size.Columns) << t.Text;
            if (says.rfind(t.Text, 0) == 0 && !t.Text.empty()) saysSize = true;
            // Centred when it fits.
            if (static_cast<int>(t.Text.size()) < size.Columns - 1) {
                EXPECT_LE(std::abs((t.Column - 1) * 2 + static_cast<int>(t.Text.size()) - size.Columns), 2) << t.Text;
            }
        }
        EXPECT_TRUE(saysSize) << "the size it has now";
        if (size.Rows >= 4) {
            EXPECT_EQ(notices[i].size(), 4u) << "the whole notice";
        }
    }
    // The program once the window is large enough: the cursor back, the intro.
    size_t lastNotice = script.AllSent.rfind(AnsiCursorHide);
    EXPECT_NE(script.AllSent.find(AnsiCursorShow, lastNotice), std::string::npos);
    EXPECT_NE(script.AllSent.find("No Choice Was Made", lastNotice), std::string::npos);
}

// A terminal whose window says nothing by itself (no NAWS, not ours) is
// asked its size after a frame that ends a quiet spell: a shrink in the
// middle of the run brings the notice, a growth the program again.
TEST(SizeNotice, AShrinkIsNoticedWithoutWindowReports) {
    LinkScript script;
    ModelTerminal caller;
    ModelReset(caller, WrapRule::AtOnce);
    script.Caller = &caller;
    script.Input.push_back({3000000, "\r"});
    script.Input.push_back({10000000, "\033[B"});
    script.Input.push_back({20000000, "\033"});
    script.OnWrite = [&](const std::string&) {
        int64_t now = HeadlessNowUs();
        caller.WindowRows = now >= 9000000 && now < 14000000 ? 24 : 25;
    };
    UseScriptedLink(script);
    int status = EndStatusOf([] { RunMainMenu(); });
    EndScriptedLink();
    EXPECT_EQ(status, 0);
    size_t notice = script.AllSent.find("This one has 80 columns and 24 rows.");
    ASSERT_NE(notice, std::string::npos) << "the shrink noticed";
    EXPECT_NE(script.AllSent.find("No Choice Was Made", notice), std::string::npos) << "the program again";
    EXPECT_EQ(caller.Scrolls, 0);
}
