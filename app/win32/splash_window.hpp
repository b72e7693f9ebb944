#pragma once
// frmStartup: the splash window. It runs the slower loading steps under its
// progress bar (the load timer), fades out, waits through the fade-out timer and
// hands over to the main window. The user cannot close it.

#include <array>
#include <functional>
#include <string>

#include "app/app_context.hpp"
#include "app/splash_progress.hpp"
#include "winui/window.hpp"

namespace kestro::app {

struct SplashHooks {
  // Main window: caption, size, centre, version label (splash activation step 2).
  std::function<void()> prepareMainWindow;
  // The running-process scan; it reports each process path to `showPath`.
  std::function<void(const std::function<void(const std::wstring&)>& showPath)> runProcessScan;
  std::function<void()> loadTree;
  std::function<void()> fillDefinitions;
  // Show the main window, its status line and database status, and act on the command line.
  std::function<void()> handOver;
  // Started at sign-in: the splash is never shown and neither waits nor fades;
  // the loading steps run as usual.
  bool quiet = false;
};

inline constexpr const wchar_t* kSplashWindowClass = L"KestroSplashWindow";

class SplashWindow final : public winui::Window {
 public:
  // Makes and shows the window and starts the load timer; null when it cannot
  // be made. The window owns its object and destroys itself after the hand-over.
  static HWND Start(AppContext& ctx, SplashHooks hooks);
  SplashWindow(AppContext& ctx, SplashHooks hooks);

 protected:
  bool PaintsClient() const override { return true; }
  void OnPaint(HDC dc, const RECT& client) override;
  void OnTimer(UINT_PTR id) override;
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  struct Mark {
    bool visible = false;
    bool done = false;
    std::wstring text;
  };

  void Activate();
  void LoadTick();
  void FadeoutTick();
  void Run(const SplashAction& action);
  void Refresh();

  AppContext& ctx_;
  SplashHooks hooks_;
  SplashProgress progress_;
  SplashFadeout fadeout_;
  std::array<Mark, 5> marks_{};
  bool inLoadTick_ = false;
  bool closing_ = false;
  std::wstring versionText_;
};

}  // namespace kestro::app
