#pragma once
// Fixed texts of the safe-box window and its rows: interface-text keys, image names, colours
// and log lines.
#include <QString>

#include "core/foundation/TextKeys.h"
#include "ui/foundation/Palette.h"

namespace safeboxwindowtexts {

// Tab titles, in tab order (All, Photos, Videos, Text, Files).
inline const QString kAllKey = QStringLiteral("All");
inline const QString kPhotosKey = QStringLiteral("Photos");
inline const QString kVideosKey = QStringLiteral("title_videos");
inline const QString kTextKey = QStringLiteral("Text");
inline const QString kFilesKey = QStringLiteral("Files");
inline const QString kSearchKey = QStringLiteral("btn_search");

// The item menu.
inline const QString kChooseKey = QStringLiteral("Choose");
inline const QString& kCopyKey = foundation::textkey::kCopy;
inline const QString kDownloadKey = QStringLiteral("item_msg_download");
inline const QString kForwardKey = QStringLiteral("forward_btn");
inline const QString& kDeleteKey = foundation::textkey::kDelete;

// The add menu and editors.
inline const QString kAddTitleKey = QStringLiteral("Add to Safe Box");
inline const QString& kSelectKey = foundation::textkey::kSelect;
inline const QString kEditorTitleKey = QStringLiteral("msg_type_message");
// Shown as written: the folder panel's title is not looked up.
inline const QString kChooseDirectoryTitle = QStringLiteral("Choose Directory");

// Toasts and the delete confirmation.
inline const QString kFileSentKey = QStringLiteral("msg_file_sent");
inline const QString kSavedKey = QStringLiteral("Saved Successfully");
inline const QString kDeletedKey = QStringLiteral("Delete");
inline const QString kDeleteFailKey = QStringLiteral("Delete Fail, try again");
inline const QString kDeleteConfirmKey =
    QStringLiteral("This action will delete the selected items? Do you want to continue?");
inline const QString& kOkKey = foundation::textkey::kOk;
inline const QString& kCancelKey = foundation::textkey::kCancel;

// The row.
inline const QString kSavedAtKey = QStringLiteral("Saved at");
inline const QString kSizeKey = QStringLiteral("size");
inline const QString kUndecryptableKey = QStringLiteral("safebox_item_undecryptable");

// Images.
inline const QString kAddImage = QStringLiteral("ic_post_add");
inline const QString kForwardImage = QStringLiteral("icon_me_forward_outlined");
inline const QString kDownloadImage = QStringLiteral("icon_me_download");
inline const QString kDeleteImage = QStringLiteral("icon_chat_delete_in");
inline const QString kCloseImage = QStringLiteral("icon_navigation_close");
inline const QString kSearchImage = QStringLiteral("icon_chatlist_search");
inline const QString kEmptyImage = QStringLiteral("image_safe_box_light");
inline const QString kPlaceholderImage = QStringLiteral("ic_empty_img");
inline const QString kPlayImage = QStringLiteral("play_video");
inline const QString kCheckOnImage = QStringLiteral("button_control_checkbox_on");
inline const QString kCheckOffImage = QStringLiteral("button_control_checkbox_off");
inline const QString kExpandImage = QStringLiteral("icon_basis_expand");
inline const QString kMoreImage = QStringLiteral("icon_chat_more");
inline const QString kMenuPhotoImage = QStringLiteral("icon_chat_menu_photo_active");
inline const QString kMenuVideoImage = QStringLiteral("icon_chat_menu_video_active");
inline const QString kMenuFileImage = QStringLiteral("icon_chat_menu_file_active");
inline const QString kMenuTextImage = QStringLiteral("icon_chat_menu_text_active");

// Colours (hex texts for StyleUtil; eight digits carry the alpha first).
inline const QString kAccentHex = QStringLiteral(DNMR_HEX_ACCENT);
inline const QString kBodyTextHex = QStringLiteral(DNMR_HEX_INK_STRONG);
inline const QString kDetailTextHex = QStringLiteral(DNMR_HEX_INK_DETAIL);
inline const QString kCardBorderHex = QStringLiteral(DNMR_HEX_SAFEBOX_CARD_BORDER);
inline const QString kSearchFillHex = QStringLiteral(DNMR_HEX_WINDOW_BACKGROUND);
inline const QString kPlaceholderTextHex = QStringLiteral(DNMR_HEX_SECONDARY_TEXT);
inline const QString kVideoCoverHex = QStringLiteral(DNMR_HEX_INK_LINE);
inline const QString kShadowHex = QStringLiteral(DNMR_HEX_PANEL_SHADOW);
inline const QString kWhiteHex = QStringLiteral(DNMR_HEX_WHITE);

// Log lines.
inline constexpr char kCountLog[] = "safebox datas count: %lu";
// The item is named by its identifier: its media info holds the zip password.
inline constexpr char kImageReadLog[] = "%s - %@ -- item %@";
inline constexpr char kNoForwardLog[] = "%s: no forwarding for safe-box items is wired";
inline constexpr char kNoReloadHookLog[] = "%s: no safe-box servicer reload hook is wired";
inline constexpr char kCopyFailedLog[] = "%s: copy of a safe-box file failed: %@";

}  // namespace safeboxwindowtexts
