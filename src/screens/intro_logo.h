#pragma once

constexpr int IntroLogoLines = 4;
constexpr int IntroLogoWidth = 61;
// The label's name in block letters over a rule, code page 437.
extern const char* const IntroLogo[IntroLogoLines];
