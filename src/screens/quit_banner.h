#pragma once

constexpr int QuitBannerLines = 16;
constexpr int QuitBannerWidth = 79;
// The label's name in outline letters drawn with box lines, code page 437.
extern const char* const QuitBanner[QuitBannerLines];
