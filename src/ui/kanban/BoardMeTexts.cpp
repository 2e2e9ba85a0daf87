// The texts of BoardMeTexts.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "ui/kanban/BoardMeTexts.h"

namespace boardme {

[[gnu::init_priority(101)]] const QString kNoKanbanKey = QStringLiteral("No Kanban");
[[gnu::init_priority(101)]] const QString kNoKanbanDetailKey =
    QStringLiteral("All your Kanbans will be displayed here");

}  // namespace boardme
