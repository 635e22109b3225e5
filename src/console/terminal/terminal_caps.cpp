// The terminal's capabilities as the writer takes them from its terminfo
// entry (see terminal_writer.h): plain strings without their padding, and
// those with parameters expanded once and kept.
#include <curses.h>
#include <term.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "console/terminal/terminal_writer.h"

std::string CapabilityText(const char* capability) {
    std::string text;
    if (capability == nullptr || capability == reinterpret_cast<const char*>(-1)) return text;
    for (const char* p = capability; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end != nullptr) {
                p = end;
                continue;
            }
        }
        text += *p;
    }
    return text;
}

namespace {

std::string Plain(const char* capability) { return CapabilityText(capability); }

const char* Parametric(const char* capability) {
    return capability == nullptr || capability == reinterpret_cast<const char*>(-1) ? nullptr : capability;
}

}  // namespace

struct TermExpansions {
    struct Key {
        const char* Capability;
        int A, B;
        bool operator==(const Key&) const = default;
    };
    struct Hash {
        size_t operator()(const Key& key) const {
            return std::hash<const void*>()(key.Capability) ^ (static_cast<size_t>(key.A) * 1000003u) ^
                   (static_cast<size_t>(key.B) * 7919u);
        }
    };
    std::unordered_map<Key, std::string, Hash> Texts;
};

const std::string& TermExpand(const TermCaps& caps, const char* capability, int a, int b) {
    if (!caps.Expanded) {
        static std::string text;
        text = Plain(b < 0 ? tiparm(capability, a) : tiparm(capability, a, b));
        return text;
    }
    TermExpansions& made = *caps.Expanded;
    // A window of any size makes only so many.
    if (made.Texts.size() > 20000) made.Texts.clear();
    auto [at, added] = made.Texts.try_emplace(TermExpansions::Key{capability, a, b});
    if (added) at->second = Plain(b < 0 ? tiparm(capability, a) : tiparm(capability, a, b));
    return at->second;
}

std::string JoinSgr(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Whether `out` ends with an SGR, and whether that one has no parameters.
    bool afterSgr = false, afterEmpty = false;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\033' && i + 1 < text.size() && text[i + 1] == '[') {
            size_t j = i + 2;
            while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == ';')) ++j;
            if (j < text.size() && text[j] == 'm') {
                bool empty = j == i + 2;
                if (afterSgr) {
                    // Before the last one's 'm': ";" and these parameters (0 for none).
                    out.pop_back();
                    if (afterEmpty) out += '0';
                    out += ';';
                    if (empty) out += '0';
                    afterEmpty = false;
                } else {
                    out += "\033[";
                    afterEmpty = empty;
                }
                for (size_t k = i + 2; k < j; ++k) out += text[k];
                out += 'm';
                afterSgr = true;
                i = j + 1;
                continue;
            }
        }
        out += text[i++];
        afterSgr = false;
    }
    return out;
}

TermCaps CapsFromTerminfo(bool newlineGoesHome) {
    TermCaps caps;
    caps.Reset = Plain(exit_attribute_mode);
    caps.Bold = Plain(enter_bold_mode);
    caps.Reverse = Plain(enter_reverse_mode);
    caps.LineDrawingOn = Plain(enter_alt_charset_mode);
    caps.LineDrawingOff = Plain(exit_alt_charset_mode);
    caps.DefaultColours = Plain(orig_pair);
    caps.CarriageReturn = Plain(carriage_return);
    caps.Left1 = Plain(cursor_left);
    caps.Right1 = Plain(cursor_right);
    caps.Up1 = Plain(cursor_up);
    caps.Down1 = Plain(cursor_down);
    if (caps.Down1 == "\n" && newlineGoesHome) caps.Down1.clear();
    caps.Home = Plain(cursor_home);
    caps.EraseToEnd = Plain(clr_eol);
    caps.Clear = Plain(clear_screen);
    caps.MarginOff = Plain(exit_am_mode);
    caps.MarginOn = Plain(enter_am_mode);
    caps.ScrollUp1 = Plain(scroll_forward);
    caps.ScrollDown1 = Plain(scroll_reverse);
    caps.ScrollRegion = Parametric(change_scroll_region);
    caps.ScrollUp = Parametric(parm_index);
    caps.ScrollDown = Parametric(parm_rindex);
    caps.Move = Parametric(cursor_address);
    caps.Column = Parametric(column_address);
    caps.Row = Parametric(row_address);
    caps.Left = Parametric(parm_left_cursor);
    caps.Right = Parametric(parm_right_cursor);
    caps.Up = Parametric(parm_up_cursor);
    caps.Down = Parametric(parm_down_cursor);
    caps.Foreground = Parametric(set_a_foreground);
    caps.Background = Parametric(set_a_background);
    if (caps.Foreground == nullptr || caps.Background == nullptr) {
        caps.Foreground = Parametric(set_foreground);
        caps.Background = Parametric(set_background);
        caps.ForegroundIsOld = caps.Foreground != nullptr;
    }
    caps.AutoMargin = auto_right_margin;
    caps.WrapHeld = eat_newline_glitch;
    caps.EraseInColour = back_color_erase;
    caps.MoveInAttributes = move_standout_mode;
    caps.Expanded = std::make_shared<TermExpansions>();
    return caps;
}
