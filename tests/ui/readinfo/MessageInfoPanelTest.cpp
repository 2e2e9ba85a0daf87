#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/readinfo/ReadInfoTestSupport.h"
#include "core/rooms/AlbumMedia.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DisableDropDragImageView.h"
#include "ui/foundation/ImageView.h"
#include "ui/readinfo/MessageInfoCellView.h"
#include "ui/readinfo/MessageInfoPresenter.h"
#include "ui/readinfo/MessageInfoViewController.h"

using namespace readinfotest;

namespace {

// Replaced avatar and GIF lookups: avatars wait until released, GIF names come from a table.
struct Lookups {
  QList<std::pair<QString, std::function<void(const QImage&)>>> avatarAsks;
  QStringList gifAsks;
  QHash<QString, QString> gifNames{{"2", "reaction_2"}, {"3", "reaction_3"}};

  void install() {
    MessageInfoCellView::setLookupsForTesting(
        [this](const QString& key, std::function<void(const QImage&)> done) {
          avatarAsks.append({key, done});
        },
        [this](const QString& value, std::function<void(const QString&)> done) {
          gifAsks << value;
          done(gifNames.value(value));
        });
  }
};

QImage solid(const QColor& colour) {
  QImage image(80, 80, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

// A reaction picture drawn with the colour emoji font, put where loadGifWithName finds it.
void cacheReaction(const QString& name, const QString& emoji) {
  QImage frame(56, 56, QImage::Format_ARGB32_Premultiplied);
  frame.fill(Qt::transparent);
  QPainter painter(&frame);
  QFont font(QStringLiteral("Noto Color Emoji"));
  font.setPixelSize(40);
  painter.setFont(font);
  painter.drawText(frame.rect(), Qt::AlignCenter, emoji);
  painter.end();
  auto gif = std::make_shared<foundation::AnimatedImage>();
  gif->frames = {frame};
  gif->delays = {100};
  foundation::ImageView::imageCache().setObject(gif, name);
}

QColor centre(const foundation::ImageView* view) {
  const QImage image = view->image();
  return image.pixelColor(image.width() / 2, image.height() / 2);
}

QStringList shownNames(MessageInfoViewController& panel) {
  QStringList out;
  for (int row : panel.tableView()->visibleRows()) out << panel.tableView()->viewAtRow(row)->nameLabel()->toolTip();
  return out;
}

}  // namespace

class MessageInfoPanelTest : public ReadInfoTest {
 protected:
  void SetUp() override {
    ReadInfoTest::SetUp();
    lookups.install();
    cacheReaction("reaction_2", QString::fromUtf8("\xf0\x9f\x98\x82"));
    cacheReaction("reaction_3", QString::fromUtf8("\xe2\x9d\xa4\xef\xb8\x8f"));
    chatView.resize(720, 640);
    QPalette palette = chatView.palette();
    palette.setColor(QPalette::Window, QColor(0xdf, 0xe6, 0xee));
    chatView.setPalette(palette);
    chatView.setAutoFillBackground(true);
    // Something of a chat under the panel, to see the card over it.
    for (int i = 0; i < 9; ++i) {
      auto* line = new QLabel(QStringLiteral("Message %1: see you at the meeting at ten, bring the notes").arg(i + 1),
                              &chatView);
      line->move(i % 2 ? 300 : 24, 24 + i * 68);
    }
    chatView.show();
  }
  void TearDown() override {
    MessageInfoCellView::setLookupsForTesting({}, {});
    ReadInfoTest::TearDown();
  }
  MessageInfoViewController* show(const std::shared_ptr<MessageProtocol>& chat, bool isGroup,
                                  const std::shared_ptr<DNMRModelProtocol>& room) {
    MessageInfoViewController* panel = readinfo::showMessageInfo(&chatView, chat, chat->global_id, isGroup, room);
    return panel;
  }
  void waitForRows(MessageInfoViewController* panel, int read, int unread) {
    ASSERT_TRUE(testsupport::spinUntil([&] {
      return panel->readDataSource().size() == read && panel->unreadDataSource().size() == unread;
    })) << panel->readDataSource().size()
        << " " << panel->unreadDataSource().size();
    QCoreApplication::processEvents();
  }
  QString stored(qint64 globalId) {
    QString text;
    inDB([&](database::Connection& db) {
      database::ResultSet rs =
          db.executeQuery(QStringLiteral("SELECT feedback_record FROM Message WHERE global_id = ?"), {globalId});
      if (rs.next()) text = rs.stringForColumn(QStringLiteral("feedback_record"));
      rs.close();
    });
    return text;
  }
  void storeMessage(qint64 globalId, const QString& summary) {
    inDB([&](database::Connection& db) {
      ASSERT_TRUE(db.executeUpdate(
          QStringLiteral(
              "INSERT INTO Message (chat_room_id, msg_type, global_id, feedback_record) VALUES (3, 0, ?, ?)"),
          {globalId, summary.isNull() ? QVariant() : QVariant(summary)}));
    });
  }

  Lookups lookups;
  QWidget chatView;
};

TEST_F(MessageInfoPanelTest, GroupMessageListsReadersWithReactionsThenTheUnreadTab) {
  const double t = 36000;
  for (const char* name : {"ann", "max", "dana", "fox"}) ASSERT_TRUE(GroupRead::inserOrReplaceGroup(40, name, t + 2));
  ASSERT_TRUE(GroupRead::inserOrReplaceGroup(40, "owl", t));  // read up to just before it: unread
  react(true, 8001, "max", 2, 10);
  react(true, 8001, "owl", 3, 11);
  const auto group = groupOf({contact(accountName, "Me Myself"), contact("ann", "Ann Lee"),
                              contact("max", "Maximilian Alexander von Hohenberg-Strelitz, Head of Operations"),
                              contact("dana", QString::fromUtf8("\xd7\x93\xd7\xa0\xd7\x94 \xd7\x9b\xd7\x94\xd7\x9f")),
                              contact("fox", QString::fromUtf8("\xf0\x9f\xa6\x8a\xf0\x9f\xa6\x8a")),
                              contact("owl", "Owl"), contact("kim", "Kim Tran")});
  MessageInfoViewController* panel = show(groupChatFrom(accountName, t), true, group);
  ASSERT_TRUE(panel);
  // Before the results arrive both tabs carry 0.
  EXPECT_EQ(panel->readButton()->text(), "Read (0)");
  EXPECT_EQ(panel->unreadButton()->text(), "Unread (0)");
  EXPECT_EQ(panel->geometry(), chatView.rect());
  waitForRows(panel, 6, 1);
  EXPECT_EQ(panel->readButton()->text(), "Read (6)");
  EXPECT_EQ(panel->unreadButton()->text(), "Unread (1)");
  EXPECT_EQ(panel->readButton()->attributedTitle()->foregroundColor, QColor(0x03, 0x07, 0x1A));
  EXPECT_EQ(panel->unreadButton()->attributedTitle()->foregroundColor, QColor(0x8D, 0x92, 0xA6));
  // Reactions first (owl reacted, so it is read), then the others by name.
  // By shown name: "Ann Lee", "Me Myself", then the Hebrew and the emoji names.
  EXPECT_EQ(names(panel->readDataSource()), (QStringList{"max:2", "owl:3", "ann", accountName, "dana", "fox"}));
  EXPECT_EQ(shownNames(*panel).first(), "Maximilian Alexander von Hohenberg-Strelitz, Head of Operations");
  MessageInfoCellView* first = panel->tableView()->viewAtRow(0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->height(), 60);
  EXPECT_EQ(first->feedbackGifName(), "reaction_2");
  EXPECT_TRUE(first->nameLabel()->text().endsWith(QChar(0x2026)));  // the long name is cut, not clipped
  testsupport::saveSnapshot(&chatView, "readinfo_group_read_tab");

  QTest::mouseClick(panel->unreadButton(), Qt::LeftButton);
  EXPECT_EQ(panel->displayType(), 1);
  EXPECT_EQ(shownNames(*panel), QStringList{"Kim Tran"});
  EXPECT_EQ(panel->unreadButton()->attributedTitle()->foregroundColor, QColor(0x03, 0x07, 0x1A));
  EXPECT_EQ(panel->unreadButton()->text(), "Unread (1)");
  testsupport::saveSnapshot(&chatView, "readinfo_group_unread_tab");
}

TEST_F(MessageInfoPanelTest, ResultsReachTheSelectedTabAndEachBindingStartsOnTheReadTab) {
  MessageInfoViewController panel;
  panel.resize(500, 600);
  panel.show();
  const auto read = MessageInfoModel::Rows{MessageReadInfoDataModel::initWithContact(contact("a", "Ann"), nullptr)};
  const auto unread = MessageInfoModel::Rows{MessageReadInfoDataModel::initWithContact(contact("b", "Bob"), nullptr),
                                             MessageReadInfoDataModel::initWithContact(contact("c", "Cy"), nullptr)};
  panel.onUnreadButton();
  panel.model()->messageDatasUpdate(read, unread);
  EXPECT_EQ(shownNames(panel), (QStringList{"Bob", "Cy"}));
  panel.onReadButton();
  EXPECT_EQ(shownNames(panel), QStringList{"Ann"});
  EXPECT_EQ(panel.readButton()->text(), "Read (1)");

  panel.onUnreadButton();
  panel.setupChat(chatFrom(accountName, 2), 7001, false, roomWith(contact("peer")));
  EXPECT_EQ(panel.displayType(), 0);
  EXPECT_TRUE(panel.readDataSource().isEmpty());  // not the previous message's readers
  EXPECT_EQ(panel.unreadButton()->text(), "Unread (0)");
}

TEST_F(MessageInfoPanelTest, OneToOneMessageAndEmptyLists) {
  const auto peer =
      contact("peer", QString::fromUtf8("\xd8\xb3\xd8\xa7\xd8\xb1\xd8\xa9 \xd8\xa3\xd8\xad\xd9\x85\xd8\xaf"));
  MessageInfoViewController* panel = show(chatFrom(accountName, 2), false, roomWith(peer));
  waitForRows(panel, 1, 1);
  EXPECT_EQ(panel->readButton()->text(), "Read (1)");
  testsupport::saveSnapshot(&chatView, "readinfo_one_to_one_read_tab");
  panel->onUnreadButton();
  EXPECT_EQ(shownNames(*panel), QStringList{peer->displayName});
  testsupport::saveSnapshot(&chatView, "readinfo_one_to_one_unread_tab");

  // Read by the peer: nobody unread.
  ASSERT_EQ(show(chatFrom(accountName, 4), false, roomWith(peer)), panel);
  waitForRows(panel, 2, 0);
  panel->onUnreadButton();
  EXPECT_TRUE(panel->tableView()->visibleRows().isEmpty());
  testsupport::saveSnapshot(&chatView, "readinfo_empty_unread_tab");
}

TEST_F(MessageInfoPanelTest, CellsDropLateAvatarsAndShowOnlyEmojiReactions) {
  MessageInfoCellView cell;
  cell.resize(400, 60);
  auto reaction = [](int type, int value) {
    auto feedback = std::make_shared<FeedbackMessage>();
    feedback->feedback_type = type;
    feedback->feedback_value = value;
    return feedback;
  };
  auto rowA = MessageReadInfoDataModel::initWithContact(contact("a", "Ann"), reaction(1, 2));
  auto rowB = MessageReadInfoDataModel::initWithContact(contact("b", "Bob"), reaction(2, 2));
  cell.setData(rowA);
  testsupport::spinUntil([&] { return !cell.feedbackGifName().isEmpty(); }, 1000);
  EXPECT_EQ(cell.feedbackGifName(), "reaction_2");
  EXPECT_EQ(cell.reuseKey(), "photo-a");
  cell.prepareForReuse();
  EXPECT_TRUE(cell.feedbackGifName().isEmpty());
  EXPECT_TRUE(cell.feedbackImageView()->image().isNull());

  cell.setData(rowB);
  EXPECT_EQ(lookups.gifAsks, QStringList{"2"});  // type 2 is not looked up
  ASSERT_EQ(lookups.avatarAsks.size(), 2);
  const QColor letters = centre(cell.avatarImageView());
  lookups.avatarAsks[0].second(solid(Qt::red));  // A's picture, late
  QTest::qWait(50);
  EXPECT_EQ(centre(cell.avatarImageView()), letters);
  lookups.avatarAsks[1].second(solid(Qt::blue));
  ASSERT_TRUE(testsupport::spinUntil([&] { return centre(cell.avatarImageView()) == QColor(Qt::blue); }));

  // A value the catalogue does not know shows nothing.
  cell.prepareForReuse();
  cell.setupIconImageViewWithType(1, 77);
  QTest::qWait(50);
  EXPECT_TRUE(cell.feedbackGifName().isEmpty());
  EXPECT_EQ(MessageInfoCellView::cellReuseIdentifier(), "MessageInfoCellView");
}

TEST_F(MessageInfoPanelTest, MaskCloseButtonAndEscCloseThePanel) {
  MessageInfoViewController* panel = show(chatFrom(accountName, 2), false, roomWith(contact("peer")));
  QSignalSpy closes(panel, &MessageInfoViewController::messageInfoDidPressCloseButton);
  // Inside the card nothing closes; beside it the mask does.
  QTest::mouseClick(panel, Qt::LeftButton, {}, panel->contentView()->geometry().center());
  EXPECT_EQ(closes.size(), 0);
  QTest::mouseClick(panel->maskButton(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(closes.size(), 1);
  EXPECT_FALSE(panel->isVisible());

  show(chatFrom(accountName, 2), false, roomWith(contact("peer")));
  QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
  EXPECT_EQ(closes.size(), 2);
  EXPECT_FALSE(panel->isVisible());

  show(chatFrom(accountName, 2), false, roomWith(contact("peer")));
  // Esc reaches the panel wherever the focus is in the window.
  auto* input = new QLineEdit(&chatView);
  input->show();
  panel->raise();
  chatView.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&chatView));
  input->setFocus();
  QTest::keyClick(input, Qt::Key_Escape);
  EXPECT_EQ(closes.size(), 3);
  EXPECT_FALSE(panel->isVisible());

  // Kept for the next message, and pinned to the chat view's edges.
  EXPECT_EQ(show(chatFrom(accountName, 2), false, roomWith(contact("peer"))), panel);
  chatView.resize(900, 700);
  EXPECT_EQ(panel->geometry(), QRect(0, 0, 900, 700));
}

TEST_F(MessageInfoPanelTest, StoredReactionSummaryIsWrittenOnlyWhenItDiffers) {
  const QString current = R"({"feedback_type":1,"feedback_value":{"2":1}})";
  // Up to date: opening writes nothing, even with the peer's reaction counted.
  storeMessage(7001, current);
  react(false, 7001, "peer", 2, 10);
  auto upToDate = chatFrom(accountName, 4);
  upToDate->setFeedback_record(current);
  // No reactions and no summary: nothing is made up.
  storeMessage(7003, QString());
  auto none = chatFrom(accountName, 4);
  none->global_id = 7003;
  // Out of date: written once, and the record shown takes the new summary.
  storeMessage(7002, R"({"feedback_type":1,"feedback_value":{"3":5}})");
  react(false, 7002, "peer", 3, 11);
  react(false, 7002, "gone", 3, 12);  // someone no longer in the chat still counts, as on the receive side
  auto stale = chatFrom(accountName, 4);
  stale->global_id = 7002;
  stale->setFeedback_record(R"({"feedback_type":1,"feedback_value":{"3":5}})");

  inDB([](database::Connection& db) {
    ASSERT_TRUE(
        db.executeUpdate(QStringLiteral("UPDATE Message SET feedback_record = 'sentinel' WHERE global_id = 7001")));
  });
  // The comparison is with the summary the record shows; a row that differs from it only in
  // storage (here a marker) is left alone.
  MessageInfoViewController* panel = show(upToDate, false, roomWith(contact("peer")));
  waitForRows(panel, 2, 0);
  QTest::qWait(100);
  EXPECT_EQ(stored(7001), "sentinel");

  show(none, false, roomWith(contact("peer")));
  waitForRows(panel, 2, 0);
  QTest::qWait(100);
  EXPECT_TRUE(stored(7003).isEmpty());
  EXPECT_TRUE(none->feedback_record().isNull());

  show(stale, false, roomWith(contact("peer")));
  const QString expected = R"({"feedback_type":1,"feedback_value":{"3":2}})";
  ASSERT_TRUE(testsupport::spinUntil([&] { return stale->feedback_record() == expected; }));
  EXPECT_EQ(stored(7002), expected);
}
