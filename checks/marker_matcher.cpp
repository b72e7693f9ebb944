#include "checks/marker_matcher.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "checks/nul_free_text.hpp"

namespace kestro::checks {
namespace {

// Text searched without NULs is looked at in pieces of this size: a piece
// without NUL (most text) goes through the prefilter where it lies.
constexpr std::size_t kPiece = 4 * 1024;
// The prefilter is checked every so many candidates; when they came on average
// closer than kLeastUsefulSkip bytes apart, the automaton alone goes on faster.
constexpr std::size_t kCandidatesPerReview = 64;
constexpr std::size_t kLeastUsefulSkip = 6;

}  // namespace

// One search over a text given in consecutive pieces; the automaton's state
// carries over from piece to piece, and stands for every marker under way at
// the end of the bytes searched so far.
class MarkerMatcher::Search {
 public:
  Search(const MarkerMatcher& matcher, MarkerHits& hits, bool skipNul)
      : automaton_(matcher.automaton_), prefilter_(matcher.prefilter_), hits_(hits),
        table_(automaton_.Table()), classes_(skipNul ? automaton_.SkipNulClasses() : automaton_.Classes()),
        reporting_(automaton_.FirstReporting()), remaining_(matcher.searchedCount_) {}

  bool Done() const { return remaining_ == 0; }
  // False once the automaton alone goes on.
  bool Skipping() const { return skipping_; }

  // Every byte through the automaton, from `from`, with the state as it is.
  void Dense(const std::uint8_t* text, std::size_t from, std::size_t size) {
    std::uint32_t state = state_;
    for (std::size_t i = from; i < size; ++i) {
      state = table_[state + classes_[text[i]]];
      if (state >= reporting_ && Report(state)) break;
    }
    state_ = state;
  }

  // A text without NULs (or searched with them): the automaton runs only
  // around the candidates the prefilter finds. Every marker is found when its
  // own anchor is a candidate: the run that verifies it begins at or before
  // the marker's start (the candidate less its anchor's lead) and goes on
  // until no marker begun at or before the candidate is still under way.
  void Sparse(const std::uint8_t* text, std::size_t size) {
    const std::size_t width = prefilter_.Width();
    if (!skipping_ || width == 0) return Dense(text, 0, size);
    // The current run of the automaton: from `runFrom` up to `at`, in `state`.
    // It starts with the markers under way from before this text.
    std::uint32_t state = state_;
    std::size_t runFrom = 0;
    std::size_t at = 0;
    const auto step = [&] {
      state = table_[state + classes_[text[at++]]];
      return state >= reporting_ && Report(state);
    };
    // Markers begun before this text are decided first: followed until the
    // longest one under way begins inside it.
    while (at < size && automaton_.DepthOf(state) > at) {
      if (step()) return;
    }
    if (automaton_.DepthOf(state) > at) {
      state_ = state;  // the whole text lies inside a marker begun before it
      return;
    }
    // Runs the automaton from `from` (the current run is continued when it
    // covers that place) until everything begun at or before `last` is decided.
    const auto verify = [&](std::size_t from, std::size_t last) {
      if (from < runFrom || from > at) {
        runFrom = from;
        at = from;
        state = MarkerAutomaton::kStart;
      }
      while (at < size && at - automaton_.DepthOf(state) <= last) {
        if (step()) return true;
      }
      return false;
    };
    std::size_t next = 0;
    while (size - next >= width) {
      const std::size_t candidate = prefilter_.Next(text, next, size);
      if (candidate > size - width) break;
      const std::size_t lead = std::min(prefilter_.LeadAt(text + candidate), candidate);
      if (!Review(candidate - next)) {
        // Candidates come too close together: the automaton alone from here.
        const std::size_t from = candidate - std::min(prefilter_.MostLead(), candidate);
        if (verify(from, from)) return;
        state_ = state;
        return Dense(text, at, size);
      }
      if (verify(candidate - lead, candidate)) return;
      next = candidate + 1;
    }
    // What begins in the last bytes and may go on in the next text: a run over
    // them gives the state to carry on.
    const std::size_t tail = size - std::min(size, automaton_.LongestMarker() - 1);
    if (verify(tail, size)) return;
    state_ = state;
  }

 private:
  // Records the markers ending here; true when every marker has been found.
  bool Report(std::uint32_t state) {
    for (const std::uint32_t m : automaton_.Reported(state)) {
      if (!hits_[m]) {
        hits_.Set(m);
        --remaining_;
      }
    }
    return remaining_ == 0;
  }

  // False once the prefilter has shown itself not worth its cost here.
  bool Review(std::size_t skipped) {
    skippedBytes_ += skipped;
    if (++candidates_ < kCandidatesPerReview) return true;
    if (skippedBytes_ < kCandidatesPerReview * kLeastUsefulSkip) skipping_ = false;
    candidates_ = 0;
    skippedBytes_ = 0;
    return skipping_;
  }

  const MarkerAutomaton& automaton_;
  const MarkerPrefilter& prefilter_;
  MarkerHits& hits_;
  const std::uint32_t* table_;
  const std::uint16_t* classes_;
  const std::uint32_t reporting_;
  std::size_t remaining_;
  std::uint32_t state_ = MarkerAutomaton::kStart;
  bool skipping_ = true;
  std::size_t candidates_ = 0;
  std::size_t skippedBytes_ = 0;
};

MarkerMatcher::MarkerMatcher(const std::vector<std::string>& markers, SearchKernel kernel, MarkerData data)
    : markerCount_(markers.size()), prefilter_(markers, kernel, data), automaton_(markers) {
  if (markers.size() > kMaxMarkers) throw std::length_error("MarkerMatcher: too many markers");
  for (std::size_t m = 0; m < markers.size(); ++m) {
    if (markers[m].empty()) {
      emptyMarkers_.push_back(static_cast<std::uint32_t>(m));
    } else {
      ++searchedCount_;
    }
  }
}

MarkerHits MarkerMatcher::Find(std::initializer_list<std::span<const std::uint8_t>> blocks, bool skipNul) const {
  MarkerHits hits;
  for (const std::uint32_t m : emptyMarkers_) hits.Set(m);
  Search search(*this, hits, skipNul);
  std::array<std::uint8_t, kPiece> packed;
  for (const auto& block : blocks) {
    if (!skipNul) {
      if (search.Done()) break;
      search.Sparse(block.data(), block.size());
      continue;
    }
    for (std::size_t offset = 0; offset < block.size() && !search.Done(); offset += kPiece) {
      const std::uint8_t* piece = block.data() + offset;
      const std::size_t size = std::min(kPiece, block.size() - offset);
      if (std::memchr(piece, 0, size) == nullptr) {
        search.Sparse(piece, size);
      } else if (search.Skipping()) {
        // The prefilter looks at bytes in a row: the piece is packed without
        // its NULs into a small buffer first.
        search.Sparse(packed.data(), CopyWithoutNul({piece, size}, packed.data()));
      } else {
        search.Dense(piece, 0, size);
      }
    }
  }
  return hits;
}

std::string MarkerBytes(std::initializer_list<int> bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const int b : bytes) out.push_back(static_cast<char>(static_cast<std::uint8_t>(b)));
  return out;
}

bool ContainsBytes(std::span<const std::uint8_t> data, std::string_view marker) {
  // The standard text search: the first byte found with memchr, then compared.
  // Cheaper here than a searcher whose table is built anew on every call.
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  return text.find(marker) != std::string_view::npos;
}

}  // namespace kestro::checks
