/*
 * Puts a real picker on screen with a fixed catalogue and replaces its two outside services with
 * recorders. SetUp clears the stored recent list and installs the services, open() fills the
 * picker before placing it in its window, and a test then clicks rows or types and reads what was
 * recorded. By default both services answer within the call; a test that clears a flag beforehand
 * gets the callback to run later. The services are static and point into the fixture, so TearDown
 * has to remove them.
 */
#pragma once
// Fixture of the emoji picker tests: a catalogue drawn with the program's own emoji pictures, the
// picker in the custom-title window its openers use, and services that record what the picker
// hands to the search and the reaction sender.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTest>

#include "core/emoji/EmojiJsonInfo.h"
#include "core/emoji/EmojiKeys.h"
#include "core/foundation/BundleEx.h"
#include "platform/UserDefaults.h"
#include "ui/emoji/EmojiCollectionViewController.h"
#include "ui/emoji/EmojiGridView.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace emojitest {

inline EmojiResourceDataModelPtr record(const QString& value, const QString& name, const QStringList& keywords) {
  QJsonObject object{{QStringLiteral("name"), name},
                     {QStringLiteral("keywords"), QJsonArray::fromStringList(keywords)}};
  // Only a null string leaves the field out, an empty one is kept. record(QString(), ...)
  // therefore makes an entry without a value.
  if (!value.isNull()) object.insert(QStringLiteral("value"), value);
  return EmojiResourceDataModel::fromJson(object);
}

// Fifteen emoji over the ten pictures the program has (a few twice, under other values).
inline EmojiResourceList catalogue() {
  // Tests address rows by index, so order matters: the missing 4 puts 5 in row 3 and 16 in row 14.
  // "SMILING" is in capitals to exercise matching without regard to case.
  return {
      record("1", "emoji_ok_hand", {"ok", "hand"}),
      record("2", "emoji_downcast_face_with_sweat", {"sweat", "face"}),
      record("3", "emoji_cyanheart", {"heart", "love"}),
      record("5", "emoji_face_with_tears_of_joy", {"joy", "laugh"}),
      record("6", "emoji_smiling_face_with_heart_eyes", {"SMILING", "heart eyes"}),
      record("7", "emoji_face_with_symbols_on_mouth", {"angry"}),
      record("8", "emoji_partying_face", {"party"}),
      record("9", "emoji_face_screaming_in_fear", {"fear"}),
      record("10", "emoji_loudly_crying_face", {"cry"}),
      record("11", "emoji_smiling_face_with_sunglasses", {"cool", "smile"}),
      record("12", "emoji_ok_hand", {"okay"}),
      record("13", "emoji_cyanheart", {"blue heart"}),
      record("14", "emoji_partying_face", {"celebrate"}),
      record("15", "emoji_face_with_tears_of_joy", {"lol"}),
      record("16", "emoji_smiling_face_with_sunglasses", {"sunglasses"}),
  };
}

struct SentReaction {
  bool isGroup = false;
  qint64 chatRoomID = 0;
  QJsonObject feedbackInfo;
  // Kept so that a test can end the send itself, even after the picker is gone.
  std::function<void()> onEnd;
};

class PickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store is shared by all tests in the process, so a list recorded by an earlier one would
    // otherwise show up here.
    platform::UserDefaults::standard().removeObjectForKey(emoji::kStoreRecentUsedEmojiKey);
    EmojiCollectionViewController::setServices(
        {[this](const QString& text, const EmojiResourceList& list, std::function<void(const EmojiResourceList&)> end) {
           searches.append({text, list.size()});
           // Stored before any answer is given, and replaced by each new search, so it belongs to
           // the latest one.
           pendingSearchEnd = end;
           // The keyword rule, enough to give the picker matches to show.
           EmojiResourceList matches;
           for (const auto& entry : list) {
             // Entries without keywords never match, and any_of adds an entry once even when
             // several of its keywords fit.
             if (!text.isEmpty() && entry->keywords &&
                 std::any_of(entry->keywords->begin(), entry->keywords->end(),
                             [&](const QString& k) { return k.toLower().contains(text.toLower()); }))
               matches << entry;
           }
           if (answerSearches) end(matches);
         },
         [this](bool isGroup, qint64 room, const QJsonObject& info, std::function<void()> end) {
           // Recorded before end() runs, so a completion already finds its reaction in sent.
           sent.push_back({isGroup, room, info, end});
           if (endSends) end();
         }});
  }
  void TearDown() override {
    // The picker goes first, while its services still exist. They are cleared next because their
    // lambdas hold this fixture.
    window.reset();
    EmojiCollectionViewController::setServices({});
  }

  static EmojiDetailInfoDataModelPtr defaultMessage(qint64 selected) {
    return std::make_shared<EmojiDetailInfoDataModel>(selected, 9001, false, 44, QStringLiteral("peer_account"));
  }
  static EmojiDetailInfoDataModelPtr defaultMessage() { return defaultMessage(2); }
  // The picker as its openers show it: in a custom-title window titled "Emoji".
  EmojiCollectionViewController& open(std::optional<EmojiResourceList> recent = std::nullopt,
                                      EmojiDetailInfoDataModelPtr message = defaultMessage()) {
    window = std::make_unique<CustomTittleWindowController>(foundation::localized(QStringLiteral("Emoji")));
    auto* picker = new EmojiCollectionViewController;
    picker->setEmojiResource(catalogue());
    // No list and an empty list lead to the same state: the picker's optional stays unset.
    if (recent && !recent->isEmpty()) picker->setRecentUsedEmojiResource(recent);
    picker->setEmojiDetailInfoDataModel(message);
    picker->setEmojiSentCompletion([this] { ++completions; });
    picker->reloadRecentViewController();
    // The window releases the picker, so the reference returned below is valid only until window
    // is reset.
    window->setContentViewController(picker);
    window->resize(EmojiCollectionViewController::kWidth, EmojiCollectionViewController::kHeight + 40);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The grid lays out its items on the event loop. This turn of the loop lets itemRect be used
    // as soon as open() returns.
    QTest::qWait(0);
    return *picker;
  }
  // The click goes to the viewport because itemRect is in its coordinates. The row must be
  // scrolled into view, or its centre lies outside.
  static void click(emojipicker::EmojiGridView* grid, int row) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->itemRect(row).center());
  }
  static QStringList values(const EmojiResourceList& list) {
    QStringList out;
    for (const auto& entry : list) out << entry->value;
    return out;
  }
  static QStringList shownValues(emojipicker::EmojiGridView* grid) { return values(grid->gridModel()->list()); }

  std::unique_ptr<CustomTittleWindowController> window;
  QList<std::pair<QString, qsizetype>> searches;
  std::function<void(const EmojiResourceList&)> pendingSearchEnd;
  bool answerSearches = true;
  std::vector<SentReaction> sent;
  bool endSends = true;
  int completions = 0;
};

}  // namespace emojitest
