#pragma once
#include "core/foundation/TextKeys.h"
// The interface-text keys of the album windows. The keys the album windows share with other
// windows live in those windows' tables; only the album's own are in album.json.
#include <QString>

namespace albumtexts {

// Own keys (album.json).
extern const QString kUploadMembers;
extern const QString kItemsFormat;
extern const QString kAllItems;
extern const QString kDeleteItemConfirm;
extern const QString kCoverFailed;
extern const QString kDeleteItemsFailed;

// Shared keys.
extern const QString kMembers;
extern const QString kCreateAlbum;
extern const QString kEdit;
extern const QString kChoose;
extern const QString kDeleteAlbum;
extern const QString kDeleteAlbumConfirm;
extern const QString kDeleteSelectedConfirm;
extern const QString kDownload;
// The action, not the "forwarded" label of a forwarded message.
extern const QString kForward;
inline const QString& kDelete = foundation::textkey::kDelete;
inline const QString& kCancel = foundation::textkey::kCancel;
extern const QString kSelectAll;
inline const QString& kSave = foundation::textkey::kSave;
extern const QString kDeletedFormat;
extern const QString kSelf;
extern const QString kFileSent;
extern const QString kSaved;
// Saving the selection: a name that cannot be used in a folder, and a copy that failed (the
// gallery's and the chats' texts).
extern const QString kUnusableNameFormat;
extern const QString kSaveFailedFormat;

}  // namespace albumtexts
