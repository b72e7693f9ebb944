// A report-view list that draws from a model: rows are inserted with callback
// texts (in one batch, redraw off) and each cell is asked of the model on
// LVN_GETDISPINFO. The wrapper holds only the control and the model. Made with
// LVS_OWNERDATA it is a virtual list: it holds only the count and the
// selection, so a long list costs nothing until its rows are drawn.
#pragma once

#include <windows.h>
// The Windows headers below build on the types above.
#include <commctrl.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestro::winui {

class Theme;

class ListModel {
 public:
  virtual ~ListModel() = default;
  virtual std::wstring CellText(std::size_t row, int column) const = 0;
  // The row's image in the list's small image list; I_IMAGENONE for none.
  virtual int RowImage(std::size_t /*row*/) const { return I_IMAGENONE; }
  virtual std::size_t RowCount() const = 0;
};

struct ListColumn {
  const wchar_t* heading;
  bool rightAligned;
  int width;  // pixels until the column is fitted
};

class ListView {
 public:
  // Makes the control (full-row selection, double-buffered, label tips), with
  // a thin border, or the sunken edge when `exStyle` has WS_EX_CLIENTEDGE.
  void Create(HWND parent, int id, DWORD extraStyle, const ListModel& model, const Theme& theme,
              DWORD exStyle = 0);
  HWND hwnd() const { return list_; }

  void AddColumns(std::span<const ListColumn> columns) const;
  // Replaces the rows by the model's rows, with redraw off meanwhile.
  void Reload() const;
  // A virtual list: takes the model's new row count without scrolling or
  // repainting the rows in view (rows were added at the end).
  void Grow() const;
  // Repaints the rows whose texts changed in the model (same count).
  void RedrawRows() const;
  // Answers LVN_GETDISPINFO from the model; nothing for other notifications
  // or other controls.
  std::optional<LRESULT> OnNotify(const NMHDR& header) const;

  // Fits a column to the wider of its contents and its heading.
  void FitColumn(int column) const;
  // Narrows `elastic` (not below `minimumWidth`) so that every column shows
  // within the list's width, where it can; the last column counts with at most
  // `lastColumnShown` pixels when that is not negative (it may run off the right).
  void ShrinkToFit(int elastic, int minimumWidth, int lastColumnShown = -1) const;

  int SelectedRow() const;  // -1 when none
  std::vector<int> SelectedRows() const;
  void SelectRow(int row) const;
  // Where a context menu opens: at the mouse for a click, under the focused
  // row (or the list's corner) when asked from the keyboard (lParam -1).
  POINT MenuPoint(LPARAM contextMenuPoint) const;

 private:
  HWND list_ = nullptr;
  const ListModel* model_ = nullptr;
};

}  // namespace kestro::winui
