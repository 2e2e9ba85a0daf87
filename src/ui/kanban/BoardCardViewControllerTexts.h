#pragma once
#include "core/foundation/TextKeys.h"
// Interface-text keys and notification keys of the card window controller.
#include <QString>

namespace cardwindowtexts {

// Sub-window titles.
extern const QString kDueDateTitleKey;
extern const QString kExecutorTitleKey;
extern const QString kShareTitleKey;
extern const QString kLabelTitleKey;
extern const QString kCardPatternTitleKey;
inline const QString& kAddButtonKey = foundation::textkey::kAdd;

// Confirmations and alerts.
extern const QString kCardDeletedKey;
extern const QString kArchiveConfirmKey;
extern const QString kArchiveNoteKey;
extern const QString kCalendarMessageKey;
extern const QString kCalendarTitleKey;
extern const QString kCalendarAddKey;
extern const QString kCalendarNoKey;
// A feature window that is not built: "%@" with the feature's name.
extern const QString kNotAvailableKey;

// Field-save failures.
inline const QString& kNoNetworkKey = foundation::textkey::kNoNetwork;
inline const QString& kTimeoutKey = foundation::textkey::kTimeout;
inline const QString& kUnknownErrorKey = foundation::textkey::kUnknownError;

// Not localized.
extern const QString kNoTitleEventTitle;
extern const QString kCalendarSuccess;
extern const QString kCalendarFailed;

// Keys of the refresh notifications and the main window's alert.
extern const QString kKanbanIdKey;
extern const QString kCardIdKey;
extern const QString kBoardIdKey;
extern const QString kAlertMessageKey;

}  // namespace cardwindowtexts
