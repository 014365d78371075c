// What the work database reports while it loads, searches and empties the table: events in
// order, with no words, and a stop only where the one it reports to says so.

#include <gtest/gtest.h>

#include <deque>

#include "db_fixture.h"

namespace soranix::db::test {
namespace {

// Writes every event down; answers StopRequested from a queue (No once it is empty).
class EventRecorder : public WorkProgress {
 public:
  void LoadStarted() override { events.push_back("load started"); }
  void RowsRead(long count) override { events.push_back("read " + std::to_string(count)); }
  // A load in which some row had an address gives plain "complete" or "aborted"; otherwise ", no
  // address" is appended.
  void RowsLoaded(LoadEnd how, bool anyAddress) override {
    events.push_back(std::string(how == LoadEnd::Complete ? "complete" : "aborted") + (anyAddress ? "" : ", no address"));
  }
  void LoadFinished() override { events.push_back("load finished"); }
  // Each call uses up one answer. With stops = {false, true} the calls record "go on", "stop" and
  // from then on "go on".
  bool StopRequested() override {
    const bool stop = !stops.empty() && stops.front();
    if (!stops.empty()) stops.pop_front();
    events.push_back(stop ? "stop" : "go on");
    return stop;
  }
  void ClearStarted() override { events.push_back("clear started"); }
  void ClearCommitted() override { events.push_back("clear committed"); }
  void ClearEnded() override { events.push_back("clear ended"); }

  std::vector<std::string> events;
  std::deque<bool> stops;
};

using Events = std::vector<std::string>;

class WorkProgressTest : public ::testing::Test {
 protected:
  // The database is built from temp_ and progress_, so both must stay declared before it. The four
  // positions are the name column followed by the three address parts.
  WorkProgressTest() : database_(temp_.File(), EngineMode::Server, progress_) {
    database_.Login() = ConfiguredLogin();
    settings_.ColumnPositions = {0, 1, 2, 3};
  }

  // This also connects, so a test that loads again on the same connection calls LoadCustomerRows
  // itself.
  void Load(const std::string& bytes) {
    settings_.SourceFileName = temp_.WriteSource("source.csv", bytes);
    database_.Connect();
    database_.LoadCustomerRows(settings_);
  }

  TempDatabase temp_;
  EventRecorder progress_;
  WorkDatabase database_;
  ImportSettings settings_;
};

TEST_F(WorkProgressTest, LoadCountsTheLinesAndAsksAfterEach) {
  Load("n0,c0\nn1,c1\nn2,c2\n");
  // Three lines give two counts: a count and its question come only while another line follows,
  // and the last line leads to "complete" instead.
  EXPECT_EQ(progress_.events, (Events{"load started", "read 1", "go on", "read 2", "go on", "complete", "load finished"}));
  EXPECT_TRUE(database_.LoadedSource().has_value());

  progress_.events.clear();
  settings_.ColumnPositions = {0, -1, -1, -1};  // no address column
  database_.LoadCustomerRows(settings_);
  // "load finished" is the last event, so the result of the load is the one before it.
  EXPECT_EQ(progress_.events.at(progress_.events.size() - 2), "complete, no address");
  database_.Disconnect();
}

TEST_F(WorkProgressTest, AStopEndsTheLoadAndKeepsTheRowsReadBeforeIt) {
  // The stop comes at the second question, after two of the four lines were stored, and those two
  // rows stay in the table.
  progress_.stops = {false, true};
  Load("n0,c0\nn1,c1\nn2,c2\nn3,c3\n");
  EXPECT_EQ(progress_.events, (Events{"load started", "read 1", "go on", "read 2", "stop", "aborted", "load finished"}));
  EXPECT_FALSE(database_.LoadedSource().has_value());  // an aborted load is no source to write back to
  EXPECT_FALSE(database_.TransactionActive());
  database_.Disconnect();
  EXPECT_EQ(ReadTable(temp_.File()).size(), 2u);
}

TEST_F(WorkProgressTest, AFailedLoadStillFinishes) {
  EXPECT_THROW(Load("n0,c0\nn1," + std::string(5000, 'x') + "\n"), std::runtime_error);
  // The second line is too long and throws. The load then ends with neither "complete" nor
  // "aborted", but "load finished" still arrives, so a listener can rely on it to reset its state.
  EXPECT_EQ(progress_.events, (Events{"load started", "read 1", "go on", "load finished"}));
  database_.Disconnect();
}

TEST_F(WorkProgressTest, ASearchAsksOnceARowAndAStopKeepsTheRowsSoFar) {
  Load("n0,c,t,a\nn1,c,t,a\nn2,c,t,a\nn3,c,t,a\n");
  progress_.events.clear();
  progress_.stops = {false, true};
  // All four rows match. The row at which the stop is answered still counts, which gives two.
  EXPECT_EQ(database_.FindCandidates("c", "a").size(), 2u);
  EXPECT_EQ(progress_.events, (Events{"go on", "stop"}));
  EXPECT_FALSE(database_.TransactionActive());
  database_.Disconnect();
}

TEST_F(WorkProgressTest, ClearReportsItsSteps) {
  Load("n0,c0\n");
  database_.Disconnect();
  progress_.events.clear();
  // Called after Disconnect, so the clear opens its own connection.
  database_.ClearCustomerRows();
  EXPECT_EQ(progress_.events, (Events{"clear started", "clear committed", "clear ended"}));
  EXPECT_TRUE(ReadTable(temp_.File()).empty());
}

}  // namespace
}  // namespace soranix::db::test
