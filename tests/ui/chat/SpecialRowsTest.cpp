// Special rows of the chat view base, albums and posts: what each builder gives its row and its
// bubble item (through the registered item services), the removed-album notice, album items read
// late, and the comment rows' headings and colours.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "ChatRoomTestSupport.h"
#include "MessageRows.h"
#include "SpecialRowsTestSupport.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/Contact.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Format.h"
#include "ui/cells/BubbleColors.h"
#include "ui/cells/IMMessageBoardAnnounceItem.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/foundation/StyleUtil.h"

namespace {

using specialrowstest::json;
using specialrowstest::StandInItem;
using specialrowstest::word;

// Calls the controller's row builders directly and checks both the row that comes back and the
// values handed to the item factories. The factories are lambdas registered for the whole class:
// each copies what it received into a local of the test and returns a StandInItem, so the checks
// need no real bubble. Tests that compare display names call namesKnown before building. Album
// items may also come from the database, in which case the builder gives no row at first and a
// signal tells when to ask again.
class SpecialRowsTest : public roomtest::ChatRoomTest {
 protected:
  void SetUp() override {
    roomtest::ChatRoomTest::SetUp();
    addContact(QStringLiteral("peer"));
    // The number must match the one in own(), or each check of an outgoing bubble's colour fails.
    ASSERT_TRUE(AccountPreferenceManager::instance().setBubbleColor(3, accountName));
    vc = std::make_unique<BaseMessageViewController>();
    vc->senderId = accountName;
  }
  // The registered factories capture locals of the test by reference, and those are gone by now.
  // Clearing the services keeps a later test from calling into them.
  void TearDown() override {
    vc.reset();
    BaseMessageViewController::setSpecialRowServices({});
    roomtest::ChatRoomTest::TearDown();
  }
  // Makes an album photo that counts as shown; kind 400 stands for a removed one. The index also
  // moves the time, so item 2 is dated 1700000002.
  AlbumMediaPtr media(int kind, const QJsonObject& payload, const QString& albumId = QStringLiteral("a-1"),
                      qint64 index = 0) {
    auto item = AlbumMedia::createMedia(payload, kind, 3, QStringLiteral("peer"), 3, albumId, index, false);
    item->time = 1700000000 + index;
    item->show = 1;
    return item;
  }
  static QColor own() { return StyleUtil::getBubbleColorByNumber(3); }
  static QColor dark() { return StyleUtil::colorWithHex(QStringLiteral("03071A")); }
  // The contacts' names are looked up off the GUI thread: rows built after they came show them.
  void namesKnown(const QStringList& accounts) {
    // Asking for a name starts its lookup, and the wait below ends once none is pending. A row
    // built earlier could lack the display name.
    for (const QString& account : accounts) vc->getDisplayNameFromAccountName(account);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !vc->senderNamesPending(); }));
  }

  std::unique_ptr<BaseMessageViewController> vc;
};

TEST_F(SpecialRowsTest, AlbumRowHandsItsItemsAndForwardLineToTheAlbumItem) {
  // Stays empty until the factory is called, so the check on it below proves that the builder
  // asked for an item.
  std::optional<chatspecial::AlbumItemValues> seen;
  chatspecial::Services services;
  services.albumItem = [&](const chatspecial::AlbumItemValues& v) {
    seen = v;
    return std::make_shared<StandInItem>();
  };
  BaseMessageViewController::setSpecialRowServices(services);

  namesKnown({QStringLiteral("peer")});
  auto album = messagerows::chat(3).sender(QStringLiteral("peer")).kind(9).time(1700000500).build();
  // The first photo is removed; the row still shows, and the forwarded line is the first item's.
  album->medias = {media(400, {{"forward_from", "carol"}}), media(2, {}, "a-1", 1), media(2, {}, "a-1", 2)};
  const IMMessageUIModelPtr row = vc->createAlbumMessageUIModel(album);
  ASSERT_TRUE(row && seen);
  EXPECT_EQ(seen->chat, album);
  EXPECT_EQ(seen->delegate, vc.get());
  EXPECT_EQ(seen->medias, album->medias);
  ASSERT_TRUE(seen->forwardDisplayString);
  EXPECT_EQ(seen->forwardDisplayString->plainText(), vc->createForwardDisplayAttrString("carol")->plainText());
  EXPECT_EQ(row->sender, QStringLiteral("peer"));
  EXPECT_EQ(row->senderDisplayName, QStringLiteral("peer-display"));
  // The album's own time, 500 seconds after that of its first photo.
  EXPECT_EQ(row->date, 1700000500);
  EXPECT_EQ(row->text, QStringLiteral(""));
  EXPECT_EQ(row->msgType, 9);
  EXPECT_EQ(row->tag, album);
  EXPECT_TRUE(std::dynamic_pointer_cast<StandInItem>(row->item));

  // Without the album item registered there is no row to show.
  BaseMessageViewController::setSpecialRowServices({});
  EXPECT_FALSE(vc->createAlbumMessageUIModel(album));
}

TEST_F(SpecialRowsTest, AlbumWithEveryPhotoRemovedShowsTheRemovedNotice) {
  struct Case {
    QJsonObject firstPayload;
    const char* reason;
  };
  // The second photo is always marked as deleted by the admin, yet only the middle case expects
  // that wording: the first photo alone decides. A missing flag counts as false.
  for (const Case& c : {Case{{}, "msg_message_has_been_removed"},
                        Case{{{"isAdminDelete", true}}, "This message has been deleted by the admin."},
                        Case{{{"isAdminDelete", false}}, "msg_message_has_been_removed"}}) {
    auto album = messagerows::chat(3).sender(QStringLiteral("peer")).kind(9).time(1700000000).build();
    // One hour later than the record's time, so the title matches only if the date comes from
    // here.
    album->server_time = 1700003600;
    album->medias = {media(400, c.firstPayload), media(400, {{"isAdminDelete", true}}, "a-1", 1)};
    const IMMessageUIModelPtr row = vc->createAlbumMessageUIModel(album);
    ASSERT_TRUE(row);
    auto* notice = dynamic_cast<IMMessageBoardAnnounceItem*>(row->item.get());
    ASSERT_TRUE(notice) << c.reason;
    EXPECT_EQ(notice->title, StyleUtil::announceDateString(1700003600) + "\n" + word(c.reason)) << "server time first";
    EXPECT_FALSE(notice->bordered);
    EXPECT_EQ(notice->fontColor, StyleUtil::colorWithHex("ffffff"));
    EXPECT_EQ(notice->backgroundColor, StyleUtil::colorWithHex("03071a", 0.2));
    EXPECT_FALSE(notice->noteMessageInfo);
    // The row takes the removed kind although the record's is 9, while its tag still leads back to
    // the album.
    EXPECT_EQ(row->msgType, 400);
    EXPECT_EQ(row->tag, album);
    EXPECT_EQ(row->sender, QStringLiteral("peer"));
    EXPECT_EQ(row->senderDisplayName, QStringLiteral(""));
    EXPECT_EQ(row->date, 1700000000) << "the first item's time";
  }
}

TEST_F(SpecialRowsTest, AlbumWithoutItemsReadsItsShownItemsOffTheGuiThread) {
  chatspecial::Services services;
  services.albumItem = [](const chatspecial::AlbumItemValues&) { return std::make_shared<StandInItem>(); };
  BaseMessageViewController::setSpecialRowServices(services);
  // An album id that would end a formatted statement early selects only its own items.
  const QString trickyId = QStringLiteral("x' OR '1'='1");
  inDB([&](database::Connection& db) {
    // Stored in reverse, index 1 before 0, so the ascending order checked below cannot come from
    // the order of insertion.
    for (qint64 i : {1, 0}) ASSERT_TRUE(media(2, {{"n", i}}, trickyId, i)->createWithDB(db));
    // Belongs to the album but is not shown; if it were read, the album would have three items
    // instead of two.
    auto hidden = media(2, {}, trickyId, 2);
    hidden->show = 0;
    ASSERT_TRUE(hidden->createWithDB(db));
    ASSERT_TRUE(media(2, {}, QStringLiteral("other"), 0)->createWithDB(db));
  });
  // The record's unique id is what ties it to the stored items' album id.
  auto album = messagerows::chat(3).kind(9).uniqueId(trickyId).build();
  int told = 0;
  QObject::connect(vc.get(), &BaseMessageViewController::albumMediasDidLoad,
                   [&](const std::shared_ptr<MessageProtocol>& record) {
                     EXPECT_EQ(record, album);
                     ++told;
                   });

  // This call starts the read and returns at once. The next one comes while the read is still
  // under way and must not start a second, which would push the counter past 1.
  EXPECT_FALSE(vc->createAlbumMessageUIModel(album)) << "no row until the items are there";
  EXPECT_FALSE(vc->createAlbumMessageUIModel(album)) << "one read per album";
  // The result arrives through the event loop, so it has to run before the items can be looked at.
  ASSERT_TRUE(testsupport::spinUntil([&] { return told == 1; }));
  ASSERT_EQ(album->medias.size(), 2);
  EXPECT_EQ(album->medias[0]->album_index, 0);
  EXPECT_EQ(album->medias[1]->album_index, 1);
  // Now the items are in the record, and the same call gives a row.
  EXPECT_TRUE(vc->createAlbumMessageUIModel(album));

  // An album with no shown items stays without a row, and the view is not told.
  auto empty = messagerows::chat(3).kind(9).uniqueId(QStringLiteral("none")).build();
  EXPECT_FALSE(vc->createAlbumMessageUIModel(empty));
  // No signal is expected here, so there is nothing to spin for; the pending work is run to its
  // end before the counter is checked.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(empty->medias.isEmpty());
}

TEST_F(SpecialRowsTest, PostCommentRowHeadingTextAndColours) {
  addContact(QStringLiteral("carol"));
  namesKnown({QStringLiteral("peer"), QStringLiteral("carol")});
  // The comment rows take the signed-in account as their own, whatever the view's sender id.
  vc->senderId = QStringLiteral("someone-else");
  for (const bool mine : {true, false}) {
    for (const bool showColor : {true, false}) {
      auto record = messagerows::chat(3)
                        .sender(mine ? accountName : QStringLiteral("peer"))
                        .kind(702)
                        .text(json({{"comment_msg", "Lovely photos 🌅"}, {"creator_name", "carol"}}))
                        .build();
      const IMMessageUIModelPtr row = vc->createPostCommentMessageUIModel(record, showColor);
      ASSERT_TRUE(row);
      EXPECT_EQ(row->text, QStringLiteral("Lovely photos 🌅"));
      EXPECT_EQ(row->msgType, 702);
      auto* item = dynamic_cast<IMMessageTextItem*>(row->item.get());
      ASSERT_TRUE(item);
      EXPECT_EQ(item->appliesMediaViewMaskAsOutgoing, mine);
      EXPECT_EQ(item->arrowImageName(), QStringLiteral("icon_sign_view"));
      // Only an own row with colour switched on gets a mask; the other three combinations leave
      // the colour invalid.
      EXPECT_EQ(item->maskColor, showColor && mine ? own() : QColor());
      // The text colour follows the side alone: an own row without a mask still uses the outgoing
      // colour.
      const QColor text = mine ? cells::outgoingTextColor() : dark();
      ASSERT_TRUE(item->forwardDisplayString);
      const RichText& heading = *item->forwardDisplayString;
      EXPECT_EQ(heading.plainText(), platform::stringWithFormat(word("Commented on %@’s post"), "carol-display"));
      EXPECT_EQ(heading.color, text);
      EXPECT_EQ(heading.font->pixelSize(), 13);
      // Gathers the bold text over all runs, so the check holds however the heading is split, and
      // fails if any word besides the name is bold.
      QString bold;
      for (const RichTextRun& run : heading.runs) {
        EXPECT_EQ(run.color, text);
        EXPECT_EQ(run.font->pixelSize(), 13);
        if (run.bold) bold += run.text;
      }
      EXPECT_EQ(bold, QStringLiteral("carol-display"));
    }
  }
  // A payload that does not parse still gives a row, with an empty comment.
  auto broken = messagerows::chat(3).kind(702).text(QStringLiteral("not json")).build();
  const IMMessageUIModelPtr row = vc->createPostCommentMessageUIModel(broken, true);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->text, QStringLiteral(""));
}

TEST_F(SpecialRowsTest, PostShareAndNoteAlbumRowsFillTheirItems) {
  std::optional<chatspecial::PostShareItemValues> post;
  std::optional<chatspecial::NoteAlbumItemValues> note;
  auto carol = std::make_shared<Contact>();
  chatspecial::Services services;
  services.postShareItem = [&](const chatspecial::PostShareItemValues& v) {
    post = v;
    return std::make_shared<StandInItem>();
  };
  services.noteAlbumItem = [&](const chatspecial::NoteAlbumItemValues& v) {
    note = v;
    return std::make_shared<StandInItem>();
  };
  BaseMessageViewController::setSpecialRowServices(services);
  // The author's contact as the view keeps it.
  carol->accountName = QStringLiteral("carol");
  // Has to be in place before the rows are built. The check on the contact compares pointers, so
  // the builder must pass on this very object, not an equal one.
  vc->contactCache().insert(carol->accountName, new std::shared_ptr<Contact>(carol));

  const QJsonObject postPayload{{"creator_name", "carol"}, {"noteID", 5}};
  struct PostCase {
    int kind;
    bool mine;
    bool showColor;
  };
  for (const PostCase& c : {PostCase{700, true, true}, PostCase{701, false, true}, PostCase{700, true, false}}) {
    // Emptied each round, so values left from the previous case cannot satisfy the checks.
    post.reset();
    auto record = messagerows::chat(3)
                      .sender(c.mine ? accountName : QStringLiteral("peer"))
                      .kind(c.kind)
                      .text(json(postPayload))
                      .build();
    const IMMessageUIModelPtr row = vc->createPostShareMessageUIModel(record, c.showColor);
    ASSERT_TRUE(row && post);
    EXPECT_EQ(row->msgType, c.kind);
    EXPECT_EQ(post->postMessageInfo, postPayload);
    EXPECT_EQ(post->contact, carol);
    EXPECT_EQ(post->isAddPost, c.kind == 700);
    EXPECT_EQ(post->appliesMediaViewMaskAsOutgoing, c.mine);
    EXPECT_EQ(post->maskColor, c.showColor && c.mine ? own() : QColor());
  }

  const QJsonObject notePayload{{"noteID", 9}, {"title", "Trip"}};
  struct NoteCase {
    int kind;
    QString top;
  };
  // Kinds 710 and 711 each have their own line above the note; 712 has none.
  for (const NoteCase& c :
       {NoteCase{710, word("Post an album")}, NoteCase{711, word("Add photo to album")}, NoteCase{712, QString()}}) {
    note.reset();
    auto record = messagerows::chat(3).sender(accountName).kind(c.kind).text(json(notePayload)).build();
    ASSERT_TRUE(vc->createNoteAlbumMessageUIModel(record));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->topText, c.top);
    // Qt treats a null and an empty string as equal, so the comparison above would accept either;
    // this one insists on null for 712.
    EXPECT_EQ(note->topText.isNull(), c.top.isNull());
    EXPECT_EQ(note->noteMessageInfo, notePayload);
    EXPECT_EQ(note->textColor, cells::outgoingTextColor());
    // This builder takes no colour switch: an own row gets the account's bubble colour.
    EXPECT_EQ(note->maskColor, own());
    EXPECT_TRUE(note->appliesMediaViewMaskAsOutgoing);
  }
  // These rows compare the sender with the view's sender id.
  vc->senderId = QStringLiteral("someone-else");
  // The sender is still the signed-in account, but it no longer equals the view's id, so the row
  // counts as incoming. The record has no payload, and a row comes all the same.
  ASSERT_TRUE(vc->createNoteAlbumMessageUIModel(messagerows::chat(3).sender(accountName).kind(710).build()));
  EXPECT_EQ(note->textColor, dark());
  EXPECT_FALSE(note->appliesMediaViewMaskAsOutgoing);

  // With no factory registered, both builders return no row.
  BaseMessageViewController::setSpecialRowServices({});
  EXPECT_FALSE(vc->createPostShareMessageUIModel(messagerows::chat(3).kind(700).build(), true));
  EXPECT_FALSE(vc->createNoteAlbumMessageUIModel(messagerows::chat(3).kind(710).build()));
}

}  // namespace
