// The call record bubble: sizes with and without the Join line, the description's width bounds,
// the icon per row, the conference sentence without a name, reloading a changed record, and
// whole rows in both directions.
#include "CardItemFixture.h"
#include "ui/cells/IMMessageConferenceCallItem.h"
#include "ui/cells/IMMessageContactItemParts.h"

using namespace celltest;

namespace {

class CallItemTest : public CellTest {
 protected:
  static std::unique_ptr<IMMessageConferenceCallItem> oneToOne(const QString& description, bool connected, bool self) {
    auto item = std::make_unique<IMMessageConferenceCallItem>();
    item->isNormalCall = true;
    item->isSelf = self;
    item->appliesMediaViewMaskAsOutgoing = self;
    item->isNormalCallSuccess = connected;
    item->callDescription = description;
    item->setTextColor(StyleUtil::colorWithHex(QStringLiteral("03071A")));
    return item;
  }
  static std::unique_ptr<IMMessageConferenceCallItem> conference(bool self) {
    auto item = std::make_unique<IMMessageConferenceCallItem>();
    item->isSelf = self;
    item->appliesMediaViewMaskAsOutgoing = self;
    item->setTextColor(StyleUtil::colorWithHex(QStringLiteral("03071A")));
    return item;
  }
  static double heightOf(const QString& text) {
    return cardparts::measureWrapped(text, DefaultStyle::systemFont(15), 150).height();
  }
};

TEST_F(CallItemTest, SizeFollowsTheJoinLineAndTheDescription) {
  const QString missed = tr("call_history_missed");
  const double H = heightOf(missed);
  ASSERT_GT(H, 0);
  struct Case {
    const char* what;
    std::unique_ptr<IMMessageConferenceCallItem> item;
    double extra;
    bool joinShown;
  };
  std::vector<Case> cases;
  cases.push_back({"one-to-one, placed by the user", oneToOne(missed, false, true), 52, false});
  cases.push_back({"one-to-one, placed by the peer", oneToOne(missed, false, false), 52, false});
  cases.push_back({"conference started by the user", conference(true), 52, false});
  cases.push_back({"conference started by another member", conference(false), 84, true});
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double textHeight = c.item->isNormalCall ? H : heightOf(c.item->topText());
    EXPECT_DOUBLE_EQ(c.item->mediaViewDisplaySize().height(), textHeight + c.extra);
    EXPECT_EQ(c.item->hideAddLabel(), !c.joinShown);
    ASSERT_NE(c.item->mediaView(), nullptr);
    EXPECT_EQ(c.item->addLabel.hidden, !c.joinShown);
    // From the top: 12, the 24-point icon, 4, the description, then 12 and the 20-point Join line.
    EXPECT_EQ(c.item->imageView.frame.top(), 12);
    EXPECT_EQ(c.item->imageView.frame.size(), QSizeF(24, 24));
    EXPECT_DOUBLE_EQ(c.item->imageView.frame.center().x(), c.item->customViewSize.width() / 2);
    EXPECT_EQ(c.item->label.frame.top(), 40);
    EXPECT_DOUBLE_EQ(c.item->label.frame.height(), textHeight);
    if (c.joinShown) {
      EXPECT_DOUBLE_EQ(c.item->addLabel.frame.top(), 40 + textHeight + 12);
      EXPECT_DOUBLE_EQ(c.item->addLabel.frame.bottom() + 12, c.item->customViewSize.height());
      EXPECT_EQ(c.item->addLabel.text, tr("Join"));
      EXPECT_EQ(c.item->addLabel.textColor, StyleUtil::colorWithHex(QStringLiteral("00D790")));
    } else {
      EXPECT_DOUBLE_EQ(c.item->label.frame.bottom() + 12, c.item->customViewSize.height());
    }
    EXPECT_EQ(c.item->customViewSize, c.item->mediaViewDisplaySize());
  }
}

TEST_F(CallItemTest, DescriptionWidthIsBetweenSeventyFourAndOneHundredSeventyFour) {
  auto shortOne = oneToOne(QStringLiteral("00:05"), true, true);
  EXPECT_EQ(shortOne->labelSize().width(), 74) << "50 + 24 for a short text";
  auto empty = oneToOne(QStringLiteral(""), false, false);
  EXPECT_EQ(empty->labelSize(), QSizeF(74, 0));
  EXPECT_EQ(empty->mediaViewDisplaySize(), QSizeF(74, 52));
  ASSERT_NE(empty->mediaView(), nullptr) << "an empty description still shows its icon";
  EXPECT_EQ(empty->imageView.imageName, QStringLiteral("icon_sign_hangup"));

  const QString longText = QStringLiteral("A call that lasted a long while and whose text wraps over several lines");
  auto longOne = oneToOne(longText, true, false);
  const QSizeF size = longOne->labelSize();
  EXPECT_LE(size.width(), 174);
  EXPECT_GT(size.width(), 150);
  EXPECT_GT(size.height(), 2 * heightOf(QStringLiteral("A")) - 1) << "wraps onto more lines";
  EXPECT_DOUBLE_EQ(longOne->mediaViewDisplaySize().height(), size.height() + 52);
}

TEST_F(CallItemTest, IconAndTextOfEachRow) {
  auto connected = oneToOne(QStringLiteral("01:02:03"), true, true);
  auto missed = oneToOne(tr("call_history_missed"), false, false);
  auto cancelled = oneToOne(tr("call_history_canceled"), false, true);
  auto group = conference(false);
  for (auto* item : {connected.get(), missed.get(), cancelled.get(), group.get()}) item->mediaView();
  EXPECT_EQ(connected->imageView.imageName, QStringLiteral("icon_sign_turnon"));
  EXPECT_EQ(connected->label.text, QStringLiteral("01:02:03"));
  EXPECT_EQ(missed->imageView.imageName, QStringLiteral("icon_sign_hangup"));
  EXPECT_EQ(missed->label.text, tr("call_history_missed"));
  EXPECT_EQ(cancelled->imageView.imageName, QStringLiteral("icon_sign_hangup"));
  EXPECT_EQ(group->imageView.imageName, QStringLiteral("icon_sign_group"));
  for (auto* item : {connected.get(), missed.get(), group.get()}) {
    EXPECT_FALSE(item->imageView.image.isNull()) << item->imageView.imageName.toStdString();
    EXPECT_EQ(item->imageView.image, cells::cellImageNamed(item->imageView.imageName, item->textColor()))
        << "tinted with the text colour";
  }
  EXPECT_EQ(group->label.font, DefaultStyle::systemFont(15));
}

TEST_F(CallItemTest, ConferenceSentenceStandsWithoutAName) {
  const QString pattern = tr("%@ join conference call.");
  ASSERT_TRUE(pattern.contains(QStringLiteral("%@")));
  auto group = conference(false);
  const QString text = group->topText();
  EXPECT_FALSE(text.contains(QStringLiteral("%@")));
  EXPECT_FALSE(text.startsWith(QLatin1Char(' ')));
  QString expected = pattern;
  expected.replace(QStringLiteral("%@ "), QString()).replace(QStringLiteral("%@"), QString());
  // The sender's name stands above the card: the sentence begins with its verb, as a sentence.
  expected[0] = expected.at(0).toUpper();
  EXPECT_EQ(text, expected);
  EXPECT_EQ(text, QStringLiteral("Joined the conference call."));
  // A one-to-one record shows its own text, whatever the conference sentence says.
  EXPECT_EQ(oneToOne(QStringLiteral("00:42"), true, true)->topText(), QStringLiteral("00:42"));
}

TEST_F(CallItemTest, ChangedRecordReloadsTextAndIconInPlace) {
  auto item = oneToOne(tr("call_history_missed"), false, false);
  ASSERT_NE(item->mediaView(), nullptr);
  const QRectF labelBefore = item->label.frame;
  const QRectF iconBefore = item->imageView.frame;
  int repaints = 0;
  QObject::connect(item.get(), &IMMessageItem::needsDisplay, [&] { ++repaints; });
  item->isNormalCallSuccess = true;
  item->callDescription = QStringLiteral("00:42");
  item->reloadLable();
  EXPECT_EQ(item->imageView.imageName, QStringLiteral("icon_sign_turnon"));
  EXPECT_EQ(item->label.text, QStringLiteral("00:42"));
  EXPECT_EQ(item->label.frame.top(), labelBefore.top());
  EXPECT_EQ(item->imageView.frame.top(), iconBefore.top());
  EXPECT_DOUBLE_EQ(item->label.frame.center().x(), item->customViewSize.width() / 2);
  EXPECT_EQ(item->customViewSize, item->mediaViewDisplaySize());
  EXPECT_EQ(repaints, 1);

  // A description of more lines: the card grows and its parts keep clear of each other.
  item->callDescription = QStringLiteral("A much longer description that needs more than one line to show");
  item->reloadLable();
  EXPECT_GT(item->label.frame.height(), labelBefore.height());
  EXPECT_GE(item->label.frame.top(), item->imageView.frame.bottom());
  EXPECT_DOUBLE_EQ(item->label.frame.bottom() + 12, item->customViewSize.height());
  EXPECT_EQ(item->mediaView(), item->mediaView()) << "the same card, resized";
  EXPECT_EQ(item->bubbleGradientView().frame.size(), item->mediaViewDisplaySize());
}

TEST_F(CallItemTest, HighlightRecoloursTheBubble) {
  auto item = oneToOne(QStringLiteral("00:05"), true, false);
  item->mediaView();
  const QList<QColor> normal{StyleUtil::colorWithHex(QStringLiteral("E6E9F2"))};
  EXPECT_EQ(item->bubbleGradientView().colorArray, normal);
  item->maskColor = QColor(0xFF, 0x99, 0x00);
  item->setHightLight(true);
  EXPECT_EQ(item->bubbleGradientView().colorArray, QList<QColor>{item->maskColor});
  item->setHightLight(false);
  EXPECT_EQ(item->bubbleGradientView().colorArray, normal);
  auto own = oneToOne(QStringLiteral("00:05"), true, true);
  own->mediaView();
  EXPECT_EQ(own->bubbleGradientView().colorArray, cells::outgoingBubbleColors());
}

TEST_F(CallItemTest, RowsInBothDirections) {
  struct Row {
    QString description;
    bool connected;
    bool normal;
  };
  const QList<Row> rows = {
      {QStringLiteral("00:42"), true, true},
      {QStringLiteral("01:02:03"), true, true},
      {tr("call_history_missed"), false, true},
      {tr("call_history_canceled"), false, true},
      {QString(), false, false},  // a conference call
      {QStringLiteral("A call description long enough to wrap inside the card"), true, true},
  };
  cardtest::RowStrip strip;
  qint64 n = 0;
  for (const Row& r : rows) {
    for (bool outgoing : {false, true}) {
      auto item = std::make_shared<IMMessageConferenceCallItem>();
      item->isNormalCall = r.normal;
      item->isSelf = outgoing;
      item->isNormalCallSuccess = r.connected;
      item->callDescription = r.description;
      cardtest::addRow(strip, host, delegate, item, r.normal ? 1 : 130, outgoing, n++);
    }
  }
  EXPECT_FALSE(strip.save(QStringLiteral("call-item-rows")).isEmpty());
  cardtest::expectClicksReachTheChatView(strip, delegate);
  for (const auto& r : strip.rows()) {
    auto* item = static_cast<IMMessageConferenceCallItem*>(r.cell->model()->item.get());
    EXPECT_EQ(r.cell->customView->frame.size(), item->mediaViewDisplaySize());
  }
}

}  // namespace
