#pragma once
// What the broadcast text and media ladders share: the file-transfer steps registered from above,
// a row's kind and status, and the failure report.
#include <functional>
#include <memory>
#include <optional>

#include "core/engine/DNMRIMWebServicer.h"
#include "core/foundation/Log.h"
#include "core/groups/BroadcastChat.h"
#include "platform/DispatchQueue.h"

namespace engine::broadcast {

using BroadcastChatPtr = DNMRIMWebServicer::BroadcastChatPtr;

// The file-transfer steps as registered (empty ones until then).
DNMRIMWebServicer::BroadcastTransfer transfer();

inline int statusOf(const BroadcastChatPtr& row) {
  return row->sendStatus.value_or(0);
}
inline int kindOf(const BroadcastChatPtr& row) {
  return row->messageType.value_or(GroupChat::kTypeText);
}

inline void fail(const DNMRIMWebServicer::BroadcastCompletion& completion, const BroadcastChatPtr& row, qint64 code) {
  DLogInfo("broadcast step fail %@ code %ld", row->upload_key(), code);
  if (completion) completion(false, row, code);
}

// Sends the row's payload to every member of the tag and reports the service's answer.
void publishRow(const std::shared_ptr<DNMRIMWebServicer>& servicer, const BroadcastChatPtr& row,
                const DNMRIMWebServicer::TagPtr& tag, DNMRIMWebServicer::BroadcastCompletion completion);

// Runs the next ladder step off the upload's completion queue.
inline void onBackground(std::function<void()> task) {
  platform::DispatchQueue::global()->async(std::move(task));
}

}  // namespace engine::broadcast
