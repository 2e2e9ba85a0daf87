#pragma once
// Settings of the installation rather than of an account: message font size, Enter to send,
// link previews, sticker suggestions, the post-list pane, the default message lifetime, the
// push-mute switch and the interface language. Every value lives in the standard user defaults
// under a bare key and is read on every call (nothing cached, nothing posted), so a change takes
// effect the next time it is read. Safe from any thread.
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtGlobal>

class InAppSettingManager {
 public:
  InAppSettingManager() = delete;

  // User-defaults keys.
  static constexpr const char* kAppFontSizeValue = "kAppFontSizeValue";
  static constexpr const char* kEnterToSend = "EnterToSend";
  static constexpr const char* kShowLinkPreview = "D_K_PREF_SHOW_LINK_PREVIEW";
  static constexpr const char* kSuggestStickerPreview = "D_SUGGEST_STICKER_PREVIEW";
  static constexpr const char* kShowPostList = "showPostList";
  static constexpr const char* kSelfDestructionCountTime = "D_SELF_DESTRUCTION_COUNT_TIME";
  static constexpr const char* kMobilePushMute = "MobilePushMute";
  static constexpr const char* kLastAppVersion = "lastAppVersion";
  // The preferred-languages list the language settings page stores (a one-element list).
  static constexpr const char* kAppleLanguages = "AppleLanguages";

  static constexpr int kDefaultAppFontSize = 17;
  static constexpr qint64 kDefaultDeleteMsgCountTime = 1261440000;  // never expire

  // Message font size in points; 17 when never set. A number stored as text is read as a number.
  static int getAppFontSize();
  static void setAppFontSize(int size);
  // The localized name of an offered size (15, 17, 19, 23); the empty text for any other size.
  static QString getAppFontSizeString(int size);

  static bool getEnterToSend();  // YES when never set
  static void setEnterToSend(bool value);
  static bool getShowLinkPreview();  // NO when never set: previews reach outside hosts
  static void setShowLinkPreview(bool value);
  static bool getSuggestSticker();  // YES when never set
  static void setSuggestSticker(bool value);
  static bool showPostList();  // NO when never set
  static void setShowPostList(bool value);

  // Default message lifetime in seconds; 1,261,440,000 when never set.
  static qint64 getDefaultDeleteMsgCountTime();
  static void setDefaultDeleteMsgCountTime(qint64 seconds);

  static bool getMobilePushMuteState();  // NO when never set
  static void setMobilePushMute(bool value);

  // Resets what an account reset resets: only the push-mute switch (to NO).
  static void useDefaultSettings();

  // The seven interface languages in menu order, each {"code", "name"}.
  static const QVariantList& languageTable();
  // The interface language: the first table entry whose code is a prefix of the first preferred
  // language ("AppleLanguages" when stored, the system's UI languages otherwise); English when
  // none matches.
  static QVariantMap getUseSetCurrentLanguage();
  // "en" 0, "zh-Hant" 1, "zh-Hans" 2, "vi" 3, "th" 4, "ja" 5, anything else 0.
  static int getLocaleLanguage();

  // Whether the system locale's country is China.
  static bool checkIsInChina();

  // YES when no version was stored yet or the stored one is numerically lower than the running
  // application's version.
  static bool needShowNewVersionInfo();
  // Stores the running application's version as the last one seen.
  static void setAvoidShowNewVersionInfo();
};
