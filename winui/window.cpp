/*
 * Runs every window made by Window::Create: Create registers the class if needed and passes a
 * Making record through CreateWindowEx, and Procedure attaches the object at WM_NCCREATE, keeps
 * its address in the window's user data and hands each later message to Dispatch. Procedure counts
 * nested handlers and deletes the object once WM_NCDESTROY has been seen and the outermost handler
 * has returned. It also tells Create when that happened. Failures are reported through one
 * program-wide log guarded by a mutex.
 */
#include "winui/window.hpp"

#include <cstdio>
#include <exception>
#include <mutex>

#include "winui/handles.hpp"

namespace kestro::winui {
namespace {

std::mutex& LogLock() {
  static std::mutex lock;
  return lock;
}
ErrorLog& InstalledLog() {
  static ErrorLog log;
  return log;
}

// Each byte becomes the wide character of its unsigned value, with no multibyte decoding: byte
// 0xE9 becomes U+00E9. A null pointer gives an empty string.
std::wstring Widen(const char* text) {
  std::wstring wide;
  for (const char* c = text; c != nullptr && *c != '\0'; ++c) wide.push_back(static_cast<unsigned char>(*c));
  return wide;
}

void ReportException(UINT message, const char* what) {
  wchar_t head[96];
  // The message number is printed as at least four hex digits, so WM_PAINT reads 0x000F.
  std::swprintf(head, 96, L"KESTRO window: message 0x%04X failed: ", message);
  ReportError(head + Widen(what != nullptr ? what : "unknown exception"));
}

}  // namespace

void SetErrorLog(ErrorLog log) {
  std::lock_guard<std::mutex> hold(LogLock());
  InstalledLog() = std::move(log);
}

// The log is copied under the lock and called outside it, so a log that itself calls SetErrorLog
// or ReportError cannot block on the non-recursive mutex.
void ReportError(const std::wstring& text) {
  ErrorLog log;
  {
    std::lock_guard<std::mutex> hold(LogLock());
    log = InstalledLog();
  }
  if (log) {
    try {
      log(text);
      return;
    } catch (...) {
      // A failing log falls back to the debugger's output.
    }
  }
  OutputDebugStringW((text + L"\n").c_str());
}

// What one Create call knows: whether the window took the object over, and
// whether the object is gone already.
struct Window::Making {
  Window* self;
  bool attached = false;
  bool freed = false;
};

HWND Window::Create(std::unique_ptr<Window> self, const WindowClass& windowClass,
                    const WindowPlacement& placement, HINSTANCE instance) {
  if (instance == nullptr) instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  // The class is registered only when it is missing. A registration that finds the class already
  // present still counts as success.
  if (!GetClassInfoExW(instance, windowClass.name, &existing)) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = windowClass.style;
    wc.lpfnWndProc = &Window::Procedure;
    wc.hInstance = instance;
    wc.hCursor = windowClass.cursor != nullptr ? windowClass.cursor : LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground =
        windowClass.background != nullptr ? windowClass.background : Theme::Brush(colours::kPageBackground);
    wc.hIcon = windowClass.icon;
    wc.lpszClassName = windowClass.name;
    if (RegisterClassExW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
  }
  // Making lives on this stack frame and reaches Procedure as lpCreateParams, where WM_NCCREATE
  // marks it attached.
  Making making{self.get()};
  self->making_ = &making;
  HWND window = CreateWindowExW(placement.exStyle, windowClass.name, placement.title, placement.style,
                                placement.x, placement.y, placement.width, placement.height, placement.parent,
                                placement.menuOrId, instance, &making);
  if (!making.attached) return window;  // never reached the procedure: `self` deletes it
  Window* object = self.release();      // the window's now
  // When freed is set, Procedure has already deleted the object, so neither the pointer nor its
  // making_ may be touched. Otherwise making_ is cleared because `making` dies when Create
  // returns.
  if (!making.freed) {
    object->making_ = nullptr;
    // A window that took the object and yet failed without WM_NCDESTROY.
    if (window == nullptr) delete object;
  }
  return window;
}

Window* Window::ObjectOf(HWND window) {
  // Only a window of a class this base registered keeps a Window in its user data.
  if (window == nullptr ||
      GetClassLongPtrW(window, GCLP_WNDPROC) != reinterpret_cast<ULONG_PTR>(&Window::Procedure))
    return nullptr;
  return reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void Window::UnregisterWindowClass(const wchar_t* name, HINSTANCE instance) {
  ::UnregisterClassW(name, instance);
}

// The control starts at zero size for anchors or OnSize to place. Its id travels in the HMENU
// argument, and its instance is the parent's.
HWND Window::AddControl(const wchar_t* className, const wchar_t* text, DWORD style, int id, DWORD exStyle,
                        Font font) {
  HWND control =
      CreateWindowExW(exStyle, className, text, WS_CHILD | style, 0, 0, 0, 0, hwnd_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                      reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd_, GWLP_HINSTANCE)), nullptr);
  if (control != nullptr) theme().UseFont(control, font);
  return control;
}

LRESULT CALLBACK Window::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* self = nullptr;
  // WM_NCCREATE is the first message that carries the create parameters. Messages sent before it
  // find empty user data and go straight to DefWindowProc.
  if (message == WM_NCCREATE) {
    auto* making = static_cast<Making*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self = making->self;
    making->attached = true;
    self->hwnd_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  }
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);

  LRESULT result = 0;
  // A handler that destroys its own window receives WM_NCDESTROY nested at depth 2. The delete
  // therefore waits until depth_ is back at 0.
  ++self->depth_;
  try {
    result = self->Dispatch(message, wParam, lParam);
  } catch (const std::exception& error) {
    ReportException(message, error.what());
    // -1 from WM_CREATE and FALSE from WM_NCCREATE make CreateWindowEx return null.
    result = message == WM_CREATE     ? -1
             : message == WM_NCCREATE ? FALSE
                                      : DefWindowProcW(window, message, wParam, lParam);
  } catch (...) {
    ReportException(message, nullptr);
    result = message == WM_CREATE     ? -1
             : message == WM_NCCREATE ? FALSE
                                      : DefWindowProcW(window, message, wParam, lParam);
  }
  --self->depth_;
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    self->destroyed_ = true;
  }
  if (self->destroyed_ && self->depth_ == 0) {
    // Lets Create know that the object it released is already gone.
    if (self->making_ != nullptr) self->making_->freed = true;
    delete self;
  }
  return result;
}

LRESULT Window::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  if (const std::optional<LRESULT> answer = OnMessage(message, wParam, lParam)) return *answer;
  switch (message) {
    case WM_CREATE:
      return OnCreate() ? 0 : -1;
    case WM_SIZE: {
      // For WM_SIZE, the low and high words of lParam hold the new client width and height.
      const Size size{LOWORD(lParam), HIWORD(lParam)};
      if (!layout_.Empty()) layout_.Apply(size);
      OnSize(size.width, size.height);
      return 0;
    }
    case WM_COMMAND:
      if (OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam))) return 0;
      break;
    case WM_NOTIFY:
      if (const std::optional<LRESULT> answer = OnNotify(*reinterpret_cast<NMHDR*>(lParam))) return *answer;
      break;
    case WM_TIMER:
      OnTimer(static_cast<UINT_PTR>(wParam));
      return 0;
    case WM_PAINT:
      if (!PaintsClient()) break;
      PaintBuffered();
      return 0;
    case WM_ERASEBKGND:
      // Answering 1 claims the background as erased. OnPaint covers the whole client area, so a
      // separate erase would only flicker.
      if (PaintsClient()) return 1;
      break;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    default:
      break;
  }
  return Default(message, wParam, lParam);
}

void Window::PaintBuffered() {
  struct PaintScope {
    HWND window;
    PAINTSTRUCT ps{};
    HDC dc;
    // EndPaint runs in the destructor, so it also runs when OnPaint throws.
    explicit PaintScope(HWND w) : window(w), dc(BeginPaint(w, &ps)) {}
    ~PaintScope() { EndPaint(window, &ps); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
  } paint(hwnd_);
  HDC screen = paint.dc;
  RECT client;
  GetClientRect(hwnd_, &client);
  {
    OwnedMemoryDc memory(CreateCompatibleDC(screen));
    // A minimized or empty client area has zero size, so the bitmap is kept at least 1 by 1 for
    // CreateCompatibleBitmap.
    OwnedBitmap surface(CreateCompatibleBitmap(screen, client.right > 0 ? client.right : 1,
                                               client.bottom > 0 ? client.bottom : 1));
    if (memory && surface) {
      // `selected` is declared after `memory` and `surface`, so it is destroyed before them.
      Selected selected(memory.get(), surface.get());
      // Transparent mode keeps text drawn by OnPaint from filling its own background box.
      SetBkMode(memory.get(), TRANSPARENT);
      OnPaint(memory.get(), client);
      BitBlt(screen, 0, 0, client.right, client.bottom, memory.get(), 0, 0, SRCCOPY);
    } else {
      OnPaint(screen, client);  // no memory for the buffer: straight to the screen
    }
  }
}

LRESULT ShowHandCursor() {
  SetCursor(LoadCursorW(nullptr, IDC_HAND));
  // TRUE stops WM_SETCURSOR processing, so DefWindowProc does not reset the cursor.
  return TRUE;
}

std::optional<LRESULT> Window::HandCursorWhere(LPARAM lParam, const std::function<bool(POINT)>& clickable) const {
  // The low word of WM_SETCURSOR's lParam is the hit-test code, so borders and captions keep their
  // own cursors.
  if (LOWORD(lParam) != HTCLIENT) return std::nullopt;
  POINT point;
  // WM_SETCURSOR carries no point, so the cursor position is read and converted to client
  // coordinates.
  GetCursorPos(&point);
  ScreenToClient(hwnd_, &point);
  if (!clickable(point)) return std::nullopt;
  return ShowHandCursor();
}

}  // namespace kestro::winui
