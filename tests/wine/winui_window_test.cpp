// The window base, the handle owner, the list and the tab strip under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "winui/handles.hpp"
#include "winui/list_view.hpp"
#include "winui/tab_strip.hpp"
#include "winui/window.hpp"

namespace kestro::winui {
namespace {

int alive = 0;      // test windows' objects not yet deleted
int destroyed = 0;  // destructor calls
// Gets every line the base sends to the error log set up in SetUp; the tests check both how many
// lines there are and what they say.
std::vector<std::wstring> logged;

// Chooses how OnCreate ends: ThrowInCreate throws, RefuseCreate returns false and None succeeds.
enum class Fault { None, ThrowInCreate, RefuseCreate };

class TestWindow : public Window {
 public:
  explicit TestWindow(Fault fault) : fault_(fault) { ++alive; }
  ~TestWindow() override {
    --alive;
    ++destroyed;
  }
  // Hands a new object to Window::Create and returns the handle, or null when creation fails; the
  // tests expect the object to be deleted exactly once either way.
  static HWND Make(Fault fault, HWND parent = nullptr) {
    return Create(std::make_unique<TestWindow>(fault), {L"KestroWinuiTestWindow"},
                  {0, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, L"Test title", 0, 0, 300, 200, parent, nullptr});
  }
  // Set by OnCommand after DestroyWindow, to show the object can still be written to at that
  // point.
  int notified = 0;

 protected:
  bool OnCreate() override {
    if (fault_ == Fault::ThrowInCreate) throw std::runtime_error("no room for the controls");
    return fault_ != Fault::RefuseCreate;
  }
  // WM_APP arms the flag, so every later WM_GETTEXTLENGTH throws; returning nullopt leaves a
  // message to the default handling.
  std::optional<LRESULT> OnMessage(UINT message, WPARAM, LPARAM) override {
    if (message == WM_GETTEXTLENGTH && throwOnTextLength_) throw std::runtime_error("text length");
    if (message == WM_APP) {
      throwOnTextLength_ = true;
      return 0;
    }
    return std::nullopt;
  }
  // Only id 77 is handled. The handler destroys its own window while the message is being
  // dispatched.
  bool OnCommand(int id, int, HWND) override {
    if (id != 77) return false;
    DestroyWindow(hwnd());  // deletes this object only after this handler returns
    notified = 1;           // so the object is still there to write to
    return true;
  }
  // Counts the selection changes the tab strip child sends to its parent; returning nullopt leaves
  // the notification otherwise unhandled.
  std::optional<LRESULT> OnNotify(NMHDR& header) override {
    if (header.code == static_cast<UINT>(TCN_SELCHANGE)) ++selectionChanges;
    return std::nullopt;
  }

 public:
  int selectionChanges = 0;

 private:
  Fault fault_;
  bool throwOnTextLength_ = false;
};

// Resets the counters and sends the error log into logged; TearDown installs an empty callback, so
// the capture lasts only for this fixture's tests.
class WindowBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    alive = destroyed = 0;
    logged.clear();
    SetErrorLog([](const std::wstring& text) { logged.push_back(text); });
  }
  void TearDown() override { SetErrorLog({}); }
};

// Both ways OnCreate can fail give a null handle and exactly one destructor call. Only the throw
// is logged, and its line carries the exception text.
TEST_F(WindowBaseTest, AWindowThatFailsToBeMadeFreesItsObjectOnce) {
  const struct {
    Fault fault;
    std::size_t logLines;
  } cases[] = {{Fault::ThrowInCreate, 1}, {Fault::RefuseCreate, 0}};
  for (const auto& c : cases) {
    // Reset for each case because SetUp runs only once per test.
    alive = destroyed = 0;
    logged.clear();
    EXPECT_EQ(TestWindow::Make(c.fault), nullptr);
    EXPECT_EQ(alive, 0) << "leaked";
    EXPECT_EQ(destroyed, 1) << "deleted twice or never";
    ASSERT_EQ(logged.size(), c.logLines);
    if (c.logLines != 0) {
      EXPECT_NE(logged[0].find(L"no room for the controls"), std::wstring::npos) << logged[0];
    }
  }
  // A window that never reached its procedure (a parent that is not a window).
  alive = destroyed = 0;
  // Creation fails before the window reaches its procedure, yet the object passed in must still be
  // deleted once.
  EXPECT_EQ(Window::Create(std::make_unique<TestWindow>(Fault::None), {L"KestroWinuiTestWindow"},
                           {0, WS_CHILD, L"", 0, 0, 10, 10, reinterpret_cast<HWND>(0x1234), nullptr}),
            nullptr);
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(destroyed, 1);
}

TEST_F(WindowBaseTest, AnExceptionInAHandlerIsLoggedAndTheMessageAnsweredAsUnhandled) {
  HWND window = TestWindow::Make(Fault::None);
  ASSERT_NE(window, nullptr);
  // "Test title" has 10 characters, so 10 is the default answer both before and after the handler
  // starts throwing.
  EXPECT_EQ(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0), 10);
  SendMessageW(window, WM_APP, 0, 0);  // from now on the handler throws
  EXPECT_EQ(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0), 10) << "DefWindowProc's answer";
  ASSERT_EQ(logged.size(), 1u);
  // The log line names the message in hex; WM_GETTEXTLENGTH is 0x000E.
  EXPECT_NE(logged[0].find(L"0x000E"), std::wstring::npos) << logged[0];
  // The exception leaves the window alive; destroying it afterwards deletes the object exactly
  // once.
  EXPECT_TRUE(IsWindow(window));
  DestroyWindow(window);
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(destroyed, 1);
}

TEST_F(WindowBaseTest, AHandlerMayDestroyItsOwnWindow) {
  HWND window = TestWindow::Make(Fault::None);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(alive, 1);
  // wParam 77 gives command id 77, so OnCommand destroys the window during this call, and the
  // object is gone when SendMessageW returns.
  SendMessageW(window, WM_COMMAND, 77, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(destroyed, 1);
}

TEST(OwnedHandleTest, EachKindClosesItsHandleExactlyOnce) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  DWORD flags = 0;
  {
    OwnedHandle owned(event);
    // After the move only one owner holds the event, so the handle is closed once, when the scope
    // ends.
    OwnedHandle moved(std::move(owned));
    EXPECT_TRUE(GetHandleInformation(event, &flags));
  }
  EXPECT_FALSE(GetHandleInformation(event, &flags)) << "closed when its last owner went";
  // Close answers whether the system released the handle, and empties the owner.
  HANDLE closing = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(closing, nullptr);
  OwnedHandle checked(closing);
  EXPECT_TRUE(checked.Close());
  EXPECT_FALSE(checked);
  EXPECT_FALSE(GetHandleInformation(closing, &flags));
  // Closed beforehand, so Close on it must report failure.
  HANDLE stale = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(stale, nullptr);
  ASSERT_TRUE(CloseHandle(stale));
  EXPECT_FALSE(OwnedHandle(stale).Close()) << "a release the system refuses is reported";
  // "No handle" in both spellings is never closed (closing INVALID_HANDLE_VALUE
  // would hit the current-process pseudo handle).
  EXPECT_FALSE(OwnedHandle(INVALID_HANDLE_VALUE));
  WIN32_FIND_DATAW found{};
  // FindFirstFileW gives INVALID_HANDLE_VALUE for a missing folder, which OwnedFind treats as
  // empty.
  OwnedFind nothing(FindFirstFileW(L"C:\\no-such-folder-kestro\\*", &found));
  EXPECT_FALSE(nothing);
  // A predefined root key is never closed.
  { OwnedKey root(HKEY_CURRENT_USER); }
  HKEY software = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &software), ERROR_SUCCESS);
  // Closes the opened subkey when the test ends.
  OwnedKey key(software);
  EXPECT_TRUE(key);
  // GDI objects and DCs.
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  { OwnedBrush owned(brush); }
  // GetObjectType returns 0 for a deleted GDI object, showing that the brush and the memory DC
  // were released when their owners went.
  EXPECT_EQ(GetObjectType(brush), 0u);
  HDC memory = CreateCompatibleDC(nullptr);
  { OwnedMemoryDc owned(memory); }
  EXPECT_EQ(GetObjectType(memory), 0u);
}

// Cell text names its row and column, e.g. row 2, column 1 gives "r2c1"; rows is public so a test
// can change the count.
class RowsModel : public ListModel {
 public:
  std::size_t rows = 3;
  std::size_t RowCount() const override { return rows; }
  std::wstring CellText(std::size_t row, int column) const override {
    return L"r" + std::to_wstring(row) + L"c" + std::to_wstring(column);
  }
};

// The list asks its owner, which hands LVN_GETDISPINFO to the wrapper.
class ListHost : public Window {
 public:
  // Only a reference to the model is kept, so the model must outlive the window.
  explicit ListHost(const RowsModel& model, DWORD listStyle = 0) : model_(model), listStyle_(listStyle) {}
  ListView list;

 protected:
  // Creates the list as child 2101 with the chosen style, adds two columns, A and B, and fills it
  // from the model.
  bool OnCreate() override {
    list.Create(hwnd(), 2101, listStyle_, model_, theme());
    static constexpr ListColumn kColumns[] = {{L"A", false, 50}, {L"B", false, 50}};
    list.AddColumns(kColumns);
    list.Reload();
    return true;
  }
  // The wrapper's answer, or nullopt, becomes the host window's answer.
  std::optional<LRESULT> OnNotify(NMHDR& header) override { return list.OnNotify(header); }

 private:
  const RowsModel& model_;
  DWORD listStyle_;
};

// Reads the text the control shows for a cell, at most 31 characters plus the terminator.
std::wstring CellShown(HWND list, int row, int column) {
  wchar_t text[32] = {};
  ListView_GetItemText(list, row, column, text, 32);
  return text;
}

// A list host window; `object` is its object while the window lives.
HWND MakeListHost(const RowsModel& model, DWORD listStyle, ListHost*& object) {
  // The raw pointer is taken before the unique_ptr is moved into Create.
  auto host = std::make_unique<ListHost>(model, listStyle);
  object = host.get();
  return Window::Create(std::move(host), {L"KestroWinuiListHost"},
                        {0, WS_OVERLAPPEDWINDOW, L"", 0, 0, 300, 200, nullptr, nullptr});
}

TEST(ListViewTest, CellsComeFromTheModel) {
  RowsModel model;
  ListHost* object = nullptr;
  HWND window = MakeListHost(model, 0, object);
  ASSERT_NE(window, nullptr);
  HWND list = object->list.hwnd();
  ASSERT_EQ(ListView_GetItemCount(list), 3);
  wchar_t text[32] = {};
  ListView_GetItemText(list, 2, 1, text, 32);
  EXPECT_STREQ(text, L"r2c1");
  object->list.SelectRow(1);
  // Selection round-trips through the wrapper: selecting row 1 reads back as row 1.
  EXPECT_EQ(object->list.SelectedRow(), 1);
  DestroyWindow(window);
}

TEST(ListViewTest, AVirtualListTakesTheModelsCountAndGrows) {
  RowsModel model;
  ListHost* object = nullptr;
  // With LVS_OWNERDATA the control keeps no text of its own, so every cell shown comes from the
  // model.
  HWND window = MakeListHost(model, LVS_OWNERDATA, object);
  ASSERT_NE(window, nullptr);
  HWND list = object->list.hwnd();
  ASSERT_EQ(ListView_GetItemCount(list), 3);
  EXPECT_EQ(CellShown(list, 2, 1), L"r2c1");
  object->list.SelectRow(1);
  model.rows = 5;  // rows added at the end keep the selection
  // Raising the count from 3 to 5 and calling Grow adds rows 3 and 4 and keeps row 1 selected;
  // Reload with 0 rows empties the list.
  object->list.Grow();
  ASSERT_EQ(ListView_GetItemCount(list), 5);
  EXPECT_EQ(CellShown(list, 4, 0), L"r4c0");
  EXPECT_EQ(object->list.SelectedRow(), 1);
  model.rows = 0;
  object->list.Reload();
  EXPECT_EQ(ListView_GetItemCount(list), 0);
  DestroyWindow(window);
}

TEST(WindowFromHandleTest, FindsOnlyTheObjectOfAWindowTheBaseMade) {
  RowsModel model;
  ListHost* object = nullptr;
  HWND window = MakeListHost(model, 0, object);
  ASSERT_NE(window, nullptr);
  // Found as its own class and as the Window base, but not as an unrelated class, nor for the list
  // control, null or a destroyed handle.
  EXPECT_EQ(Window::FromHandle<ListHost>(window), object);
  EXPECT_EQ(Window::FromHandle<Window>(window), object);
  EXPECT_EQ(Window::FromHandle<TestWindow>(window), nullptr) << "another class of object";
  EXPECT_EQ(Window::FromHandle<ListHost>(object->list.hwnd()), nullptr) << "a control the base did not make";
  EXPECT_EQ(Window::FromHandle<ListHost>(nullptr), nullptr);
  DestroyWindow(window);
  EXPECT_EQ(Window::FromHandle<ListHost>(window), nullptr) << "a window that is gone";
}

// Processes the posted messages the way any message loop does.
void Pump() {
  MSG message;
  // PeekMessageW returns false once the queue is empty, so the loop ends without waiting.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Overwrites this thread's keyboard state, so Ctrl and Shift read as down (high bit 0x80) without
// real key presses; all other keys keep their state.
void SetKeys(bool control, bool shift) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_CONTROL] = control ? 0x80 : 0;
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  SetKeyboardState(keys);
}

TEST(TabStripTest, CtrlTabAndTheArrowsMoveBetweenTabs) {
  alive = destroyed = 0;
  HWND window = TestWindow::Make(Fault::None);
  ASSERT_NE(window, nullptr);
  // Reads the object pointer the base keeps in GWLP_USERDATA for a window it made.
  auto* owner = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  TabStrip tabs;
  tabs.Create(window, 2301, {L"Details", L"Modules", L"Third"}, Theme::ForWindow(window));
  ASSERT_NE(tabs.hwnd(), nullptr);
  tabs.Move({0, 0, 300, 30});
  // A focusable child, so the keys come from a control inside the window rather than from the
  // strip.
  HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 40, 100, 20, window,
                              nullptr, nullptr, nullptr);
  ShowWindow(window, SW_SHOW);
  SetFocus(edit);
  EXPECT_EQ(tabs.Current(), 0);

  // Ctrl+Tab forward, Ctrl+Shift+Tab back (wrapping), from a control inside the window.
  const struct {
    bool shift;
    int expected;
  } steps[] = {{false, 1}, {false, 2}, {false, 0}, {true, 2}, {true, 1}};
  int changes = 0;
  for (const auto& step : steps) {
    SetKeys(true, step.shift);
    // Posted rather than sent, so it goes through Pump's loop as a real key press does.
    PostMessageW(edit, WM_KEYDOWN, VK_TAB, 0);
    Pump();
    EXPECT_EQ(tabs.Current(), step.expected);
    EXPECT_EQ(owner->selectionChanges, ++changes) << "the parent hears of each change";
  }
  // A plain Tab is left to the dialog navigation.
  SetKeys(false, false);
  PostMessageW(edit, WM_KEYDOWN, VK_TAB, 0);
  Pump();
  // Still 1, where the last Ctrl+Shift+Tab step left it.
  EXPECT_EQ(tabs.Current(), 1);

  // The arrow keys on the focused strip, as a tab control answers them.
  SetFocus(tabs.hwnd());
  // Sent straight to the focused strip: 1 to 2 and back to 1, two more changes.
  SendMessageW(tabs.hwnd(), WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(tabs.Current(), 2);
  SendMessageW(tabs.hwnd(), WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_EQ(tabs.Current(), 1);
  EXPECT_EQ(owner->selectionChanges, changes + 2);
  DestroyWindow(window);
  EXPECT_EQ(alive, 0);
}

}  // namespace
}  // namespace kestro::winui
