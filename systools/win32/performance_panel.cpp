// The performance monitor panel: the CPU bar meter and percentage, the CPU
// history graph and the four memory panels, refreshed by the 500 ms
// performance timer tmrPeformance.
#include <algorithm>
#include <memory>

#include "systools/performance_model.hpp"
#include "systools/win32/panel_ids.hpp"
#include "systools/win32/performance_source.hpp"
#include "systools/win32/tools_panels.hpp"
#include "winui/handles.hpp"
#include "winui/window.hpp"

namespace kestro::systools {
namespace {

// Timer id passed to SetTimer and KillTimer and checked in OnTimer; any other timer id is ignored.
constexpr UINT_PTR kPerformanceTimer = 1;  // tmrPeformance
constexpr UINT kPerformanceInterval = 500;

namespace colours = winui::colours;
using winui::Font;
using winui::Theme;

class PerformancePanel final : public winui::Window {
 protected:
  // The meter is made and initialized before the first Query. The immediate Tick gives the first
  // paint real readings instead of waiting 500 ms for the timer.
  bool OnCreate() override {
    meter_ = CreateCpuMeter();
    meter_->Initialize();
    SetTimer(hwnd(), kPerformanceTimer, kPerformanceInterval, nullptr);
    Tick();
    return true;
  }

  void OnTimer(UINT_PTR id) override {
    if (id == kPerformanceTimer) Tick();
  }

  // Only kMsgPerformanceTick is handled here; any other message answers nullopt and falls through
  // to the window's default handling.
  std::optional<LRESULT> OnMessage(UINT message, WPARAM, LPARAM) override {
    if (message != kMsgPerformanceTick) return std::nullopt;
    Tick();
    return 0;
  }

  // The layout depends on the client size, so everything is repainted. FALSE skips erasing because
  // OnPaint fills the whole client itself.
  void OnSize(int, int) override { InvalidateRect(hwnd(), nullptr, FALSE); }

  // The timer is stopped before the meter is terminated, so no later tick queries a terminated
  // meter.
  void OnDestroy() override {
    KillTimer(hwnd(), kPerformanceTimer);
    if (meter_) meter_->Terminate();
  }

 private:
  // One performance tick: the load, the meter and history, then the panels.
  void Tick() {
    // A load of -1 means no reading: it is not pushed into the history, and PaintMeter then draws
    // every segment dark.
    load_ = meter_->Query();
    if (load_ != -1) history_.Push(load_);
    // When the counts cannot be read, the previous panels stay shown.
    if (const auto counts = ReadPerformanceCounts()) panels_ = MemoryPanels(*counts);
    // A hidden panel still collects readings but skips the repaint.
    if (IsWindowVisible(hwnd())) InvalidateRect(hwnd(), nullptr, FALSE);
  }

  struct Layout {
    RECT cpuCard, historyCard;
    RECT memoryCards[4];
  };

  Layout ComputeLayout(const RECT& client) const {
    const winui::DialogUnits& du = theme().Units();
    const int margin = du.X(6);
    const int gap = du.X(5);
    const int width = client.right - 2 * margin;
    const int height = client.bottom - 2 * margin;
    // For example, if X(95) is 150 px, a width of 600 px or more gives one row of four cards, and
    // 599 px gives two rows of two.
    const bool oneRow = width >= 4 * du.X(95);
    const int rowHeight = du.Y(48);
    const int memoryHeight = oneRow ? rowHeight : 2 * rowHeight + gap;
    // The top cards keep at least 60 dialog units of height even if the memory cards then run past
    // the client's bottom.
    const int topHeight = std::max(du.Y(60), height - memoryHeight - gap);
    const int cpuWidth = du.X(64);

    Layout layout{};
    layout.cpuCard = {margin, margin, margin + cpuWidth, margin + topHeight};
    layout.historyCard = {margin + cpuWidth + gap, margin, margin + width, margin + topHeight};
    const int top = margin + topHeight + gap;
    const int columns = oneRow ? 4 : 2;
    // For example, a width of 600 px, a gap of 8 px and four columns give (600 - 24) / 4 = 144 px
    // per card.
    const int cardWidth = (width - (columns - 1) * gap) / columns;
    // Totals last, as the panels come; placed in the order Physical, Commit, Kernel, Totals.
    for (int i = 0; i < 4; ++i) {
      // Cards fill row by row; with two columns, i = 2 lands in column 0, row 1.
      const int column = i % columns;
      const int row = i / columns;
      const int left = margin + column * (cardWidth + gap);
      const int y = top + row * (rowHeight + gap);
      layout.memoryCards[i] = {left, y, left + cardWidth, y + rowHeight};
    }
    return layout;
  }

  // Fills and frames the card and draws its title. Returns the padded area below the caption for
  // the card's contents.
  RECT CardBody(HDC dc, const RECT& card, const wchar_t* title) const {
    const winui::DialogUnits& du = theme().Units();
    Theme::Fill(dc, card, colours::kCardBackground);
    Theme::Frame(dc, card, colours::kRule);
    RECT caption = {card.left + du.X(4), card.top + du.Y(2), card.right - du.X(4), card.top + du.Y(12)};
    theme().DrawTextIn(dc, title, caption, Font::BodyBold, colours::kText);
    return {card.left + du.X(4), caption.bottom + du.Y(2), card.right - du.X(4), card.bottom - du.Y(4)};
  }

  void PaintMeter(HDC dc, const RECT& box) const {
    Theme::Fill(dc, box, colours::kMeterBackground);
    const winui::DialogUnits& du = theme().Units();
    const LoadLabel label = LoadLabelFor(load_);
    const int labelHeight = du.Y(12);
    RECT segments = {box.left + du.X(6), box.top + du.Y(5), box.right - du.X(6),
                     box.bottom - labelHeight - du.Y(3)};
    // Segments are stacked from the top at a pitch of at least 3 px. Each bar takes two thirds of
    // the pitch and is at least 2 px high; a pitch of 6 gives a 4 px bar and a 2 px gap.
    const int pitch = std::max(3, static_cast<int>(segments.bottom - segments.top) / kBarSegments);
    const int barHeight = std::max(2, pitch * 2 / 3);
    const int middle = (segments.left + segments.right) / 2;
    const COLORREF dark = GetSysColor(COLOR_GRAYTEXT);
    for (int i = 0; i < kBarSegments; ++i) {
      const COLORREF colour = load_ != -1 && BarSegmentLit(load_, i) ? kMeterGreen : dark;
      const int top = segments.top + i * pitch;
      // Each segment is drawn as two bars that leave a 2 px gap around the middle.
      const RECT leftBar = {segments.left, top, middle - 1, top + barHeight};
      const RECT rightBar = {middle + 1, top, segments.right, top + barHeight};
      Theme::Fill(dc, leftBar, colour);
      Theme::Fill(dc, rightBar, colour);
    }
    RECT text = {box.left, box.bottom - labelHeight - du.Y(2), box.right, box.bottom - du.Y(2)};
    theme().DrawTextIn(dc, label.text, text, Font::Meter, label.colour,
                       DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }

  void PaintHistory(HDC dc, const RECT& box) const {
    Theme::Fill(dc, box, colours::kMeterBackground);
    // Subtracting 1 makes X(100) and Y(100) land on the last pixel inside the box.
    const int width = box.right - box.left - 1;
    const int height = box.bottom - box.top - 1;
    if (width <= 0 || height <= 0) return;
    // These map percent coordinates 0 to 100 onto pixels with MulDiv.
    const auto X = [&](int x) { return box.left + MulDiv(x, width, 100); };
    const auto Y = [&](int y) { return box.top + MulDiv(y, height, 100); };
    const winui::OwnedPen grid(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT)));
    {
      winui::Selected pen(dc, grid.get());
      // Grid lines run every 10 percent from 10 to 100; the 0 edges are not drawn.
      for (int v = 10; v <= 100; v += 10) {
        MoveToEx(dc, X(0), Y(v), nullptr);
        LineTo(dc, X(100), Y(v));
        MoveToEx(dc, X(v), Y(0), nullptr);
        LineTo(dc, X(v), Y(100));
      }
    }
    const winui::OwnedPen line(CreatePen(PS_SOLID, theme().Scale(2), kMeterGreen));
    winui::Selected pen(dc, line.get());
    const auto& samples = history_.Samples();
    // Each sample's index is used directly as its percent position across the width. Y(100 -
    // sample) puts 100 percent at the top.
    for (int k = 0; k + 1 < CpuHistory::kSamples; ++k) {
      MoveToEx(dc, X(k), Y(100 - samples[static_cast<std::size_t>(k)]), nullptr);
      LineTo(dc, X(k + 1), Y(100 - samples[static_cast<std::size_t>(k + 1)]));
    }
  }

  void PaintPanel(HDC dc, const RECT& card, const MemoryPanel& panel) const {
    // A single leading space in a title is skipped.
    const RECT body = CardBody(dc, card, panel.title.c_str() + (panel.title.starts_with(L" ") ? 1 : 0));
    // The body is split into three equal rows, each with a muted caption on the left and its value
    // on the right.
    const int rowHeight = (body.bottom - body.top) / 3;
    for (int r = 0; r < 3; ++r) {
      const auto& row = panel.rows[static_cast<std::size_t>(r)];
      RECT line = {body.left, body.top + r * rowHeight, body.right, body.top + (r + 1) * rowHeight};
      theme().DrawTextIn(dc, row.caption, line, Font::Body, colours::kTextMuted);
      theme().DrawTextIn(dc, row.value, line, Font::Body, colours::kText,
                         DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
  }

  bool PaintsClient() const override { return true; }

  void OnPaint(HDC dc, const RECT& client) override {
    Theme::Fill(dc, client, colours::kPageBackground);
    const Layout layout = ComputeLayout(client);
    PaintMeter(dc, CardBody(dc, layout.cpuCard, L"CPU Usage"));
    PaintHistory(dc, CardBody(dc, layout.historyCard, L"CPU Usage History"));
    // panels_ and memoryCards both have four entries, so i indexes both.
    for (std::size_t i = 0; i < panels_.size(); ++i) PaintPanel(dc, layout.memoryCards[i], panels_[i]);
  }

  std::unique_ptr<CpuMeter> meter_;
  std::int32_t load_ = 0;
  CpuHistory history_;
  // Starts from zero counts so the four panels have something to paint before the first successful
  // read.
  std::array<MemoryPanel, 4> panels_ = MemoryPanels(PerformanceCounts{});
};

}  // namespace

// Creates the panel with zero size and without WS_VISIBLE, so the parent must size and show it.
HWND CreatePerformancePanel(HWND parent, const ToolsPanelHost&) {
  return winui::Window::Create(std::make_unique<PerformancePanel>(), {L"KestroPerformancePanel"},
                               {0, WS_CHILD | WS_CLIPSIBLINGS, L"", 0, 0, 0, 0, parent, nullptr});
}

}  // namespace kestro::systools
