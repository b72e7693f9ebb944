#pragma once
// The main window's and the splash's geometry, in pixels at 96 DPI (the main
// window is 12,270 by 9,170 twips); windows scale them with Theme::Scale.

#include <windows.h>

namespace kestro::app::layout {

inline constexpr int kMainWidth = 818;
inline constexpr int kMainHeight = 611;
inline constexpr int kHeaderHeight = 56;
inline constexpr int kNavWidth = 180;
inline constexpr int kFooterHeight = 26;
inline constexpr int kNavTop = 16;  // the first entry, below the header
inline constexpr int kNavEntryHeight = 44;
inline constexpr int kNavIconSize = 24;
inline constexpr int kHeaderButtonSize = 32;
inline constexpr RECT kPageRect = {kNavWidth, kHeaderHeight, kMainWidth, kMainHeight - kFooterHeight};
inline constexpr RECT kNavRect = {0, kHeaderHeight, kNavWidth, kMainHeight};
inline constexpr int kPagePadding = 24;

inline constexpr int kSplashWidth = 480;
inline constexpr int kSplashHeight = 320;
inline constexpr int kSplashBandHeight = 124;

}  // namespace kestro::app::layout
