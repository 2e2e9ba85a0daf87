#include "platform/EventLoopThread.h"

#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <map>

namespace platform {

EventLoopThread& EventLoopThread::named(const QString& name) {
  static QMutex lock;
  // Never destroyed: a thread still running at exit must not be torn down under its callbacks.
  static auto* threads = new std::map<QString, EventLoopThread*>();
  QMutexLocker locker(&lock);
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
