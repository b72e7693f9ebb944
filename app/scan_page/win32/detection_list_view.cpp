#include "app/scan_page/win32/detection_list_view.hpp"

#include <commctrl.h>
#include <uxtheme.h>

#include <algorithm>

#include "app/scan_page/win32/row_icons.hpp"
#include "app/scan_page/win32/wide_text.hpp"
#include "winui/handles.hpp"
#include "winui/theme.hpp"

namespace kestro::app::scan_page {
namespace {

constexpr COLORREF kHeaderText = RGB(217, 0, 0);
// The columns' shares of the list's width, in percent.
constexpr int kColumnShares[4] = {22, 46, 20, 12};

// The header draws its captions red on white.
LRESULT CALLBACK ListSubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if (message == WM_NOTIFY) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->hwndFrom == ListView_GetHeader(hwnd) && header->code == NM_CUSTOMDRAW) {
      auto* draw = reinterpret_cast<NMCUSTOMDRAW*>(lParam);
      if (draw->dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
      if (draw->dwDrawStage == CDDS_ITEMPREPAINT) {
        SetTextColor(draw->hdc, kHeaderText);
        return CDRF_DODEFAULT;
      }
    }
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace

HWND DetectionListView::Create(HWND parent, int id) {
  // A virtual list: it keeps only the count and the selection; texts and icons
  // come from the model when a row is drawn, so a new row costs nothing however
  // long the list grows.
  list_.Create(parent, id, LVS_OWNERDATA | WS_CLIPSIBLINGS, *this, winui::Theme::ForWindow(parent),
               WS_EX_CLIENTEDGE);
  const HWND list = list_.hwnd();
  SetWindowTheme(list, L"Explorer", nullptr);
  ListView_SetBkColor(list, RGB(255, 255, 255));
  ListView_SetImageList(list, MakeRowIcons(GetSystemMetrics(SM_CXSMICON)), LVSIL_SMALL);
  SetWindowSubclass(list, &ListSubclass, 1, 0);
  std::wstring captions[4];
  winui::ListColumn columns[4];
  for (std::size_t i = 0; i < 4; ++i) {
    captions[i] = Wide(kDetectionColumns[i]);
    columns[i] = {captions[i].c_str(), false, 100};
  }
  list_.AddColumns(columns);
  return list;
}

void DetectionListView::Clear() {
  rows_.Clear();
  texts_.clear();
  list_.Reload();
}

void DetectionListView::Append(std::vector<scan::DetectionRecord> records) {
  if (records.empty()) return;
  for (auto& record : records) {
    texts_.push_back(
        {Wide(record.infection), Wide(record.location), Wide(record.detectionTime), Wide(record.packer)});
    rows_.Append(std::move(record));
  }
  // The view is not scrolled to the new rows: the user may be reading the list,
  // and repainting it for every few rows made the window slow to answer. The
  // finished scan shows its last row.
  list_.Grow();
}

void DetectionListView::ShowLast() {
  if (rows_.Empty()) return;
  list_.SelectRow(static_cast<int>(rows_.Size() - 1));
}

void DetectionListView::FitColumns() {
  // The list's own fitting asks for and measures every cell, which takes seconds
  // for thousands of rows; the widest texts are among the longest ones, so only
  // those (and the caption) are measured.
  constexpr std::size_t kMeasured = 24;
  const HWND list = list_.hwnd();
  const winui::OwnedWindowDc dc(GetDC(list));
  const winui::Selected font(dc.get(), reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  const auto textWidth = [&](const std::wstring& text) {
    SIZE size{};
    GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
    return static_cast<int>(size.cx);
  };
  for (std::size_t column = 0; column < 4; ++column) {
    std::vector<const std::wstring*> longest;
    for (const auto& row : texts_) longest.push_back(&row[column]);
    const std::size_t measured = std::min(kMeasured, longest.size());
    std::partial_sort(longest.begin(), longest.begin() + static_cast<std::ptrdiff_t>(measured), longest.end(),
                      [](const std::wstring* a, const std::wstring* b) { return a->size() > b->size(); });
    int width = textWidth(Wide(kDetectionColumns[column]));
    for (std::size_t i = 0; i < measured; ++i) width = std::max(width, textWidth(*longest[i]));
    width += GetSystemMetrics(SM_CXEDGE) * 2 + 12;
    if (column == 0) width += GetSystemMetrics(SM_CXSMICON) + 4;
    ListView_SetColumnWidth(list, static_cast<int>(column), width);
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

void DetectionListView::SpreadColumns() {
  const HWND list = list_.hwnd();
  RECT client{};
  GetClientRect(list, &client);
  const int width = client.right - GetSystemMetrics(SM_CXVSCROLL) - 2;
  // A page shown again keeps the widths a finished scan fitted to the contents.
  if (width <= 0 || width == spreadWidth_) return;
  spreadWidth_ = width;
  int used = 0;
  for (int i = 0; i < 3; ++i) {
    const int share = width * kColumnShares[i] / 100;
    ListView_SetColumnWidth(list, i, share);
    used += share;
  }
  ListView_SetColumnWidth(list, 3, width - used);
}

int DetectionListView::Current() const {
  return ListView_GetNextItem(list_.hwnd(), -1, LVNI_FOCUSED);
}

bool DetectionListView::IsSelected(int row) const {
  return row >= 0 && (ListView_GetItemState(list_.hwnd(), row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

void DetectionListView::SetSelected(int row, bool selected) {
  ListView_SetItemState(list_.hwnd(), row, selected ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

void DetectionListView::SetAllSelected(bool selected) {
  ListView_SetItemState(list_.hwnd(), -1, selected ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

void DetectionListView::SetState(int row, RowState state) {
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.Size()) return;
  rows_.SetState(static_cast<std::size_t>(row), state);
  ListView_RedrawItems(list_.hwnd(), row, row);
}

std::wstring DetectionListView::CellText(std::size_t row, int column) const {
  if (row >= texts_.size() || column < 0 || column >= 4) return {};
  return texts_[row][static_cast<std::size_t>(column)];
}

int DetectionListView::RowImage(std::size_t row) const {
  return row < rows_.Size() ? RowIconNumber(rows_.At(row).state) - 1 : I_IMAGENONE;
}

}  // namespace kestro::app::scan_page
