// One account, one letter avatar: the chat list row, the call window, the post feed card, a post
// comment row and the notification list draw the same letter on the same colour for a person
// without a photo, and one's own rows in the notification list and the feed share one colour.
// The user ids are chosen so that a colour keyed by the id would differ from the account's.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "core/calls/newer/BVCallView.h"
#include "core/foundation/AvatarColors.h"
#include "core/notifications/NotificationMessage.h"
#include "core/posts/SocialPostModel.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "ui/calls/BVCallViewController.h"
#include "ui/calls/BVCallWindows.h"
#include "ui/chatlist/ChatTableCellView.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/notifications/NotificationListCell.h"
#include "ui/notifications/NotificationListModel.h"
#include "ui/posts/BVPostReplyTableCellView.h"
#include "ui/posts/PostTableCellView.h"

namespace {

namespace nt = notificationtype;

QColor colourOf(const QString& hex) {
  return QColor(QLatin1Char('#') + hex);
}

// A user id whose own colour is not the account's.
qint64 idOfAnotherColour(const QString& account) {
  qint64 id = 1;
  while (foundation::avatarColorHex(id) == foundation::personAvatarColorHex(account)) ++id;
  return id;
}

// How many pixels of the picture have exactly the colour.
int pixelsOf(const QImage& image, const QColor& colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y).rgb() == colour.rgb();
  return n;
}

// A painted row (the feed card, a comment row) drawn on white.
template <class Row>
QImage painted(Row& row, const QSize& size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  row.paint(&painter, QRect(QPoint(0, 0), size));
  return image;
}

class AvatarRuleTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    recordtest::SignedInTest::SetUp();
    if (HasFatalFailure()) return;
    bob->accountName = QStringLiteral("bob");
    bob->displayName = QStringLiteral("bob");
    bob->userId = idOfAnotherColour(bob->accountName);
    bob->isFriend = true;
    bob->setID(7);
    ownId = idOfAnotherColour(accountName);
    ASSERT_TRUE(AccountPreferenceManager::instance().setAccountID(ownId, accountName));
    ASSERT_EQ(LoginManager::instance().user_id(), ownId);
  }
  void TearDown() override {
    testsupport::drain();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    recordtest::SignedInTest::TearDown();
  }

  static NotificationInfoPtr notice(int type, const ContactPtr& contact) {
    auto info = std::make_shared<NotificationInfo>();
    auto row = std::make_shared<NotificationMessage>();
    row->type = type;
    row->messageId = 1;
    row->sender = contact ? contact->accountName : QString();
    row->time = static_cast<double>(QDateTime::currentSecsSinceEpoch()) - 120;
    info->notificationMessage = row;
    info->senderDisplayName = contact ? contact->displayName : QString();
    info->contact = contact;
    return info;
  }

  // The feed card of a post by the account, shown under the name.
  static QImage feedCard(const QString& account, const QString& name, qint64 userId) {
    using M = SocialPostModel;
    SocialPostTableCellView card;
    card.setData({{QLatin1String(M::kPostCreatorDisplayName), name},
                  {QLatin1String(M::kPostCreatorName), account},
                  {QLatin1String(M::kPostUserID), userId},
                  {QLatin1String(M::kPostMessage), QStringLiteral("hello")},
                  {QLatin1String(M::kPostNoteID), 3}});
    return painted(card, QSize(600, 200)).copy(0, 0, 120, 120);
  }

  ContactPtr bob = std::make_shared<Contact>();
  qint64 ownId = 0;
};

TEST_F(AvatarRuleTest, OneLetterAndOneColourForAnAccountInEveryWindow) {
  const QColor bobs = colourOf(foundation::personAvatarColorHex(QStringLiteral("bob")));
  const QColor byId = colourOf(foundation::avatarColorHex(*bob->userId));
  ASSERT_NE(bobs, byId);

  // The chat list row: the reference.
  ChatTableCellView row;
  auto room = std::make_shared<ChatRoom>();
  room->setID(107);
  room->contactId = bob->contactId();
  room->ownContact = bob;
  row.setDataUseChatRoom(room, false);
  ASSERT_FALSE(row.isInitialsHidden());
  EXPECT_EQ(row.initialsText(), QStringLiteral("b"));
  EXPECT_EQ(row.initialsColor(), bobs);

  // The call window, ringing.
  BVCallWindows host;
  calls::BVCallViewSetup setup;
  setup.selfAccountName = accountName;
  setup.remoteAccountName = bob->accountName;
  setup.currentUser = bob;
  setup.isOutgoingCall = false;
  const std::shared_ptr<calls::BVCallView> view = host.createCallWindow(setup);
  ASSERT_TRUE(host.showCallWindow(view));
  BVCallViewController& call = *host.controller();
  call.updateContactInfo();
  EXPECT_EQ(call.contactAvatarNameLabel()->text(), row.initialsText()) << "the call window's letter";
  const QImage disc = call.contactAvatarImageView()->pixmap().toImage();
  ASSERT_FALSE(disc.isNull());
  EXPECT_EQ(disc.pixelColor(disc.width() / 2, disc.height() / 2).rgb(), bobs.rgb()) << "the call window's colour";
  host.closeCallWindow();

  // The notification list's row of the contact.
  NotificationListCell notification;
  notification.setupWithNotificationInfo(notice(nt::kContactAdded, bob));
  EXPECT_EQ(notification.initialsText(), row.initialsText());
  EXPECT_EQ(notification.initialsColor(), bobs) << "the notification row's colour";

  // The feed card and a comment row of bob's, painted.
  const QImage card = feedCard(bob->accountName, bob->displayName, *bob->userId);
  EXPECT_GT(pixelsOf(card, bobs), 600) << "the feed card's disc";
  EXPECT_EQ(pixelsOf(card, byId), 0) << "the feed card coloured by the user id";
  BVPostReplyTableCellView comment;
  comment.setupName(bob->displayName, QStringLiteral("nice"), QDateTime::currentDateTime(), QString(), bob->accountName,
                    600, true);
  const QImage commentRow = painted(comment, QSize(600, comment.heightForWidth(600))).copy(0, 0, 80, 80);
  EXPECT_GT(pixelsOf(commentRow, bobs), 200) << "the comment row's disc";
  EXPECT_EQ(pixelsOf(commentRow, byId), 0) << "the comment row coloured by the user id";
}

TEST_F(AvatarRuleTest, OwnRowsOfTheNotificationListAndTheFeedShareTheAccountsColour) {
  const QColor own = colourOf(foundation::personAvatarColorHex(accountName));
  const QColor byId = colourOf(foundation::avatarColorHex(ownId));
  ASSERT_NE(own, byId);
  EXPECT_EQ(StyleUtil::getAvatarBGColorByAccountName(accountName), own);

  // A reminder of one's own message, and one's own unread reminder.
  NotificationListCell reminder;
  reminder.setupWithNotificationInfo(notice(nt::kReminder, NotificationListModel::getSelfContact()));
  EXPECT_EQ(reminder.initialsColor(), own) << "one's own reminder row";
  NotificationListCell unread;
  unread.setupWithNotificationInfo(notice(nt::kReminderUnread, NotificationListModel::getSelfContact()));
  EXPECT_EQ(unread.initialsColor(), own) << "one's own unread reminder row";
  EXPECT_EQ(unread.initialsText(), reminder.initialsText());

  const QImage card = feedCard(accountName, LoginManager::instance().loginDisplayName(), ownId);
  EXPECT_GT(pixelsOf(card, own), 600) << "one's own feed card";
  EXPECT_EQ(pixelsOf(card, byId), 0);
}

}  // namespace
