// The one list of control and command id ranges: each component numbers its
// controls inside its own block, so no two windows' ids ever mean the same
// thing and a notification's id tells whose control sent it. A component's id
// header checks its constants with `InBlock`. The standard dialog ids (IDOK 1
// to IDCONTINUE 11) lie below every block and may be used anywhere.
// Portable: checked at compile time and by tests/winui.
#pragma once

#include <array>
#include <cstddef>

namespace kestro::winui {

enum class IdBlock {
  Keyboard,       // keyboard/ frmUtama
  ProcessPanel,   // systools/ process manager panel
  ServicesPanel,  // systools/ service manager panel
  ProcessDetail,  // systools/ frmModule
  LauncherRow,    // systools/ launcher row
  AppMain,        // app/ main window and its pages (numbered when app/ moves here)
  UpdatePage,     // app/update_page
  ScanPage,       // app/scan_page and the quarantine panel
  TrayHost,       // app/ notification icon, its menu and the USB guard
  Count,
};

struct IdRange {
  IdBlock block;
  int first;
  int last;
};

// In increasing order, one row per block. A new component takes a free block.
inline constexpr std::array<IdRange, static_cast<std::size_t>(IdBlock::Count)> kIdRanges = {{
    {IdBlock::Keyboard, 1000, 1799},
    {IdBlock::ProcessPanel, 2100, 2199},
    {IdBlock::ServicesPanel, 2200, 2299},
    {IdBlock::ProcessDetail, 2300, 2399},
    {IdBlock::LauncherRow, 2400, 2499},
    {IdBlock::AppMain, 3000, 3999},
    {IdBlock::UpdatePage, 4100, 4199},
    {IdBlock::ScanPage, 5000, 5999},
    {IdBlock::TrayHost, 6000, 6099},
}};

inline constexpr int kLastStandardDialogId = 11;  // IDCONTINUE

// Every block listed once in its own row, in increasing order, apart from the
// others and from the standard ids, and small enough for a WORD.
constexpr bool RangesAreOrderedAndApart() {
  for (std::size_t i = 0; i < kIdRanges.size(); ++i) {
    const IdRange& range = kIdRanges[i];
    if (static_cast<std::size_t>(range.block) != i) return false;
    if (range.first > range.last || range.first <= kLastStandardDialogId || range.last > 0xFFFF) return false;
    if (i > 0 && range.first <= kIdRanges[i - 1].last) return false;
  }
  return true;
}
static_assert(RangesAreOrderedAndApart(), "control id blocks overlap or are out of order");

constexpr bool InBlock(IdBlock block, int id) {
  const IdRange& range = kIdRanges[static_cast<std::size_t>(block)];
  return id >= range.first && id <= range.last;
}

// The block whose range holds `id`; Count when none does.
constexpr IdBlock BlockOfId(int id) {
  for (const IdRange& range : kIdRanges) {
    if (id >= range.first && id <= range.last) return range.block;
  }
  return IdBlock::Count;
}

}  // namespace kestro::winui
