/*
 * Runs the start-up loading under a layered, borderless splash window and then hands over to the
 * main window. Start makes and centres the window, and Activate does the one-time setup and starts
 * the load timer. Each load tick takes a batch of actions from SplashProgress and Run carries them
 * out, repainting after each one so the step marks and the progress bar follow. The last actions
 * fade the window out and start the fade-out timer; its ticks count SplashFadeout down to the
 * hand-over, and a posted private message then destroys the window. Quiet mode runs the same steps
 * but shows nothing, skips the waits and the fade, and shortens the timers.
 */
#include "app/win32/splash_window.hpp"

#include <shlobj.h>

#include "app/win32/main_layout.hpp"
#include "app/win32/message_pump.hpp"
#include "app/win32/pictures.hpp"

namespace kestro::app {
namespace {

namespace colours = winui::colours;
using winui::Font;
using winui::Theme;

// Distinct ids for the window's two timers; OnTimer tells them apart by id.
constexpr UINT_PTR kLoadTimer = 1;
constexpr UINT_PTR kFadeoutTimer = 2;
constexpr UINT kLoadInterval = 25;
constexpr UINT kFadeoutInterval = 20;
// A private message, so the close can be posted and handled after the current handler has
// returned.
constexpr UINT kCloseSplash = WM_APP + 1;

// Step i's row runs from kStepsTop + i × 24 to kStepsTop + (i + 1) × 24 pixels before scaling,
// starting 22 pixels below the header band.
constexpr int kStepsTop = layout::kSplashBandHeight + 22;
constexpr int kStepHeight = 24;
constexpr int kMarginX = 32;

std::string Narrow(const std::wstring& text) {
  std::string out;
  for (const wchar_t c : text) out.push_back(c < 0x100 ? static_cast<char>(c) : '?');
  return out;
}

// Returns the current user's Startup folder with a trailing backslash, or an empty path when the
// shell query fails.
std::filesystem::path StartupFolder() {
  wchar_t buffer[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, buffer, CSIDL_STARTUP, FALSE)) return {};
  std::wstring folder = buffer;
  if (!folder.empty() && folder.back() != L'\\') folder.push_back(L'\\');
  return folder;
}

}  // namespace

SplashWindow::SplashWindow(AppContext& ctx, SplashHooks hooks) : ctx_(ctx), hooks_(std::move(hooks)) {}

// The window is sized for the default theme and centred on the primary screen; for example, a
// 1920-pixel screen and a 600-pixel splash give x = 660.
HWND SplashWindow::Start(AppContext& ctx, SplashHooks hooks) {
  const Theme& t = Theme::ForWindow(nullptr);
  const int width = t.Scale(layout::kSplashWidth);
  const int height = t.Scale(layout::kSplashHeight);
  const std::wstring title = ctx.ProgramTitle + L" 2013 - Ver. " + ctx.EngineVersion;
  winui::WindowPlacement placement;
  placement.exStyle = WS_EX_LAYERED | WS_EX_APPWINDOW;
  placement.style = WS_POPUP;
  placement.title = title.c_str();
  placement.x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  placement.y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  placement.width = width;
  placement.height = height;
  // Read before `hooks` is moved into the window object, which leaves the local hooks unusable.
  const bool quiet = hooks.quiet;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  HWND window = Create(std::make_unique<SplashWindow>(ctx, std::move(hooks)),
                       {kSplashWindowClass, nullptr, nullptr, LoadIconW(instance, MAKEINTRESOURCEW(1))}, placement);
  if (window == nullptr) return nullptr;
  // A layered window stays invisible until its attributes are set, so full opacity is applied
  // before any show.
  SetLayeredWindowAttributes(window, 0, 255, LWA_ALPHA);
  if (!quiet) {
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
  }
  // Activate runs after ShowWindow, so when the splash is shown it is already visible while the
  // setup steps run.
  if (auto* splash = FromHandle<SplashWindow>(window)) splash->Activate();
  return window;
}

void SplashWindow::Activate() {
  // Rounded corners (a 10-pixel corner ellipse).
  const Theme& t = theme();
  // The window owns the region from here on.
  SetWindowRgn(hwnd(),
               CreateRoundRectRgn(0, 0, t.Scale(layout::kSplashWidth) + 1, t.Scale(layout::kSplashHeight) + 1,
                                  t.Scale(10), t.Scale(10)),
               TRUE);
  // The main window is prepared before the log and the timer start, so it is ready by the time the
  // loading actions refer to it.
  if (hooks_.prepareMainWindow) hooks_.prepareMainWindow();
  versionText_ = L"Version : " + ctx_.EngineVersion;
  SetWindowTextW(hwnd(), (ctx_.ProgramTitle + L" 2013 - Ver. " + ctx_.EngineVersion).c_str());
  ctx_.ScanTarget = StartupFolder();
  // emplace builds the scan log in place from the program folder and the narrowed title and
  // version, replacing any earlier log; StartLog must follow before any section is started.
  ctx_.ScanLog.emplace(ctx_.ProgramFolder, log::LogIdentity{Narrow(ctx_.ProgramTitle), Narrow(ctx_.EngineVersion)});
  ctx_.ScanLog->StartLog();
  SetLayeredWindowAttributes(hwnd(), 0, 255, LWA_ALPHA);
  // In quiet mode the timer fires as often as Windows allows, so the loading runs without paced
  // delays.
  SetTimer(hwnd(), kLoadTimer, hooks_.quiet ? USER_TIMER_MINIMUM : kLoadInterval, nullptr);
  Refresh();
}

void SplashWindow::LoadTick() {
  // A tick that arrives while an earlier one still runs (its steps process
  // messages) is dropped rather than nested.
  if (inLoadTick_) return;
  inLoadTick_ = true;
  // Run can pump messages, so after every action the loop checks whether the window was destroyed
  // or the close has begun, and it stops before it touches a dead window.
  for (const auto& action : progress_.Tick()) {
    Run(action);
    if (hwnd() == nullptr || closing_) break;
    Refresh();
  }
  inLoadTick_ = false;
}

void SplashWindow::Run(const SplashAction& action) {
  using K = SplashActionKind;
  switch (action.kind) {
    case K::PumpMessages:
      PumpMessages();
      break;
    case K::ShowMark:
      // action.arg indexes one of the five marks, in the same order as the step captions.
      marks_[static_cast<std::size_t>(action.arg)].visible = true;
      break;
    case K::MarkDone: {
      auto& mark = marks_[static_cast<std::size_t>(action.arg)];
      // A completed step is visible, done and shows kSplashMarkDone, which OnPaint draws in bold.
      mark = {true, true, kSplashMarkDone};
      break;
    }
    case K::RunProcessScan:
      if (hooks_.runProcessScan) {
        // Each process path goes into mark 2 as visible but not done, and is painted at once so
        // the path can be seen while the scan is still running.
        hooks_.runProcessScan([this](const std::wstring& path) {
          marks_[2] = {true, false, path};
          Refresh();
        });
      }
      break;
    case K::StartScanSection:
      if (ctx_.ScanLog) ctx_.ScanLog->StartScanSection();
      break;
    case K::ShowTreeLoading:
      marks_[static_cast<std::size_t>(action.arg)] = {true, true, kSplashTreeLoading};
      break;
    case K::LoadTree:
      if (hooks_.loadTree) hooks_.loadTree();
      break;
    case K::FillDefinitions:
      if (hooks_.fillDefinitions) hooks_.fillDefinitions();
      break;
    case K::Wait:
      // In quiet mode the wait is skipped, so nothing holds back the next action.
      if (!hooks_.quiet) WaitProcessingMessages(static_cast<DWORD>(action.arg));
      break;
    case K::StopLoadTimer:
      KillTimer(hwnd(), kLoadTimer);
      break;
    case K::FadeOut:
      if (hooks_.quiet) break;
      EnableWindow(hwnd(), FALSE);
      // Input is disabled for the fade, and messages are pumped between opacity steps so each one
      // is painted. If the window was destroyed during a pump, Run returns before touching it
      // again.
      for (const int opacity : FadeOutOpacities(255)) {
        SetLayeredWindowAttributes(hwnd(), 0, static_cast<BYTE>(opacity), LWA_ALPHA);
        PumpMessages();
        if (hwnd() == nullptr) return;
      }
      ShowWindow(hwnd(), SW_HIDE);
      break;
    case K::StartFadeoutTimer:
      // Quiet: the fade-out's delay is left out, the hand-over comes at once.
      SetTimer(hwnd(), kFadeoutTimer, hooks_.quiet ? USER_TIMER_MINIMUM : kFadeoutInterval, nullptr);
      break;
  }
}

void SplashWindow::FadeoutTick() {
  if (closing_) return;
  bool handOver = fadeout_.Tick();
  // In quiet mode one timer event advances the countdown up to 65 times (the first tick plus 64
  // more), so the hand-over arrives almost at once.
  for (int i = 0; hooks_.quiet && !handOver && i < 64; ++i) handOver = fadeout_.Tick();
  if (!handOver) {
    // The window is already hidden: this only counts the delay down.
    SetLayeredWindowAttributes(hwnd(), 0, static_cast<BYTE>(fadeout_.Opacity() < 0 ? 0 : fadeout_.Opacity()), LWA_ALPHA);
    return;
  }
  KillTimer(hwnd(), kFadeoutTimer);
  // Set before handOver runs, so a fade-out tick or a load tick that arrives during the hand-over
  // does nothing.
  closing_ = true;
  if (hooks_.handOver) hooks_.handOver();
  // Closed once the current message (possibly a nested wait) has unwound.
  PostMessageW(hwnd(), kCloseSplash, 0, 0);
}

// UpdateWindow paints at once instead of waiting for the message loop, which the loading steps
// keep busy.
void SplashWindow::Refresh() {
  if (hwnd() == nullptr) return;
  InvalidateRect(hwnd(), nullptr, FALSE);
  UpdateWindow(hwnd());
}

void SplashWindow::OnPaint(HDC dc, const RECT& client) {
  const Theme& t = theme();
  const auto S = [&t](int pixels) { return t.Scale(pixels); };
  const Pictures& pictures = ProgramPictures();
  if (pictures.splashBackground != nullptr) {
    // The source rectangle is the full background in 96-DPI pixels, drawn over the whole client
    // area.
    Theme::DrawBitmap(dc, pictures.splashBackground, client, 0, 0, layout::kSplashWidth, layout::kSplashHeight);
  } else {
    // Without the picture library, a plain page with a gradient header band stands in for the
    // background.
    Theme::Fill(dc, client, colours::kPageBackground);
    Theme::FillVertical(dc, {0, 0, client.right, S(layout::kSplashBandHeight)}, colours::kHeaderTop,
                        colours::kHeaderBottom);
  }
  // Title block beside the logo.
  t.DrawTextIn(dc, ctx_.ProgramTitle.empty() ? L"KESTRO Antivirus" : ctx_.ProgramTitle, t.Scale(RECT{124, 30, 460, 64}),
               Font::Title, winui::Rgb(255, 255, 255));
  t.DrawTextIn(dc, versionText_, t.Scale(RECT{124, 64, 460, 86}), Font::Body, colours::kHeaderSubtitle);
  t.DrawTextIn(dc, L"Protecting your computer since 2013", t.Scale(RECT{124, 86, 460, 104}), Font::Small,
               colours::kHeaderSubtitle);

  // The five steps and their marks.
  for (std::size_t i = 0; i < marks_.size(); ++i) {
    // For example, the third step (i = 2) spans kStepsTop + 48 to kStepsTop + 72 before scaling.
    const int top = S(kStepsTop + static_cast<int>(i) * kStepHeight);
    const int bottom = S(kStepsTop + static_cast<int>(i + 1) * kStepHeight);
    t.DrawTextIn(dc, kSplashStepCaptions[i], {S(kMarginX), top, S(250), bottom}, Font::Body, colours::kText);
    const Mark& mark = marks_[i];
    if (!mark.visible) continue;
    // Only the completion text is bold; process paths and tree-loading texts are small and are
    // shortened in the middle by DT_PATH_ELLIPSIS when they are too long.
    const bool ok = mark.text == kSplashMarkDone;
    t.DrawTextIn(dc, mark.text, {S(250), top, client.right - S(kMarginX), bottom}, ok ? Font::BodyBold : Font::Small,
                 mark.done ? colours::kStepDone : colours::kTextMuted,
                 DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS);
  }

  // Progress bar.
  const int barTop = client.bottom - S(30);
  const RECT track{S(kMarginX), barTop, client.right - S(kMarginX), barTop + S(6)};
  Theme::Fill(dc, track, colours::kTrack);
  // The bar fills progress_.Value() percent of the track: a 536-pixel track at 40 fills 214
  // pixels, and at 0 nothing is drawn.
  const int width = (track.right - track.left) * progress_.Value() / 100;
  if (width > 0) {
    Theme::FillVertical(dc, {track.left, track.top, track.left + width, track.bottom}, colours::kAccentLight,
                        colours::kAccent);
  }
}

void SplashWindow::OnTimer(UINT_PTR id) {
  // Two separate checks, one for each timer id; any other id does nothing.
  if (id == kLoadTimer) LoadTick();
  if (id == kFadeoutTimer) FadeoutTick();
}

std::optional<LRESULT> SplashWindow::OnMessage(UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_CLOSE:
      return 0;  // the keep-open switch is set from the start: the user cannot close the splash
    case kCloseSplash:
      // The load timer is stopped before the window is destroyed, in case it is still set; the
      // fade-out timer was already stopped in FadeoutTick.
      KillTimer(hwnd(), kLoadTimer);
      DestroyWindow(hwnd());
      return 0;
    default:
      return std::nullopt;
  }
}

}  // namespace kestro::app
