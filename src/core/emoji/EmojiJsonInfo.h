#pragma once
// The animated-emoji catalogue and the recently used emoji, kept for the whole application in
// three user-defaults keys (EmojiKeys.h). A plain object without state of its own: make one for
// each use. The catalogue is refreshed on the first ask of each calendar day and when the remote
// settings announce a newer emoji version; callers ask with getEmojiJsonInfoWithCompletion and,
// on nothing, download and ask again.
#include <QDate>
#include <functional>
#include <optional>

#include "core/emoji/EmojiResourceDataModel.h"

class EmojiJsonInfo {
 public:
  static constexpr int kMaxRecentUsedEmoji = 10;

  // "EmojiJSONInfoVersion": the remote settings read the stored version under it.
  static QString emojiJSONInfoVersionKey();

  // The daily gate; the completion runs before the call returns. Nothing on the first ask of a
  // day (today's day number is stored then, so the caller downloads); the cached list after.
  void getEmojiJsonInfoWithCompletion(const std::function<void(std::optional<EmojiResourceList>)>& completion) const;
  // Fetches and stores the catalogue; the completion runs on a background queue with whether the
  // document had an "emojis" list. A failure removes the version marker and keeps the catalogue.
  void downloadEmojiJsonInfoWithCompletion(std::function<void(bool stored)> completion) const;
  // The name of the first record whose value is exactly `value`; "" when none matches or it has no name.
  static QString findGIFNameWithValue(const QString& value, const EmojiResourceList& resource);
  // Puts the record first in the recent list (at most 10; its value appears once).
  void storeRecentUsedEmojiWithEmojiItem(const EmojiResourceDataModelPtr& item) const;
  // The recent list, newest first; nothing when none is stored or it cannot be read.
  std::optional<EmojiResourceList> getRecentUsedEmoji() const;

  // The remote settings' trigger starts a refresh from now on (called once at start).
  static void install();

  // Today's date for the daily gate (the local date by default); an empty function goes back.
  static void setTodayForTesting(std::function<QDate()> today);
  // Today's day number, "yyyyMMdd" in Gregorian ASCII digits read as an integer.
  static qint64 todayNumber();
};
