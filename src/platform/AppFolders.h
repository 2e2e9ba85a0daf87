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
  // The user's Documents folder.
  static QString documents();
  // The user's Caches folder ($XDG_CACHE_HOME, usually ~/.cache).
  static QString caches();
};

}  // namespace platform
