#pragma once
// Control and command ids of the main window and its own pages, all inside the
// AppMain block of winui/control_ids.hpp (the scan and update pages number
// theirs in their own blocks).

#include "winui/control_ids.hpp"

namespace kestro::app::ids {

inline constexpr int kNavColumn = 3001;       // the navigation column
inline constexpr int kStatusPage = 3010;      // the pages, as children of the main window
inline constexpr int kOptionsPage = 3011;
inline constexpr int kToolsPage = 3012;
inline constexpr int kAboutPage = 3013;
inline constexpr int kStatusToggle = 3020;    // "More" / "Fewer"
inline constexpr int kStatusScanCard = 3021;  // "Scan your computer"
inline constexpr int kStatusUpdateCard = 3022;
inline constexpr int kToolsTabs = 3030;       // the tools page's tab strip
inline constexpr int kAboutList = 3040;       // the definition list
inline constexpr int kAboutLink = 3041;       // the site address
inline constexpr int kMenuContact = 3050;     // the header's menu
inline constexpr int kMenuHelp = 3051;

constexpr bool AllInBlock() {
  for (const int id : {kNavColumn, kStatusPage, kOptionsPage, kToolsPage, kAboutPage, kStatusToggle, kStatusScanCard,
                       kStatusUpdateCard, kToolsTabs, kAboutList, kAboutLink, kMenuContact, kMenuHelp}) {
    if (!winui::InBlock(winui::IdBlock::AppMain, id)) return false;
  }
  return true;
}
static_assert(AllInBlock(), "an id of app/ lies outside its block");

}  // namespace kestro::app::ids
