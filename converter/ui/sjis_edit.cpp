/*
 * Splits the original Shift-JIS text into characters paired with their UTF-8 forms, matches these
 * against the edited text from both ends, and encodes only what lies between the two matches. The
 * result joins the original bytes of the matched ends around the newly encoded middle. When the
 * middle cannot be encoded, the result carries the refused text and no bytes.
 */
#include "ui/sjis_edit.h"

#include <vector>

#include "text/sjis.h"

namespace soranix::ui {

namespace {

struct Piece {
  std::string_view bytes;  // one Shift-JIS character
  std::string utf8;        // how it shows on the screen
};

// The pieces hold views into `sjisText`, so its storage must outlive them.
std::vector<Piece> Characters(std::string_view sjisText) {
  std::vector<Piece> pieces;
  for (std::size_t pos = 0; pos < sjisText.size();) {
    const std::size_t length = sjis::CharLength(sjisText, pos);
    const std::string_view bytes = sjisText.substr(pos, length);
    pieces.push_back({bytes, sjis::ToUtf8(bytes)});
    pos += length;
  }
  return pieces;
}

// Judged by the lead byte alone: 0xE3 gives 3. A stray continuation byte counts as one, so the
// scan still moves on.
std::size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The first character of `utf8` that has no code-page-932 form; empty when all have one.
std::string FirstUnencodable(std::string_view utf8) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    // A character cut short at the end of the text is clamped to the bytes that are left.
    const std::size_t length = std::min(Utf8Length(static_cast<unsigned char>(utf8[pos])), utf8.size() - pos);
    const std::string_view character = utf8.substr(pos, length);
    if (!sjis::FromUtf8(character)) return std::string(character);
    pos += length;
  }
  return {};
}

}  // namespace

EditedSjis EncodeEdited(std::string_view original, std::string_view edited) {
  const std::vector<Piece> pieces = Characters(original);
  // Characters kept at the beginning...
  std::size_t head = 0;
  std::size_t headBytes = 0;
  while (head < pieces.size() && edited.substr(headBytes).starts_with(pieces[head].utf8)) {
    headBytes += pieces[head].utf8.size();
    ++head;
  }
  // ...and at the end, never overlapping the beginning on either side.
  std::size_t tail = pieces.size();
  std::size_t tailBytes = 0;
  while (tail > head) {
    const std::string& utf8 = pieces[tail - 1].utf8;
    // The tail may not reuse bytes the head has claimed. With "AA" edited to "A", the head takes
    // the one A (headBytes 1); the tail would need 1 + 0 + 1 > 1 bytes and stops, so one A
    // remains.
    if (headBytes + tailBytes + utf8.size() > edited.size()) break;
    if (edited.substr(edited.size() - tailBytes - utf8.size(), utf8.size()) != utf8) break;
    tailBytes += utf8.size();
    --tail;
  }

  const std::string_view middle = edited.substr(headBytes, edited.size() - headBytes - tailBytes);
  const auto encodedMiddle = sjis::FromUtf8(middle);
  if (!encodedMiddle) {
    EditedSjis refused;
    refused.refused = FirstUnencodable(middle);
    // ok() looks only at `refused`, so a failure without a single culprit reports the whole
    // middle.
    if (refused.refused.empty()) refused.refused = std::string(middle);
    return refused;
  }
  EditedSjis result;
  for (std::size_t i = 0; i < head; ++i) result.bytes += pieces[i].bytes;
  result.bytes += *encodedMiddle;
  for (std::size_t i = tail; i < pieces.size(); ++i) result.bytes += pieces[i].bytes;
  return result;
}

}  // namespace soranix::ui
