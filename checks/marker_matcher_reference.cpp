/*
 * Finds which of a list of byte markers occur in a stream of blocks, using an Aho-Corasick
 * automaton with a dense table of 256 transitions per state. The constructor first builds the
 * trie, storing each marker's index at its final state. A breadth-first pass then computes failure
 * links, merges each state's outputs with those of its failure state, and fills every missing
 * edge. After that, Find needs exactly one table lookup per input byte.
 */
#include "checks/marker_matcher_reference.hpp"

#include <queue>
#include <stdexcept>

namespace kestro::checks {

ReferenceMarkerMatcher::ReferenceMarkerMatcher(const std::vector<std::string>& markers) : markerCount_(markers.size()) {
  // Throws std::length_error when there are more than kMaxMarkers markers.
  if (markers.size() > kMaxMarkers) throw std::length_error("ReferenceMarkerMatcher: too many markers");
  // Trie with a full transition table; 0 marks "no edge yet" (the root is never a child).
  next_.assign(256, 0);
  // The outputs_ vector doubles as the state list: a new state's id is outputs_.size() just before
  // its entry is added.
  outputs_.emplace_back();
  for (std::size_t m = 0; m < markers.size(); ++m) {
    // An empty marker has no trie path; it is kept aside and reported by every Find.
    if (markers[m].empty()) {
      emptyMarkers_.push_back(static_cast<std::uint32_t>(m));
      continue;
    }
    std::uint32_t state = 0;
    for (const char c : markers[m]) {
      // Row-major index, for example state 3 and byte 'a' (97) give 3*256+97 = 865.
      const std::size_t edge = std::size_t{state} * 256 + static_cast<std::uint8_t>(c);
      if (next_[edge] == 0) {
        next_[edge] = static_cast<std::uint32_t>(outputs_.size());
        outputs_.emplace_back();
        // Each new state gets its own zeroed row of 256 edges.
        next_.resize(next_.size() + 256, 0);
      }
      state = next_[edge];
    }
    // Duplicate markers reach the same state, so both indices are stored there.
    outputs_[state].push_back(static_cast<std::uint32_t>(m));
  }

  // Breadth-first: failure links, merged outputs, and missing edges filled in.
  std::vector<std::uint32_t> fail(outputs_.size(), 0);
  // Depth-one states keep failure link 0, the root.
  std::queue<std::uint32_t> pending;
  for (std::size_t b = 0; b < 256; ++b) {
    if (next_[b] != 0) pending.push(next_[b]);
  }
  while (!pending.empty()) {
    const std::uint32_t state = pending.front();
    pending.pop();
    // BFS order guarantees the failure state is shallower and already finished, so its merged
    // outputs are complete.
    const auto& inherited = outputs_[fail[state]];
    outputs_[state].insert(outputs_[state].end(), inherited.begin(), inherited.end());
    for (std::size_t b = 0; b < 256; ++b) {
      const std::size_t edge = std::size_t{state} * 256 + b;
      const std::uint32_t viaFail = next_[std::size_t{fail[state]} * 256 + b];
      if (next_[edge] != 0) {
        fail[next_[edge]] = viaFail;
        pending.push(next_[edge]);
      } else {
        // Filling the gap with the failure state's edge makes the table total, so Find never
        // follows failure links.
        next_[edge] = viaFail;
      }
    }
  }
  hasOutput_.resize(outputs_.size());
  // A byte flag per state lets the scan loop skip outputs_ for the common case of no match.
  for (std::size_t s = 0; s < outputs_.size(); ++s) hasOutput_[s] = outputs_[s].empty() ? 0 : 1;
}

MarkerHits ReferenceMarkerMatcher::Find(std::initializer_list<std::span<const std::uint8_t>> blocks,
                                        bool skipNul) const {
  MarkerHits hits;
  for (const std::uint32_t m : emptyMarkers_) hits.Set(m);
  const std::uint32_t* table = next_.data();
  const std::uint8_t* output = hasOutput_.data();
  // The state carries across blocks, so a marker split between two blocks is still found.
  std::uint32_t state = 0;
  for (const auto& block : blocks) {
    for (const std::uint8_t byte : block) {
      // A skipped NUL leaves the state unchanged, so "a\0b" matches the marker "ab".
      if (skipNul && byte == 0) continue;
      state = table[std::size_t{state} * 256 + byte];
      if (output[state]) {
        for (const std::uint32_t m : outputs_[state]) hits.Set(m);
      }
    }
  }
  return hits;
}

}  // namespace kestro::checks
