#pragma once
// Counts the pool reads and write-queue blocks asked from the GUI thread while it lives: work the
// GUI thread would wait for.
#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <memory>

#include "core/database/DatabaseCallers.h"

namespace testsupport {

class GuiThreadDatabaseCalls {
 public:
  GuiThreadDatabaseCalls() {
    database::callers::setObserverForTesting([count = count_] {
      if (QThread::currentThread() == qApp->thread()) ++*count;
    });
  }
  ~GuiThreadDatabaseCalls() { database::callers::setObserverForTesting({}); }
  GuiThreadDatabaseCalls(const GuiThreadDatabaseCalls&) = delete;
  GuiThreadDatabaseCalls& operator=(const GuiThreadDatabaseCalls&) = delete;
  int count() const { return count_->load(); }

 private:
  std::shared_ptr<std::atomic<int>> count_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace testsupport
