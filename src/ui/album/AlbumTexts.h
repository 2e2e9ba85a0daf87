#pragma once
#include "core/foundation/TextKeys.h"
// The interface-text keys of the album windows. The keys the album windows share with other
// windows live in those windows' tables; only the album's own are in album.json.
#include <QString>

namespace albumtexts {

// Own keys (album.json).
inline const QString kUploadMembers = QStringLiteral("Upload members");
inline const QString kItemsFormat = QStringLiteral("%@ items");
inline const QString kAllItems = QStringLiteral("All items");
inline const QString kDeleteItemConfirm =
    QStringLiteral("Once you delete this item, it cannot be recovered. Do you want to delete this?");
inline const QString kCoverFailed = QStringLiteral("The cover could not be changed.");
inline const QString kDeleteItemsFailed = QStringLiteral("The items could not be deleted.");

// Shared keys.
inline const QString kMembers = QStringLiteral("Members");
inline const QString kCreateAlbum = QStringLiteral("Create Album");
inline const QString kEdit = QStringLiteral("btn_edit");
inline const QString kChoose = QStringLiteral("Choose");
inline const QString kDeleteAlbum = QStringLiteral("Deleted album");
inline const QString kDeleteAlbumConfirm =
    QStringLiteral("Once you delete the album, it cannot be recovered. Do you want to delete this?");
inline const QString kDeleteSelectedConfirm =
    QStringLiteral("This action will delete the selected items? Do you want to continue?");
inline const QString kDownload = QStringLiteral("item_msg_download");
// The action, not the "forwarded" label of a forwarded message.
inline const QString kForward = QStringLiteral("forward_btn");
inline const QString& kDelete = foundation::textkey::kDelete;
inline const QString& kCancel = foundation::textkey::kCancel;
inline const QString kSelectAll = QStringLiteral("btn_select_all");
inline const QString& kSave = foundation::textkey::kSave;
inline const QString kDeletedFormat = QStringLiteral("%@ deleted item from %@ album");
inline const QString kSelf = QStringLiteral("msg_last_message_sender_self");
inline const QString kFileSent = QStringLiteral("msg_file_sent");
inline const QString kSaved = QStringLiteral("Saved Successfully");
// Saving the selection: a name that cannot be used in a folder, and a copy that failed (the
// gallery's and the chats' texts).
inline const QString kUnusableNameFormat = QStringLiteral("\"%@\" cannot be used as a file name.");
inline const QString kSaveFailedFormat = QStringLiteral("msg_save_file_failed");

}  // namespace albumtexts
