#pragma once
// The questions, messages and file names that writing back and the report ask of the user.
// The window shows real dialogs; the batch converter and the tests answer on their own.
// Texts are UTF-8.

#include <optional>
#include <string>
#include <string_view>

namespace soranix {

class UserDialogs {
 public:
  virtual ~UserDialogs() = default;
  virtual bool Confirm(std::string_view question) = 0;  // Yes and No; true for Yes
  virtual void Information(std::string_view message) = 0;
  virtual void Error(std::string_view message) = 0;
  // The save dialog, starting in `folder` with `suggestedName` filled in; nothing on Cancel.
  virtual std::optional<std::string> SaveFileName(const std::string& folder, const std::string& suggestedName) = 0;
};

}  // namespace soranix
