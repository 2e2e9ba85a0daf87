#pragma once
// What the add and the delete halves of SafeBoxViewModel share: the queue their file and database
// work runs on, and delivery of completions to the main queue while the model lives.
#include <QPointer>
#include <functional>

#include "core/safebox/SafeBoxViewModel.h"
#include "platform/DispatchQueue.h"

namespace safeboxviewmodel {

// One serial queue for every model: items are made and deleted in the order asked.
platform::DispatchQueue::Ptr workQueue();

// Runs the call on the main queue unless the model is gone by then.
template <typename Call>
void onMain(const QPointer<SafeBoxViewModel>& model, Call call) {
  platform::DispatchQueue::main()->async([model, call = std::move(call)]() mutable {
    if (model) call();
  });
}

}  // namespace safeboxviewmodel
