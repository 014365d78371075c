#pragma once
// The changes a reviewer makes to the results list, as undo steps: a row set to a new state
// (an edit, a picked alternative, a check), and a row excluded. Undone, the row is as it
// was, with its alternatives, mark and check. The rows are counted in the list, not the
// view; undo goes back step by step, so every step finds the list as it left it.

#include <QUndoCommand>
#include <functional>

#include "results/results_list.h"

namespace soranix::ui {

// `done` runs after each redo and undo with the list row to select, or -1 for none.
using RowStepDone = std::function<void(int row)>;

class RowChangeCommand : public QUndoCommand {
 public:
  RowChangeCommand(ResultsList& results, std::size_t row, ConversionResult after, const QString& text, RowStepDone done);
  void redo() override;
  void undo() override;

 private:
  ResultsList& results_;
  std::size_t row_;
  ConversionResult before_;
  ConversionResult after_;
  RowStepDone done_;
};

class ExcludeCommand : public QUndoCommand {
 public:
  ExcludeCommand(ResultsList& results, std::size_t row, RowStepDone done);
  void redo() override;
  void undo() override;

 private:
  ResultsList& results_;
  std::size_t row_;
  ConversionResult result_;
  RowStepDone done_;
};

}  // namespace soranix::ui
