// The one window base. A window class is one procedure that stores the
// object's address when the window is made and hands each message to a small
// virtual: OnCreate, OnSize, OnCommand, OnNotify, OnPaint, OnTimer, OnDestroy,
// and OnMessage for the rest.
//
// Ownership: Window::Create takes the object; from the first message on, the
// window owns it and deletes it after WM_NCDESTROY (after the outermost of its
// handlers has returned, so a handler may destroy its own window). When making
// fails before the window took the object, Create deletes it. Either way it is
// deleted exactly once, and the caller must not touch it after a null result.
//
// Exceptions: none leaves a handler into the system. One thrown by a handler is
// caught at the procedure, reported through the error log (OutputDebugString
// unless SetErrorLog installed another), and the message is answered as
// unhandled (DefWindowProc); one thrown while the window is being made
// (WM_NCCREATE, WM_CREATE) fails the making instead.
//
// Painting: a window whose PaintsClient() is true paints its whole client area
// in OnPaint, on a memory bitmap copied to the screen in one go; its
// background is never erased separately.
#pragma once

#include <windows.h>
// The Windows headers below build on the types above.
#include <commctrl.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "winui/anchors.hpp"
#include "winui/theme.hpp"

namespace kestro::winui {

// Where a failure inside a window procedure is reported.
using ErrorLog = std::function<void(const std::wstring&)>;
// Installs `log` for the whole program (an empty one restores OutputDebugString).
void SetErrorLog(ErrorLog log);
void ReportError(const std::wstring& text);

struct WindowClass {
  const wchar_t* name = nullptr;
  HBRUSH background = nullptr;  // null: the page background
  HCURSOR cursor = nullptr;     // null: the arrow
  HICON icon = nullptr;
  UINT style = 0;
};

struct WindowPlacement {
  DWORD exStyle = 0;
  DWORD style = WS_CHILD;
  const wchar_t* title = L"";
  int x = 0, y = 0, width = 0, height = 0;
  HWND parent = nullptr;
  HMENU menuOrId = nullptr;
};

// Shows the hand cursor; the answer to WM_SETCURSOR that keeps it.
LRESULT ShowHandCursor();

class Window {
 public:
  Window() = default;
  virtual ~Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Registers the class on first use (in `instance`; null: the program) and
  // makes the window for `self`, which the window owns from then on.
  static HWND Create(std::unique_ptr<Window> self, const WindowClass& windowClass,
                     const WindowPlacement& placement, HINSTANCE instance = nullptr);
  static void UnregisterWindowClass(const wchar_t* name, HINSTANCE instance);

  HWND hwnd() const { return hwnd_; }
  // The object of a window made by Create, as a `T`; null for any other window.
  template <typename T>
  static T* FromHandle(HWND window) {
    return dynamic_cast<T*>(ObjectOf(window));
  }
  const Theme& theme() const { return Theme::ForWindow(hwnd_); }

 protected:
  // False (or a throw) fails the making: CreateWindowEx answers null.
  virtual bool OnCreate() { return true; }
  // After the anchored controls (layout()) have been placed.
  virtual void OnSize(int /*width*/, int /*height*/) {}
  // True when handled (answered 0).
  virtual bool OnCommand(int /*id*/, int /*code*/, HWND /*control*/) { return false; }
  virtual std::optional<LRESULT> OnNotify(NMHDR& /*header*/) { return std::nullopt; }
  virtual bool PaintsClient() const { return false; }
  virtual void OnPaint(HDC /*dc*/, const RECT& /*client*/) {}
  virtual void OnTimer(UINT_PTR /*id*/) {}
  virtual void OnDestroy() {}
  // Any message, asked first; nothing lets the base and then DefWindowProc answer.
  virtual std::optional<LRESULT> OnMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
    return std::nullopt;
  }

  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd_, message, wParam, lParam);
  }
  // Controls declared with the edges they keep; placed on every WM_SIZE.
  Anchors& layout() { return layout_; }
  // WM_SETCURSOR's answer for a window with clickable places of its own: the
  // hand over the client area where `clickable` answers true for the cursor's
  // client point; otherwise nothing, and the default cursor shows.
  std::optional<LRESULT> HandCursorWhere(LPARAM lParam, const std::function<bool(POINT)>& clickable) const;
  // Makes a child control with this window's theme font.
  HWND AddControl(const wchar_t* className, const wchar_t* text, DWORD style, int id, DWORD exStyle = 0,
                  Font font = Font::Body);

 private:
  struct Making;
  static Window* ObjectOf(HWND window);
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  void PaintBuffered();

  HWND hwnd_ = nullptr;
  int depth_ = 0;             // handlers of this object running now
  bool destroyed_ = false;    // WM_NCDESTROY seen: delete when depth_ is 0
  Making* making_ = nullptr;  // the Create call in progress
  Anchors layout_;
};

}  // namespace kestro::winui
