// The desktop program's main window in-process under Wine, driven with keys
// only: key messages are posted to the focused window, with the modifier keys
// set in the thread's keyboard state, and pumped through the program's own key
// translation (RunMessageLoop's), as the running program would see them.
#include <windows.h>
// The Windows headers below build on the types above.
#include <commctrl.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/win32/app_ids.hpp"
#include "app/win32/main_window.hpp"
#include "app/win32/message_pump.hpp"
#include "app/win32/nav_column.hpp"
#include "systools/win32/module_window.hpp"

namespace kestro::app {
namespace {

using namespace std::chrono_literals;

void Pump(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  HWND main = FindWindowW(kMainWindowClass, nullptr);
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (TranslateMainWindowKey(main, msg) || TranslateDialogKey(main, msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(5);
  } while (std::chrono::steady_clock::now() < end);
}

enum Modifier : unsigned { kNone = 0, kShift = 1, kControl = 2, kAlt = 4 };

void SetModifiers(unsigned modifiers) {
  BYTE state[256] = {};
  GetKeyboardState(state);
  const auto set = [&state](int key, bool down) { state[key] = down ? 0x80 : 0; };
  set(VK_SHIFT, (modifiers & kShift) != 0);
  set(VK_LSHIFT, (modifiers & kShift) != 0);
  set(VK_CONTROL, (modifiers & kControl) != 0);
  set(VK_LCONTROL, (modifiers & kControl) != 0);
  set(VK_MENU, (modifiers & kAlt) != 0);
  set(VK_LMENU, (modifiers & kAlt) != 0);
  SetKeyboardState(state);
}

// One key press at the focused window (with Alt: the system key messages).
void Press(UINT key, unsigned modifiers = kNone) {
  SetModifiers(modifiers);
  HWND target = GetFocus();
  if (target == nullptr) target = GetActiveWindow();
  const bool alt = (modifiers & kAlt) != 0;
  const UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
  const LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16) | (alt ? (1L << 29) : 0);
  PostMessageW(target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, down);
  PostMessageW(target, alt ? WM_SYSKEYUP : WM_KEYUP, key, down | (1L << 30) | (1L << 31));
  Pump(150ms);
  SetModifiers(kNone);
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

HWND TabStripOf(HWND page) { return FindWindowExW(page, nullptr, WC_TABCONTROLW, nullptr); }

class MainWindowKeys : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
  }

  void SetUp() override {
    ctx_.ProgramTitle = L"KESTRO Antivirus";
    ctx_.EngineVersion = L"4.2";
    main_ = MainWindow::Create(ctx_);
    ASSERT_NE(main_, nullptr);
    main_->Prepare();
    ShowWindow(main_->hwnd(), SW_SHOW);
    SetForegroundWindow(main_->hwnd());
    SetFocus(main_->hwnd());
    Pump(300ms);
  }

  void TearDown() override {
    if (main_ != nullptr) DestroyWindow(main_->hwnd());
    Pump(100ms);
    // The window wrote the Run value of "Start automatically" (on by default):
    // it must not start this test at the prefix's next sign-in.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                       L"KESTRO Antivirus");
  }

  HWND Column() const { return GetDlgItem(main_->hwnd(), ids::kNavColumn); }
  HWND Page(Page page) const { return main_->PageWindow(page); }
  bool FocusWithin(HWND window) const {
    HWND focus = GetFocus();
    return focus != nullptr && (focus == window || IsChild(window, focus));
  }

  AppContext ctx_;
  MainWindow* main_ = nullptr;
};

TEST_F(MainWindowKeys, TabReachesTheColumnWhoseArrowsAndEnterOpenEveryPage) {
  Press(VK_TAB);
  ASSERT_EQ(GetFocus(), Column());
  auto* column = winui::Window::FromHandle<NavColumn>(Column());
  ASSERT_NE(column, nullptr);
  for (int page = 1; page < kPageCount; ++page) {
    Press(VK_DOWN);
    EXPECT_EQ(column->Focused(), page);
    Press(VK_RETURN);
    EXPECT_EQ(main_->Current(), static_cast<app::Page>(page));
    EXPECT_TRUE(IsWindowVisible(Page(static_cast<app::Page>(page))));
    EXPECT_EQ(GetFocus(), Column()) << "the focus stays on the column";
  }
  Press(VK_DOWN);  // the last entry stays the last
  EXPECT_EQ(column->Focused(), kPageCount - 1);
  Press(VK_HOME);
  Press(VK_SPACE);
  EXPECT_EQ(main_->Current(), app::Page::Status);
  Press(VK_END);
  Press(VK_UP);
  Press(VK_RETURN);
  EXPECT_EQ(main_->Current(), app::Page::Update);
}

// A control of the page in view comes first ("&Scan Now !" on the scan page,
// "&Update Now" on the update page), as in a dialog; the order below never
// asks for a letter the page in view has.
TEST_F(MainWindowKeys, AltWithAnEntrysLetterOpensItsPageFromAnywhere) {
  const std::pair<UINT, app::Page> keys[] = {{'C', app::Page::Scan},  {'O', app::Page::Options},
                                             {'T', app::Page::Tools}, {'A', app::Page::About},
                                             {'S', app::Page::Status}, {'U', app::Page::Update}};
  for (const auto& [key, page] : keys) {
    Press(key, kAlt);
    EXPECT_EQ(main_->Current(), page) << static_cast<char>(key);
    EXPECT_TRUE(IsWindowVisible(Page(page)));
  }
}

TEST_F(MainWindowKeys, StatusPageButtonsTakeTabAndEnter) {
  Press(VK_TAB);  // the column
  Press(VK_TAB);  // "More"
  ASSERT_EQ(GetDlgCtrlID(GetFocus()), ids::kStatusToggle);
  Press(VK_TAB);
  ASSERT_EQ(GetDlgCtrlID(GetFocus()), ids::kStatusScanCard);
  Press(VK_RETURN);
  EXPECT_EQ(main_->Current(), app::Page::Scan);
  // The button went out of view with its page: the focus went to the column.
  ASSERT_EQ(GetFocus(), Column());
  Press(VK_HOME);
  Press(VK_RETURN);
  ASSERT_EQ(main_->Current(), app::Page::Status);
  Press(VK_TAB, kShift);  // back round to the update card, the page's last stop
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), ids::kStatusUpdateCard);
  Press(VK_SPACE);
  EXPECT_EQ(main_->Current(), app::Page::Update);
}

TEST_F(MainWindowKeys, OptionsAreFramedWithArrowsAndSwitchedWithSpace) {
  Press('O', kAlt);
  Press(VK_TAB);  // the column
  Press(VK_TAB);  // the options
  HWND options = Page(app::Page::Options);
  ASSERT_EQ(GetFocus(), options);
  auto* page = winui::Window::FromHandle<OptionsPage>(options);
  ASSERT_NE(page, nullptr);
  Press(VK_DOWN);
  ASSERT_EQ(page->FocusedOption(), 1);
  const bool before = ctx_.OptionOn(Option::FixReg);
  Press(VK_SPACE);
  EXPECT_NE(ctx_.OptionOn(Option::FixReg), before);
  Press(VK_RETURN);
  EXPECT_EQ(ctx_.OptionOn(Option::FixReg), before);
  Press(VK_UP);
  Press(VK_UP);  // the first option stays the first
  EXPECT_EQ(page->FocusedOption(), 0);
  // The last option, the USB guard, is reached and switched the same way.
  Press(VK_END);
  ASSERT_EQ(page->FocusedOption(), kOptionCount - 1);
  Press(VK_DOWN);  // and stays the last
  ASSERT_EQ(page->FocusedOption(), kOptionCount - 1);
  const bool guard = ctx_.OptionOn(Option::UsbGuard);
  Press(VK_SPACE);
  EXPECT_NE(ctx_.OptionOn(Option::UsbGuard), guard);
  Press(VK_SPACE);
  EXPECT_EQ(ctx_.OptionOn(Option::UsbGuard), guard);
}

TEST_F(MainWindowKeys, CtrlTabAndArrowsMoveBetweenTheToolsTabs) {
  Press('T', kAlt);
  HWND tools = Page(app::Page::Tools);
  HWND strip = TabStripOf(tools);
  ASSERT_NE(strip, nullptr);
  Press(VK_TAB);
  Press(VK_TAB);
  ASSERT_EQ(GetFocus(), strip);
  EXPECT_EQ(TabCtrl_GetCurSel(strip), 0);
  Press(VK_TAB, kControl);
  EXPECT_EQ(TabCtrl_GetCurSel(strip), 1);
  Press(VK_RIGHT);
  EXPECT_EQ(TabCtrl_GetCurSel(strip), 2);
  Press(VK_TAB, kControl | kShift);
  EXPECT_EQ(TabCtrl_GetCurSel(strip), 1);
  // Each tab shows its panel, and Tab goes on into it.
  Press(VK_TAB);
  EXPECT_TRUE(FocusWithin(tools));
  EXPECT_NE(GetFocus(), strip);
  Press(VK_TAB, kControl);  // from inside the panel too
  EXPECT_EQ(TabCtrl_GetCurSel(strip), 2);
}

TEST_F(MainWindowKeys, CtrlTabMovesBetweenTheScanTabs) {
  Press('C', kAlt);
  HWND scan = Page(app::Page::Scan);
  HWND strip = TabStripOf(scan);
  ASSERT_NE(strip, nullptr);
  Press(VK_TAB);
  Press(VK_TAB);
  ASSERT_TRUE(FocusWithin(scan));
  const int first = TabCtrl_GetCurSel(strip);
  Press(VK_TAB, kControl);
  EXPECT_EQ(TabCtrl_GetCurSel(strip), (first + 1) % TabCtrl_GetItemCount(strip));
  Press(VK_TAB, kControl | kShift);
  EXPECT_EQ(TabCtrl_GetCurSel(strip), first);
}

TEST_F(MainWindowKeys, TabGoesRoundEveryPageAndComesBackToTheColumn) {
  for (const char key : {'S', 'C', 'O', 'T', 'U', 'A'}) {
    Press(static_cast<UINT>(key), kAlt);
    Press(VK_TAB);
    // Nothing outside the column and the page in view ever takes the focus.
    HWND page = Page(main_->Current());
    bool backAtColumn = false;
    for (int step = 0; step < 40 && !backAtColumn; ++step) {
      Press(VK_TAB);
      HWND focus = GetFocus();
      ASSERT_TRUE(focus == Column() || FocusWithin(page)) << key << " step " << step << " " << ClassOf(focus).size();
      backAtColumn = focus == Column();
    }
    EXPECT_TRUE(backAtColumn) << key;
  }
}

TEST_F(MainWindowKeys, TheAboutPagesLinkAndListAreTabStops) {
  Press('A', kAlt);
  Press(VK_TAB);  // the column
  Press(VK_TAB);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), ids::kAboutLink);
  Press(VK_TAB);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), ids::kAboutList);
}

TEST_F(MainWindowKeys, AltF4AsksAndNoKeepsTheWindow) {
  // The question is answered from the keyboard too: "N" for "No" in the box.
  std::atomic<bool> answered{false};
  std::thread answer([&answered] {
    for (int i = 0; i < 200 && !answered; ++i) {
      HWND box = FindWindowW(L"#32770", L"KESTRO Antivirus");
      if (box != nullptr && IsWindowVisible(box)) {
        PostMessageW(GetDlgItem(box, IDNO), WM_CHAR, 'n', 1);
        answered = true;
      }
      Sleep(50);
    }
  });
  Press(VK_TAB);
  Press(VK_F4, kAlt);
  Pump(300ms);
  answer.join();
  EXPECT_TRUE(answered);
  EXPECT_TRUE(IsWindow(main_->hwnd()));
  EXPECT_TRUE(IsWindowVisible(main_->hwnd()));
}

TEST_F(MainWindowKeys, TheProcessDetailWindowTakesTabAndClosesWithEsc) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  HWND detail = systools::ShowProcessDetail(main_->hwnd(), L"KESTRO Antivirus", self, GetCurrentProcessId());
  ASSERT_NE(detail, nullptr);
  SetForegroundWindow(detail);
  Pump(300ms);
  Press(VK_TAB);
  HWND first = GetFocus();
  ASSERT_TRUE(first != nullptr && IsChild(detail, first));
  Press(VK_TAB);
  EXPECT_NE(GetFocus(), first);
  EXPECT_TRUE(IsChild(detail, GetFocus()));
  Press(VK_ESCAPE);
  EXPECT_FALSE(IsWindow(detail));
}

}  // namespace
}  // namespace kestro::app
