#pragma once
// What a click on one of the links under a file row does. A failed own file offers resending
// (the first link) and deleting (the second); a sent own file opens with the second link, a
// received one with the first. A broadcast list holds only the user's own messages.
#include <QtGlobal>

#include "core/conversation/ConversationKind.h"

namespace conversation {

enum class FileLabelStep { None, Resend, Delete, Open };

// `ownSender`: the row's sender is the user; `failed`: the file expired or its send failed.
constexpr FileLabelStep fileLabelStep(Kind kind, bool ownSender, bool failed, qint64 index) {
  const bool own = ownSender || kind == Kind::Broadcast;
  if (!own) return index == 0 ? FileLabelStep::Open : FileLabelStep::None;
  if (failed) return index == 0 ? FileLabelStep::Resend : FileLabelStep::Delete;
  return index == 1 ? FileLabelStep::Open : FileLabelStep::None;
}

}  // namespace conversation
