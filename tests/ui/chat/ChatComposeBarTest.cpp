// The one compose bar of every chat view, over a view whose conversation source answers as each
// kind does: typing heard and the draft clock armed only where the kind keeps drafts, edits held
// to the limit only where the kind checks them, a release of the send button's drag sending by
// the kind's rule and always dropping the chosen size, a stored text leaving the input with what
// was typed after it, the suggestions' highlight reported as it moves, and the view's draft kept
// and brought back where the kind keeps one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QMimeData>
#include <QTextCursor>
#include <QThread>
#include <atomic>

#include "core/conversation/Drafts.h"

#include "NeutralSource.h"
#include "TestSupport.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatComposeBar.h"
#include "ui/foundation/DefaultStyle.h"

namespace {

using conversation::Kind;

// The per-kind answers the bar asks for, as the kinds' sources give them.
struct KindRules {
  Kind kind;
  bool checksEdits;
  bool keepsDraft;
  bool releaseNeedsText;
  bool takesPastedFiles = true;
};
const KindRules kKinds[] = {
    {Kind::OneToOne, true, true, false},
    {Kind::Group, true, true, false},
    {Kind::AnonymousGroup, true, true, false},
    {Kind::Broadcast, false, false, true, false},
};

// What the bar never asks is answered neutrally.
class FakeSource : public NeutralSource {
 public:
  KindRules rules{Kind::OneToOne, true, true, false};
  mutable QStringList calls;
  mutable double lastLayoutHeight = -1;
  QString storedDraft;

  Kind kind() const override { return rules.kind; }
  void composeSend() override { calls << QStringLiteral("send"); }
  bool composeSendsOnRelease(const QString& text) const override { return !rules.releaseNeedsText || !text.isEmpty(); }
  ComposePlan composePlan() const override { return {rules.checksEdits, rules.keepsDraft, restoresAsTyping}; }
  void composeTyped() override { calls << QStringLiteral("typed"); }
  std::optional<QString> composeDraftColumn() const override {
    return rules.keepsDraft ? std::optional<QString>(storedDraft) : std::nullopt;
  }
  void composeSaveDraft(const QString& column, const QString&) override {
    storedDraft = column;
    calls << QStringLiteral("draft");
  }
  // The read of the stored draft: what the row holds on disk, read off the GUI thread; nothing is
  // taken once the view shows another conversation.
  QString diskDraft;
  bool stillShown = true;
  bool restoresAsTyping = false;
  std::atomic<bool> readOnGuiThread{false};
  std::optional<ComposeDraftRead> composeDraftRead() override {
    if (!rules.keepsDraft) return std::nullopt;
    return ComposeDraftRead{[this] { readOnGuiThread = QThread::currentThread() == qApp->thread(); },
                            [this]() -> std::optional<QString> {
                              calls << QStringLiteral("take");
                              if (!stillShown) return std::nullopt;
                              storedDraft = diskDraft;
                              return storedDraft;
                            }};
  }
  bool composePasteFile(const QUrl& file) override {
    calls << QStringLiteral("file ") + file.fileName();
    return rules.takesPastedFiles;
  }
  bool composePasteImage(const QImage& image) override {
    calls << QStringLiteral("image %1").arg(image.width());
    return rules.takesPastedFiles;
  }
  std::optional<double> composeInputAreaHeight(double textHeight) const override {
    lastLayoutHeight = textHeight;
    calls << QStringLiteral("layout");
    return std::nullopt;
  }
  void composeRelayout() override { calls << QStringLiteral("relayout"); }
};

class ComposeView : public BaseMessageViewController, public ChatComposeState {
 public:
  explicit ComposeView(const KindRules& rules) {
    fake.rules = rules;
    textView = new IMTextView(this);
    textView->resize(300, 60);
    dragSendMsgButton = new SendMsgButton(this);
    bar.install();
  }
  ConversationSource* source() override { return &fake; }
  ChatComposeBar* composeBar() override { return &bar; }
  FakeSource fake;
  ChatComposeBar bar{*this, *this};
};

void typeAtEnd(IMTextView* view, const QString& text) {
  QTextCursor cursor = view->textCursor();
  cursor.movePosition(QTextCursor::End);
  view->setTextCursor(cursor);
  view->insertPlainText(text);
}

TEST(ChatComposeBar, TypingIsHeardAndArmsTheDraftOnlyWhereTheKindKeepsOne) {
  for (const KindRules& rules : kKinds) {
    SCOPED_TRACE(static_cast<int>(rules.kind));
    ComposeView view(rules);
    view.alreadyCheckIdle = true;
    typeAtEnd(view.textView, QStringLiteral("hi"));
    EXPECT_TRUE(view.fake.calls.contains(QStringLiteral("layout")));
    EXPECT_TRUE(view.fake.calls.contains(QStringLiteral("typed")));
    EXPECT_EQ(view.lastTextChangeDate.has_value(), rules.keepsDraft);
    EXPECT_EQ(view.alreadyCheckIdle, !rules.keepsDraft);

    // The bar's own replacement is not the user's typing.
    view.fake.calls.clear();
    view.bar.replaceInputText(QStringLiteral("set by the view"));
    EXPECT_EQ(view.bar.inputText(), QStringLiteral("set by the view"));
    EXPECT_FALSE(view.fake.calls.contains(QStringLiteral("typed")));

    // Emptied by the user: the draft clock stops.
    view.textView->selectAll();
    view.textView->textCursor().removeSelectedText();
    EXPECT_FALSE(view.lastTextChangeDate.has_value());
  }
}

TEST(ChatComposeBar, EditsAreHeldToTheLimitOnlyWhereTheKindChecksThem) {
  for (const KindRules& rules : kKinds) {
    SCOPED_TRACE(static_cast<int>(rules.kind));
    ComposeView view(rules);
    const QString tooLong(chatinput::kInputTextLimit + 1, QLatin1Char('a'));
    const bool letIn = view.bar.textViewShouldChangeText(view.textView, 0, 0, tooLong);
    EXPECT_EQ(letIn, !rules.checksEdits);
    // A checked input is set to the cut text instead, as a change the user made.
    EXPECT_EQ(view.bar.inputText().size(), rules.checksEdits ? chatinput::kInputTextLimit : 0);
    EXPECT_EQ(view.fake.calls.contains(QStringLiteral("typed")), rules.checksEdits);

    // The calculator evaluates "=" only where edits are checked: the sign then becomes the result.
    view.bar.replaceInputText(QStringLiteral("1+2"));
    QTextCursor end = view.textView->textCursor();
    end.movePosition(QTextCursor::End);
    view.textView->setTextCursor(end);
    view.bar.textViewShouldChangeText(view.textView, 3, 0, QStringLiteral("="));
    EXPECT_EQ(view.bar.inputText() != QStringLiteral("1+2"), rules.checksEdits) << view.bar.inputText().toStdString();
    // Another text view's edits are not the input's.
    IMTextView other;
    EXPECT_TRUE(other.toPlainText().isEmpty());
    EXPECT_TRUE(view.bar.textViewShouldChangeText(&other, 0, 0, tooLong));
  }
}

TEST(ChatComposeBar, AReleaseSendsByTheKindsRuleAndAlwaysDropsTheChosenSize) {
  const struct {
    const char* typed;
    bool needsText;
    bool sends;
  } cases[] = {{"news", false, true}, {"", false, true}, {"news", true, true}, {"", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ComposeView view({c.needsText ? Kind::Broadcast : Kind::OneToOne, true, !c.needsText, c.needsText});
    view.bar.replaceInputText(QString::fromUtf8(c.typed));
    view.bar.sendMsgButtonMouseDrag(view.dragSendMsgButton, 0.5);
    ASSERT_TRUE(view.bar.customStyleFont());
    EXPECT_EQ(view.bar.customStyleFont()->pixelSize(), 36);
    EXPECT_EQ(view.textView->font().pixelSize(), 36);
    view.bar.sendMsgButtonMouseUp(view.dragSendMsgButton);
    EXPECT_EQ(view.fake.calls.count(QStringLiteral("send")), c.sends ? 1 : 0);
    EXPECT_FALSE(view.bar.customStyleFont());
    EXPECT_EQ(view.textView->font().pixelSize(), chatinput::kNormalStyleFontSize);
  }
}

TEST(ChatComposeBar, TheTrackGrowsUnderThePointerOfItsOwnButtonOnly) {
  ComposeView view(kKinds[0]);
  SendMsgButton other;
  view.bar.sendMsgButtonMouseIN(&other);
  EXPECT_DOUBLE_EQ(view.dragSendMsgButtonHeightConstraint, 36);
  EXPECT_TRUE(view.fake.calls.isEmpty());
  view.bar.sendMsgButtonMouseIN(view.dragSendMsgButton);
  EXPECT_DOUBLE_EQ(view.dragSendMsgButtonHeightConstraint, SendMsgButton::getMaxHeight());
  view.bar.sendMsgButtonMouseOut(view.dragSendMsgButton);
  EXPECT_DOUBLE_EQ(view.dragSendMsgButtonHeightConstraint, SendMsgButton::getSmallHeight());
  EXPECT_EQ(view.fake.calls, QStringList({QStringLiteral("relayout"), QStringLiteral("relayout")}));
}

TEST(ChatComposeBar, AStoredTextLeavesTheInputWithWhatWasTypedAfterIt) {
  ComposeView view(kKinds[1]);
  view.bar.replaceInputText(QStringLiteral("hello"));
  const std::function<void(bool)> stored = view.bar.beginTextSend(QStringLiteral("hello"));
  EXPECT_TRUE(view.bar.textSendPending());
  typeAtEnd(view.textView, QStringLiteral(" again"));
  view.fake.calls.clear();
  stored(true);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view.bar.textSendPending(); }));
  EXPECT_EQ(view.bar.inputText(), QStringLiteral(" again"));
  EXPECT_TRUE(view.fake.calls.contains(QStringLiteral("draft")));

  // Not stored: the text stays to be sent again.
  const std::function<void(bool)> failed = view.bar.beginTextSend(QStringLiteral(" again"));
  failed(false);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view.bar.textSendPending(); }));
  EXPECT_EQ(view.bar.inputText(), QStringLiteral(" again"));

  // After an edit's send: empty, one line high.
  view.bar.sentTextStored(QString());
  EXPECT_TRUE(view.bar.inputText().isEmpty());
  EXPECT_DOUBLE_EQ(view.fake.lastLayoutHeight, chatinput::kTextLineHeight);
}

TEST(ChatComposeBar, TheStyleOfATextSentNowCarriesTheChosenSizeOnce) {
  ComposeView view(kKinds[0]);
  EXPECT_FALSE(view.bar.takeCustomStyle());
  view.bar.setCustomStyleFont(DefaultStyle::systemFont(24));
  const std::optional<QJsonObject> style = view.bar.takeCustomStyle();
  ASSERT_TRUE(style);
  EXPECT_EQ(style->value(QStringLiteral("parse_mode")).toString(), QStringLiteral("CUSTOM_STYLE"));
  EXPECT_DOUBLE_EQ(style->value(QStringLiteral("CUSTOM_STYLE_FONTSIZE")).toDouble(), 24);
  EXPECT_FALSE(view.bar.takeCustomStyle());
}

TEST(ChatComposeBar, TheSuggestionsHighlightIsShownAsItMoves) {
  ComposeView view(kKinds[3]);
  QStringList shown;
  chatcompose::SuggestStrip strip;
  strip.showHighlight = [&](BaseMessageViewController& v) {
    EXPECT_EQ(&v, &view);
    shown << (view.stickerRecommendSelectMode ? QString::number(view.stickerRecommendIndex) : QStringLiteral("none"));
  };
  chatcompose::setSuggestStrip(strip);
  view.stickerRecommendIndex = 3;
  view.bar.setStickerRecommendSelectMode(true);
  EXPECT_TRUE(view.stickerRecommendSelectMode);
  EXPECT_EQ(view.stickerRecommendIndex, 0);
  view.bar.setStickerRecommendIndex(2);
  view.bar.setStickerRecommendSelectMode(false);
  EXPECT_FALSE(view.stickerRecommendSelectMode);
  chatcompose::setSuggestStrip({});
  EXPECT_EQ(shown, QStringList({QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("none")}));
}

TEST(ChatComposeBar, AChangedInputBecomesTheDraftOnceWhereTheKindKeepsOne) {
  for (const KindRules& rules : kKinds) {
    SCOPED_TRACE(static_cast<int>(rules.kind));
    ComposeView view(rules);
    view.bar.replaceInputText(QStringLiteral("hi"));
    view.storeInputText();
    view.storeInputText();
    EXPECT_EQ(view.fake.calls.count(QStringLiteral("draft")), rules.keepsDraft ? 1 : 0);
    EXPECT_EQ(view.fake.storedDraft, rules.keepsDraft ? conversation::draftColumnOf(QStringLiteral("hi")) : QString());
  }
}

TEST(ChatComposeBar, TheIdleSaveStoresOnceTenSecondsAfterTheLastChange) {
  const double now = QDateTime::currentMSecsSinceEpoch() / 1000.0;
  const struct {
    const char* name;
    std::optional<double> changedAt;
    bool alreadyChecked;
    bool stores;
  } cases[] = {
      {"eleven seconds idle", now - 11, false, true},
      {"nine seconds idle", now - 9, false, false},
      {"already saved for this change", now - 11, true, false},
      {"emptied input", std::nullopt, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ComposeView view(kKinds[0]);
    view.bar.replaceInputText(QStringLiteral("later"));
    view.lastTextChangeDate = c.changedAt;
    view.alreadyCheckIdle = c.alreadyChecked;
    view.checkIdleDraftSave();
    view.checkIdleDraftSave();
    EXPECT_EQ(view.fake.calls.count(QStringLiteral("draft")), c.stores ? 1 : 0);
    EXPECT_EQ(view.alreadyCheckIdle, c.alreadyChecked || c.stores);
  }
}

TEST(ChatComposeBar, TheStoredDraftComesBackIntoAnInputStillEmpty) {
  const QString hello = conversation::draftColumnOf(QStringLiteral("hello"));
  const struct {
    const char* name;
    QString disk;
    const char* typedMeanwhile;
    bool stillShown;
    bool asTyping;
    const char* input;
  } cases[] = {
      {"restored", hello, "", true, false, "hello"},
      {"restored as typing", hello, "", true, true, "hello"},
      {"typed text wins", hello, "mine", true, false, "mine"},
      {"another conversation shown", hello, "", false, false, ""},
      {"unreadable stored draft", QStringLiteral(R"({"type":0})"), "", true, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ComposeView view(kKinds[1]);
    view.fake.diskDraft = c.disk;
    view.fake.stillShown = c.stillShown;
    view.fake.restoresAsTyping = c.asTyping;
    view.fake.readOnGuiThread = true;
    view.bar.replaceInputText(QString::fromUtf8(c.typedMeanwhile));
    view.checkInputTextToSetupUI();
    ASSERT_TRUE(testsupport::drain());
    EXPECT_FALSE(view.fake.readOnGuiThread);
    EXPECT_EQ(view.bar.inputText(), QString::fromUtf8(c.input));
    const bool restored = view.bar.inputText() == QStringLiteral("hello");
    // A restored draft is measured; only as typing is it followed like the user's change.
    EXPECT_EQ(view.fake.calls.contains(QStringLiteral("layout")), restored);
    EXPECT_EQ(view.fake.calls.contains(QStringLiteral("typed")), restored && c.asTyping);
    EXPECT_EQ(view.lastTextChangeDate.has_value(), restored && c.asTyping);
    // The row takes the stored draft only while the view shows it and the input is empty.
    EXPECT_EQ(view.fake.storedDraft, c.stillShown && !*c.typedMeanwhile ? c.disk : QString());
  }
}

TEST(ChatComposeBar, APastedFileOrPictureGoesToTheKindAndTextPastesAsTyped) {
  const auto withClipboard = [](const std::function<void(QMimeData&)>& fill) {
    auto* data = new QMimeData;
    fill(*data);
    QApplication::clipboard()->setMimeData(data);
  };
  for (const KindRules& rules : kKinds) {
    SCOPED_TRACE(static_cast<int>(rules.kind));
    ComposeView view(rules);
    QImage picture(7, 5, QImage::Format_RGB32);
    picture.fill(Qt::red);
    withClipboard([&](QMimeData& data) { data.setImageData(picture); });
    EXPECT_EQ(view.bar.imTextViewCanPaste(view.textView), !rules.takesPastedFiles);
    withClipboard([](QMimeData& data) { data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/notes.txt"))}); });
    EXPECT_EQ(view.bar.imTextViewCanPaste(view.textView), !rules.takesPastedFiles);
    EXPECT_EQ(view.fake.calls, QStringList({QStringLiteral("image 7"), QStringLiteral("file notes.txt")}));

    // Text is the text view's to paste; another text view's pastes are not the input's.
    view.fake.calls.clear();
    withClipboard([](QMimeData& data) { data.setText(QStringLiteral("words")); });
    EXPECT_TRUE(view.bar.imTextViewCanPaste(view.textView));
    IMTextView other;
    EXPECT_TRUE(view.bar.imTextViewCanPaste(&other));
    EXPECT_TRUE(view.fake.calls.isEmpty());
  }
}

}  // namespace
