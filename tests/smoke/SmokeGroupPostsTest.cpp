// A group's posts in the real program. alice posts in the demo group "Weekend trip" from a
// computer of her own (scripts/demo-send.sh --post) and says so in the group; bob opens the group,
// whose posts list beside the messages shows her post's card, and opens it in the post's window.
// He answers it with a mention of carol, picked from the "@" list; the service holds his comment
// with carol's id among its mentions, and carol, opening the post from her posts list, sees it.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "SmokeGroupFixture.h"
#include "core/foundation/AvatarColors.h"
#include "ui/chat/ChatPostList.h"

namespace {

const QString kDemoGroup = QStringLiteral("Weekend trip");
const QString kPost = QStringLiteral("Packing list for Saturday: tent, stove, two maps");
const QString kPostUp = QStringLiteral("The packing list is in the group's posts");
const QString kComment = QStringLiteral("can you bring the second stove?");
const QString kAliceId = QStringLiteral("9101");
const QString kBobId = QStringLiteral("9102");
const QString kCarolId = QStringLiteral("9103");
// The posts list beside a chat's messages is this wide at the window's right edge; its cards start
// under its title bar.
constexpr int kPanelWidth = chatposts::kPanelWidth;
constexpr int kPanelTitleHeight = 56;

// A main window showing a chat with its posts list open is at least this wide (the chat keeps a
// chat window's width beside the list).
constexpr int kGrownWidth = smoke::kChatPaneLeft + chatposts::kPanelWidth + chatposts::kMinChatWidth;

// The post window's comment input, from the window's bottom edge.
constexpr int kInputFromBottom = 30;

class SmokeGroupPosts : public smoke::GroupTest {
 protected:
  // An account's initial stands on the account's colour ("@" list, cards, chat rows).
  static QColor colourOf(const QString& account) {
    return QColor(QLatin1Char('#') + foundation::avatarColorHex(foundation::avatarTextNumber(account)));
  }
  static QColor carolsColour() { return colourOf(QStringLiteral("carol")); }
  // The point of alice's card in a posts list once it shows (her initial on her account's colour
  // at the card's foot: the list loads after the chat opens).
  QPoint cardOnceShown(const QRect& panel, const QString& shot) {
    const QColor alices = colourOf(QStringLiteral("alice"));
    const QRect cards = panel.adjusted(0, kPanelTitleHeight, 0, 0);
    const bool shown =
        testsupport::spinUntil([&] { return !smoke::findColour(screenshot(shot), cards, alices, 6).isNull(); }, 30000);
    EXPECT_TRUE(shown) << "no card of alice's in the posts list (" << qPrintable(shot) << ")";
    return QPoint(panel.center().x(), panel.top() + kPanelTitleHeight + 90);
  }
  // What the emulator keeps of posts (its state file, written soon after each change).
  QJsonObject postsState() const {
    QFile file(emulatorDir() + QStringLiteral("/state.json"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("posts")).toObject();
  }
  QList<QJsonObject> entries(const QString& map) const {
    QList<QJsonObject> out;
    for (const QJsonValue& entry : postsState().value(map).toObject().value(QStringLiteral("entries")).toArray())
      out << entry.toArray().at(1).toObject();
    return out;
  }
  static QString idOf(const QJsonObject& object, const QString& key) {
    return object.value(key).toVariant().toString();
  }
};

TEST_F(SmokeGroupPosts, AReplyFromThePostListMentionsCarolWhoSeesItUnderThePost) {
  QString code;
  startFirstClient(password, code);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_FALSE(signedInClient(alice, QStringLiteral("alice"), password, code).isEmpty());
  start(bob, {QStringLiteral("--profile"), QStringLiteral("bob")});
  ASSERT_FALSE(HasFatalFailure());
  const QString bobMain = signedInClient(bob, QStringLiteral("bob"), password, code);
  ASSERT_FALSE(bobMain.isEmpty());
  start(carol, {QStringLiteral("--profile"), QStringLiteral("carol")});
  ASSERT_FALSE(HasFatalFailure());
  const QString carolMain = signedInClient(carol, QStringLiteral("carol"), password, code);
  ASSERT_FALSE(carolMain.isEmpty());
  EXPECT_GE(settledUnreadCount(bob, QStringLiteral("bob")), 0);
  EXPECT_GE(settledUnreadCount(carol, QStringLiteral("carol")), 0);

  // alice's post in the group, and her word of it there, from a computer of her own.
  aliceElsewhere({QStringLiteral("--to-group"), kDemoGroup, QStringLiteral("--post"), kPost, kPostUp});
  ASSERT_FALSE(HasFatalFailure());
  QString noteId;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        for (const QJsonObject& note : entries(QStringLiteral("notes")))
          if (idOf(note, QStringLiteral("owner")) == kAliceId) noteId = idOf(note, QStringLiteral("id"));
        return !noteId.isEmpty();
      },
      30000))
      << "the service holds no post of alice's";
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return holdsGroupText(bob, QStringLiteral("bob"), kDemoGroup, kPostUp); }, 60000))
      << "alice's word did not reach bob";

  // bob opens the group, his newest chat: its posts list at the window's right shows her card.
  // The list loads after the chat opens, so its card is waited for.
  openGroupListedFirst(bobMain, QStringLiteral("bob"));
  ASSERT_FALSE(HasFatalFailure());
  // The panel opens when asked: from the group's header.
  ensurePostsPanel(bobMain, true);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(testsupport::spinUntil([&] { return desktop.geometry(bobMain).width() >= kGrownWidth; }, 15000))
      << "the window did not make room for the posts list";
  const QRect frame = desktop.geometry(bobMain);
  const QRect panel(frame.right() + 1 - kPanelWidth, frame.top(), kPanelWidth, frame.height());
  const QPoint card = cardOnceShown(panel, QStringLiteral("smoke-group-posts-list.png"));
  settledShot(QStringLiteral("smoke-group-posts-list.png"));
  const QString postWindow = windowAfterClick(bob, card);
  ASSERT_FALSE(postWindow.isEmpty()) << "the card opened no window (smoke-group-posts-list.png)\n"
                                     << qPrintable(bob.output());
  settledShot(QStringLiteral("smoke-group-posts-window.png"));

  // His comment: "@car" brings the "@" list above the input with carol alone, whose initial he
  // clicks; then the words, sent with Enter.
  const QRect window = desktop.geometry(postWindow);
  ASSERT_TRUE(desktop.click(QPoint(window.center().x(), window.bottom() - kInputFromBottom)));
  ASSERT_TRUE(desktop.type(QStringLiteral("@car")));
  const QRect above(window.left(), window.bottom() - 220, window.width(), 160);
  QPoint carolsRow;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        carolsRow =
            smoke::findColour(screenshot(QStringLiteral("smoke-group-posts-mention.png")), above, carolsColour(), 6);
        return !carolsRow.isNull();
      },
      30000))
      << "no \"@\" list with carol (smoke-group-posts-mention.png)";
  settledShot(QStringLiteral("smoke-group-posts-mention.png"));
  ASSERT_TRUE(desktop.click(carolsRow + QPoint(2, 2)));
  ASSERT_TRUE(desktop.type(QLatin1Char(' ') + kComment));
  ASSERT_TRUE(desktop.key(QStringLiteral("Return")));

  // The service holds his comment on her post, with carol among its mentions.
  QJsonObject comment;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        for (const QJsonObject& reply : entries(QStringLiteral("replies")))
          if (idOf(reply, QStringLiteral("noteId")) == noteId && idOf(reply, QStringLiteral("owner")) == kBobId)
            comment = reply;
        return !comment.isEmpty();
      },
      30000))
      << "no comment of bob's on the service\n"
      << qPrintable(bob.output());
  QStringList mentioned;
  for (const QJsonValue& id : comment.value(QStringLiteral("mentionUserIds")).toArray())
    mentioned << id.toVariant().toString();
  EXPECT_EQ(mentioned, QStringList{kCarolId});
  settledShot(QStringLiteral("smoke-group-posts-commented.png"));

  // carol opens the group (her only chat, its row the first) and the post from her posts list:
  // bob's comment stands under it. (Post notices reach the notification list only in editions
  // that show posts there, which none does.)
  ASSERT_TRUE(desktop.focus(carolMain));
  openFirstRow(carolMain);
  ASSERT_FALSE(HasFatalFailure());
  // She opens the posts list from the header: the window grows to make room for it.
  ensurePostsPanel(carolMain, true);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(testsupport::spinUntil([&] { return desktop.geometry(carolMain).width() >= kGrownWidth; }, 15000))
      << "the window did not make room for the posts list";
  const QRect carolsFrame = desktop.geometry(carolMain);
  const QRect carolsPanel(carolsFrame.right() + 1 - kPanelWidth, carolsFrame.top(), kPanelWidth, carolsFrame.height());
  const QString carolsPost =
      windowAfterClick(carol, cardOnceShown(carolsPanel, QStringLiteral("smoke-group-posts-carol-list.png")));
  ASSERT_FALSE(carolsPost.isEmpty()) << "carol's card opened no window\n" << qPrintable(carol.output());
  // A comment's initial stands on its author's account colour, as everywhere else.
  const QColor bobs = colourOf(QStringLiteral("bob"));
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        const QRect shown = desktop.geometry(carolsPost);
        const QRect comments(shown.left(), shown.top() + 220, shown.width(), shown.height() - 300);
        return !smoke::findColour(screenshot(QStringLiteral("smoke-group-posts-carol.png")), comments, bobs, 6)
                    .isNull();
      },
      60000))
      << "bob's comment does not show in carol's post window (smoke-group-posts-carol.png)";
  settledShot(QStringLiteral("smoke-group-posts-carol.png"));
}

}  // namespace
