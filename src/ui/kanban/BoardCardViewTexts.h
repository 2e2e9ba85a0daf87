#pragma once
// Interface-text keys, colours and image names of the card window's content.
#include <QString>

#include "core/foundation/TextKeys.h"
#include "ui/foundation/Palette.h"

namespace kanbancardview {

inline const QString kInList = QStringLiteral("In List");
inline const QString kUploadFile = QStringLiteral("Upload File");
inline const QString kExecutor = QStringLiteral("Executor");
inline const QString kDueDate = QStringLiteral("Due Date");
inline const QString kShare = QStringLiteral("btn_share");
inline const QString kCardPattern = QStringLiteral("Card Pattern");
inline const QString kLabel = QStringLiteral("Label");
inline const QString& kCancel = foundation::textkey::kCancel;
inline const QString kCreate = QStringLiteral("btn_create");
inline const QString kWriteComment = QStringLiteral("Write a comment…");
inline const QString& kNoPermission = foundation::textkey::kNoPermission;
inline const QString kArchivedCards = QStringLiteral("Archived Cards");
inline const QString kArchive = QStringLiteral("Archive");
inline const QString kUnarchive = QStringLiteral("Unarchive");
// The window title's word for a card (the chat list's "Card" is bracketed for previews).
inline const QString kCard = QStringLiteral("kanban_card_window_title");
inline const QString kCreateCard = QStringLiteral("Create Card");
inline const QString kComments = QStringLiteral("Comments");
inline const QString kActivity = QStringLiteral("Activity");
inline const QString& kDelete = foundation::textkey::kDelete;
inline const QString& kCopy = foundation::textkey::kCopy;
inline const QString kWordLimit = QStringLiteral("The word limit has been reached");
inline const QString kTooManyFiles = QStringLiteral("You can add a maximum of 10 files or images to a card.");

// The title forms the kanban window's other windows use (label, kanban title, card title).
inline const QString kEditTitleFormatKey = QStringLiteral("kanban_window_card_title_format");
inline const QString kCreateTitleFormatKey = QStringLiteral("kanban_window_title_format");
// Name of a pre-filled picture: the local time and its position among the files.
inline const QString kPreImageNameFormat = QStringLiteral("JPEG_%@_%lu.jpg");
inline const QString kPreImageTimeFormat = QStringLiteral("yyyyMMdd_HHmmss");

inline const QString kAlertMessageKey = QStringLiteral("msg");

inline const QString kInListIcon = QStringLiteral("icon_kanban_inlist");
inline const QString kFileIcon = QStringLiteral("icon_chat_file");
inline const QString kMemberIcon = QStringLiteral("icon_chat_member");
inline const QString kCalendarIcon = QStringLiteral("icon_me_kanban_calendar");
inline const QString kShareIcon = QStringLiteral("ic_kanban_share");
inline const QString kStyleIcon = QStringLiteral("icon_kanban_changebg");
inline const QString kTagIcon = QStringLiteral("icon_chatlist_tag");
inline const QString kArchiveIcon = QStringLiteral("icon_me_kanban_archive_in");
inline const QString kUnarchiveIcon = QStringLiteral("icon_me_kanban_archive_un");
inline const QString kArrowDownIcon = QStringLiteral("icon_sign_arrowdown");
inline const QString kSendIcon = QStringLiteral("chatbar-send");
inline const QString kSendPressedIcon = QStringLiteral("chatbar-send_2");

inline const QString kBackgroundColor = QStringLiteral(DNMR_HEX_WINDOW_BACKGROUND);
inline const QString kLabelColor = QStringLiteral(DNMR_HEX_MAIN_TEXT);
inline const QString kIconTint = QStringLiteral(DNMR_HEX_INK_STRONG);
inline const QString kTopLineColor = QStringLiteral(DNMR_HEX_INK_HOVER);
inline const QString kPlaceholderColor = QStringLiteral(DNMR_HEX_INK_HINT);
inline const QString kListNameColor = QStringLiteral(DNMR_HEX_KANBAN_LIST_NAME);
inline const QString kReplyTopColor = QStringLiteral(DNMR_HEX_SECONDARY_TEXT);

}  // namespace kanbancardview
