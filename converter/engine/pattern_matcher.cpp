/*
 * Turns a list of byte strings into an Aho-Corasick automaton and runs it over a text, reporting
 * the list positions of the patterns found. The constructor grows a trie, flattens it into sorted
 * edge arrays, then derives the failure and dictionary links from those arrays. Find only reads
 * the finished automaton, stepping with Next, which tries Child and falls back along failure
 * links. Matching is by bytes, so Find checks each hit against the text's character starts.
 */
#include "engine/pattern_matcher.h"

#include <algorithm>
#include <queue>

#include "text/sjis.h"

namespace soranix {

PatternMatcher::PatternMatcher(const std::vector<std::string>& patterns) {
  // The trie, each state's children kept sorted by byte while it is built.
  std::vector<std::vector<std::pair<unsigned char, std::int32_t>>> children(1);
  output_.assign(1, kNone);
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    // Recorded for an empty pattern too, so that ids stay equal to positions in the list.
    lengths_.push_back(patterns[i].size());
    if (patterns[i].empty()) continue;
    std::int32_t state = 0;
    for (const unsigned char byte : patterns[i]) {
      auto& edges = children[static_cast<std::size_t>(state)];
      auto edge = std::lower_bound(edges.begin(), edges.end(), byte, [](const auto& e, unsigned char b) { return e.first < b; });
      if (edge == edges.end() || edge->first != byte) {
        const auto target = static_cast<std::int32_t>(output_.size());
        edge = edges.insert(edge, {byte, target});
        output_.push_back(kNone);
        // May reallocate children and leave edges dangling; edge stays valid, since the inner
        // vector's buffer is moved, not copied.
        children.emplace_back();
      }
      state = edge->second;
    }
    if (output_[static_cast<std::size_t>(state)] == kNone) output_[static_cast<std::size_t>(state)] = static_cast<std::int32_t>(i);
  }

  // The edges of every state in one array: few bytes a state where the complete table of a
  // byte each took a kilobyte.
  edgeStart_.reserve(children.size() + 1);
  for (const auto& edges : children) {
    edgeStart_.push_back(static_cast<std::uint32_t>(edgeBytes_.size()));
    for (const auto& [byte, target] : edges) {
      edgeBytes_.push_back(byte);
      edgeTargets_.push_back(target);
    }
  }
  // Closes the last state's range, which is read up to the next state's start.
  edgeStart_.push_back(static_cast<std::uint32_t>(edgeBytes_.size()));
  children = {};
  rootNext_.fill(0);
  for (std::uint32_t e = edgeStart_[0]; e < edgeStart_[1]; ++e) rootNext_[edgeBytes_[e]] = edgeTargets_[e];

  // Breadth first: the failure links, then the dictionary links.
  fail_.assign(output_.size(), 0);
  dictLink_.assign(output_.size(), kNone);
  std::queue<std::int32_t> queue;
  // First-level states keep failure link 0; computed by Next from the root, each would be its own.
  for (std::uint32_t e = edgeStart_[0]; e < edgeStart_[1]; ++e) queue.push(edgeTargets_[e]);
  while (!queue.empty()) {
    const std::int32_t state = queue.front();
    queue.pop();
    const std::int32_t f = fail_[static_cast<std::size_t>(state)];
    dictLink_[static_cast<std::size_t>(state)] =
        output_[static_cast<std::size_t>(f)] != kNone ? f : dictLink_[static_cast<std::size_t>(f)];
    const std::size_t s = static_cast<std::size_t>(state);
    for (std::uint32_t e = edgeStart_[s]; e < edgeStart_[s + 1]; ++e) {
      const std::int32_t target = edgeTargets_[e];
      // Breadth-first order has already set the links Next needs here. With "ab" and "b", the
      // states are a=1, ab=2, b=3: fail_[2] becomes Next(0, 'b') = 3, so dictLink_[2] is 3 and the
      // text "ab" reports both.
      fail_[static_cast<std::size_t>(target)] = Next(f, edgeBytes_[e]);
      queue.push(target);
    }
  }
}

std::int32_t PatternMatcher::Child(std::int32_t state, unsigned char byte) const {
  if (state == 0) return rootNext_[byte] != 0 ? rootNext_[byte] : kNone;
  const auto s = static_cast<std::size_t>(state);
  const auto begin = edgeBytes_.begin() + edgeStart_[s];
  const auto end = edgeBytes_.begin() + edgeStart_[s + 1];
  const auto edge = std::lower_bound(begin, end, byte);
  if (edge == end || *edge != byte) return kNone;
  return edgeTargets_[static_cast<std::size_t>(edge - edgeBytes_.begin())];
}

std::int32_t PatternMatcher::Next(std::int32_t state, unsigned char byte) const {
  for (;;) {
    if (const std::int32_t child = Child(state, byte); child != kNone) return child;
    // Ends the loop: each failure link leads to a shallower state, down to the root.
    if (state == 0) return 0;
    state = fail_[static_cast<std::size_t>(state)];
  }
}

void PatternMatcher::Find(std::string_view text, std::vector<std::uint32_t>& found) const {
  found.clear();
  // Character starts of the text, read from its start.
  thread_local std::vector<bool> boundary;
  boundary.assign(text.size() + 1, false);
  for (std::size_t pos = 0; pos < text.size(); pos += sjis::CharLength(text, pos)) boundary[pos] = true;

  std::int32_t state = 0;
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    state = Next(state, static_cast<unsigned char>(text[pos]));
    for (std::int32_t s = output_[static_cast<std::size_t>(state)] != kNone ? state : dictLink_[static_cast<std::size_t>(state)];
         s != kNone; s = dictLink_[static_cast<std::size_t>(s)]) {
      const auto id = static_cast<std::uint32_t>(output_[static_cast<std::size_t>(s)]);
      // Drops a match starting inside a character: "A" (41) in the text 83 41 ends at pos 1 and
      // starts at 1 + 1 - 1 = 1, a trail byte.
      if (boundary[pos + 1 - lengths_[id]]) found.push_back(id);
    }
  }
  // Repeated occurrences must be adjacent for unique to remove them.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
}

}  // namespace soranix
