#pragma once
// Lines of the log pane that are about one line of the source file ("※行 63391 …") lead to
// that line's results: a click on such a line, or Enter with the cursor in it, asks for the
// jump. They are drawn as links. The lines are marked as they are added, with the line they
// are about; nothing reads the number back out of the text.

#include <QObject>
#include <QPoint>
#include <functional>

class QPlainTextEdit;
class QSyntaxHighlighter;

namespace soranix::ui {

class LogJumps : public QObject {
  Q_OBJECT

 public:
  // `jump` gets the line index (from 0) of the line clicked or activated.
  LogJumps(QPlainTextEdit* pane, std::function<void(long lineIndex)> jump);

  // The last line of the pane is about `lineIndex`.
  void MarkLastLine(long lineIndex);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  long LineIndexAt(const QPoint& viewportPoint) const;

  QPlainTextEdit* pane_;
  QSyntaxHighlighter* highlighter_;
  std::function<void(long)> jump_;
  QPoint pressedAt_;
};

}  // namespace soranix::ui
