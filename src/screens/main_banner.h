#pragma once

constexpr int MainBannerLines = 8;
// Eight lines of 79 code page 437 characters each.
extern const char* const MainBanner[MainBannerLines];
