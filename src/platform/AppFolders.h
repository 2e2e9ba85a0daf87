#pragma once
// The user's standard folders, as the program uses them: Application Support (the program's own
// data lives in its sub-folder named by the bundle identifier), Documents and Caches.
// Plain path getters: nothing is created.
#include <QString>

namespace platform {

class AppFolders {
 public:
  // The user's Application Support folder ($XDG_DATA_HOME, usually ~/.local/share).
  static QString appSupport();
  // The program's own folder inside it: appSupport()/<bundle identifier> (the databases live here).
  static QString bundleSupport();

  // The entries of bundleSupport() that belong to the program itself. Beside them every account
  // <name> has its database "<name>.sqlite" (with SQLite's "-wal", "-shm" and "-journal", and any
  // copy moved aside, a folder "<name>.sqlite.<reason>-<time>") and its media folder "<name>/".
  static constexpr const char* kFirstLaunchMarker = "db_01.sqlite";
  static constexpr const char* kSharedMediaFolder = "com.dunmar.media";
  static constexpr const char* kSharedTempFolder = "com.dunmar.temp";
  static constexpr const char* kProfileFolder = "com.dunmar.profile";
  static constexpr const char* kEmojiFolder = "Emoji";
  static constexpr const char* kDraftFolder = "Draft";
  static constexpr const char* kStickerFolder = "StickerProduct";
  static constexpr const char* kRemoteSettingCache = "RemoteSetting.plist";

  // Whether an account may be called `name`, so that none of its entries can be one of the
  // program's own or another account's: a bare file name (not empty, "." or "..", without "/", a
  // backslash or NUL) that, ignoring case, is no entry of the program's own (the marker by its
  // stem "db_01", since ".sqlite" is added) and does not hold ".sqlite", which every entry of
  // another account's database carries. Ordinary names (mail addresses, user names) all pass.
  static bool isAccountName(const QString& name);

  // The user's Documents folder.
  static QString documents();
  // The user's Caches folder ($XDG_CACHE_HOME, usually ~/.cache).
  static QString caches();
};

}  // namespace platform
