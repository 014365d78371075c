// Status and Result: a failure is never taken for a value, whatever the two hold.
#include "text/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace soranix;

namespace {

Result<std::string> Read(bool fails, std::string text) {
  if (fails) return Failure{std::move(text)};
  return text;
}

}  // namespace

// A value that looks like a message (or like no message), and a failure whose message is
// empty: each stays what it was made as.
TEST(Result, AStringValueAndAStringMessageStayApart) {
  struct Case {
    bool fails;
    std::string text;
  };
  for (const Case& c : {Case{false, ""}, Case{false, "Cannot open file"}, Case{true, "Cannot open file"}, Case{true, ""}}) {
    const Result<std::string> read = Read(c.fails, c.text);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read.ok(), !c.fails);
    EXPECT_EQ(static_cast<bool>(read), !c.fails);
    EXPECT_EQ(read.error(), c.fails ? c.text : "");
    if (!c.fails) {
      EXPECT_EQ(*read, c.text);
    }
    const Status status = read.status();
    EXPECT_EQ(status.ok(), !c.fails);
    EXPECT_EQ(status.error(), read.error());
  }
}

TEST(Result, StatusIsDoneUntilAFailureIsGiven) {
  const Status done;
  EXPECT_TRUE(done.ok());
  EXPECT_EQ(done.error(), "");
  const Status failed = Failure{"line 3: a record needs six fields"};
  EXPECT_FALSE(failed);
  EXPECT_EQ(failed.error(), "line 3: a record needs six fields");
}

// The value can be taken out without a copy, for types that cannot be copied too.
TEST(Result, TheValueMovesOut) {
  Result<std::unique_ptr<int>> made = std::make_unique<int>(7);
  ASSERT_TRUE(made.ok());
  const std::unique_ptr<int> taken = std::move(made).value();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(*taken, 7);
}
