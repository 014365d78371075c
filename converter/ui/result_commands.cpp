/*
 * Undo steps for one row of the results list, each reporting through done_ after it has changed
 * the list. QUndoStack calls redo when a command is pushed, so constructing one changes nothing
 * yet.
 */
#include "ui/result_commands.h"

namespace soranix::ui {

RowChangeCommand::RowChangeCommand(ResultsList& results, std::size_t row, ConversionResult after, const QString& text,
                                   RowStepDone done)
    : QUndoCommand(text),
      results_(results),
      row_(row),
      before_(results.At(row)),
      after_(std::move(after)),
      done_(std::move(done)) {}

void RowChangeCommand::redo() {
  results_.Replace(row_, after_);
  done_(static_cast<int>(row_));
}

void RowChangeCommand::undo() {
  results_.Replace(row_, before_);
  done_(static_cast<int>(row_));
}

ExcludeCommand::ExcludeCommand(ResultsList& results, std::size_t row, RowStepDone done)
    : QUndoCommand(QStringLiteral("除外")), results_(results), row_(row), result_(results.At(row)), done_(std::move(done)) {}

void ExcludeCommand::redo() {
  results_.Exclude(row_);
  // The row is gone, so -1 stands for no row to select.
  done_(-1);
}

void ExcludeCommand::undo() {
  // The index still fits because the stack undoes later steps first.
  results_.Insert(row_, result_);
  done_(static_cast<int>(row_));
}

}  // namespace soranix::ui
