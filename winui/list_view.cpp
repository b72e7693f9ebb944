/*
 * Wraps a report-style list view control around a ListModel that it reads on demand rather than
 * copies. Create stores the model pointer and builds the control. AddColumns then sets the
 * columns, and Reload, Grow or RedrawRows tell the control when the model's rows have changed. The
 * parent window must hand its WM_NOTIFY messages to OnNotify, which answers each cell request from
 * the model by row index. The selection, column-fitting and context-menu helpers work on the
 * control's own state only.
 */
#include "winui/list_view.hpp"

#include <algorithm>

#include "winui/theme.hpp"

namespace kestro::winui {

void ListView::Create(HWND parent, int id, DWORD extraStyle, const ListModel& model, const Theme& theme,
                      DWORD exStyle) {
  // The model is kept by pointer, so it must outlive the control, and every later method reads
  // through it.
  model_ = &model;
  // WS_BORDER is added only when no client edge was asked for, so the list never gets both frames.
  const DWORD border = (exStyle & WS_EX_CLIENTEDGE) != 0 ? 0 : WS_BORDER;
  // The control is made with zero size and shows nothing until it is moved.
  list_ = CreateWindowExW(
      exStyle, WC_LISTVIEWW, L"",
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | border | LVS_REPORT | LVS_SHOWSELALWAYS | extraStyle, 0, 0, 0, 0,
      parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
  // On failure list_ stays null, and no styles or font are set.
  if (list_ == nullptr) return;
  ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP);
  theme.UseFont(list_);
}

void ListView::AddColumns(std::span<const ListColumn> columns) const {
  int index = 0;
  for (const ListColumn& column : columns) {
    LVCOLUMNW lvc{};
    lvc.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    lvc.fmt = column.rightAligned ? LVCFMT_RIGHT : LVCFMT_LEFT;
    lvc.cx = column.width;
    lvc.pszText = const_cast<wchar_t*>(column.heading);
    // Each column's subitem index matches its position in the span, so that position is the column
    // number CellText receives.
    lvc.iSubItem = index;
    ListView_InsertColumn(list_, index, &lvc);
    ++index;
  }
}

void ListView::Reload() const {
  // An owner-data list keeps no items of its own. Giving it the count and repainting is enough,
  // because each cell is asked for as it is drawn.
  if ((GetWindowLongPtrW(list_, GWL_STYLE) & LVS_OWNERDATA) != 0) {
    ListView_SetItemCountEx(list_, static_cast<int>(model_->RowCount()), 0);
    InvalidateRect(list_, nullptr, TRUE);
    return;
  }
  // Redraw is off while every row is inserted, so the list paints once at the end instead of after
  // each insert.
  SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  ListView_DeleteAllItems(list_);
  const std::size_t count = model_->RowCount();
  for (std::size_t i = 0; i < count; ++i) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = static_cast<int>(i);
    // Text and image are both callbacks, so each is asked of the model through LVN_GETDISPINFO.
    // lParam keeps the row's index from the time it was inserted.
    item.pszText = LPSTR_TEXTCALLBACKW;
    item.iImage = I_IMAGECALLBACK;
    item.lParam = static_cast<LPARAM>(i);
    ListView_InsertItem(list_, &item);
  }
  SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list_, nullptr, TRUE);
}

void ListView::Grow() const {
  // These flags keep the rows already drawn and the scroll position, which fits only the case
  // where new rows were appended at the end.
  ListView_SetItemCountEx(list_, static_cast<int>(model_->RowCount()),
                          LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
}

void ListView::RedrawRows() const {
  const int count = ListView_GetItemCount(list_);
  // An empty list is skipped, since count - 1 would then be -1.
  if (count > 0) ListView_RedrawItems(list_, 0, count - 1);
}

std::optional<LRESULT> ListView::OnNotify(const NMHDR& header) const {
  if (header.hwndFrom != list_ || header.code != LVN_GETDISPINFOW) return std::nullopt;
  // The NMHDR is the first member of NMLVDISPINFOW, so the same memory is read as the fuller
  // structure and the answer is written back through it.
  auto& info = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(header));
  const auto row = static_cast<std::size_t>(info.item.iItem);
  // A row index outside the model's count is answered with nothing filled in.
  if (info.item.iItem < 0 || row >= model_->RowCount()) return 0;
  if ((info.item.mask & LVIF_TEXT) != 0 && info.item.cchTextMax > 0) {
    const std::wstring text = model_->CellText(row, info.item.iSubItem);
    // lstrcpynW cuts the text to the buffer size the control gave and always terminates it.
    lstrcpynW(info.item.pszText, text.c_str(), info.item.cchTextMax);
  }
  if ((info.item.mask & LVIF_IMAGE) != 0) info.item.iImage = model_->RowImage(row);
  return 0;
}

void ListView::FitColumn(int column) const {
  // LVSCW_AUTOSIZE_USEHEADER would stretch a last column over the rest of the
  // list, so the heading's width is measured here.
  ListView_SetColumnWidth(list_, column, LVSCW_AUTOSIZE);
  wchar_t heading[128] = {};
  LVCOLUMNW lvc{};
  lvc.mask = LVCF_TEXT;
  lvc.pszText = heading;
  lvc.cchTextMax = 128;
  ListView_GetColumn(list_, column, &lvc);
  // The column keeps at least the heading text's width plus a fixed 18 pixels. A heading longer
  // than 127 characters is measured cut off.
  const int headingWidth = ListView_GetStringWidth(list_, heading) + 18;
  if (ListView_GetColumnWidth(list_, column) < headingWidth)
    ListView_SetColumnWidth(list_, column, headingWidth);
}

void ListView::ShrinkToFit(int elastic, int minimumWidth, int lastColumnShown) const {
  HWND header = ListView_GetHeader(list_);
  const int columns = header != nullptr ? Header_GetItemCount(header) : 0;
  int total = 0;
  for (int column = 0; column < columns; ++column) {
    const int width = ListView_GetColumnWidth(list_, column);
    // The last column counts as at most lastColumnShown when that is not negative. For example,
    // widths 100, 200 and 400 with lastColumnShown 150 sum to 450.
    total += column + 1 == columns && lastColumnShown >= 0 ? std::min(width, lastColumnShown) : width;
  }
  RECT client;
  GetClientRect(list_, &client);
  // Room for a vertical scroll bar is always kept back, whether one is shown or not.
  const int available = client.right - GetSystemMetrics(SM_CXVSCROLL);
  const int width = ListView_GetColumnWidth(list_, elastic);
  // Nothing changes when everything already fits or the elastic column is at or below its minimum.
  if (total <= available || width <= minimumWidth) return;
  // The elastic column gives up the overflow, but not below minimumWidth. With total 900,
  // available 700 and width 300, it becomes the larger of minimumWidth and 100.
  ListView_SetColumnWidth(list_, elastic, std::max(minimumWidth, width - (total - available)));
}

int ListView::SelectedRow() const {
  return ListView_GetNextItem(list_, -1, LVNI_SELECTED);
}

std::vector<int> ListView::SelectedRows() const {
  std::vector<int> rows;
  for (int i = ListView_GetNextItem(list_, -1, LVNI_SELECTED); i >= 0;
       i = ListView_GetNextItem(list_, i, LVNI_SELECTED))
    rows.push_back(i);
  return rows;
}

void ListView::SelectRow(int row) const {
  // Clearing every row's state visits every row (in Wine's list, thousands of
  // them): it is done only when some row is selected. The focus moves by
  // itself, as one row at most has it.
  if (ListView_GetSelectedCount(list_) > 0) ListView_SetItemState(list_, -1, 0, LVIS_SELECTED);
  // The row is selected and focused, and then the list scrolls just enough to show it whole.
  ListView_SetItemState(list_, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(list_, row, FALSE);
}

POINT ListView::MenuPoint(LPARAM contextMenuPoint) const {
  // WM_CONTEXTMENU carries -1 when the menu is asked for from the keyboard. Otherwise the words
  // are signed screen coordinates, which can be negative on a monitor left of or above the primary
  // one.
  if (contextMenuPoint != -1) {
    return {static_cast<short>(LOWORD(contextMenuPoint)), static_cast<short>(HIWORD(contextMenuPoint))};
  }
  POINT at{0, 0};
  // The focused row is used first, then the first selected row. With neither, the list's top-left
  // corner is used.
  int row = ListView_GetNextItem(list_, -1, LVNI_FOCUSED);
  if (row < 0) row = SelectedRow();
  RECT box{};
  // The point is the bottom-left of the row's label, converted from client to screen coordinates.
  if (row >= 0 && ListView_GetItemRect(list_, row, &box, LVIR_LABEL)) at = {box.left, box.bottom};
  ClientToScreen(list_, &at);
  return at;
}

}  // namespace kestro::winui
