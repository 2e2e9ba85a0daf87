// Group message records of every kind become the row of their kind, in an ordinary and in an
// anonymous group, for the user's own records and for other members'.
#include "GroupRowsTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/rooms/Contact.h"
#include "core/settings/AccountPreferenceManager.h"
#include "ui/cells/IMMessageBoardAnnounceItem.h"
#include "ui/foundation/StyleUtil.h"

using namespace grouptest;

namespace {

// Turns group records into chat rows and checks the row's sender, text, colour and item. A record
// is described with kind(...), stored by add and passed to createUIModelByChat, which returns a
// row or null. Photo, video, voice, sticker, contact and call items are recorded in one list each,
// from which the tests read the values the item was made with. The parameter says whether the
// group is anonymous; the text and notice tests run on the plain fixture with tables of their own.
// Senders' colours arrive later than the first row that needs them, so they must be loaded before
// any colour is compared.
class GroupRowsKinds : public GroupRowsTest, public ::testing::WithParamInterface<bool> {};

// Which item a row got.
enum class Made { None, Text, Photo, Video, Voice, Sticker, Contact, Call, Notice, NoRow };

// One record and the row expected from it. Made::None still expects a row, only without a check of
// its item; Made::NoRow expects null.
struct KindCase {
  const char* name;
  int kind;
  QJsonObject payload;
  Made made;
  bool ownAware;  // own rows carry the identity the user speaks as
  int status = 2;
};

// Runs every case twice, as the peer's record and as the user's own, in the kind of group the
// parameter names.
TEST_P(GroupRowsKinds, EveryKindMakesItsRowForOwnAndOthers) {
  const bool anonymous = GetParam();
  useGroup(anonymous);
  // The user's own contact must be loaded first, because the card that names the user is expected
  // to carry this very object.
  view->createLoginAccountContactObj();
  addContact(QStringLiteral("peer"));
  // The peer's colour is 7 and the user's, set in the preferences below, is 3. As they differ, a
  // row that takes the wrong person's colour fails.
  inDB([&](database::Connection& db) {
    EXPECT_TRUE(db.executeUpdate(QStringLiteral("UPDATE Contact SET text_bubble_color = 7 WHERE account_name = ?"),
                                 {QStringLiteral("peer")}));
  });
  ASSERT_TRUE(AccountPreferenceManager::instance().setBubbleColor(3, accountName));
  // Senders' colours are read off the GUI thread: the rows below are built once peer's is in.
  auto warm = std::make_shared<GroupChat>();
  // This record is only there to make the builder ask for the peer's colour; it is not one of the
  // cases.
  warm->setGroupID(static_cast<int>(kGroupId));
  warm->messageType = 0;
  warm->sender = QStringLiteral("peer");
  warm->setText(QStringLiteral(R"({"msg":"first"})"));
  ASSERT_NE(rows->createUIModelByChat(warm), nullptr);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->senderNamesPending(); }));
  const QString voice = mediaFile(QStringLiteral("v1.m4a"));
  const QString thumb = QStringLiteral("thumb1.jpg");
  // Kinds that need a certain field give no row without it: a voice needs its path, a sticker its
  // id, a photo or video its thumbnail. An announcement photo makes do with image_path. For kind
  // 130 the attendance decides, 1 giving a call and 2 plain text. Status -2 goes before the kind,
  // so a photo with a thumbnail still becomes text.
  const KindCase cases[] = {
      {"text", 0, {{"msg", "hello"}}, Made::Text, false},
      {"voice", 3, {{"voice_path", voice}, {"voice_duration", 3.5}}, Made::Voice, false},
      {"voice without file name", 3, {{"voice_duration", 3.5}}, Made::NoRow, false},
      {"contact card of the user", 34, {{"user_name", accountName}}, Made::Contact, false},
      {"contact card of nobody known", 34, {{"user_name", "stranger"}}, Made::NoRow, false},
      {"GIF",
       7,
       {{"gif_url", "https://media.giphy.com/a.gif"}, {"gif_width", 200}, {"gif_height", 100}},
       Made::None,
       false},
      {"sticker of a set the user lacks", 33, {{"productId", 5}, {"stickerId", "s1"}}, Made::Sticker, true},
      {"sticker without id", 33, {{"productId", 5}}, Made::NoRow, true},
      {"photo", 2, {{"thumb_path", thumb}, {"image_width", 40}, {"image_height", 30}}, Made::Photo, true},
      {"photo without thumbnail", 2, {{"image_path", "i.jpg"}}, Made::NoRow, true},
      {"announcement photo", 102, {{"image_path", "a.jpg"}}, Made::Photo, true},
      {"announcement photo without picture", 102, {{"msg", "x"}}, Made::NoRow, true},
      {"video", 6, {{"thumb_path", thumb}, {"video_duration", 12}, {"video_size", 2048}}, Made::Video, true},
      {"video without thumbnail", 6, {{"video_path", "v.mp4"}}, Made::NoRow, true},
      {"conference call", 130, {{"conference_call_attendance", 1}}, Made::Call, false},
      {"conference call left", 130, {{"conference_call_attendance", 2}, {"msg", "left"}}, Made::Text, false},
      {"file", 8, {{"file_name", "a.pdf"}, {"file_size", 10}}, Made::None, true},
      {"announcement file", 103, {{"msg", "x"}}, Made::None, false},
      {"kind 5 text", 5, {{"msg", "x"}}, Made::None, false},
      {"removed", 400, {{"msg", "x"}}, Made::Notice, false},
      {"group notice", 4, {{"msg", "x"}}, Made::Notice, false},
      {"note notice", 713, {{"msg", "x"}}, Made::Notice, false},
      {"kanban notice", 903, {{"msg", "x"}}, Made::Notice, false},
      {"decode failed", 402, {{"msg", "x"}}, Made::Text, false},
      {"photo not yet decrypted", 2, {{"thumb_path", thumb}}, Made::Text, false, -2},
      {"unknown kind", 777, {{"msg", "x"}}, Made::Text, false},
  };
  for (const bool own : {false, true}) {
    for (const KindCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (own ? " own" : " others'"));
      // The lists are emptied for each case, so that a size of one below means this record made
      // exactly one item.
      photos.clear(), videos.clear(), voices.clear(), stickers.clear(), contacts.clear(), calls.clear();
      const auto record = add(kind(c.kind).by(own ? me() : QStringLiteral("peer")).with(c.payload).status_(c.status));
      const IMMessageUIModelPtr row = rows->createUIModelByChat(record);
      if (c.made == Made::NoRow) {
        EXPECT_EQ(row, nullptr);
        continue;
      }
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->tag, record);
      EXPECT_EQ(row->date, record->time);
      if (c.made == Made::Notice) continue;  // notices: their own table below
      EXPECT_EQ(row->msgType, c.kind);
      EXPECT_EQ(row->isOutgoing, own);
      // Own records are stored under me(), so the sender is the same in both branches for them;
      // what ownAware adds is the display name.
      if (own && c.ownAware) {
        EXPECT_EQ(row->sender, me());
        EXPECT_EQ(row->senderDisplayName, me());
      } else {
        EXPECT_EQ(row->sender, record->sender);
      }
      // Stays invalid for videos and calls, whose branches read no colour.
      QColor maskColor;
      bool ownFlag = false;
      switch (c.made) {
        case Made::Text: {
          auto* text = dynamic_cast<IMMessageTextItem*>(row->item.get());
          ASSERT_NE(text, nullptr);
          maskColor = text->maskColor;
          ownFlag = text->appliesMediaViewMaskAsOutgoing;
          break;
        }
        case Made::Photo:
          ASSERT_EQ(photos.size(), 1u);
          maskColor = photos[0].maskColor;
          ownFlag = photos[0].appliesMediaViewMaskAsOutgoing;
          break;
        case Made::Video:
          ASSERT_EQ(videos.size(), 1u);
          ownFlag = videos[0].appliesMediaViewMaskAsOutgoing;
          // The video item gets the user's id as senderId, also for a video the peer sent.
          EXPECT_EQ(videos[0].senderId, me());
          EXPECT_EQ(row->videoDuration, 12);
          EXPECT_EQ(row->fileSize, 2048);
          break;
        case Made::Voice:
          ASSERT_EQ(voices.size(), 1u);
          maskColor = voices[0].maskColor;
          ownFlag = voices[0].appliesMediaViewMaskAsOutgoing;
          // The record holds a file name, and the item gets the full path that the file manager
          // makes of it.
          EXPECT_EQ(voices[0].url.toLocalFile(), DNMRMediaFileManager::getFilePathByFileName(voice));
          EXPECT_DOUBLE_EQ(voices[0].duration, 3.5);
          break;
        case Made::Sticker:
          ASSERT_EQ(stickers.size(), 1u);
          maskColor = stickers[0].maskColor;
          ownFlag = stickers[0].appliesMediaViewMaskAsOutgoing;
          // For a set the user lacks, the item gets a sticker named temp that keeps the set and
          // sticker ids of the payload.
          EXPECT_EQ(stickers[0].sticker.name, QStringLiteral("temp"));
          EXPECT_EQ(stickers[0].sticker.stickerSetID, 5);
          EXPECT_EQ(stickers[0].sticker.stickerID, QStringLiteral("s1"));
          break;
        case Made::Contact:
          ASSERT_EQ(contacts.size(), 1u);
          EXPECT_EQ(contacts[0].contact, view->loginAccountContactObj) << "the user's own contact";
          maskColor = contacts[0].maskColor;
          ownFlag = contacts[0].appliesMediaViewMaskAsOutgoing;
          break;
        case Made::Call:
          ASSERT_EQ(calls.size(), 1u);
          EXPECT_EQ(calls[0].isSelf, own);
          ownFlag = calls[0].appliesMediaViewMaskAsOutgoing;
          break;
        // For Made::None the colour is read from the row itself, which the file case, kind 8,
        // compares below. Its direction was already checked through isOutgoing, so the flag is
        // just set to match.
        default:
          ownFlag = own;
          maskColor = row->maskColor;
          break;
      }
      EXPECT_EQ(ownFlag, own);
      // Anonymous groups show nobody's colour; an ordinary group gives every bubble one.
      if (anonymous) {
        EXPECT_FALSE(maskColor.isValid());
      } else if (c.made == Made::Text || c.made == Made::Voice || c.made == Made::Sticker || c.made == Made::Contact ||
                 c.kind == 8 || (c.made == Made::Photo && c.kind == 2)) {
        // Own rows take 3 from the preferences, the peer's rows 7 from the stored contact. Text
        // covers the fallback rows too, such as a record that failed to decode or a call that was
        // left.
        EXPECT_EQ(maskColor, StyleUtil::getBubbleColorByNumber(own ? 3 : 7));
      }
    }
  }
}

// Bool() gives false and then true; the lambda turns them into the readable test names Ordinary
// and Anonymous.
INSTANTIATE_TEST_SUITE_P(OrdinaryAndAnonymous, GroupRowsKinds, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Anonymous" : "Ordinary"; });

// Checks the words of rows that show text of the builder's own or the record's raw text, then how
// such rows are named when they arrive live.
TEST_F(GroupRowsTest, TextRowsMadeHere) {
  struct Case {
    int kind;
    int status;
    QString rawText;
    QString text;
  };
  const QString stored = json({{"msg", "as stored"}});
  // Kind 103 depends on the status: loading at -1, unknown file at 2. Kinds 5 and 101 show the
  // stored text untouched, so kind 5 displays the whole JSON string and not just its msg. Kind 402
  // and status -2 both give the decode failure text.
  const Case cases[] = {
      {103, -1, stored, foundation::localized(QStringLiteral("msg_loading"))},
      {103, 2, stored, foundation::localized(QStringLiteral("msg_unknow_announce_file"))},
      {5, 2, stored, stored},
      {101, 2, QStringLiteral("plain words"), QStringLiteral("plain words")},
      {402, 2, stored, foundation::localized(QStringLiteral("msg_message_decode_fail"))},
      {0, -2, stored, foundation::localized(QStringLiteral("msg_message_decode_fail"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const auto record = add(kind(c.kind).status_(c.status).raw(c.rawText));
    const IMMessageUIModelPtr row = rows->createUIModelByChat(record);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text, c.text);
    EXPECT_EQ(row->sender, QStringLiteral("peer"));
  }
  // Inserted live, such a row is named by the sender's loaded contact, else by the sender itself.
  addContact(QStringLiteral("peer"));
  const auto known = add(kind(5).raw(stored));
  // Can only be read after the contact has been stored above; the record of the stranger keeps no
  // contact.
  known->ownContact = Contact::readByAccountName(QStringLiteral("peer"));
  ASSERT_NE(known->ownContact, nullptr);
  const auto unknown = add(kind(101).by(QStringLiteral("stranger")).raw(stored));
  // The returned number is the position of the new row, so the second record must land behind the
  // first.
  ASSERT_EQ(rows->addDataSourceByNewChat(known), 0);
  ASSERT_EQ(rows->addDataSourceByNewChat(unknown), 1);
  EXPECT_EQ(context->rows[0]->senderDisplayName, known->ownContact->searchKey());
  EXPECT_EQ(context->rows[1]->senderDisplayName, QStringLiteral("stranger"));

  // Not decoded: the grey text colour of a not-decoded record.
  const auto failed = add(kind(402).with({{"msg", "x"}}));
  EXPECT_EQ(rows->createUIModelByChat(failed)->textColor, StyleUtil::colorWithHex(QStringLiteral("8D92A6")));
}

// Checks notices made from records the peer stored: their words, colours, sender and the kind the
// row ends up with.
TEST_F(GroupRowsTest, NoticeRows) {
  const double at = 1700000000;
  // The expected time line comes from the same formatter and the same fixed time, so the test does
  // not depend on the time zone.
  const QString hhmm = StyleUtil::announceDateString(at);
  struct Case {
    int kind;
    QJsonObject payload;
    QString title;
    QString sender;
    int rowKind;
    QColor background;
  };
  const QColor dim = StyleUtil::colorWithHex(QStringLiteral("03071a"), 0.2);
  // For a removed record isAdminDelete picks the wording, and a msg such as gone is not shown.
  // Kind 713 becomes a row of kind 4 and, like 4 itself, carries the user's account as sender; 400
  // and 903 keep their kind and the peer.
  const Case cases[] = {
      {400,
       {{"isAdminDelete", true}},
       hhmm + "\n" + foundation::localized(QStringLiteral("This message has been deleted by the admin.")),
       QStringLiteral("peer"),
       400,
       dim},
      {400,
       {{"msg", "gone"}},
       hhmm + "\n" + foundation::localized(QStringLiteral("msg_message_has_been_removed")),
       QStringLiteral("peer"),
       400,
       dim},
      {903, {{"msg", "due"}}, QString(), QStringLiteral("peer"), 903, StyleUtil::colorWithHex("D91616", 0.5)},
      {713, {{"msg", "album"}}, QString(), accountName, 4, dim},
      {4, {{"msg", "joined"}}, QString(), accountName, 4, dim},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const auto record = add(kind(c.kind).with(c.payload).at(at));
    const IMMessageUIModelPtr row = rows->createUIModelByChat(record);
    ASSERT_NE(row, nullptr);
    auto* notice = dynamic_cast<IMMessageBoardAnnounceItem*>(row->item.get());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(row->msgType, c.rowKind);
    EXPECT_EQ(row->sender, c.sender);
    EXPECT_EQ(notice->backgroundColor, c.background);
    EXPECT_EQ(notice->fontColor, StyleUtil::colorWithHex(QStringLiteral("ffffff")));
    EXPECT_FALSE(notice->bordered);
    // A null title in the table means the words are not compared, only the time line below.
    if (!c.title.isNull()) {
      EXPECT_EQ(notice->title, c.title);
    }
    // The time line comes first on every notice but the group notice.
    EXPECT_EQ(notice->title.startsWith(hhmm + "\n"), c.kind != 4) << notice->title.toStdString();
  }
}

}  // namespace
