#include "platform/EventLoopThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <map>

namespace platform {

namespace {
QMutex lock;
// Never destroyed: callbacks may still reach a thread's object while the process ends.
std::map<QString, EventLoopThread*>* threads = new std::map<QString, EventLoopThread*>();

// When the application object goes, the loops stop first, so no socket work runs while the
// process's statics are torn down.
void stopAll() {
  QMutexLocker locker(&lock);
  for (const auto& [name, thread] : *threads) {
    thread->thread()->quit();
    thread->thread()->wait(3000);
  }
}
}  // namespace

EventLoopThread& EventLoopThread::named(const QString& name) {
  QMutexLocker locker(&lock);
  if (threads->empty()) qAddPostRoutine(stopAll);
  auto& slot = (*threads)[name];
  if (!slot) slot = new EventLoopThread(name);
  return *slot;
}

EventLoopThread::EventLoopThread(const QString& name) {
  thread_ = new QThread();
  thread_->setObjectName(name);
  context_ = new QObject();
  context_->moveToThread(thread_);
  thread_->start();
}

void EventLoopThread::post(std::function<void()> task) {
  QMetaObject::invokeMethod(context_, std::move(task), Qt::QueuedConnection);
}

bool EventLoopThread::isCurrent() const {
  return QThread::currentThread() == thread_;
}

}  // namespace platform
