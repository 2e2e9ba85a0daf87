// The broadcast input's keys, its height, the sticker suggestions and Esc, contact cards and GIFs.
#include "BroadcastSendTestSupport.h"
#include "core/rooms/Contact.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

using namespace broadcastsendtest;

namespace {

class BroadcastInput : public BroadcastSendTest {
 protected:
  static QList<imrowitems::RowSticker> stickers(int count) {
    QList<imrowitems::RowSticker> list;
    for (int i = 0; i < count; ++i)
      list.append({QStringLiteral("s%1").arg(i), 7, QStringLiteral("id%1").arg(i), {}, {}});
    return list;
  }
  // The strip as the sticker work makes it: four a row, shown while it has stickers (its own
  // height rule is the strip's, tested with it); each highlight it shows (-1: none), each search
  // and each sticker noted in the history recorded.
  void SetUp() override {
    BroadcastSendTest::SetUp();
    chatcompose::SuggestStrip strip;
    strip.perRow = [](BaseMessageViewController&) { return 4; };
    strip.showHighlight = [this](BaseMessageViewController& v) {
      const ChatComposeState& state = v.composeBar()->state();
      highlights << (state.stickerRecommendSelectMode ? state.stickerRecommendIndex : -1);
    };
    strip.hide = [this](BaseMessageViewController& v) { return show(v, {}); };
    strip.search = [this](BaseMessageViewController&, const QString& text) { searched << text; };
    strip.noteUsed = [this](const imrowitems::RowSticker& sticker) { history << sticker; };
    chatcompose::setSuggestStrip(strip);
  }
  void TearDown() override {
    chatcompose::setSuggestStrip({});
    BroadcastSendTest::TearDown();
  }
  // The model's answer shown in the strip; whether it was shown before.
  static bool show(BaseMessageViewController& v, const QList<imrowitems::RowSticker>& list) {
    ChatComposeState& state = v.composeBar()->state();
    const bool shown = state.stickerRecommendCollectionHeight > 0;
    v.composeBar()->showStickerSuggestions(list);
    state.stickerRecommendCollectionHeight = list.isEmpty() ? 0 : 84;
    return shown;
  }
  QList<int> highlights;
  QStringList searched;
  QList<imrowitems::RowSticker> history;
};

TEST_F(BroadcastInput, ReturnFollowsEnterToSend) {
  struct Case {
    const char* name;
    bool enterToSend;
    Qt::KeyboardModifiers modifiers;
    bool sends;
  };
  const Case cases[] = {
      {"Return sends", true, Qt::NoModifier, true},
      {"Shift+Return breaks the line", true, Qt::ShiftModifier, false},
      {"Return breaks the line", false, Qt::NoModifier, false},
      {"Ctrl+Return sends", false, Qt::ControlModifier, true},
      {"Shift+Return still breaks the line", false, Qt::ShiftModifier, false},
  };
  BroadcastIMViewController& input = shownInput();
  size_t sends = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InAppSettingManager::setEnterToSend(c.enterToSend);
    input.textView->clear();
    type(QStringLiteral("hi"));
    key(Qt::Key_Return, c.modifiers);
    if (c.sends) {
      ASSERT_TRUE(waitForSends(++sends));
      EXPECT_EQ(payloadOf(sentAt(sends - 1)).value("msg").toString(), QStringLiteral("hi"));
      EXPECT_TRUE(input.textView->toPlainText().isEmpty());
    } else {
      drain();
      EXPECT_EQ(recorded->count(), sends);
      EXPECT_EQ(input.textView->toPlainText(), QStringLiteral("hi\n"));
    }
  }
}

TEST_F(BroadcastInput, TheInputGrowsWithItsTextUpTo134) {
  BroadcastIMViewController& input = shownInput();
  EXPECT_DOUBLE_EQ(BroadcastInputTools::inputAreaHeight(0), 50);
  EXPECT_DOUBLE_EQ(BroadcastInputTools::inputAreaHeight(40), 68);
  EXPECT_DOUBLE_EQ(BroadcastInputTools::inputAreaHeight(500), 134);
  input.textView->setPlainText(QStringLiteral("one\ntwo\nthree"));
  const double three = input.textContentViewHeightConstraint;
  EXPECT_GT(three, 50);
  EXPECT_LT(three, 134);
  EXPECT_EQ(input.textContentView->height(), static_cast<int>(three));
  input.textView->setPlainText(QString(40, QLatin1Char('\n')));
  EXPECT_DOUBLE_EQ(input.textContentViewHeightConstraint, 134);
  input.sending().finishSendMessage();
  EXPECT_DOUBLE_EQ(input.textContentViewHeightConstraint, 50);
}

TEST_F(BroadcastInput, TheArrowsMoveOverTheSuggestionsRowByRow) {
  BroadcastIMViewController& input = shownInput(2, QSize(340, 600));
  ChatComposeBar& bar = *input.composeBar();
  // Ten suggestions four a row: the last row holds 8 and 9.
  show(input, stickers(10));
  ASSERT_FALSE(input.stickerRecommendSelectMode);
  key(Qt::Key_Up);
  ASSERT_TRUE(input.stickerRecommendSelectMode) << "Up over the strip starts choosing";
  EXPECT_EQ(input.stickerRecommendIndex, 0);
  ASSERT_FALSE(highlights.isEmpty());
  EXPECT_EQ(highlights.last(), 0);
  struct Step {
    const char* name;
    int from;
    int key;
    int to;  // -1: choosing ends
  };
  const Step steps[] = {
      {"Down to the last row's first", 6, Qt::Key_Down, 8}, {"Down from the last row", 8, Qt::Key_Down, -1},
      {"Down from the last one", 9, Qt::Key_Down, -1},      {"Down within the rows", 1, Qt::Key_Down, 5},
      {"Up from the first row stays", 2, Qt::Key_Up, 2},    {"Up a row", 5, Qt::Key_Up, 1},
      {"Right at the last stays", 9, Qt::Key_Right, 9},     {"Right", 3, Qt::Key_Right, 4},
      {"Left at the first stays", 0, Qt::Key_Left, 0},      {"Left", 4, Qt::Key_Left, 3},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    bar.setStickerRecommendSelectMode(true);
    bar.setStickerRecommendIndex(s.from);
    highlights.clear();
    key(s.key);
    if (s.to < 0) {
      EXPECT_FALSE(input.stickerRecommendSelectMode);
      EXPECT_EQ(highlights, QList<int>{-1}) << "leaving the choosing unhighlights";
    } else {
      EXPECT_TRUE(input.stickerRecommendSelectMode);
      EXPECT_EQ(input.stickerRecommendIndex, s.to);
      if (s.from != s.to)
        EXPECT_EQ(highlights, QList<int>{s.to});
      else
        EXPECT_TRUE(highlights.isEmpty());
    }
  }
  EXPECT_TRUE(input.textView->toPlainText().isEmpty()) << "the arrows never reach the text";
}

TEST_F(BroadcastInput, ReturnSendsTheHighlightedSuggestionAndClearsEverything) {
  BroadcastIMViewController& input = shownInput(2, QSize(340, 600));
  type(QStringLiteral("hi"));
  ASSERT_FALSE(searched.isEmpty());
  EXPECT_EQ(searched.last(), QStringLiteral("hi")) << "every caret move asks with the whole text";
  show(input, stickers(6));
  key(Qt::Key_Up);
  key(Qt::Key_Right);
  key(Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(input.textView->toPlainText(), QStringLiteral("hi\n")) << "Shift+Return is the text's";
  key(Qt::Key_Return);
  ASSERT_TRUE(waitForSends(1));
  EXPECT_EQ(sentAt(0)->messageType, 33);
  EXPECT_EQ(payloadOf(sentAt(0)), QJsonObject({{"productId", 7}, {"stickerId", "id1"}, {"name", "s1"}}));
  ASSERT_EQ(history.size(), 1);
  EXPECT_EQ(history[0].stickerID, QStringLiteral("id1"));
  EXPECT_EQ(searched.last(), QString()) << "the search forgets the text";
  EXPECT_DOUBLE_EQ(input.stickerRecommendCollectionHeight, 0);
  EXPECT_FALSE(input.stickerRecommendSelectMode);
  EXPECT_TRUE(input.textView->toPlainText().isEmpty());

  // A suggestion without a dictionary form is not sent; the strip still hides, the input empties.
  show(input, QList<imrowitems::RowSticker>{{QStringLiteral("x"), 0, QString(), {}, {}}});
  type(QStringLiteral("x"));
  input.composeBar()->sendSuggestedSticker(input.stickerRecommendArr.value(0));
  drain();
  EXPECT_EQ(recorded->count(), 1u);
  EXPECT_DOUBLE_EQ(input.stickerRecommendCollectionHeight, 0);
  EXPECT_TRUE(input.textView->toPlainText().isEmpty());
}

TEST_F(BroadcastInput, EscHidesTheSuggestionsFirstThenMayClose) {
  BroadcastIMViewController& input = shownInput();
  show(input, stickers(2));
  input.composeBar()->setStickerRecommendSelectMode(true);
  highlights.clear();
  EXPECT_FALSE(input.checkShouldCloseChatRoomByESC());
  EXPECT_EQ(highlights, QList<int>{-1}) << "leaving the choosing unhighlights every item";
  EXPECT_DOUBLE_EQ(input.stickerRecommendCollectionHeight, 0);
  EXPECT_FALSE(input.stickerRecommendSelectMode);
  EXPECT_TRUE(input.checkShouldCloseChatRoomByESC());
}

TEST_F(BroadcastInput, ChosenContactsGoAsOneCardEachInTheirOrder) {
  BroadcastIMViewController& input = shownInput();
  const auto contact = [](const QString& account, const QString& name, std::optional<qint64> id, const QString& photo) {
    auto c = std::make_shared<Contact>();
    c->accountName = account;
    c->displayName = name;
    c->userId = id;
    c->photoKey = photo;
    return c;
  };
  input.inputTools().onContactInfoButton();
  ASSERT_TRUE(input.chooseContactViewController);
  ASSERT_TRUE(input.chooseContactViewController->onSendButton);
  input.chooseContactViewController->onSendButton({contact("ann", "Ann", 11, "p-ann"),
                                                   contact("bob", "Bob", std::nullopt, QString()),
                                                   contact("cy", QString(), 0, QString())});
  ASSERT_TRUE(waitForSends(3));
  EXPECT_EQ(payloadOf(sentAt(0)),
            QJsonObject({{"user_name", "ann"}, {"display_name", "Ann"}, {"user_id", 11}, {"photo_key", "p-ann"}}));
  EXPECT_EQ(payloadOf(sentAt(1)), QJsonObject({{"user_name", "bob"}, {"display_name", "Bob"}}));
  EXPECT_EQ(payloadOf(sentAt(2)), QJsonObject({{"user_name", "cy"}}));
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sentAt(i)->messageType, 34);
    EXPECT_EQ(sentAt(i)->sendStatus, 0);
  }
  // A chooser answering with nothing sends nothing.
  input.chooseContactViewController->onSendButton({});
  drain();
  EXPECT_EQ(recorded->count(), 3u);
}

TEST_F(BroadcastInput, APickedGifGoesWithItsKey) {
  BroadcastIMViewController& input = shownInput();
  input.inputTools().didTapGiphyKey(QStringLiteral("xT9Igs"));
  ASSERT_TRUE(waitForSends(1));
  EXPECT_EQ(payloadOf(sentAt(0)), QJsonObject({{"gif_key", "xT9Igs"}}));
  EXPECT_EQ(sentAt(0)->messageType, 7);
  EXPECT_EQ(sentAt(0)->sendStatus, -1);
  EXPECT_TRUE(DNMRIMWebServicer::broadcastCacheCheck(sentAt(0)));
}

}  // namespace
