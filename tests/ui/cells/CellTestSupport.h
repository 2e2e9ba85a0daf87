/*
 * Gives cell tests a setting in which a row can be bound, painted and clicked without a window or
 * a real chat. The record and model helpers turn a kind and a sender into what a cell binds to,
 * and the fixture signs in one account so that a row can count as the user's own. Cells made by
 * the fixture report to its host, which counts, and to its delegate, which keeps a list of names
 * that a test compares after sending mouse events. The fixture's teardown undoes process-wide
 * settings, so tests can run one after another in one process.
 */
#pragma once
// What the message-cell tests share: a list stand-in that records what cells ask of it, a chat
// view stand-in that records the delegate calls, a bubble item of a fixed size, records and the
// signed-in account.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QStringList>
#include <QTextLayout>
#include <memory>

#include "TestSupport.h"
#include "core/database/records/Chat.h"
#include "core/foundation/BundleEx.h"
#include "core/groups/BroadcastChat.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Keychain.h"
#include "support/account/AccountTestSupport.h"
#include "ui/cells/IMMessageItem.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/cells/IMTableCellViewKinds.h"
#include "ui/cells/IMTableCellViewRowKind.h"
#include "ui/foundation/DefaultStyle.h"

namespace celltest {

// An inline variable, so the test sources that include this header share one object. The fixture
// signs this name in, and a record with this sender stands for an own message.
inline const QString kLogin = QStringLiteral("cell.owner");

// Asks the same lookup as the application code, so an expectation can name the key and need not
// repeat the translated words.
inline QString tr(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

// Compact output has no spaces or line breaks, and QJsonObject keeps its keys sorted. The same
// fields therefore give the same string in whatever order a test lists them.
inline QString json(const QJsonObject& object) {
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Only counts what a cell asks for. No repaint or frame follows from a request, so a test has to
// paint or advance the cell itself.
class TestHost : public IMTableCellHost {
 public:
  int displays = 0;
  int frameRequests = 0;
  int firstResponder = 0;
  void cellNeedsDisplay(IMTableCellView*) override { ++displays; }
  void cellNeedsFrames(IMTableCellView*) override { ++frameRequests; }
  void cellBecameFirstResponder(IMTableCellView*) override { ++firstResponder; }
  // Null, because the cells stand in no widget here.
  QWidget* cellHostWidget() override { return nullptr; }
};

// Records every delegate call by name ("name" or "name:argument").
class RecordingDelegate : public QObject, public IMTableCellViewDelegate {
 public:
  // Calls are appended in the order they arrive and nothing here clears the list, so a test that
  // checks a second action must clear it or expect the earlier entries too.
  QStringList calls;
  // Left unset, the delegate gives no answer at all, which is a different case from answering
  // false.
  std::optional<bool> showFeedbackButton;
  QHash<QString, QString> photoKeys;

  QObject* delegateObject() override { return this; }
  void doubleClickEntireCellView(IMTableCellView*) override { calls << QStringLiteral("doubleClickEntireCellView"); }
  void tableViewDidClickCustomViewByCell(IMTableCellView*) override { calls << QStringLiteral("clickCustom"); }
  void tableViewDidDoubleClickCustomViewByCell(IMTableCellView*) override {
    calls << QStringLiteral("doubleClickCustom");
  }
  void tableViewDidRightClickCustomViewByCell(IMTableCellView*) override {
    calls << QStringLiteral("rightClickCustom");
  }
  void tableViewDidClickImageByCell(IMTableCellView*) override { calls << QStringLiteral("clickImage"); }
  void tableViewDidDoubleClickImageByCell(IMTableCellView*) override { calls << QStringLiteral("doubleClickImage"); }
  void tableViewDidRightClickImageByCell(IMTableCellView*) override { calls << QStringLiteral("rightClickImage"); }
  // The selected text follows the colon, so a right click with nothing selected is recorded as the
  // bare prefix with its colon.
  void tableViewDidRightClickTextViewByCell(IMTableCellView*, const QString& selected) override {
    calls << QStringLiteral("rightClickText:") + selected;
  }
  void tableViewDidClickAvatarImageByCell(IMTableCellView*) override { calls << QStringLiteral("clickAvatar"); }
  void tableViewDidClickNameLabelByCell(IMTableCellView*) override { calls << QStringLiteral("clickName"); }
  void tableViewDidClickFeedbackInfoView(IMTableCellView*) override { calls << QStringLiteral("clickFeedbackInfo"); }
  // A question and not an event: the answer comes from the field, and no entry is added to calls.
  std::optional<bool> needShowTableViewDidClickFeedbackButtonByCell(IMTableCellView*) override {
    return showFeedbackButton;
  }
  void tableViewDidClickFeedbackButtonByCell(IMTableCellView*) override { calls << QStringLiteral("clickFeedback"); }
  void tableViewDidClickQuickUnsendButtonByCell(IMTableCellView*) override {
    calls << QStringLiteral("clickQuickUnsend");
  }
  void tableViewDidClickSelectButton(IMTableCellView*) override { calls << QStringLiteral("clickSelect"); }
  std::optional<QString> getPhotoKey(const QString& account, IMTableCellView*) override {
    // The lookup tells an account without an entry, which gives no value, from one entered with an
    // empty key, which gives that empty key. Like the question above it leaves calls alone.
    if (!photoKeys.contains(account)) return std::nullopt;
    return photoKeys.value(account);
  }
};

// Content of a fixed size: a rounded rectangle of one colour with an optional text.
class TestBubbleView : public MessageItemView {
 public:
  QColor color;
  QString text;
  QColor textColor = Qt::white;
  int presses = 0;
  bool takesPresses = false;
  bool animating = false;
  bool isAnimating() const override { return animating; }
  void paint(QPainter& painter, const QRectF& rect) const override {
    // The painter belongs to the caller, who goes on drawing with it. save and restore keep the
    // pen, brush, font and render hint set here from leaking into what is painted next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(rect, 16, 16);
    if (!text.isEmpty()) {
      QFont font;
      font.setPixelSize(14);
      painter.setFont(DefaultStyle::withEmojiFallback(font));
      painter.setPen(textColor);
      QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
      option.setWrapMode(QTextOption::WordWrap);
      // Without an absolute alignment Qt mirrors AlignLeft under a right-to-left direction, so
      // Hebrew or Arabic text starts at the right edge.
      option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
      // The text is inset by 12 at the sides and 6 above and below: an item of 220 x 40 leaves 196
      // x 28 for it.
      painter.drawText(rect.adjusted(12, 6, -12, -6), text, option);
    }
    painter.restore();
  }
  bool mouseEvent(const CellMouseEvent& event) override {
    // Counts plain presses; a right press has a type of its own and is not counted. The return
    // value is takesPresses whatever the event is, so releases are answered in the same way.
    if (event.type == CellMouseEvent::Type::Press) ++presses;
    return takesPresses;
  }
};

class TestBubbleItem : public IMMessageItem {
 public:
  explicit TestBubbleItem(QSizeF size, QColor color = QColor(0x5B, 0x8D, 0xEF), QString text = {}) : size_(size) {
    view_.color = color;
    view_.text = std::move(text);
  }
  // The view is a member of the item, so this returns the same pointer at each call and never
  // null. It dies with the item and must not be deleted by the caller.
  MessageItemView* mediaView() override { return &view_; }
  const MessageItemView* builtMediaView() const override { return &view_; }
  QSizeF mediaViewDisplaySize() override { return size_; }
  // Counts the request and rebuilds nothing, so the view and its content stay as they were.
  void reloadView() override { ++reloads; }
  void changed() { Q_EMIT needsDisplay(); }
  TestBubbleView& view() { return view_; }
  int reloads = 0;

 private:
  QSizeF size_;
  TestBubbleView view_;
};

// Fills the fields the cell tests rely on for any message type that has them. The fixed time
// equals the default date of model below, so a record and its model agree on the moment.
template <typename Message>
std::shared_ptr<Message> record(int kind, const QString& sender, const QString& text = QString()) {
  auto m = std::make_shared<Message>();
  m->messageType = kind;
  m->sender = sender;
  m->setText(text);
  m->sendStatus = 2;
  m->time = 1'700'000'000;
  return m;
}

inline IMMessageUIModelPtr model(const std::shared_ptr<MessageProtocol>& tag, const QString& displayName = {},
                                 std::optional<double> date = 1'700'000'000) {
  auto m = std::make_shared<IMMessageUIModel>(tag ? tag->sender : QString(), displayName, date);
  m->tag = tag;
  // A null tag and a tag without a type both end as type 0, so a test can bind a model that has no
  // record. Passing no value for the date gives a row without one.
  m->msgType = tag && tag->messageType ? *tag->messageType : 0;
  return m;
}

// Sets just the three identifying values. Photo key, deletion and alert flags keep their defaults
// until a test changes them.
inline ContactPtr contact(qint64 id, const QString& account, const QString& displayName) {
  auto c = std::make_shared<Contact>();
  c->setID(id);
  c->accountName = account;
  c->displayName = displayName;
  return c;
}

inline CellRoomInfo roomWith(const ContactPtr& peer) {
  auto room = std::make_shared<ChatRoom>();
  room->ownContact = peer;
  return CellRoomInfo{room, nullptr};
}

// A signed-in account of the test's own and no avatar seam left registered.
class CellTest : public ::testing::Test {
 protected:
  // The keychain is renewed before the sign-in, so the account starts from a fresh store. A fatal
  // failure here makes the test framework skip the test body but still run TearDown.
  void SetUp() override {
    accounttest::freshKeychain();
    ASSERT_TRUE(LoginManager::instance().setLoginAccountName(kLogin));
  }
  // The avatar provider, the login, the cached preferences and the keychain all live beyond the
  // fixture object. Anything left here would be seen by the next test in the process.
  void TearDown() override {
    IMTableCellView::setAvatarImageProvider({});
    LoginManager::instance().setLoginAccountName(QStringLiteral(""));
    AccountPreferenceManager::instance().clearCacheForTesting();
    platform::Keychain::resetForTesting();
  }

  // A woken cell of the kind, in the host, with the delegate, at the width.
  std::unique_ptr<IMTableCellView> makeCell(cells::CellKind kind, double width = 600) {
    // Unlike a full row, this cell is not bound: the test calls setData itself. Host and delegate
    // are members of the fixture, so they outlive a cell held in a local variable of the test
    // body.
    auto cell = cells::makeCell(kind);
    cell->setHost(&host);
    cell->setDelegate(&delegate);
    cell->setFrameSize(QSizeF(width, 120));
    return cell;
  }

  static CellMouseEvent press(QPointF pos, int clickCount = 1) {
    CellMouseEvent e;
    e.type = CellMouseEvent::Type::Press;
    e.pos = pos;
    e.clickCount = clickCount;
    return e;
  }
  static CellMouseEvent release(QPointF pos) {
    CellMouseEvent e;
    e.type = CellMouseEvent::Type::Release;
    e.pos = pos;
    return e;
  }
  static CellMouseEvent rightPress(QPointF pos) {
    CellMouseEvent e;
    e.type = CellMouseEvent::Type::RightPress;
    e.pos = pos;
    e.button = Qt::RightButton;
    return e;
  }
  // A press and its release, `count` times in a row (a double click is 1 then 2).
  static void click(IMTableCellView& cell, QPointF pos, int count = 1) {
    // With a count of 2 the cell gets press 1, release, press 2, release. A count of 0 sends
    // nothing.
    for (int i = 1; i <= count; ++i) {
      cell.mouseEvent(press(pos, i));
      cell.mouseEvent(release(pos));
    }
  }

  // The framework builds a new fixture object for each test, so the counters start at zero and the
  // list of calls starts empty.
  TestHost host;
  RecordingDelegate delegate;
};

}  // namespace celltest
