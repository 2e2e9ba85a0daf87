/*
 * Drops waiting operations by comparing counters: each remembers the generation it was added in
 * and runs only if no cancel has raised it since.
 */
#include "core/export/ExportOperationQueue.h"

ExportOperationQueue::ExportOperationQueue(const QString& name) : queue_(platform::DispatchQueue::create(name)) {}

void ExportOperationQueue::addOperation(std::function<void()> operation) {
  const quint64 added = generation_->load();
  // Shared ownership of the counter lets a waiting operation read it even after this object is
  // gone.
  queue_->async([generation = generation_, added, operation = std::move(operation)] {
    if (generation->load() != added) return;
    operation();
  });
}

void ExportOperationQueue::cancelAllOperations() {
  generation_->fetch_add(1);
}
