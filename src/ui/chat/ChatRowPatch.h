#pragma once
// A changed file record on the row a chat view already shows, alike for every kind of
// conversation. GUI thread.
#include <memory>

#include "ui/cells/IMMessageUIModel.h"

class MessageProtocol;

namespace chatrows {

// The row takes the record, its stored file, the suggested save-as name and the expiry mask.
// Payload names are bare names inside the account's media folder, never paths.
void patchFileRow(IMMessageUIModel& row, const std::shared_ptr<MessageProtocol>& record);

}  // namespace chatrows
