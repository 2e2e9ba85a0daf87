// The emoji catalogue as the reaction views and the picker meet it once the application has wired
// them: the picker's keyword search answers with the picker's own records, the cells find a GIF
// by value, and the chat view's emoji window is the picker filled for the message.
#include <gtest/gtest.h>

#include <QJsonObject>

#include "NetworkDrain.h"
#include "ServiceEmulator.h"
#include "TestSupport.h"
#include "app/EmojiWiring.h"
#include "core/emoji/EmojiJsonInfo.h"
#include "core/emoji/EmojiKeys.h"
#include "platform/UserDefaults.h"
#include "ui/cells/IMFeedbackEmoji.h"
#include "ui/emoji/EmojiCollectionViewController.h"
#include "ui/im/IMViewController.h"

namespace {

// The tests check three static hooks that app::installEmojiServices() fills: the picker's
// services, the cells' catalogue and the chat view's factory for the emoji window. The picker
// works on shared EmojiResourceDataModel records and the cells on plain catalogue values, with
// app::toCatalogue and app::fromCatalogue converting between them. Most records come from this
// helper, which sets a keyword list even when it is empty. The last test uses no fixture and runs
// the launch's warm-up against the service emulator.
EmojiResourceDataModelPtr emoji(const char* value, const char* name, QStringList keywords) {
  auto record = EmojiResourceDataModel::fromJson({});
  record->value = QString::fromLatin1(value);
  record->name = QString::fromLatin1(name);
  record->keywords = std::move(keywords);
  return record;
}

// The hooks are static, so each test installs them afresh and leaves empty ones behind for
// whatever runs next in the process.
class EmojiWiringTest : public ::testing::Test {
 protected:
  void SetUp() override { app::installEmojiServices(); }
  void TearDown() override {
    EmojiCollectionViewController::setServices({});
    cells::setEmojiCatalogue({});
    IMViewController::setLater({});
  }
};

TEST_F(EmojiWiringTest, ConversionsKeepEveryFieldBothWays) {
  const EmojiResourceList list{emoji("101", "smile.gif", {QStringLiteral("happy")}), emoji("102", "cry.gif", {})};
  // An absent keyword list is not the same as an empty one. The helper gave this record an empty
  // list, so it is reset here, and the absence has to survive both conversions.
  list[1]->keywords.reset();
  const cells::CatalogueEmojiList catalogue = app::toCatalogue(list);
  ASSERT_EQ(catalogue.size(), 2);
  EXPECT_EQ(catalogue[0].value, QStringLiteral("101"));
  EXPECT_EQ(catalogue[0].name, QStringLiteral("smile.gif"));
  EXPECT_EQ(catalogue[0].keywords, QStringList{QStringLiteral("happy")});
  EXPECT_FALSE(catalogue[1].keywords.has_value());
  const EmojiResourceList back = app::fromCatalogue(catalogue);
  ASSERT_EQ(back.size(), 2);
  EXPECT_EQ(back[1]->name, QStringLiteral("cry.gif"));
  EXPECT_FALSE(back[1]->keywords.has_value());
}

TEST_F(EmojiWiringTest, ThePickersSearchAnswersWithItsOwnRecordsAndTheCellsFindGifsByValue) {
  const EmojiResourceList catalogue{emoji("101", "smile.gif", {QStringLiteral("happy"), QStringLiteral("joy")}),
                                    emoji("102", "cry.gif", {QStringLiteral("sad")}),
                                    emoji("103", "grin.gif", {QStringLiteral("Happy face")})};
  const auto search = EmojiCollectionViewController::services().searchEmoji;
  ASSERT_TRUE(search);
  EmojiResourceList found;
  bool answered = false;
  search(QStringLiteral("happy"), catalogue, [&](const EmojiResourceList& matches) {
    found = matches;
    answered = true;
  });
  // Nothing runs the event loop between the call and this check, so the search has to answer
  // before it returns.
  ASSERT_TRUE(answered);
  // "happy" matches the keyword of 101 exactly and "Happy face" of 103 as a part of it, ignoring
  // case, while "sad" of 102 does not match. The matches keep the order of the catalogue.
  ASSERT_EQ(found.size(), 2);
  EXPECT_EQ(found[0], catalogue[0]) << "the picker's own record, not a copy";
  EXPECT_EQ(found[1], catalogue[2]);

  const auto& find = cells::emojiCatalogue().findGIFNameWithValue;
  ASSERT_TRUE(find);
  EXPECT_EQ(find(QStringLiteral("102"), app::toCatalogue(catalogue)), QStringLiteral("cry.gif"));
  // The value must match as a whole: "10" begins all three values, yet finds no name.
  EXPECT_TRUE(find(QStringLiteral("10"), app::toCatalogue(catalogue)).isEmpty());
}

TEST_F(EmojiWiringTest, TheChatViewsEmojiWindowIsThePickerFilledForTheMessage) {
  const auto make = IMViewController::later().makeEmojiCollectionViewController;
  ASSERT_TRUE(make);
  imlater::EmojiCollectionRequest request;
  request.emojiResource = app::toCatalogue({emoji("101", "smile.gif", {}), emoji("102", "cry.gif", {})});
  request.recentUsedEmojiResource = app::toCatalogue({emoji("102", "cry.gif", {})});
  request.selectedEmojiIndex = 102;
  request.feedbackGlobalID = 5005;
  request.chatRoomID = 7;
  request.feedbackMsgOwner = QStringLiteral("bob");
  IMViewController view;
  // The hook returns a bare pointer, which the test owns. It is declared after the view and so is
  // destroyed first; a widget that is a child of the view then leaves its parent before the parent
  // goes.
  std::unique_ptr<QWidget> content(make(view, request));
  auto* picker = qobject_cast<EmojiCollectionViewController*>(content.get());
  ASSERT_TRUE(picker);
  // The list is checked before it is dereferenced, so a picker that was never filled fails the
  // test here.
  ASSERT_TRUE(picker->emojiResource());
  EXPECT_EQ(picker->emojiResource()->size(), 2);
  ASSERT_TRUE(picker->recentUsedEmojiResource());
  EXPECT_EQ(picker->recentUsedEmojiResource()->first()->value, QStringLiteral("102"));
  ASSERT_TRUE(picker->emojiDetailInfoDataModel());
  EXPECT_EQ(picker->emojiDetailInfoDataModel()->selectedEmojiIndex, 102);
  EXPECT_EQ(picker->emojiDetailInfoDataModel()->feedbackGlobalID, 5005);
  EXPECT_EQ(picker->emojiDetailInfoDataModel()->chatRoomID, 7);
  // Nothing set in the request marks a group, so the message counts as one of a one-to-one chat.
  EXPECT_FALSE(picker->emojiDetailInfoDataModel()->isGroup);
  EXPECT_EQ(picker->emojiDetailInfoDataModel()->feedbackMsgOwner, QStringLiteral("bob"));
}

// The reaction bars read the stored catalogue at every layout; a newly stored one is answered at once.
TEST_F(EmojiWiringTest, TheBarsTakeTheStoredCatalogueAndFollowItsChanges) {
  platform::UserDefaults& defaults = platform::UserDefaults::standard();
  defaults.setObject(EmojiResourceDataModel::encodeList({emoji("101", "smile.gif", {})}), emoji::kEmojiJSONInfoKey);
  std::optional<cells::CatalogueEmojiList> seen;
  // Clears the last answer before asking, so an old list cannot pass for a new one. The checks
  // follow each call directly, which requires the answer to come within the call.
  const auto ask = [&] {
    seen.reset();
    cells::emojiCatalogue().getEmojiJsonInfo(
        [&](const std::optional<cells::CatalogueEmojiList>& list) { seen = list; });
  };
  ask();
  ASSERT_TRUE(seen);
  ASSERT_EQ(seen->size(), 1);
  EXPECT_EQ(seen->first().name, QStringLiteral("smile.gif"));
  // Asked again with nothing stored in between, the catalogue must still be answered in full.
  ask();
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->size(), 1);

  // The second list replaces the first under the same key, and nothing else tells the cells about
  // it. A list held over from the earlier calls would still have one entry and fail the size check
  // below.
  defaults.setObject(EmojiResourceDataModel::encodeList({emoji("101", "smile.gif", {}), emoji("102", "cry.gif", {})}),
                     emoji::kEmojiJSONInfoKey);
  ask();
  ASSERT_TRUE(seen);
  ASSERT_EQ(seen->size(), 2);
  EXPECT_EQ(seen->at(1).name, QStringLiteral("cry.gif"));
  // The teardown does not touch the settings, so the stored catalogue is removed here.
  defaults.removeObjectForKey(emoji::kEmojiJSONInfoKey);
}

// The first reaction bars of a day find the catalogue: the launch asks the gate and refreshes.
TEST(EmojiWarmUp, TheLaunchFetchesTheDaysCatalogueBeforeAnyBarAsks) {
  testsupport::ServiceEmulator emulator;
  ASSERT_TRUE(emulator.isRunning()) << emulator.problem().toStdString();
  // Both the catalogue and its version are removed, so that a list left by an earlier test cannot
  // satisfy the wait below.
  for (const QString& key : {emoji::kEmojiJSONInfoKey, emoji::kEmojiJSONInfoVersionKey})
    platform::UserDefaults::standard().removeObjectForKey(key);
  app::warmEmojiCatalogue();
  std::optional<EmojiResourceList> cached;
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        // Each poll asks again, since the catalogue may arrive between two polls. The answer goes
        // into a variable outside the lambda, so one that comes late is still seen by the next
        // poll. An empty list counts as not yet fetched.
        EmojiJsonInfo().getEmojiJsonInfoWithCompletion([&](std::optional<EmojiResourceList> list) { cached = list; });
        return cached.has_value() && !cached->isEmpty();
      },
      15000))
      << "no catalogue after the launch's warm-up";
  // Called while the emulator is still in scope, so requests under way still have a server to
  // answer them.
  testsupport::drainWithNetwork();
}

}  // namespace
