#pragma once
// Interface-text keys, colours and image names of the card window's content.
#include <QString>

#include "core/foundation/TextKeys.h"
#include "ui/foundation/Palette.h"

namespace kanbancardview {

extern const QString kInList;
extern const QString kUploadFile;
extern const QString kExecutor;
extern const QString kDueDate;
extern const QString kShare;
extern const QString kCardPattern;
extern const QString kLabel;
inline const QString& kCancel = foundation::textkey::kCancel;
extern const QString kCreate;
extern const QString kWriteComment;
inline const QString& kNoPermission = foundation::textkey::kNoPermission;
extern const QString kArchivedCards;
extern const QString kArchive;
extern const QString kUnarchive;
// The window title's word for a card (the chat list's "Card" is bracketed for previews).
extern const QString kCard;
extern const QString kCreateCard;
extern const QString kComments;
extern const QString kActivity;
inline const QString& kDelete = foundation::textkey::kDelete;
inline const QString& kCopy = foundation::textkey::kCopy;
extern const QString kWordLimit;
extern const QString kTooManyFiles;

// The title forms the kanban window's other windows use (label, kanban title, card title).
extern const QString kEditTitleFormatKey;
extern const QString kCreateTitleFormatKey;
// Name of a pre-filled picture: the local time and its position among the files.
extern const QString kPreImageNameFormat;
extern const QString kPreImageTimeFormat;

extern const QString kAlertMessageKey;

extern const QString kInListIcon;
extern const QString kFileIcon;
extern const QString kMemberIcon;
extern const QString kCalendarIcon;
extern const QString kShareIcon;
extern const QString kStyleIcon;
extern const QString kTagIcon;
extern const QString kArchiveIcon;
extern const QString kUnarchiveIcon;
extern const QString kArrowDownIcon;
extern const QString kSendIcon;
extern const QString kSendPressedIcon;

extern const QString kBackgroundColor;
extern const QString kLabelColor;
extern const QString kIconTint;
extern const QString kTopLineColor;
extern const QString kPlaceholderColor;
extern const QString kListNameColor;
extern const QString kReplyTopColor;

}  // namespace kanbancardview
