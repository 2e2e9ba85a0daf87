// The texts of SafeboxWindowTexts.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "ui/safebox/SafeboxWindowTexts.h"

namespace safeboxwindowtexts {

// Defines the constants that the safe-box window declares as extern: text keys first, then image
// names, then colours. The priority attribute makes them ready before ordinary globals are
// constructed, so a global in another source file can use them in its own constructor; 101 is the
// earliest priority open to programs. Including the header matters here, because a const at
// namespace scope is private to its source file unless an extern declaration came before it. Each
// literal is stored in the program as UTF-16, so making these strings copies no text.
[[gnu::init_priority(101)]] const QString kAllKey = QStringLiteral("All");
// Serves twice: as a title in the add menu and as the name in front of the file patterns in the
// open panel.
[[gnu::init_priority(101)]] const QString kPhotosKey = QStringLiteral("Photos");
[[gnu::init_priority(101)]] const QString kVideosKey = QStringLiteral("title_videos");
[[gnu::init_priority(101)]] const QString kTextKey = QStringLiteral("Text");
[[gnu::init_priority(101)]] const QString kFilesKey = QStringLiteral("Files");
[[gnu::init_priority(101)]] const QString kSearchKey = QStringLiteral("btn_search");
[[gnu::init_priority(101)]] const QString kChooseKey = QStringLiteral("Choose");
[[gnu::init_priority(101)]] const QString kDownloadKey = QStringLiteral("item_msg_download");
[[gnu::init_priority(101)]] const QString kForwardKey = QStringLiteral("forward_btn");
[[gnu::init_priority(101)]] const QString kAddTitleKey = QStringLiteral("Add to Safe Box");
// Titles the window for writing a text; the read-only viewer is titled with kTextKey.
[[gnu::init_priority(101)]] const QString kEditorTitleKey = QStringLiteral("msg_type_message");
[[gnu::init_priority(101)]] const QString kChooseDirectoryTitle = QStringLiteral("Choose Directory");
[[gnu::init_priority(101)]] const QString kFileSentKey = QStringLiteral("msg_file_sent");
// Shared by both ways of saving, to a single file and into a folder.
[[gnu::init_priority(101)]] const QString kSavedKey = QStringLiteral("Saved Successfully");
[[gnu::init_priority(101)]] const QString kDeletedKey = QStringLiteral("Delete");
// Shown only after a failed deletion of a selection; deleting from the item menu reports nothing.
[[gnu::init_priority(101)]] const QString kDeleteFailKey = QStringLiteral("Delete Fail, try again");
[[gnu::init_priority(101)]] const QString kDeleteConfirmKey =
    QStringLiteral("This action will delete the selected items? Do you want to continue?");
[[gnu::init_priority(101)]] const QString kSavedAtKey = QStringLiteral("Saved at");
[[gnu::init_priority(101)]] const QString kSizeKey = QStringLiteral("size");
[[gnu::init_priority(101)]] const QString kUndecryptableKey = QStringLiteral("safebox_item_undecryptable");
// From here on the values name images and are not looked up as texts: onUploadButton passes the
// menu icons to the menu as they are.
[[gnu::init_priority(101)]] const QString kAddImage = QStringLiteral("ic_post_add");
[[gnu::init_priority(101)]] const QString kForwardImage = QStringLiteral("icon_me_forward_outlined");
[[gnu::init_priority(101)]] const QString kDownloadImage = QStringLiteral("icon_me_download");
[[gnu::init_priority(101)]] const QString kDeleteImage = QStringLiteral("icon_chat_delete_in");
[[gnu::init_priority(101)]] const QString kCloseImage = QStringLiteral("icon_navigation_close");
[[gnu::init_priority(101)]] const QString kSearchImage = QStringLiteral("icon_chatlist_search");
[[gnu::init_priority(101)]] const QString kEmptyImage = QStringLiteral("image_safe_box_light");
[[gnu::init_priority(101)]] const QString kPlaceholderImage = QStringLiteral("ic_empty_img");
[[gnu::init_priority(101)]] const QString kPlayImage = QStringLiteral("play_video");
[[gnu::init_priority(101)]] const QString kCheckOnImage = QStringLiteral("button_control_checkbox_on");
[[gnu::init_priority(101)]] const QString kCheckOffImage = QStringLiteral("button_control_checkbox_off");
[[gnu::init_priority(101)]] const QString kExpandImage = QStringLiteral("icon_basis_expand");
[[gnu::init_priority(101)]] const QString kMoreImage = QStringLiteral("icon_chat_more");
// The four menu icons are used in the order photo, video, file, text, which has to stay in step
// with the titles and row numbers of the add menu.
[[gnu::init_priority(101)]] const QString kMenuPhotoImage = QStringLiteral("icon_chat_menu_photo_active");
[[gnu::init_priority(101)]] const QString kMenuVideoImage = QStringLiteral("icon_chat_menu_video_active");
[[gnu::init_priority(101)]] const QString kMenuFileImage = QStringLiteral("icon_chat_menu_file_active");
[[gnu::init_priority(101)]] const QString kMenuTextImage = QStringLiteral("icon_chat_menu_text_active");

}  // namespace safeboxwindowtexts

namespace safeboxwindowtexts {

// QStringLiteral joins its argument to a UTF-16 prefix at compile time, so each colour name has to
// be a macro that expands to a plain string literal; a variable would not compile.
[[gnu::init_priority(101)]] const QString kAccentHex = QStringLiteral(DNMR_HEX_ACCENT);
[[gnu::init_priority(101)]] const QString kBodyTextHex = QStringLiteral(DNMR_HEX_INK_STRONG);
[[gnu::init_priority(101)]] const QString kDetailTextHex = QStringLiteral(DNMR_HEX_INK_DETAIL);
[[gnu::init_priority(101)]] const QString kCardBorderHex = QStringLiteral(DNMR_HEX_SAFEBOX_CARD_BORDER);
[[gnu::init_priority(101)]] const QString kSearchFillHex = QStringLiteral(DNMR_HEX_WINDOW_BACKGROUND);
[[gnu::init_priority(101)]] const QString kPlaceholderTextHex = QStringLiteral(DNMR_HEX_SECONDARY_TEXT);
[[gnu::init_priority(101)]] const QString kVideoCoverHex = QStringLiteral(DNMR_HEX_INK_LINE);
[[gnu::init_priority(101)]] const QString kShadowHex = QStringLiteral(DNMR_HEX_PANEL_SHADOW);
[[gnu::init_priority(101)]] const QString kWhiteHex = QStringLiteral(DNMR_HEX_WHITE);

}  // namespace safeboxwindowtexts
