#pragma once
// A compact Aho-Corasick automaton over a marker table: bytes are first mapped
// to classes (all bytes that no state tells apart share one), and state numbers
// are stored premultiplied by the class count, so one step is a single load
// `next = table[state + byteClass[byte]]`. States are numbered in two runs,
// the silent states (the start state first) and the states that end a marker,
// so "does it report something" is one comparison.
//
// One more class, "stay", leads every state to itself: a search that passes
// over NUL bytes maps NUL to it (SkipNulClasses), so text with NULs is searched
// where it lies, as if they had been taken out.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kestro::checks {

class MarkerAutomaton {
 public:
  // Empty markers are left out (they need no search); their indexes stay reserved.
  explicit MarkerAutomaton(const std::vector<std::string>& markers);

  // The start state, reached again whenever no marker prefix ends at the current byte.
  static constexpr std::uint32_t kStart = 0;

  std::uint32_t Step(std::uint32_t state, std::uint8_t byte) const { return table_[state + classes_[byte]]; }
  const std::uint32_t* Table() const { return table_.data(); }
  const std::uint16_t* Classes() const { return classes_.data(); }
  // The same with NUL mapped to the class that stays in its state.
  const std::uint16_t* SkipNulClasses() const { return skipNulClasses_.data(); }

  // How many bytes into a marker a state is: the length of the longest marker
  // beginning that ends where the state is reached (0 for the start state).
  std::size_t DepthOf(std::uint32_t state) const { return depthOf_[state]; }
  // The longest marker's length.
  std::size_t LongestMarker() const { return longest_; }
  // States at or above this value end at least one marker.
  std::uint32_t FirstReporting() const { return firstReporting_; }
  // Indexes of the markers ending at a reporting state (inherited ones included).
  std::span<const std::uint32_t> Reported(std::uint32_t state) const;

  std::size_t StateCount() const { return stateCount_; }
  std::size_t ClassCount() const { return classCount_; }

 private:
  std::vector<std::uint16_t> classes_;         // byte -> class
  std::vector<std::uint16_t> skipNulClasses_;  // the same, NUL -> the staying class
  std::vector<std::uint32_t> table_;          // premultiplied state + class -> premultiplied state
  std::uint32_t firstReporting_ = 0;
  std::vector<std::uint32_t> depthOf_;        // by premultiplied state (the other entries unused)
  std::size_t longest_ = 0;
  std::vector<std::uint32_t> reportedBegin_;  // per reporting state (index from firstReporting), plus one
  std::vector<std::uint32_t> reported_;
  std::size_t stateCount_ = 0;
  std::size_t classCount_ = 0;
};

}  // namespace kestro::checks
