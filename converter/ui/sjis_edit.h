#pragma once
// Turning an edited screen text back into Shift-JIS without disturbing what the user left
// alone. Several code-page-932 codes share one character (NEC and IBM extensions), so
// encoding a decoded text again can change bytes; the characters the edit did not touch keep
// the bytes they came from, and only the typed middle is encoded.

#include <string>
#include <string_view>

namespace soranix::ui {

struct EditedSjis {
  std::string bytes;    // the new text in Shift-JIS, when ok
  std::string refused;  // the first typed character that code page 932 cannot hold (UTF-8)
  bool ok() const { return refused.empty(); }
};

// `original` is the Shift-JIS text the edit started from, `edited` the text now on the
// screen (UTF-8). The common beginning and end keep their original bytes.
EditedSjis EncodeEdited(std::string_view original, std::string_view edited);

}  // namespace soranix::ui
