// The texts of BoardCardViewControllerTexts.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "ui/kanban/BoardCardViewControllerTexts.h"

namespace cardwindowtexts {

// Priority 101 is the earliest that GCC leaves to programs, so these strings are built before
// statics of default priority in other source files of the same binary. Without it, a static
// initializer elsewhere could read a string that is not yet constructed. A new constant here needs
// the attribute too.
[[gnu::init_priority(101)]] const QString kDueDateTitleKey = QStringLiteral("Select date and time");
// The trailing space belongs to the key that is handed to the localization lookup, so trimming it
// changes the key.
[[gnu::init_priority(101)]] const QString kExecutorTitleKey = QStringLiteral("Choose Executor ");
// Used twice for the share window: as its title and as the label of its confirm button.
[[gnu::init_priority(101)]] const QString kShareTitleKey = QStringLiteral("btn_share");
[[gnu::init_priority(101)]] const QString kLabelTitleKey = QStringLiteral("Label");
// Both the title of the cover window and the feature name put into the kNotAvailableKey message
// when there is no picker.
[[gnu::init_priority(101)]] const QString kCardPatternTitleKey = QStringLiteral("Card Pattern");
[[gnu::init_priority(101)]] const QString kCardDeletedKey = QStringLiteral("The card has been deleted");
[[gnu::init_priority(101)]] const QString kArchiveConfirmKey =
    QStringLiteral("Are you sure you want to archive this card?");
[[gnu::init_priority(101)]] const QString kArchiveNoteKey =
    QStringLiteral("Archived cards will be automatically deleted after 45 days.");
[[gnu::init_priority(101)]] const QString kCalendarMessageKey =
    QStringLiteral("After adding it to the calendar, you can receive system notifications before the due date");
[[gnu::init_priority(101)]] const QString kCalendarTitleKey = QStringLiteral("Add to calendar?");
[[gnu::init_priority(101)]] const QString kCalendarAddKey = QStringLiteral("Add");
[[gnu::init_priority(101)]] const QString kCalendarNoKey = QStringLiteral("No, thanks");
[[gnu::init_priority(101)]] const QString kNotAvailableKey = QStringLiteral("feature_window_not_available");
[[gnu::init_priority(101)]] const QString kNoTitleEventTitle = QStringLiteral("No Title");
[[gnu::init_priority(101)]] const QString kCalendarSuccess = QStringLiteral("success");
[[gnu::init_priority(101)]] const QString kCalendarFailed = QStringLiteral("msg_calendar_not_taken");
[[gnu::init_priority(101)]] const QString kKanbanIdKey = QStringLiteral("D_SHOW_KANBAN_KANBAN_ID");
[[gnu::init_priority(101)]] const QString kCardIdKey = QStringLiteral("D_SHOW_KANBAN_CARD_ID");
[[gnu::init_priority(101)]] const QString kBoardIdKey = QStringLiteral("D_SHOW_KANBAN_BOARD_ID");
[[gnu::init_priority(101)]] const QString kAlertMessageKey = QStringLiteral("msg");

}  // namespace cardwindowtexts
