/*
 * Runs functions one after another on a single worker thread by queuing them to an object that
 * lives there, and reports their end back through queued calls.
 */
#include "ui/run_thread.h"

#include <QEventLoop>
#include <exception>

namespace soranix::ui {

RunThread::RunThread() : worker_(new QObject) {
  thread_.setObjectName(QStringLiteral("soranix-run"));
  worker_->moveToThread(&thread_);
  // The worker belongs to the other thread, so it is deleted there as that thread finishes.
  QObject::connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
  thread_.start();
}

RunThread::~RunThread() {
  thread_.quit();
  thread_.wait();
}

void RunThread::Start(std::function<void()> work, QObject* context, std::function<void()> done) {
  QMetaObject::invokeMethod(
      worker_,
      [work = std::move(work), context, done = std::move(done)] {
        work();
        // The window waits for this thread before it goes, so the context is still there.
        QMetaObject::invokeMethod(context, done, Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
}

void RunThread::RunAndWait(const std::function<void()>& work) {
  QEventLoop loop;
  std::exception_ptr failure;
  QMetaObject::invokeMethod(
      worker_,
      [&] {
        try {
          work();
        } catch (...) {
          failure = std::current_exception();
        }
        // Queued to the waiting thread, so the quit is handled inside exec() even when the work
        // ends before the loop starts; a direct call then would be lost.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace soranix::ui
