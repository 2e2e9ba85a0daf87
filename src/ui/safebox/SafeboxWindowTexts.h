#pragma once
// Fixed texts of the safe-box window and its rows: interface-text keys, image names, colours
// and log lines.
#include <QString>

#include "core/foundation/TextKeys.h"
#include "ui/foundation/Palette.h"

namespace safeboxwindowtexts {

// Tab titles, in tab order (All, Photos, Videos, Text, Files).
extern const QString kAllKey;
extern const QString kPhotosKey;
extern const QString kVideosKey;
extern const QString kTextKey;
extern const QString kFilesKey;
extern const QString kSearchKey;

// The item menu.
extern const QString kChooseKey;
inline const QString& kCopyKey = foundation::textkey::kCopy;
extern const QString kDownloadKey;
extern const QString kForwardKey;
inline const QString& kDeleteKey = foundation::textkey::kDelete;

// The add menu and editors.
extern const QString kAddTitleKey;
inline const QString& kSelectKey = foundation::textkey::kSelect;
extern const QString kEditorTitleKey;
// Shown as written: the folder panel's title is not looked up.
extern const QString kChooseDirectoryTitle;

// Toasts and the delete confirmation.
extern const QString kFileSentKey;
extern const QString kSavedKey;
extern const QString kDeletedKey;
extern const QString kDeleteFailKey;
extern const QString kDeleteConfirmKey;
inline const QString& kOkKey = foundation::textkey::kOk;
inline const QString& kCancelKey = foundation::textkey::kCancel;

// The row.
extern const QString kSavedAtKey;
extern const QString kSizeKey;
extern const QString kUndecryptableKey;

// Images.
extern const QString kAddImage;
extern const QString kForwardImage;
extern const QString kDownloadImage;
extern const QString kDeleteImage;
extern const QString kCloseImage;
extern const QString kSearchImage;
extern const QString kEmptyImage;
extern const QString kPlaceholderImage;
extern const QString kPlayImage;
extern const QString kCheckOnImage;
extern const QString kCheckOffImage;
extern const QString kExpandImage;
extern const QString kMoreImage;
extern const QString kMenuPhotoImage;
extern const QString kMenuVideoImage;
extern const QString kMenuFileImage;
extern const QString kMenuTextImage;

// Colours (hex texts for StyleUtil; eight digits carry the alpha first).
extern const QString kAccentHex;
extern const QString kBodyTextHex;
extern const QString kDetailTextHex;
extern const QString kCardBorderHex;
extern const QString kSearchFillHex;
extern const QString kPlaceholderTextHex;
extern const QString kVideoCoverHex;
extern const QString kShadowHex;
extern const QString kWhiteHex;

// Log lines.
inline constexpr char kCountLog[] = "safebox datas count: %lu";
// The item is named by its identifier: its media info holds the zip password.
inline constexpr char kImageReadLog[] = "%s - %@ -- item %@";
inline constexpr char kNoForwardLog[] = "%s: no forwarding for safe-box items is wired";
inline constexpr char kNoReloadHookLog[] = "%s: no safe-box servicer reload hook is wired";
inline constexpr char kCopyFailedLog[] = "%s: copy of a safe-box file failed: %@";

}  // namespace safeboxwindowtexts
