#pragma once
// Interface-text keys and image names of the kanban card rows and items.
#include <QString>

namespace kanbancells {

inline const QString kOverdue = QStringLiteral("Overdue");
inline const QString kUpdatedCreated = QStringLiteral("%@ updated; %@ created");
inline const QString kCreated = QStringLiteral("%@ created");

inline const QString kClockIcon = QStringLiteral("icon_sign_expire");
inline const QString kFileIcon = QStringLiteral("icon_chat_file");
inline const QString kChecklistIcon = QStringLiteral("icon_kanban_kanbancheck");
inline const QString kCheckboxOn = QStringLiteral("button_control_checkbox_on");
inline const QString kCheckboxOff = QStringLiteral("button_control_checkbox_off");
inline const QString kMenuIcon = QStringLiteral("ic_menu");

}  // namespace kanbancells
