// The texts of AlbumTexts.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "ui/album/AlbumTexts.h"

namespace albumtexts {

// Priority 101 is the earliest open to ordinary code, so these strings are constructed before
// namespace-scope objects of default priority in the same program. Without it, such an object in
// another source file could read a QString here before its constructor has run. A key added to
// this table needs the same attribute.
[[gnu::init_priority(101)]] const QString kUploadMembers = QStringLiteral("Upload members");
// The %@ takes the number of files. The album header passes that number twice: to localizedPlural
// to pick the wording, then to shownFormat as the text put in place of %@.
[[gnu::init_priority(101)]] const QString kItemsFormat = QStringLiteral("%@ items");
[[gnu::init_priority(101)]] const QString kAllItems = QStringLiteral("All items");
[[gnu::init_priority(101)]] const QString kDeleteItemConfirm =
    QStringLiteral("Once you delete this item, it cannot be recovered. Do you want to delete this?");
[[gnu::init_priority(101)]] const QString kCoverFailed = QStringLiteral("The cover could not be changed.");
[[gnu::init_priority(101)]] const QString kDeleteItemsFailed = QStringLiteral("The items could not be deleted.");
[[gnu::init_priority(101)]] const QString kMembers = QStringLiteral("Members");
[[gnu::init_priority(101)]] const QString kCreateAlbum = QStringLiteral("Create Album");
// Values are lookup keys for foundation::localized, whether they look like identifiers, as here,
// or like finished English. Rewording one changes which entry is looked up, not just what is
// displayed.
[[gnu::init_priority(101)]] const QString kEdit = QStringLiteral("btn_edit");
[[gnu::init_priority(101)]] const QString kChoose = QStringLiteral("Choose");
[[gnu::init_priority(101)]] const QString kDeleteAlbum = QStringLiteral("Deleted album");
[[gnu::init_priority(101)]] const QString kDeleteAlbumConfirm =
    QStringLiteral("Once you delete the album, it cannot be recovered. Do you want to delete this?");
[[gnu::init_priority(101)]] const QString kDeleteSelectedConfirm =
    QStringLiteral("This action will delete the selected items? Do you want to continue?");
[[gnu::init_priority(101)]] const QString kDownload = QStringLiteral("item_msg_download");
[[gnu::init_priority(101)]] const QString kForward = QStringLiteral("forward_btn");
[[gnu::init_priority(101)]] const QString kSelectAll = QStringLiteral("btn_select_all");
// Two placeholders: the first stands for who deleted the item, the second for the album, so a
// caller has to supply both in that order.
[[gnu::init_priority(101)]] const QString kDeletedFormat = QStringLiteral("%@ deleted item from %@ album");
[[gnu::init_priority(101)]] const QString kSelf = QStringLiteral("msg_last_message_sender_self");
[[gnu::init_priority(101)]] const QString kFileSent = QStringLiteral("msg_file_sent");
[[gnu::init_priority(101)]] const QString kSaved = QStringLiteral("Saved Successfully");
[[gnu::init_priority(101)]] const QString kUnusableNameFormat = QStringLiteral("\"%@\" cannot be used as a file name.");
[[gnu::init_priority(101)]] const QString kSaveFailedFormat = QStringLiteral("msg_save_file_failed");

}  // namespace albumtexts
