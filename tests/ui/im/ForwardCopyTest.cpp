// Forwarding and multi-copy of the one-to-one view: what starting either mode ticks and refuses,
// the chooser and forwarding hand-over on confirm, the copied text's lines and order, and the
// view left with its input back and nothing ticked.
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTimeZone>
#include <ctime>

#include "../chat/ShownToast.h"
#include "MessageMenuTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/session/LoginManager.h"
#include "ui/cells/IMMessagePhotoItem.h"
#include "ui/chat/BaseMessageForwardMode.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/LayerView.h"

namespace {

using imtest::json;
using imtest::MessageMenuTest;
using imtest::textPayload;

double utc(int y, int mo, int d, int h, int mi) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc()).toSecsSinceEpoch();
}

class ForwardCopyTest : public MessageMenuTest {
 protected:
  void SetUp() override {
    MessageMenuTest::SetUp();
    if (HasFatalFailure()) return;
    previousTz_ = qgetenv("TZ");
    qputenv("TZ", "UTC");
    tzset();
  }
  void TearDown() override {
    BaseMessageForward::setServices({});
    qputenv("TZ", previousTz_);
    tzset();
    MessageMenuTest::TearDown();
  }
  IMViewController& shownView() {
    IMViewController& vc = loadedView();
    vc.show();
    return vc;
  }
  static bool inputHidden(IMViewController& vc) {
    return vc.textContentView->isHidden() && vc.toolbarContentView->isHidden();
  }
  static QString toastText(IMViewController& vc) { return showntoast::text(vc); }
  static void hideToasts(IMViewController& vc) { showntoast::hideAll(vc); }
  static QString refusedText() {
    return foundation::localized(QStringLiteral("The retention period has expired, and forwarding is not possible."));
  }
  // An image row whose bubble has its picture loaded or not.
  IMMessageUIModelPtr photoRow(IMViewController& vc, qint64 id, bool loaded) {
    IMMessageUIModelPtr row = rowOf(vc, message(id, 2, false, 60, 2, json({{"image_path", "p.jpg"}})));
    auto item = std::make_shared<IMMessagePhotoItem>();
    if (loaded) item->setImage(QImage(4, 4, QImage::Format_RGB32));
    row->item = item;
    return row;
  }

 private:
  QByteArray previousTz_;
};

// Forward start: files past 30 calendar days and photos without their image are refused with the
// toast (select mode still opens); texts of any age, files within 30 days and loaded photos are
// ticked.
TEST_F(ForwardCopyTest, ForwardTicksOnlyWhatMayBeForwarded) {
  IMViewController& vc = shownView();
  struct Case {
    const char* name;
    IMMessageUIModelPtr row;
    bool ticked;
  };
  const Case cases[] = {
      {"file 31 days old", rowOf(vc, message(1, 8, false, 31 * 86400.0, 2, json({{"file_key", "f"}}))), false},
      {"file 30 days old", rowOf(vc, message(2, 8, false, 30 * 86400.0, 2, json({{"file_key", "f"}}))), true},
      {"text a year old", rowOf(vc, message(3, 0, true, 365 * 86400.0)), true},
      {"row whose photo is not loaded", photoRow(vc, 4, false), false},
      {"row whose photo is loaded", photoRow(vc, 5, true), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hideToasts(vc);
    vc.forwardMessageByObject(modelOf(c.row));
    EXPECT_TRUE(vc.messageSelecting());
    EXPECT_EQ(vc.messageSelectMode, BaseMessageViewController::kSelectForward);
    EXPECT_TRUE(inputHidden(vc));
    EXPECT_EQ(vc.selectObjects.size(), c.ticked ? 1 : 0);
    EXPECT_EQ(toastText(vc), c.ticked ? QString() : refusedText());
    vc.onSelectCancelButton();
    EXPECT_FALSE(inputHidden(vc)) << "cancel gives the input back";
  }

  auto photo = std::make_shared<AlbumMedia>();
  photo->messageType = 2;
  photo->time = now() - 31 * 86400.0;
  vc.forwardMessageByObject(immenu::MenuModel{nullptr, photo});
  EXPECT_TRUE(vc.selectObjects.isEmpty());
  photo->time = now() - 86400.0;
  vc.forwardMessageByObject(immenu::MenuModel{nullptr, photo});
  ASSERT_EQ(vc.selectObjects.size(), 1);
  EXPECT_EQ(vc.selectObjects[0], photo);
}

// Confirm opens the chooser with the hideout and the source option; its answer goes to the
// forwarding entry with the ticked records, and the view leaves select mode with its input back.
TEST_F(ForwardCopyTest, ForwardConfirmHandsTheChoiceAndTheTickedMessagesOn) {
  IMViewController& vc = shownView();
  QList<choose::Entry> handedTargets;
  std::optional<bool> handedSource;
  QList<std::shared_ptr<MessageProtocol>> handedObjects;
  forwarding::Services services;
  services.forwardMessages = [&](BaseMessageViewController& base, const QList<choose::Entry>& targets, bool source,
                                 const QList<forwarding::Message>& messages) {
    EXPECT_EQ(&base, &vc);
    handedTargets = targets;
    handedSource = source;
    for (const forwarding::Message& message : messages)
      handedObjects.append(std::get<std::shared_ptr<MessageProtocol>>(message));
  };
  BaseMessageForward::setServices(services);

  const ChatPtr first = message(1, 0, false, 300);
  const ChatPtr second = message(2, 0, true, 200);
  vc.forwardMessageByObject(modelOf(rowOf(vc, first)));
  vc.selectObjects.append(second);
  vc.onSelectConfirmButton();
  ChooseContactViewController* chooser = vc.baseForward().chooseForwardViewController();
  ASSERT_TRUE(chooser);
  EXPECT_TRUE(chooser->showSBcontact);
  EXPECT_TRUE(chooser->showOptionView);
  ASSERT_TRUE(chooser->onShareKanbanButton);
  EXPECT_TRUE(inputHidden(vc)) << "select mode stays while the chooser is open";
  EXPECT_FALSE(handedSource.has_value());

  auto contact = std::make_shared<Contact>();
  contact->accountName = QStringLiteral("zoe");
  chooser->onShareKanbanButton({choose::Entry(contact)}, false);
  ASSERT_EQ(handedSource, false);
  ASSERT_EQ(handedTargets.size(), 1);
  EXPECT_EQ(choose::contactOf(handedTargets[0]), contact);
  EXPECT_EQ(handedObjects, (QList<std::shared_ptr<MessageProtocol>>{first, second}));
  EXPECT_FALSE(vc.messageSelecting());
  EXPECT_FALSE(inputHidden(vc));
  EXPECT_TRUE(vc.selectObjects.isEmpty());
}

// A blocked peer's unblock button stands in for the input: neither a copy nor a cancel brings the
// input back over it.
TEST_F(ForwardCopyTest, ABlockedPeersInputStaysAwayWhenCopyingEnds) {
  IMViewController& vc = shownView();
  vc.peerContact()->isBlock = true;
  vc.updateHeadView();
  ASSERT_TRUE(vc.unBlockButton && !vc.unBlockButton->isHidden());
  ASSERT_TRUE(inputHidden(vc));
  const ChatPtr text = message(1, 0, false, 60);
  vc.multiCopyMessageByObject(modelOf(rowOf(vc, text)));
  vc.onSelectConfirmButton();
  EXPECT_FALSE(vc.messageSelecting());
  EXPECT_TRUE(inputHidden(vc)) << "after the copy";
  vc.multiCopyMessageByObject(modelOf(rowOf(vc, text)));
  vc.onSelectCancelButton();
  EXPECT_TRUE(inputHidden(vc)) << "after a cancel";
  EXPECT_FALSE(vc.unBlockButton->isHidden());
}

// The copied text: day lines by calendar day (across a year's end), lines in server-time order
// whatever the ticking order, the peer under the name the user gave it and the user under their
// own display name, and a single message as its day and its line.
TEST_F(ForwardCopyTest, CopiedTextGroupsLinesUnderTheirDaysInTimeOrder) {
  IMViewController& vc = shownView();
  ASSERT_TRUE(LoginManager::instance().setLoginDisplayName(QStringLiteral("Me Myself")));
  vc.roomInfo->ownContact->displayName = QStringLiteral("Peter");
  vc.roomInfo->ownContact->editDisplayName = QStringLiteral("Petra");
  auto at = [&](qint64 id, const QString& sender, double serverTime, const QString& text) {
    return record(id, 0, sender, serverTime, serverTime, textPayload(text));
  };
  const ChatPtr morning = at(1, "peer", utc(2025, 12, 30, 10, 0), "good morning");
  const ChatPtr evening = at(2, accountName, utc(2025, 12, 30, 18, 30) + 0.7, "good evening");
  const ChatPtr lastMinute = at(3, accountName, utc(2025, 12, 31, 23, 59), "almost 🎉");
  const ChatPtr newYear = at(4, "someone", utc(2026, 1, 1, 0, 1), "שנה טובה");
  EXPECT_EQ(chatforward::copiedText(vc, {newYear, evening, morning, lastMinute}),
            "2025-12-30\n10:00 Petra good morning\n18:30 Me Myself good evening\n2025-12-31\n23:59 Me Myself almost "
            "🎉\n2026-01-01\n00:01  שנה טובה");
  EXPECT_EQ(chatforward::copiedText(vc, {morning}), "2025-12-30\n10:00 Petra good morning");
  EXPECT_EQ(chatforward::copiedText(vc, {}), "");
  vc.roomInfo->ownContact->editDisplayName.clear();
  EXPECT_EQ(chatforward::copiedText(vc, {morning}), "2025-12-30\n10:00 Peter good morning");
}

// Multi-copy from the menu: the clicked message ticked, more ticked by the user, confirm puts the
// text on the clipboard, gives the input back with nothing ticked and shows the toast.
TEST_F(ForwardCopyTest, MultiCopyWritesTheClipboardAndShowsTheToast) {
  BundleEx::setLanguage(QStringLiteral("en"));
  IMViewController& vc = shownView();
  const ChatPtr clicked = record(1, 0, "peer", utc(2025, 5, 2, 9, 15), utc(2025, 5, 2, 9, 15), textPayload("one"));
  const ChatPtr older = record(2, 0, "peer", utc(2025, 5, 1, 8, 0), utc(2025, 5, 1, 8, 0), textPayload("zero"));
  vc.multiCopyMessageByObject(modelOf(rowOf(vc, clicked)));
  EXPECT_EQ(vc.messageSelectMode, BaseMessageViewController::kSelectCopy);
  ASSERT_EQ(vc.selectObjects, (QList<std::shared_ptr<MessageProtocol>>{clicked}));
  vc.selectObjects.append(older);
  vc.onSelectConfirmButton();

  const QString peerName = vc.source()->copiedSenderName("peer");
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            QStringLiteral("2025-05-01\n08:00 %1 zero\n2025-05-02\n09:15 %1 one").arg(peerName));
  EXPECT_FALSE(vc.messageSelecting());
  EXPECT_FALSE(inputHidden(vc));
  EXPECT_TRUE(vc.selectObjects.isEmpty());
  EXPECT_EQ(toastText(vc), "Copied to Clipboard");
  testsupport::saveSnapshot(&vc, QStringLiteral("forward-multicopy-toast"));

  // The longest translation of the toast, as the user sees it.
  BundleEx::setLanguage(QStringLiteral("my"));
  vc.multiCopyMessageByObject(modelOf(rowOf(vc, older)));
  vc.onSelectConfirmButton();
  EXPECT_TRUE(testsupport::spinUntil(
      [&] { return toastText(vc) == foundation::localized(QStringLiteral("Copied to Clipboard")); }));
  testsupport::saveSnapshot(&vc, QStringLiteral("forward-multicopy-toast-my"));
  BundleEx::setLanguage(QStringLiteral("en"));
}

}  // namespace
