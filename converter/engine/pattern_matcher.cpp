#include "engine/pattern_matcher.h"

#include <algorithm>
#include <queue>

#include "text/sjis.h"

namespace soranix {

namespace {

// The states of the trie of `patterns`: one a distinct prefix. Counted first, so that the
// transition table is allocated once at its size and never copied while it grows.
std::size_t TrieStates(std::vector<std::string> patterns) {
  std::sort(patterns.begin(), patterns.end());
  std::size_t states = 1;
  const std::string* previous = nullptr;
  for (const std::string& pattern : patterns) {
    std::size_t common = 0;
    if (previous != nullptr) {
      while (common < pattern.size() && common < previous->size() && pattern[common] == (*previous)[common]) ++common;
    }
    states += pattern.size() - common;
    previous = &pattern;
  }
  return states;
}

}  // namespace

PatternMatcher::PatternMatcher(const std::vector<std::string>& patterns) {
  const std::size_t states = TrieStates(patterns);
  next_.reserve(states * 256);
  output_.reserve(states);
  next_.assign(256, kNone);
  output_.push_back(kNone);
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    lengths_.push_back(patterns[i].size());
    if (patterns[i].empty()) continue;
    std::int32_t state = 0;
    for (const unsigned char byte : patterns[i]) {
      std::int32_t& target = next_[static_cast<std::size_t>(state) * 256 + byte];
      if (target == kNone) {
        target = static_cast<std::int32_t>(output_.size());
        output_.push_back(kNone);
        next_.resize(next_.size() + 256, kNone);
      }
      state = next_[static_cast<std::size_t>(state) * 256 + byte];
    }
    if (output_[static_cast<std::size_t>(state)] == kNone) output_[static_cast<std::size_t>(state)] = static_cast<std::int32_t>(i);
  }

  // Breadth first: failure links, then the complete transition table and the dictionary links.
  std::vector<std::int32_t> fail(output_.size(), 0);
  dictLink_.assign(output_.size(), kNone);
  std::queue<std::int32_t> queue;
  for (std::size_t byte = 0; byte < 256; ++byte) {
    std::int32_t& target = next_[byte];
    if (target == kNone) {
      target = 0;
    } else {
      fail[static_cast<std::size_t>(target)] = 0;
      queue.push(target);
    }
  }
  while (!queue.empty()) {
    const std::int32_t state = queue.front();
    queue.pop();
    const std::int32_t f = fail[static_cast<std::size_t>(state)];
    dictLink_[static_cast<std::size_t>(state)] =
        output_[static_cast<std::size_t>(f)] != kNone ? f : dictLink_[static_cast<std::size_t>(f)];
    for (std::size_t byte = 0; byte < 256; ++byte) {
      std::int32_t& target = next_[static_cast<std::size_t>(state) * 256 + byte];
      const std::int32_t viaFail = next_[static_cast<std::size_t>(f) * 256 + byte];
      if (target == kNone) {
        target = viaFail;
      } else {
        fail[static_cast<std::size_t>(target)] = viaFail;
        queue.push(target);
      }
    }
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
    state = next_[static_cast<std::size_t>(state) * 256 + static_cast<unsigned char>(text[pos])];
    for (std::int32_t s = output_[static_cast<std::size_t>(state)] != kNone ? state : dictLink_[static_cast<std::size_t>(state)];
         s != kNone; s = dictLink_[static_cast<std::size_t>(s)]) {
      const auto id = static_cast<std::uint32_t>(output_[static_cast<std::size_t>(s)]);
      if (boundary[pos + 1 - lengths_[id]]) found.push_back(id);
    }
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
}

}  // namespace soranix
