#pragma once
// A serial queue of operations that can be cancelled: operations run one at a time in the order
// added; cancelAllOperations() drops every one that has not started (a running one finishes).
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

#include "platform/DispatchQueue.h"

class ExportOperationQueue {
 public:
  explicit ExportOperationQueue(const QString& name);

  const QString& name() const { return queue_->label(); }
  void addOperation(std::function<void()> operation);
  // Any thread.
  void cancelAllOperations();

 private:
  platform::DispatchQueue::Ptr queue_;
  // Operations carry the generation they were added in; a cancel moves to the next one.
  std::shared_ptr<std::atomic<quint64>> generation_ = std::make_shared<std::atomic<quint64>>(0);
};
