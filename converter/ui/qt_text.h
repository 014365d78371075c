#pragma once
// Where the converter's texts meet the screen: Shift-JIS bytes and the program's own UTF-8
// texts become QString here and nowhere else.

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace soranix::ui {

// The program's own words (UTF-8).
inline QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Address and file texts (Shift-JIS bytes).
QString FromSjis(std::string_view sjis);

// A text typed on the screen as Shift-JIS; nothing when a character has no code-page-932 form.
std::optional<std::string> ToSjis(const QString& text);

// File paths: the system's own encoding of file names.
QString FromPath(const std::string& path);
std::string ToPath(const QString& path);

}  // namespace soranix::ui
