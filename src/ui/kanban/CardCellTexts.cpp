// The texts of CardCellTexts.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "ui/kanban/CardCellTexts.h"

namespace kanbancells {

// Initialization order across source files is otherwise unspecified. 101 is the earliest priority
// open to programs, so these strings are built before globals that have no priority and may read
// them.
[[gnu::init_priority(101)]] const QString kOverdue = QStringLiteral("Overdue");
// QString::arg does not fill %@, so the marks have to be replaced by other means.
[[gnu::init_priority(101)]] const QString kUpdatedCreated = QStringLiteral("%@ updated; %@ created");
[[gnu::init_priority(101)]] const QString kCreated = QStringLiteral("%@ created");
[[gnu::init_priority(101)]] const QString kClockIcon = QStringLiteral("icon_sign_expire");
[[gnu::init_priority(101)]] const QString kFileIcon = QStringLiteral("icon_chat_file");
[[gnu::init_priority(101)]] const QString kChecklistIcon = QStringLiteral("icon_kanban_kanbancheck");
[[gnu::init_priority(101)]] const QString kCheckboxOn = QStringLiteral("button_control_checkbox_on");
[[gnu::init_priority(101)]] const QString kCheckboxOff = QStringLiteral("button_control_checkbox_off");
[[gnu::init_priority(101)]] const QString kMenuIcon = QStringLiteral("ic_menu");

}  // namespace kanbancells
