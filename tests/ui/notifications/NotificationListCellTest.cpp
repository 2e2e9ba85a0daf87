// One painted row of the notification list: the sentence, place label, avatar and icon of each
// kind, the unread dot, and late photos and GIF names that must not land on a reused row.
#include <gtest/gtest.h>

#include "NotificationListTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/TextCut.h"
#include "ui/notifications/NotificationListCell.h"

namespace {

using namespace notiflisttest;
namespace nt = notificationtype;

// The cell takes its pictures and services from shared settings, so the tests install their own
// answers and then feed entries to one cell, calling prepareForReuse before each further setup as
// a list would.
class NotificationListCellTest : public NotificationListFixture {
 protected:
  void TearDown() override {
    // The provider is shared by all cells, and the one a test installs refers to that test's local
    // variables. It must be gone before the next test paints a row.
    NotificationListCell::setAvatarImageProvider({});
    NotificationListFixture::TearDown();
  }
  // An unread entry from two minutes ago. The sender is called Kim and the contact Kim Lee, so a
  // sentence shows which of the two names it was built from. The row id comes back as the cell's
  // reuseKey.
  static NotificationInfoPtr entry(int type, qint64 rowId, qint64 groupId = 0, const QString& content = QString()) {
    auto info = std::make_shared<NotificationInfo>();
    auto row = std::make_shared<NotificationMessage>();
    row->type = type;
    row->messageId = rowId;
    row->sender = QStringLiteral("kim");
    row->group_id = groupId;
    row->time = static_cast<double>(QDateTime::currentSecsSinceEpoch()) - 120;
    row->unread = true;
    row->content = content;
    info->notificationMessage = row;
    info->senderDisplayName = QStringLiteral("Kim");
    auto contact = std::make_shared<Contact>();
    contact->accountName = QStringLiteral("kim");
    contact->displayName = QStringLiteral("Kim Lee");
    contact->userId = 12;
    contact->photoKey = QStringLiteral("kim-photo");
    info->contact = contact;
    return info;
  }
  static GroupInfoPtr group(qint64 id, const QString& name) {
    auto g = std::make_shared<GroupInfo>();
    g->groupId = id;
    g->groupName = name;
    return g;
  }
  // The text is wrapped as JSON under msg, the form in which the cell expects a plain message.
  static ChatPtr chat(const QString& text, const QString& sender) {
    auto c = std::make_shared<Chat>();
    c->messageType = 0;
    c->sender = sender;
    c->setText(json({{"msg", text}}));
    return c;
  }
  // Cuts the formatted ranges out of the sentence and joins them with a bar, so two ranges where
  // one is expected don't pass as one.
  static QString bold(const NotificationListCell& cell) {
    QStringList parts;
    for (const auto& range : cell.topFormats()) parts << cell.topText().mid(range.start, range.length);
    return parts.join(QLatin1Char('|'));
  }
};

TEST_F(NotificationListCellTest, EachKindSaysWhatHappenedAndWhere) {
  // Room 0 stands for a moment: the place label then reads Moment, although a group is attached to
  // the entry as well.
  const QString post = json({{"roomId", "0"},
                             {"likeCreatorName", "kim"},
                             {"likeDisplayName", "Kim"},
                             {"likePhotoKey", "p"},
                             {"noteId", "5"}});
  // The room is named in the content while the row's own group id stays 0, so the place label has
  // to come from the content's room here.
  const QString groupPost = json({{"roomId", "44"},
                                  {"creatorName", "kim"},
                                  {"creatorDisplayName", "Kim"},
                                  {"creatorPhotoKey", "p"},
                                  {"noteId", "5"}});
  // This test installs no service that turns the payload into text. The comment is therefore
  // empty: a mention ends in ": ." while a comment on a post drops the colon altogether.
  const QString comment = json({{"roomId", "0"},
                                {"replyCreatorName", "kim"},
                                {"replyDisplayName", "Kim"},
                                {"replyPhotoKey", "p"},
                                {"payload", "enc"},
                                {"noteId", "5"}});
  // A null place means the label is hidden, and an empty icon that no small icon is named.
  struct Case {
    int type;
    qint64 groupId;
    QString content;
    QString top;
    QString bold;
    QString place;  // null: hidden
    QString icon;
  };
  const Case cases[] = {
      {nt::kContactAdded,
       0,
       {},
       "You have added Kim Lee as your contact.",
       "Kim Lee",
       foundation::localized(QStringLiteral("contact")),
       {}},
      {nt::kGroupJoined, 44, {}, "You have joined the group Hikers! Start chatting now!", "Hikers", "Hikers", {}},
      {nt::kAnonymousGroupJoined,
       44,
       {},
       "You have joined the secret chat Hikers! Start chatting now!",
       "Hikers",
       "Hikers",
       {}},
      {nt::kKanbanShared,
       0,
       json({{"kanbanTitle", "Roadmap"}}),
       "Kim shared the kanban \"Roadmap\" with you",
       "Kim",
       QString(),
       {}},
      {nt::kKanbanExecutor,
       44,
       json({{"cardTitle", "Fix it"}}),
       "Kim Set you as executor of \"Fix it\"",
       "Kim",
       "Hikers",
       {}},
      {nt::kMention,
       44,
       {},
       "Kim mentioned you in a message: group text",
       "Kim",
       "Hikers",
       NotificationListCell::kMentionImage},
      {nt::kMention,
       0,
       {},
       "Kim mentioned you in a message: direct text",
       "Kim",
       QString(),
       NotificationListCell::kMentionImage},
      {nt::kMessagesDeleted, 44, "deleted 2 messages", "Kim deleted 2 messages", "Kim", "Hikers", {}},
      {nt::kPostLike, 0, post, "Kim liked your moment.", "Kim", "Moment", NotificationListCell::kLikeImage},
      {nt::kPostPublished, 0, groupPost, "Kim published a post.", "Kim", "Hikers", {}},
      {nt::kCommentMention, 0, comment, "Kim mentioned you in a comment: .", "Kim", "Moment", {}},
      {nt::kPostComment, 0, comment, "Kim commented on your post", "Kim", "Moment", {}},
      {nt::kCommentReply, 0, comment, "Kim replied to your comment.", "Kim", "Moment", {}},
      {nt::kAnnouncementNotice, 0, "{}", "Kim reacted to your message: direct text", "Kim", QString(), {}},
  };
  // One cell serves all cases, so anything left over from the case before would show up in the
  // next.
  NotificationListCell cell;
  for (const Case& c : cases) {
    NotificationInfoPtr info = entry(c.type, 1, c.groupId, c.content);
    // Every entry gets a group, a direct message and a group message, whatever its kind. The cell
    // must choose by the row's group id: the mention in group 44 quotes "group text" and the one
    // with group 0 quotes "direct text".
    info->groupInfo = group(44, QStringLiteral("Hikers"));
    info->chat = chat(QStringLiteral("direct text"), QStringLiteral("kim"));
    auto gc = std::make_shared<GroupChat>();
    gc->messageType = 0;
    gc->setText(json({{"msg", "group text"}}));
    info->groupChat = gc;
    cell.prepareForReuse();
    cell.setupWithNotificationInfo(info);
    EXPECT_EQ(cell.topText(), c.top) << c.type;
    EXPECT_EQ(bold(cell), c.bold) << c.type;
    // Hiding is checked apart from the text, so the text is compared just where the label is
    // visible.
    EXPECT_EQ(cell.bottomRightHidden(), c.place.isNull()) << c.type;
    if (!c.place.isNull()) {
      EXPECT_EQ(cell.bottomRightText(), c.place) << c.type;
    }
    EXPECT_EQ(cell.smallIconName(), c.icon) << c.type;
    EXPECT_FALSE(cell.unreadDotHidden()) << c.type;
    EXPECT_EQ(cell.reuseKey(), "1");
  }
}

TEST_F(NotificationListCellTest, CommentsAndKanbanTitlesComeFromTheirServices) {
  const QString comment = json({{"roomId", "2"},
                                {"replyCreatorName", "kim"},
                                {"replyDisplayName", "Kim"},
                                {"replyPhotoKey", "p"},
                                {"payload", "enc"},
                                {"noteId", "5"}});
  QStringList asked;
  notificationlist::Services services;
  // Records payload and room as "enc@2", which shows that the room id of the content is handed
  // over together with the payload.
  services.commentText = [&](const QString& payload, const QString& room) {
    asked << payload + "@" + room;
    return QStringLiteral("nice shot");
  };
  services.kanbanTitle = [&](const QString& id) {
    asked << "kanban " + id;
    return QStringLiteral("Board of ") + id;
  };
  notificationlist::setServices(services);
  NotificationListCell cell;
  cell.setupWithNotificationInfo(entry(nt::kPostComment, 1, 0, comment));
  // With a text, the sentence gains a colon and the comment; without one it ends after "post".
  EXPECT_EQ(cell.topText(), "Kim commented on your post: nice shot");
  cell.prepareForReuse();
  cell.setupWithNotificationInfo(entry(nt::kCommentMention, 2, 0, comment));
  EXPECT_EQ(cell.topText(), "Kim mentioned you in a comment: nice shot.");
  cell.prepareForReuse();
  // The content has an id but no title, so the title has to be asked for. A content with
  // kanbanTitle needs no service.
  cell.setupWithNotificationInfo(entry(nt::kKanbanShared, 3, 0, json({{"kanbanId", "k7"}})));
  EXPECT_EQ(cell.topText(), "Kim shared the kanban \"Board of k7\" with you");
  // Both rows with the same comment asked for its text: a row set up later asks again.
  EXPECT_EQ(asked, (QStringList{"enc@2", "enc@2", "kanban k7"}));

  // A post row without the creator's photo key shows no sentence.
  cell.prepareForReuse();
  cell.setupWithNotificationInfo(
      entry(nt::kPostLike, 4, 0, json({{"likeCreatorName", "kim"}, {"likeDisplayName", "Kim"}})));
  EXPECT_TRUE(cell.topText().isEmpty());
  // The place label goes away together with the sentence.
  EXPECT_TRUE(cell.bottomRightHidden());
}

TEST_F(NotificationListCellTest, RemindersNameWhoRemindedAndWhere) {
  NotificationListCell cell;
  NotificationInfoPtr info = entry(nt::kReminder, 1);
  info->chat = chat(QStringLiteral("call mum"), QStringLiteral("kim"));
  cell.setupWithNotificationInfo(info);
  EXPECT_EQ(cell.topText(), "Kim reminded you of a message");
  EXPECT_FALSE(cell.topStyled()) << "the label's own look";
  // In a one-to-one chat the place is the sender's display name, Kim, not the contact's Kim Lee.
  EXPECT_EQ(cell.bottomRightText(), "Kim");

  // The self contact changes the sentence, and replacing the direct message with a group message
  // moves the place to the group's name. The cell reads the entry during setup, so the changed
  // entry has to be set up again.
  info->contact = NotificationListModel::getSelfContact();
  info->chat.reset();
  info->groupChat = std::make_shared<GroupChat>();
  info->groupInfo = group(9, QStringLiteral("Family"));
  cell.prepareForReuse();
  cell.setupWithNotificationInfo(info);
  EXPECT_EQ(cell.topText(), "You have a message to remind yourself");
  EXPECT_EQ(cell.bottomRightText(), "Family");

  NotificationInfoPtr hideout = entry(nt::kRemindMe, 2);
  // The account name alone marks the hideout: the contact's display name is still Kim Lee, and the
  // sentence must not use it.
  hideout->contact->accountName = "#secretbase_" + self();
  cell.prepareForReuse();
  cell.setupWithNotificationInfo(hideout);
  EXPECT_EQ(cell.topText(), "Personal hideout reminded you of a message");
  EXPECT_TRUE(cell.bottomRightHidden()) << "no message: no place";

  // Without a message the sentence simply ends; once a message is attached, its text follows in
  // quotes.
  NotificationInfoPtr sent = entry(nt::kReminderUnread, 3);
  cell.prepareForReuse();
  cell.setupWithNotificationInfo(sent);
  EXPECT_EQ(cell.topText(), "You have sent a reminder message that has not been read");
  sent->chat = chat(QStringLiteral("see you"), self());
  cell.prepareForReuse();
  cell.setupWithNotificationInfo(sent);
  EXPECT_EQ(cell.topText(), "You have sent a reminder message that has not been read: \"see you\"");
  // A received text of any length: the row keeps its start only, cut where a character ends.
  const QString huge = QStringLiteral("x") + QStringLiteral("\U0001F600").repeated(1 << 19);
  // The text has 1 + 2 * 524288 = 1048577 UTF-16 units. The leading x shifts each emoji's pair to
  // an odd start, so a plain cut at an even position would split a pair and leave half a
  // character.
  sent->chat = chat(huge, self());
  cell.prepareForReuse();
  cell.setupWithNotificationInfo(sent);
  // The words and quotes around the preview take 59 characters, so 80 leaves a little slack
  // without letting a longer text through.
  EXPECT_LE(cell.topText().size(), foundation::kPreviewTextLimit + 80);
  EXPECT_TRUE(cell.topText().contains(foundation::previewText(huge)));
}

TEST_F(NotificationListCellTest, InitialsOfGroupsAndThePhotoThatArrivesLate) {
  struct Case {
    QString name;
    QString initials;
  };
  // Up to two characters as a reader sees them: the flag is four UTF-16 units but counts as one,
  // so T still follows. A group without a name falls back to G.
  const Case names[] = {{"A", "A"}, {"Alpine", "Al"}, {"", "G"}, {"🇯🇵Tokyo", "🇯🇵T"}};
  NotificationListCell cell;
  for (const Case& c : names) {
    NotificationInfoPtr info = entry(nt::kGroupJoined, 1, 44);
    info->groupInfo = group(44, c.name);
    cell.prepareForReuse();
    cell.setupWithNotificationInfo(info);
    EXPECT_EQ(cell.initialsText(), c.initials) << c.name.toStdString();
    EXPECT_FALSE(cell.nameAvatarHidden());
  }

  // Holds each picture's callback by its key, so the test can deliver the pictures late and in the
  // order it wants. The two entries need different keys, or the second would replace the first
  // here.
  QHash<QString, NotificationListCell::AvatarArrived> waiting;
  NotificationListCell::setAvatarImageProvider([&](const QString& key, NotificationListCell::AvatarArrived arrived) {
    waiting.insert(key, std::move(arrived));
    // An empty image says the picture isn't there yet; until it arrives the row shows the name
    // avatar.
    return QImage();
  });
  QStringList arrivals;
  // Notes the reuse key the request was made for and whether the picture was used, as in "2+".
  cell.setArrivedHandler([&](const QString& key, bool applied) { arrivals << key + (applied ? "+" : "-"); });
  cell.prepareForReuse();
  cell.setupWithNotificationInfo(entry(nt::kContactAdded, 1));
  NotificationInfoPtr other = entry(nt::kContactAdded, 2);
  other->contact->photoKey = QStringLiteral("other-photo");
  cell.prepareForReuse();
  cell.setupWithNotificationInfo(other);
  ASSERT_TRUE(waiting.contains("kim-photo") && waiting.contains("other-photo"));
  QImage red(8, 8, QImage::Format_ARGB32);
  red.fill(Qt::red);
  // The row now shows entry 2, while this callback was handed out for entry 1. It is still
  // reported, as "1-", but must leave the picture alone.
  waiting.value("kim-photo")(red);
  EXPECT_TRUE(cell.avatarImage().isNull()) << "the first entry's photo does not land on the reused row";
  EXPECT_FALSE(cell.nameAvatarHidden());
  QImage blue(8, 8, QImage::Format_ARGB32);
  blue.fill(Qt::blue);
  // The same cell accepts the picture of the entry it shows, and the picture takes the place of
  // the name avatar.
  waiting.value("other-photo")(blue);
  EXPECT_EQ(cell.avatarImage().pixelColor(0, 0), QColor(Qt::blue));
  EXPECT_TRUE(cell.nameAvatarHidden());
  EXPECT_EQ(arrivals, (QStringList{"1-", "2+"}));
}

TEST_F(NotificationListCellTest, TheReactionGifComesFromTheCatalogueForTheRowStillShown) {
  std::function<void(const QString&)> answer;
  QStringList asked;
  notificationlist::Services services;
  // Keeps the callback without calling it, so the answer stays open until the test gives it, even
  // after the row has moved on.
  services.reactionGifName = [&](const QString& value, std::function<void(const QString&)> done) {
    asked << value;
    answer = std::move(done);
  };
  notificationlist::setServices(services);
  NotificationListCell cell;
  cell.setupWithNotificationInfo(entry(nt::kReaction, 1, 0, QStringLiteral("3")));
  EXPECT_EQ(asked, QStringList{"3"});
  ASSERT_TRUE(answer);
  // The cell is reused for another kind while the question for value 3 is still open.
  cell.prepareForReuse();
  cell.setupWithNotificationInfo(entry(nt::kContactAdded, 2));
  answer(QStringLiteral("smile"));
  // Queued work must run before the check, or an empty name might just mean that the answer hadn't
  // got through yet.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(cell.gifName().isEmpty()) << "the answer came for a row shown before";
  cell.prepareForReuse();
  // The late answer was turned away by the row but still remembered for its value: another row
  // with value 3 gets its name during setup, and the count of questions stays at 1.
  cell.setupWithNotificationInfo(entry(nt::kReaction, 3, 0, QStringLiteral("3")));
  EXPECT_EQ(cell.gifName(), "smile") << "a known answer is used at once";
  EXPECT_EQ(asked.size(), 1);

  // A value the catalogue has no GIF for shows no small icon.
  cell.prepareForReuse();
  // Value 9 hasn't been asked before, so this setup asks anew and stores a new callback in answer.
  cell.setupWithNotificationInfo(entry(nt::kReaction, 4, 0, QStringLiteral("9")));
  // An empty name is a full answer meaning no GIF; the row must not keep the smile of the row
  // before.
  answer(QString());
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(cell.gifName().isEmpty());
  EXPECT_TRUE(cell.smallIconName().isEmpty());
}

}  // namespace
