#include "ui/shortcuts.h"

#include <QAction>
#include <QTableView>

#include "ui/main_form.h"

namespace soranix::ui {

void AssignShortcuts(TMainForm& form) {
  form.loadAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  form.saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  form.saveAsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  form.helpAction->setShortcut(QKeySequence(Qt::Key_F1));
  form.exitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  form.editAction->setShortcut(QKeySequence(Qt::Key_F2));
  form.convertAction->setShortcut(QKeySequence(Qt::Key_F5));
  // Esc reaches the window only where no dialog or open menu takes it first.
  form.abortAction->setShortcut(QKeySequence(Qt::Key_Escape));
  // Excluding cannot be undone: Delete works in the list alone, never from the log pane.
  form.excludeAction->setShortcut(QKeySequence(Qt::Key_Delete));
  form.excludeAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  form.resultsView->addAction(form.excludeAction);

  // Enter edits only where it means "this row": in the list, not anywhere in the window.
  auto* enter = new QAction(form.resultsView);
  enter->setObjectName(QStringLiteral("EditByEnter"));
  enter->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
  enter->setShortcutContext(Qt::WidgetShortcut);
  form.resultsView->addAction(enter);
  QObject::connect(enter, &QAction::triggered, form.editAction, [edit = form.editAction] {
    if (edit->isEnabled()) edit->trigger();
  });
}

}  // namespace soranix::ui
