#pragma once
#include "core/foundation/TextKeys.h"
// Interface-text keys and notification keys of the card window controller.
#include <QString>

namespace cardwindowtexts {

// Sub-window titles.
inline const QString kDueDateTitleKey = QStringLiteral("Select date and time");
inline const QString kExecutorTitleKey = QStringLiteral("Choose Executor ");
inline const QString kShareTitleKey = QStringLiteral("btn_share");
inline const QString kLabelTitleKey = QStringLiteral("Label");
inline const QString kCardPatternTitleKey = QStringLiteral("Card Pattern");
inline const QString& kAddButtonKey = foundation::textkey::kAdd;

// Confirmations and alerts.
inline const QString kCardDeletedKey = QStringLiteral("The card has been deleted");
inline const QString kArchiveConfirmKey = QStringLiteral("Are you sure you want to archive this card?");
inline const QString kArchiveNoteKey = QStringLiteral("Archived cards will be automatically deleted after 45 days.");
inline const QString kCalendarMessageKey =
    QStringLiteral("After adding it to the calendar, you can receive system notifications before the due date");
inline const QString kCalendarTitleKey = QStringLiteral("Add to calendar?");
inline const QString kCalendarAddKey = QStringLiteral("Add");
inline const QString kCalendarNoKey = QStringLiteral("No, thanks");
// A feature window that is not built: "%@" with the feature's name.
inline const QString kNotAvailableKey = QStringLiteral("feature_window_not_available");

// Field-save failures.
inline const QString& kNoNetworkKey = foundation::textkey::kNoNetwork;
inline const QString& kTimeoutKey = foundation::textkey::kTimeout;
inline const QString& kUnknownErrorKey = foundation::textkey::kUnknownError;

// Not localized.
inline const QString kNoTitleEventTitle = QStringLiteral("No Title");
inline const QString kCalendarSuccess = QStringLiteral("success");
inline const QString kCalendarFailed = QStringLiteral("msg_calendar_not_taken");

// Keys of the refresh notifications and the main window's alert.
inline const QString kKanbanIdKey = QStringLiteral("D_SHOW_KANBAN_KANBAN_ID");
inline const QString kCardIdKey = QStringLiteral("D_SHOW_KANBAN_CARD_ID");
inline const QString kBoardIdKey = QStringLiteral("D_SHOW_KANBAN_BOARD_ID");
inline const QString kAlertMessageKey = QStringLiteral("msg");

}  // namespace cardwindowtexts
