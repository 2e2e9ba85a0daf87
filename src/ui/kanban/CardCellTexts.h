#pragma once
// Interface-text keys and image names of the kanban card rows and items.
#include <QString>

namespace kanbancells {

extern const QString kOverdue;
extern const QString kUpdatedCreated;
extern const QString kCreated;

extern const QString kClockIcon;
extern const QString kFileIcon;
extern const QString kChecklistIcon;
extern const QString kCheckboxOn;
extern const QString kCheckboxOff;
extern const QString kMenuIcon;

}  // namespace kanbancells
