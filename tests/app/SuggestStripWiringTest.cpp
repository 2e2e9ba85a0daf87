// The sticker suggestion strip of the one-to-one and the group chat views, opened in the main
// window as the application wires them, against the signed-in account's servicer and a keyword
// package: a typed keyword shows its stickers just above the input toolbar (one row, two for
// many), the arrows move the choice, Return or a click sends it and finishes the input, Esc and a
// word no keyword equals hide it, and a message being edited takes no sticker. The bars shown over
// the input (quote and edit, go back to reply) carry the strip; the group's member list hides it.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QTest>

#include "ChatWindowTestSupport.h"
#include "MessageRows.h"
#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "app/ChatViewsWiring.h"
#include "app/StickersWiring.h"
#include "core/chatlist/ChatListRow.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/BundleEx.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/stickers/DNMRStickerServicer.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/chat/ChatGoBackReplyBar.h"
#include "ui/chat/ChatStickerWindow.h"
#include "ui/chat/IMSelectMessageView.h"
#include "ui/foundation/IMTextView.h"
#include "ui/foundation/LayerView.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/im/IMViewCellClicks.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewQuoteEdit.h"
#include "ui/main/MainViewController.h"
#include "ui/shell/MainWindowController.h"
#include "ui/stickers/StickerSetPageViewController.h"
#include "ui/stickers/StickerSuggestStrip.h"

namespace {

const QString kPeer = QStringLiteral("bob");
constexpr qint64 kGroupId = 41;
constexpr qint64 kSet = 21;
// "hi" and "やあ" name three stickers, "wave" all twelve.
constexpr int kStickers = 12;

QString idOf(int i) {
  return QStringLiteral("w%1").arg(i + 1);
}

// A text message's payload, answering `quoting` when given.
QString textPayload(const QString& text, qint64 quoting = 0) {
  QJsonObject payload{{QStringLiteral("msg"), text}};
  if (quoting > 0) payload.insert(QStringLiteral("quote"), QJsonObject{{QStringLiteral("global_id"), quoting}});
  return QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
}

int rowOfGlobalId(const QList<IMMessageUIModelPtr>& rows, qint64 globalId) {
  for (int i = 0; i < rows.size(); ++i)
    if (rows[i]->tag && rows[i]->tag->global_id == globalId) return i;
  return -1;
}

// A still's local picture: a round face of its own colour.
void saveFace(const StickerPtr& sticker, int i) {
  const QColor color = QColor::fromHsv((i * 37) % 360, 170, 230);
  QImage image(160, 160, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(color);
  p.setPen(QPen(color.darker(140), 4));
  p.drawEllipse(QRectF(12, 12, 136, 136));
  p.setBrush(Qt::white);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QRectF(50, 52, 18, 26));
  p.drawEllipse(QRectF(92, 52, 18, 26));
  p.end();
  const QString path = sticker->filePath();
  QDir().mkpath(QFileInfo(path).absolutePath());
  ASSERT_TRUE(image.save(path, "PNG"));
}

class SuggestStripWiringTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    recordtest::SignedInTest::SetUp();
    MainViewController::resetHooksForTesting();
    app::installChatViews();
    app::installStickerPicker();
    addStickers();
    if (HasFatalFailure()) return;
    DNMRIMSystem::defaultIMSystem().startWithAccountName(accountName);
    stickerServicer = DNMRStickerServicer::current();
    ASSERT_TRUE(stickerServicer);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !stickerServicer->keywordPackages().isEmpty(); }));

    ASSERT_NO_FATAL_FAILURE(chatwindowtest::addGroup(kGroupId, 0, QStringLiteral("Builders")));
    inDB([&](database::Connection& db) { peerRoom = chatwindowtest::peerRoomIn(db, kPeer); });
    ASSERT_TRUE(peerRoom);

    content = new MainViewController;
    window = new MainWindowController(content);
    ASSERT_TRUE(chatwindowtest::showActive(window, {1100, 720}));
  }
  void TearDown() override {
    ASSERT_TRUE(chatwindowtest::close(content, window));
    MainViewController::resetHooksForTesting();
    IMViewController::setInputServices({});
    IMViewController::setLater({});
    GroupIMViewController::setLater({});
    BroadcastIMViewController::setLater({});
    StickerSetPageViewController::setSuggestSearch({});
    ChatStickerWindow::setHooks({});
    if (stickerServicer) {
      DNMRIMSystem::defaultIMSystem().clear();
      stickerServicer->drainQueue();
    }
    BundleEx::setLanguage(QStringLiteral("en"));
    recordtest::SignedInTest::TearDown();
  }

  // The set downloaded by an earlier sign-in, its pictures on disk and its keywords.
  void addStickers() {
    QDir(DNMRMediaFileManager::getStickerRootPath()).removeRecursively();
    QJsonArray stickers;
    for (int i = 0; i < kStickers; ++i) stickers.append(QJsonObject{{"name", idOf(i)}, {"stickerId", idOf(i)}});
    const StickerSetPtr set = StickerSet::initWithDictionary(
        {{"productId", kSet},
         {"version", 1},
         {"status", 1},
         {"local", QJsonObject{{"eng", QJsonObject{{"title", "Faces"}, {"description", "Faces"}}}}},
         {"stickers", stickers}});
    auto keywords = std::make_shared<StickerKeywordPackage>();
    keywords->language = QStringLiteral("en");
    const auto add = [&](int i, const QString& word) {
      auto keyword = std::make_shared<StickerKeyword>();
      keyword->productId = kSet;
      keyword->stickerId = idOf(i);
      keyword->keyword = word;
      keywords->stickerKeywords.append(keyword);
    };
    for (int i = 0; i < kStickers; ++i) {
      saveFace(set->stickers.at(i), i);
      add(i, QStringLiteral("wave"));
      if (i < 3) {
        add(i, QStringLiteral("hi"));
        add(i, QString::fromUtf8("やあ"));
      }
    }
    ASSERT_TRUE(DNMRStickerServicer::writeStickerKeywordPackage(keywords));
    auto earlier = std::make_shared<DNMRStickerServicer>();
    earlier->setUserName(accountName);
    earlier->onQueue([set](DNMRStickerServicer& s) {
      s.writeStickerSets({set});
      s.writeDownloadedStickers({set});
    });
    earlier->drainQueue();
  }

  template <class View>
  View* open(const chatlist::ChatListRow& row) {
    content->chatroomOrGroupDidSelect(row);
    View* view = nullptr;
    const bool shown = testsupport::spinUntil([&] {
      view = qobject_cast<View*>(content->rightViewController());
      return view && view->configedForTesting();
    });
    if (!shown) return nullptr;
    view->textView->setFocus();
    return view;
  }
  static StickerSuggestStrip* strip(QWidget* view) {
    return view->findChild<StickerSuggestStrip*>(QString(), Qt::FindDirectChildrenOnly);
  }
  // The strip shows right on `bar`, its bottom on the bar's top, over none of it, as wide as the
  // toolbar and in line with it.
  static bool standsOn(const StickerSuggestStrip* strip, const QWidget* bar, const QWidget* toolbar) {
    const QRect s = strip->geometry();
    return strip->isVisible() && bar->isVisible() && s.bottom() + 1 == bar->geometry().top() &&
           !s.intersects(bar->geometry()) && s.width() == toolbar->width() && s.x() == toolbar->x();
  }
  static bool onToolbar(const StickerSuggestStrip* strip, const QWidget* toolbar) {
    return strip->isVisible() && strip->geometry().bottom() + 1 == toolbar->geometry().top();
  }
  // A reply's quote clicked: the list jumps to the quoted message and the go-back bar shows.
  template <class View>
  static QWidget* jumpFromReply(View& view, const QList<IMMessageUIModelPtr>& rows, qint64 reply) {
    IMTableCellView* cell = view.tableView()->viewAtRow(rowOfGlobalId(rows, reply), true);
    if (!cell) return nullptr;
    view.tableViewDidClickCustomViewByCell(cell);
    if (!testsupport::spinUntil([&] { return chatgoback::goBackReplyViewShown(view); })) return nullptr;
    return view.goBackReplyContentView;
  }
  // The input holds `text` as the user typed it, and the strip answered it with `count` stickers.
  static bool typeAndWait(QWidget* view, IMTextView* input, const QString& text, int count) {
    input->clear();
    input->insertPlainText(text);
    return testsupport::spinUntil([&] {
      StickerSuggestStrip* s = strip(view);
      if (!s || s->stickers().size() != count) return false;
      for (StickerCollectionItem* item : s->collectionView()->visibleItems())
        if (qobject_cast<StickerRecommendItem*>(item)->image.isNull()) return false;
      return count == 0 || !s->collectionView()->visibleItems().isEmpty();
    });
  }
  // The stickers the one-to-one room stored, oldest first.
  QStringList storedStickers() {
    EXPECT_TRUE(testsupport::drain());
    QStringList out;
    inDB([&](database::Connection& db) {
      database::ResultSet rs =
          db.executeQuery(QStringLiteral("SELECT msg FROM Message WHERE chat_room_id = ? ORDER BY id"),
                          {QVariant(peerRoom->chatRoomId().value_or(0))});
      while (rs.next()) {
        const QJsonObject payload =
            QJsonDocument::fromJson(rs.stringForColumn(QStringLiteral("msg")).toUtf8()).object();
        if (payload.contains(QStringLiteral("stickerId"))) out << payload.value(QStringLiteral("stickerId")).toString();
      }
      rs.close();
    });
    return out;
  }
  QString historyFirst() const {
    const StickerSetPtr history = stickerServicer->history();
    return history && !history->stickers.isEmpty() ? history->stickers.first()->stickerID() : QString();
  }

  DNMRStickerServicer::Ptr stickerServicer;
  ChatRoomPtr peerRoom;
  QPointer<MainViewController> content;
  QPointer<MainWindowController> window;
};

TEST_F(SuggestStripWiringTest, TheOneToOneStripShowsChoosesSendsAndHides) {
  IMViewController* chat = open<IMViewController>(chatlist::ChatListRow(peerRoom));
  ASSERT_TRUE(chat);
  IMTextView* input = chat->textView;

  ASSERT_TRUE(typeAndWait(chat, input, QStringLiteral("Hi"), 3));
  StickerSuggestStrip* shown = strip(chat);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->isVisible());
  EXPECT_EQ(shown->height(), 84) << "three stickers fit one row";
  EXPECT_DOUBLE_EQ(chat->stickerRecommendCollectionHeight, 84);
  // Just above the toolbar, as wide.
  EXPECT_EQ(shown->geometry().bottom() + 1, chat->toolbarContentView->geometry().top());
  EXPECT_EQ(shown->width(), chat->toolbarContentView->width());
  testsupport::saveSnapshot(window, QStringLiteral("suggest-strip-one-to-one-en"));

  // Twelve do not fit one row: two rows, and the arrows move over them.
  ASSERT_TRUE(typeAndWait(chat, input, QStringLiteral("wave"), kStickers));
  const int perRow = shown->itemNumPerRow();
  ASSERT_GE(perRow, 4);
  ASSERT_LT(perRow, kStickers);
  EXPECT_EQ(shown->height(), 168);
  EXPECT_EQ(shown->highlightedIndex(), -1) << "nothing is chosen before the keys";
  QTest::keyClick(input, Qt::Key_Up);
  EXPECT_TRUE(chat->stickerRecommendSelectMode);
  EXPECT_EQ(shown->highlightedIndex(), 0);
  QTest::keyClick(input, Qt::Key_Right);
  QTest::keyClick(input, Qt::Key_Right);
  EXPECT_EQ(shown->highlightedIndex(), 2);
  QTest::keyClick(input, Qt::Key_Left);
  EXPECT_EQ(shown->highlightedIndex(), 1);
  QTest::keyClick(input, Qt::Key_Down);
  EXPECT_EQ(shown->highlightedIndex(), std::min(1 + perRow, kStickers - 1));
  QTest::keyClick(input, Qt::Key_Up);
  EXPECT_EQ(shown->highlightedIndex(), 1);
  EXPECT_EQ(input->toPlainText(), QStringLiteral("wave")) << "the arrows are the strip's";

  // Return sends the chosen one, the input is finished and the strip goes.
  QTest::keyClick(input, Qt::Key_Return);
  ASSERT_TRUE(testsupport::spinUntil([&] { return storedStickers() == QStringList{idOf(1)}; }));
  EXPECT_TRUE(input->toPlainText().isEmpty());
  EXPECT_FALSE(shown->isVisible());
  EXPECT_DOUBLE_EQ(chat->stickerRecommendCollectionHeight, 0);
  EXPECT_FALSE(chat->stickerRecommendSelectMode);
  ASSERT_TRUE(testsupport::spinUntil([&] { return historyFirst() == idOf(1); }));

  // Esc hides it and keeps the chat; a second Esc may close it.
  ASSERT_TRUE(typeAndWait(chat, input, QStringLiteral("hi"), 3));
  EXPECT_FALSE(chat->checkShouldCloseChatRoomByESC());
  EXPECT_FALSE(shown->isVisible());
  EXPECT_DOUBLE_EQ(chat->stickerRecommendCollectionHeight, 0);
  EXPECT_TRUE(chat->checkShouldCloseChatRoomByESC());

  // A word no keyword equals hides it.
  ASSERT_TRUE(typeAndWait(chat, input, QStringLiteral("hi"), 3));
  QTest::keyClicks(input, QStringLiteral("x"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !shown->isVisible() && shown->stickers().isEmpty(); }));
  EXPECT_DOUBLE_EQ(chat->stickerRecommendCollectionHeight, 0);

  // A click sends the sticker under it.
  ASSERT_TRUE(typeAndWait(chat, input, QStringLiteral("hi"), 3));
  QTest::mouseClick(shown->collectionView()->viewport(), Qt::LeftButton, {},
                    shown->collectionView()->itemRect(2).center());
  ASSERT_TRUE(testsupport::spinUntil([&] { return storedStickers() == (QStringList{idOf(1), idOf(2)}); }));
  EXPECT_TRUE(input->toPlainText().isEmpty());
  EXPECT_FALSE(shown->isVisible());
  ASSERT_TRUE(testsupport::spinUntil([&] { return historyFirst() == idOf(2); }));

  // While an own message is edited nothing is sent; the sticker still enters the history, the
  // input is finished and the strip hides.
  chat->editingMode = 3;
  ASSERT_TRUE(typeAndWait(chat, input, QStringLiteral("hi"), 3));
  QTest::keyClick(input, Qt::Key_Up);
  QTest::keyClick(input, Qt::Key_Return);
  ASSERT_TRUE(testsupport::spinUntil([&] { return historyFirst() == idOf(0); }));
  EXPECT_EQ(storedStickers(), (QStringList{idOf(1), idOf(2)}));
  EXPECT_TRUE(input->toPlainText().isEmpty());
  EXPECT_FALSE(shown->isVisible());
  chat->editingMode = 0;

  // In Japanese, with the word as an input method hands it over.
  BundleEx::setLanguage(QStringLiteral("ja"));
  ASSERT_TRUE(typeAndWait(chat, input, QString::fromUtf8("やあ"), 3));
  QTest::keyClick(input, Qt::Key_Up);
  testsupport::saveSnapshot(window, QStringLiteral("suggest-strip-one-to-one-ja"));
  ASSERT_TRUE(typeAndWait(chat, input, QStringLiteral("wave"), kStickers));
  testsupport::saveSnapshot(window, QStringLiteral("suggest-strip-one-to-one-two-rows"));
  content->workQueue()->sync([] {});
  ASSERT_TRUE(testsupport::drain());
}

// The quote bar sits just above the input toolbar: while it shows the strip stands on it, following
// its opening, closing and resizing, and goes back onto the toolbar once it closes.
TEST_F(SuggestStripWiringTest, TheStripStandsOnTheQuoteBarWhileItShows) {
  // An own text of today to quote and edit.
  const double now = static_cast<double>(QDateTime::currentSecsSinceEpoch());
  messagerows::chat(static_cast<int>(*peerRoom->chatRoomId()))
      .sender(accountName)
      .kind(0)
      .status(2)
      .readCount(1)
      .time(now)
      .serverTime(now)
      .globalId(9001)
      .text(textPayload(QStringLiteral("hello")))
      .store();
  IMViewController* chat = open<IMViewController>(chatlist::ChatListRow(peerRoom));
  ASSERT_TRUE(chat);
  IMTextView* input = chat->textView;
  ASSERT_TRUE(testsupport::spinUntil([&] { return !chat->messages.isEmpty(); }));

  ASSERT_TRUE(typeAndWait(chat, input, QStringLiteral("hi"), 3));
  StickerSuggestStrip* shown = strip(chat);
  ASSERT_TRUE(shown && shown->isVisible());
  QWidget* toolbar = chat->toolbarContentView;
  EXPECT_EQ(shown->geometry().bottom() + 1, toolbar->geometry().top());

  const auto standsOnBar = [&](const IMSelectMessageView* bar) { return standsOn(shown, bar, toolbar); };
  // The bar is made at the first quote, while the strip already shows.
  chat->quoteEdit().quoteMessageByObject(chat->messages.last());
  IMSelectMessageView* bar = chat->quoteEdit().selectMessageView();
  ASSERT_TRUE(bar);
  ASSERT_TRUE(testsupport::spinUntil([&] { return standsOnBar(bar); }))
      << "strip " << shown->geometry().y() << "+" << shown->height() << ", bar top " << bar->geometry().top();
  EXPECT_EQ(shown->height(), 84);
  testsupport::saveSnapshot(window, QStringLiteral("suggest-strip-over-quote-bar-en"));

  // Both follow the window; two rows stand on the bar as well.
  window->resize(1300, 760);
  ASSERT_TRUE(testsupport::spinUntil([&] { return toolbar->width() > 700 && standsOnBar(bar); }));
  ASSERT_TRUE(typeAndWait(chat, input, QStringLiteral("wave"), kStickers));
  EXPECT_EQ(shown->height(), 168);
  EXPECT_TRUE(standsOnBar(bar));

  // Closed: back on the toolbar; quoted again: on the bar again.
  QTest::mouseClick(bar->closeButton, Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return bar->isHidden(); }));
  EXPECT_TRUE(shown->isVisible());
  EXPECT_EQ(shown->geometry().bottom() + 1, toolbar->geometry().top());
  chat->quoteEdit().quoteMessageByObject(chat->messages.last());
  ASSERT_TRUE(testsupport::spinUntil([&] { return standsOnBar(bar); }));

  // The edit bar is the same bar in its other mode.
  chat->quoteEdit().selectMessageViewOnCloseButton();
  chat->quoteEdit().editMessageByObject(chat->messages.last());
  ASSERT_TRUE(typeAndWait(chat, input, QStringLiteral("hi"), 3));
  EXPECT_TRUE(standsOnBar(bar));
  chat->quoteEdit().selectMessageViewOnCloseButton();
  content->workQueue()->sync([] {});
  ASSERT_TRUE(testsupport::drain());
}

// After a jump to a quoted message the go-back-to-reply bar lies on the input bar, where the strip
// stands: the strip stands on the bar while it shows, following it, on the higher of the two when
// the quote bar shows too, and goes back onto the toolbar once the bar closes.
TEST_F(SuggestStripWiringTest, TheStripStandsOnTheGoBackBarWhileItShows) {
  const double now = static_cast<double>(QDateTime::currentSecsSinceEpoch());
  const int room = static_cast<int>(*peerRoom->chatRoomId());
  const auto storeText = [&](const QString& sender, qint64 globalId, const QString& payload, double at) {
    messagerows::chat(room)
        .sender(sender)
        .kind(0)
        .status(2)
        .readCount(1)
        .time(at)
        .serverTime(at)
        .globalId(globalId)
        .text(payload)
        .store();
  };
  storeText(kPeer, 901, textPayload(QStringLiteral("Where do we meet?")), now - 600);
  storeText(accountName, 902, textPayload(QStringLiteral("At the station"), 901), now - 60);
  IMViewController* chat = open<IMViewController>(chatlist::ChatListRow(peerRoom));
  ASSERT_TRUE(chat);
  IMTextView* input = chat->textView;
  ASSERT_TRUE(testsupport::spinUntil([&] { return rowOfGlobalId(chat->messages, 902) >= 0; }));
  QWidget* toolbar = chat->toolbarContentView;

  ASSERT_TRUE(typeAndWait(chat, input, QStringLiteral("hi"), 3));
  StickerSuggestStrip* shown = strip(chat);
  ASSERT_TRUE(shown && onToolbar(shown, toolbar));
  const QRect alone = shown->geometry();

  QWidget* back = jumpFromReply(*chat, chat->messages, 902);
  ASSERT_TRUE(back);
  EXPECT_TRUE(alone.intersects(back->geometry())) << "the bar lies where the strip stood";
  ASSERT_TRUE(testsupport::spinUntil([&] { return standsOn(shown, back, toolbar); }))
      << "strip " << shown->geometry().y() << "+" << shown->height() << ", bar top " << back->geometry().top();
  testsupport::saveSnapshot(window, QStringLiteral("suggest-strip-over-go-back-bar-en"));

  // Both follow the window; two rows stand on the bar as well.
  window->resize(1300, 760);
  ASSERT_TRUE(testsupport::spinUntil([&] { return toolbar->width() > 700 && standsOn(shown, back, toolbar); }));
  ASSERT_TRUE(typeAndWait(chat, input, QStringLiteral("wave"), kStickers));
  EXPECT_EQ(shown->height(), 168);
  EXPECT_TRUE(standsOn(shown, back, toolbar));

  // The bar's button goes back and removes it: the strip is on the toolbar again.
  chat->goBackReplyButton->click();
  ASSERT_FALSE(chatgoback::goBackReplyViewShown(*chat));
  EXPECT_TRUE(onToolbar(shown, toolbar));

  // A quoted photo shows the way back whatever the quote bar does: with both shown the go-back bar
  // stands on the quote bar and the strip on the go-back bar, none over another.
  chat->quoteEdit().quoteMessageByObject(chat->messages.last());
  IMSelectMessageView* quote = chat->quoteEdit().selectMessageView();
  ASSERT_TRUE(quote);
  ASSERT_TRUE(testsupport::spinUntil([&] { return standsOn(shown, quote, toolbar); }));
  IMViewCellClicks::services().showGoBackReplyView(*chat, [] {});
  ASSERT_TRUE(chatgoback::goBackReplyViewShown(*chat));
  const auto onBoth = [&] {
    const QRect s = shown->geometry();
    const int top = std::min(quote->geometry().top(), back->geometry().top());
    return shown->isVisible() && quote->isVisible() && back->isVisible() && s.bottom() + 1 == top &&
           !s.intersects(quote->geometry()) && !s.intersects(back->geometry()) &&
           back->geometry().bottom() + 1 == quote->geometry().top();
  };
  ASSERT_TRUE(testsupport::spinUntil(onBoth))
      << "strip bottom " << shown->geometry().bottom() << ", quote bar top " << quote->geometry().top()
      << ", go-back bar " << back->geometry().top() << ".." << back->geometry().bottom();
  testsupport::saveSnapshot(window, QStringLiteral("suggest-strip-over-quote-and-go-back-bars-en"));
  // The quote bar closed: on the go-back bar; that one closed too: on the toolbar.
  chat->quoteEdit().selectMessageViewOnCloseButton();
  ASSERT_TRUE(chatgoback::goBackReplyViewShown(*chat));
  ASSERT_TRUE(testsupport::spinUntil([&] {
    return quote->isHidden() && standsOn(shown, back, toolbar) &&
           back->geometry().bottom() + 1 == chat->inputBarFrame().top();
  })) << "go-back bar bottom "
      << back->geometry().bottom() << ", input top " << chat->inputBarFrame().top();
  imcellclicks::hideGoBackBar(*chat);
  EXPECT_TRUE(onToolbar(shown, toolbar));
  content->workQueue()->sync([] {});
  ASSERT_TRUE(testsupport::drain());
}

// The group's strip is the same one: shown over its toolbar, chosen with the arrows, sent by
// Return to the group with the input finished.
TEST_F(SuggestStripWiringTest, TheGroupStripSendsTheChosenStickerToTheGroup) {
  GroupIMViewController::Later later = GroupIMViewController::later();
  const auto realSend = later.sendSticker;
  ASSERT_TRUE(realSend);
  QStringList sent;
  later.sendSticker = [&](GroupIMViewController& view, const imrowitems::RowSticker& sticker, bool clearText) {
    sent << QStringLiteral("%1 %2").arg(sticker.stickerID).arg(clearText);
    realSend(view, sticker, clearText);
  };
  GroupIMViewController::setLater(later);
  GroupIMViewController* chat = open<GroupIMViewController>(chatlist::ChatListRow(GroupInfo::readByGroupID(kGroupId)));
  ASSERT_TRUE(chat);
  IMTextView* input = chat->textView;

  ASSERT_TRUE(typeAndWait(chat, input, QStringLiteral("hi"), 3));
  StickerSuggestStrip* shown = strip(chat);
  ASSERT_TRUE(shown && shown->isVisible());
  EXPECT_EQ(shown->height(), 84);
  EXPECT_EQ(shown->geometry().bottom() + 1, chat->toolbarContentView->geometry().top());
  testsupport::saveSnapshot(window, QStringLiteral("suggest-strip-group-en"));
  QTest::keyClick(input, Qt::Key_Up);
  QTest::keyClick(input, Qt::Key_Right);
  EXPECT_EQ(shown->highlightedIndex(), 1);
  QTest::keyClick(input, Qt::Key_Return);
  // Sent as a sticker chosen in the sticker window is; the compose bar finishes the input after.
  EXPECT_EQ(sent, QStringList{QStringLiteral("%1 0").arg(idOf(1))});
  EXPECT_TRUE(input->toPlainText().isEmpty());
  EXPECT_FALSE(shown->isVisible());
  EXPECT_DOUBLE_EQ(chat->stickerRecommendCollectionHeight, 0);
  ASSERT_TRUE(testsupport::spinUntil([&] { return historyFirst() == idOf(1); }));

  // The group's quote bar carries the strip as the one-to-one's does.
  const GroupChatPtr quoted = messagerows::group<GroupChat>(static_cast<int>(kGroupId))
                                  .sender(accountName)
                                  .kind(0)
                                  .text(QStringLiteral("{\"msg\":\"ours\"}"))
                                  .build();
  chat->showSelectMessageView(quoted, {});
  const IMSelectMessageView* bar = chat->selectMessageView();
  ASSERT_TRUE(bar && bar->isVisible());
  ASSERT_TRUE(typeAndWait(chat, input, QStringLiteral("hi"), 3));
  EXPECT_EQ(shown->geometry().bottom() + 1, bar->geometry().top());
  EXPECT_FALSE(shown->geometry().intersects(bar->geometry()));
  chat->selectMessageViewOnCloseButton();
  EXPECT_EQ(shown->geometry().bottom() + 1, chat->toolbarContentView->geometry().top());

  BundleEx::setLanguage(QStringLiteral("ja"));
  ASSERT_TRUE(typeAndWait(chat, input, QString::fromUtf8("やあ"), 3));
  QTest::keyClick(input, Qt::Key_Up);
  testsupport::saveSnapshot(window, QStringLiteral("suggest-strip-group-ja"));
  content->workQueue()->sync([] {});
  ASSERT_TRUE(testsupport::drain());
}

// In the group the go-back bar carries the strip too. A mention typed before a keyword ("@" put in
// front of "hi") opens the member list while the keyword's stickers still show, for the input asks
// for no suggestions while a mention is typed: the list, asked for by the user, wins and the strip
// hides, keeping its stickers, and shows again on the bar once the list closes. Esc closes both.
TEST_F(SuggestStripWiringTest, TheGroupStripStandsOnTheGoBackBarAndGivesWayToTheMemberList) {
  const GroupInfoPtr group = GroupInfo::readByGroupID(kGroupId);
  ASSERT_TRUE(group);
  QJsonArray members{QJsonObject{{"userName", accountName}, {"userId", 1}, {"displayName", "Me"}}};
  members.append(QJsonObject{{"userName", "alice"}, {"userId", 2}, {"displayName", "Alice"}});
  members.append(QJsonObject{{"userName", kPeer}, {"userId", 3}, {"displayName", "Bob"}});
  group->memberList = QString::fromUtf8(QJsonDocument(members).toJson(QJsonDocument::Compact));
  group->memberCount = static_cast<int>(members.size());
  group->updateMemberList();
  inDB([&](database::Connection& db) { group->updateMemberCountWithDB(db); });
  const double now = static_cast<double>(QDateTime::currentSecsSinceEpoch());
  const auto storeText = [&](const QString& sender, qint64 globalId, const QString& payload, double at) {
    messagerows::group<GroupChat>(static_cast<int>(kGroupId))
        .sender(sender)
        .kind(0)
        .status(2)
        .readCount(1)
        .time(at)
        .serverTime(at)
        .globalId(globalId)
        .text(payload)
        .store();
  };
  storeText(QStringLiteral("alice"), 1001, textPayload(QStringLiteral("Lunch?")), now - 600);
  storeText(accountName, 1002, textPayload(QStringLiteral("Yes, at one"), 1001), now - 60);
  GroupIMViewController* chat = open<GroupIMViewController>(chatlist::ChatListRow(GroupInfo::readByGroupID(kGroupId)));
  ASSERT_TRUE(chat);
  IMTextView* input = chat->textView;
  ASSERT_TRUE(testsupport::spinUntil([&] { return rowOfGlobalId(chat->rows, 1002) >= 0; }));
  QWidget* toolbar = chat->toolbarContentView;

  ASSERT_TRUE(typeAndWait(chat, input, QStringLiteral("hi"), 3));
  StickerSuggestStrip* shown = strip(chat);
  ASSERT_TRUE(shown && onToolbar(shown, toolbar));
  QWidget* back = jumpFromReply(*chat, chat->rows, 1002);
  ASSERT_TRUE(back);
  ASSERT_TRUE(testsupport::spinUntil([&] { return standsOn(shown, back, toolbar); }))
      << "strip " << shown->geometry().y() << "+" << shown->height() << ", bar top " << back->geometry().top();
  testsupport::saveSnapshot(window, QStringLiteral("suggest-strip-group-over-go-back-bar-en"));

  const auto mentionInFront = [&] {
    QTest::keyClick(input, Qt::Key_Home);
    QTest::keyClicks(input, QStringLiteral("@"));
    return testsupport::spinUntil([&] { return chat->mentioningListShown(); });
  };
  ASSERT_TRUE(mentionInFront());
  EXPECT_EQ(chat->inputText(), QStringLiteral("@hi"));
  EXPECT_FALSE(shown->isVisible()) << "strip " << shown->geometry().y() << "+" << shown->height() << ", list "
                                   << chat->mentioningTableView()->geometry().y() << "+"
                                   << chat->mentioningTableView()->height();
  EXPECT_EQ(shown->stickers().size(), 3);
  testsupport::saveSnapshot(window, QStringLiteral("suggest-strip-group-mention-list-en"));
  // The arrows are the list's.
  QTest::keyClick(input, Qt::Key_Down);
  EXPECT_EQ(chat->mentioningIndex(), 1);
  EXPECT_EQ(shown->highlightedIndex(), -1);

  // The "@" taken back: the list closes and the keyword's stickers show on the bar again.
  QTest::keyClick(input, Qt::Key_Backspace);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !chat->mentioningListShown(); }));
  EXPECT_EQ(chat->inputText(), QStringLiteral("hi"));
  EXPECT_TRUE(standsOn(shown, back, toolbar));
  EXPECT_EQ(shown->stickers().size(), 3);

  // One Esc closes the list and the hidden strip; the next may close the chat.
  ASSERT_TRUE(mentionInFront());
  EXPECT_FALSE(chat->checkShouldCloseChatRoomByESC());
  EXPECT_FALSE(chat->mentioningListShown());
  EXPECT_FALSE(shown->isVisible());
  EXPECT_DOUBLE_EQ(chat->stickerRecommendCollectionHeight, 0);
  EXPECT_TRUE(chat->checkShouldCloseChatRoomByESC());
  content->workQueue()->sync([] {});
  ASSERT_TRUE(testsupport::drain());
}

}  // namespace
