#pragma once
// The main window's navigation column: six entries, one per page, the current
// one carrying the pin (the accent bar). A mouse click opens an entry. From the
// keyboard the column is a tab stop: Up and Down (Left and Right, Home and End)
// move the focus frame between the entries, Enter or Space opens the one
// framed, and Alt with an entry's underlined letter opens it from anywhere in
// the main window.

#include <functional>

#include "app/navigation.hpp"
#include "winui/window.hpp"

namespace kestro::app {

inline constexpr const wchar_t* kNavColumnClass = L"KestroNavColumn";
// Captions with their mnemonics, in page order.
inline constexpr const wchar_t* kNavCaptions[kPageCount] = {L"&Status", L"S&can",   L"&Options",
                                                            L"&Tools",  L"&Update", L"&About"};

class NavColumn final : public winui::Window {
 public:
  using SelectFn = std::function<void(Page)>;
  // Makes the column as a child of `parent` (the window owns the object).
  static NavColumn* Make(HWND parent, int id, SelectFn select);
  // Alt+`key` for the column of `column`; true when an entry has that letter.
  static bool SelectByMnemonic(HWND column, wchar_t key);

  explicit NavColumn(SelectFn select) : select_(std::move(select)) {}
  void SetCurrent(Page page);
  int Current() const { return current_; }
  int Focused() const { return focused_; }

 protected:
  bool PaintsClient() const override { return true; }
  void OnPaint(HDC dc, const RECT& client) override;
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  RECT EntryRect(int index) const;
  int EntryAt(POINT point) const;
  void Open(int index);
  void MoveFocus(int index);

  SelectFn select_;
  int current_ = 0;
  int focused_ = 0;
  int hover_ = -1;
  bool tracking_ = false;
};

}  // namespace kestro::app
