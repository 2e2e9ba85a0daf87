#pragma once
// The room's operations a scheduled-message list works with, as the schedule model and the
// message stores give them: the room's list and the task delete of the model, the local hiding
// of a sent message with its delete at the peers, and the local files of a sent row. Database
// work and downloads run off the GUI thread. The model is held weakly: once it is gone the
// operations do nothing.
#include <QPointer>

#include "core/schedule/BVScheduleModel.h"
#include "ui/schedule/ScheduleMessageListViewController.h"

namespace schedulelist {

// The owner also hands the model's error texts to the list (model.setErrorAlert with the list's
// showAlert), so that a failed delete takes the overlay down.
ScheduleMessageListViewController::Services servicesFor(QPointer<BVScheduleModel> model,
                                                        const BVScheduleModel::RoomObject& room);

}  // namespace schedulelist
