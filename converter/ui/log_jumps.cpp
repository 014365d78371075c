#include "ui/log_jumps.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextBlockUserData>

namespace soranix::ui {

namespace {

// What a pane line is about. It keeps its text too: a line that is later rewritten in place
// (a progress line) is about nothing any more.
struct AboutLine : QTextBlockUserData {
  AboutLine(long index, QString line) : lineIndex(index), text(std::move(line)) {}
  long lineIndex;
  QString text;
};

long AboutOf(const QTextBlock& block) {
  const auto* about = block.isValid() ? dynamic_cast<const AboutLine*>(block.userData()) : nullptr;
  return about && about->text == block.text() ? about->lineIndex : -1;
}

// Draws the lines that lead somewhere as links, without touching the text's own formats (a
// format in the text would pass on to the lines added after it).
class LinkHighlighter : public QSyntaxHighlighter {
 public:
  using QSyntaxHighlighter::QSyntaxHighlighter;

 protected:
  void highlightBlock(const QString& text) override {
    if (AboutOf(currentBlock()) < 0) return;
    QTextCharFormat link;
    link.setForeground(QColor(0, 70, 200));
    link.setFontUnderline(true);
    setFormat(0, static_cast<int>(text.size()), link);
  }
};

}  // namespace

LogJumps::LogJumps(QPlainTextEdit* pane, std::function<void(long)> jump)
    : QObject(pane), pane_(pane), highlighter_(new LinkHighlighter(pane->document())), jump_(std::move(jump)) {
  // The cursor can walk the lines by keyboard, so that Enter can follow one.
  pane_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  pane_->installEventFilter(this);
  pane_->viewport()->installEventFilter(this);
  pane_->viewport()->setMouseTracking(true);
}

void LogJumps::MarkLastLine(long lineIndex) {
  QTextBlock block = pane_->document()->lastBlock();
  if (!block.isValid() || lineIndex < 0) return;
  block.setUserData(new AboutLine(lineIndex, block.text()));
  highlighter_->rehighlightBlock(block);
}

long LogJumps::LineIndexAt(const QPoint& viewportPoint) const {
  const QTextCursor cursor = pane_->cursorForPosition(viewportPoint);
  // Only on the text itself, not in the empty room right of it.
  const QRect line = pane_->cursorRect(cursor);
  if (viewportPoint.y() < line.top() || viewportPoint.y() > line.bottom()) return -1;
  const QTextBlock block = cursor.block();
  const int width = pane_->fontMetrics().horizontalAdvance(block.text());
  if (viewportPoint.x() > pane_->cursorRect(QTextCursor(block)).left() + width) return -1;
  return AboutOf(block);
}

bool LogJumps::eventFilter(QObject* watched, QEvent* event) {
  if (watched == pane_->viewport()) {
    switch (event->type()) {
      case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        pane_->viewport()->setCursor(LineIndexAt(mouse->position().toPoint()) >= 0 ? Qt::PointingHandCursor : Qt::IBeamCursor);
        break;
      }
      case QEvent::MouseButtonPress:
        pressedAt_ = static_cast<QMouseEvent*>(event)->position().toPoint();
        break;
      case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        // A click, not the end of selecting text.
        if (mouse->button() == Qt::LeftButton && (at - pressedAt_).manhattanLength() < 4) {
          if (const long index = LineIndexAt(at); index >= 0) {
            jump_(index);
            return true;
          }
        }
        break;
      }
      default:
        break;
    }
    return false;
  }
  if (watched == pane_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (const long index = AboutOf(pane_->textCursor().block()); index >= 0) {
        jump_(index);
        return true;
      }
    }
  }
  return false;
}

}  // namespace soranix::ui
