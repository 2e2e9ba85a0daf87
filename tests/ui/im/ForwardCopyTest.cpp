// Forwarding and multi-copy of the one-to-one view: what starting either mode ticks and refuses,
// the chooser and forwarding hand-over on confirm, the copied text's lines and order, and the
// view left with its input back and nothing ticked.
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTimeZone>
#include <ctime>

#include "MessageMenuTestSupport.h"
#include "core/session/LoginManager.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/ToastTipView.h"
#include "ui/im/IMViewCellClicks.h"
#include "ui/im/IMViewForward.h"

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
    imcellclicks::Services clicks;
    clicks.showUnableToForwardToast = [this](IMViewController&) { ++refusals; };
    IMViewCellClicks::setServices(clicks);
  }
  void TearDown() override {
    IMViewForward::setServices({});
    IMViewCellClicks::setServices({});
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
  static QString toastText(IMViewController& vc) {
    for (ToastTipView* toast : vc.findChildren<ToastTipView*>())
      if (toast->isVisible() && toast->notifyLabel()) return toast->notifyLabel()->text();
    return QString();
  }

  int refusals = 0;

 private:
  QByteArray previousTz_;
};

// Forward start: files past 30 calendar days and photos without their image are refused with the
// toast (select mode still opens); texts of any age and files within 30 days are ticked.
TEST_F(ForwardCopyTest, ForwardTicksOnlyWhatMayBeForwarded) {
  IMViewController& vc = shownView();
  bool photoMissing = false;
  imforward::Services services;
  services.isPhotoWithoutImage = [&](const IMMessageItem&) { return photoMissing; };
  IMViewForward::setServices(services);

  struct Case {
    const char* name;
    ChatPtr chat;
    bool imageMissing;
    bool ticked;
  };
  const Case cases[] = {
      {"file 31 days old", message(1, 8, false, 31 * 86400.0, 2, json({{"file_key", "f"}})), false, false},
      {"file 30 days old", message(2, 8, false, 30 * 86400.0, 2, json({{"file_key", "f"}})), false, true},
      {"text a year old", message(3, 0, true, 365 * 86400.0), false, true},
      {"row whose photo is not loaded", message(4, 0, false, 60), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    refusals = 0;
    photoMissing = c.imageMissing;
    vc.forward().forwardMessageByObject(modelOf(rowOf(vc, c.chat)));
    EXPECT_TRUE(vc.messageSelecting());
    EXPECT_EQ(vc.messageSelectMode, IMViewForward::kModeForward);
    EXPECT_TRUE(inputHidden(vc));
    EXPECT_EQ(vc.selectObjects.size(), c.ticked ? 1 : 0);
    EXPECT_EQ(refusals, c.ticked ? 0 : 1);
    vc.onSelectCancelButton();
    EXPECT_FALSE(inputHidden(vc)) << "cancel gives the input back";
  }

  auto photo = std::make_shared<AlbumMedia>();
  photo->messageType = 2;
  photo->time = now() - 31 * 86400.0;
  vc.forward().forwardMessageByObject(immenu::MenuModel{nullptr, photo});
  EXPECT_TRUE(vc.selectObjects.isEmpty());
  photo->time = now() - 86400.0;
  vc.forward().forwardMessageByObject(immenu::MenuModel{nullptr, photo});
  ASSERT_EQ(vc.selectObjects.size(), 1);
  EXPECT_EQ(vc.selectObjects[0], photo);
}

// Confirm opens the chooser with the hideout and the source option; its answer goes to the
// forwarding entry with the ticked records, and the view leaves select mode with its input back.
TEST_F(ForwardCopyTest, ForwardConfirmHandsTheChoiceAndTheTickedMessagesOn) {
  IMViewController& vc = shownView();
  QList<std::pair<bool, bool>> chooserCalls;
  imforward::Services::ChooserDone answer;
  QList<ForwardModel::Target> handedTargets;
  std::optional<bool> handedSource;
  QList<std::shared_ptr<MessageProtocol>> handedObjects;
  imforward::Services services;
  services.showForwardChooseViewController = [&](IMViewController&, bool sb, bool option,
                                                 imforward::Services::ChooserDone done) {
    chooserCalls.append({sb, option});
    answer = std::move(done);
  };
  services.onForwardButton = [&](IMViewController&, const QList<ForwardModel::Target>& targets, bool source,
                                 const QList<std::shared_ptr<MessageProtocol>>& objects) {
    handedTargets = targets;
    handedSource = source;
    handedObjects = objects;
  };
  IMViewForward::setServices(services);

  const ChatPtr first = message(1, 0, false, 300);
  const ChatPtr second = message(2, 0, true, 200);
  vc.forward().forwardMessageByObject(modelOf(rowOf(vc, first)));
  vc.selectObjects.append(second);
  vc.onSelectConfirmButton();
  ASSERT_EQ(chooserCalls, (QList<std::pair<bool, bool>>{{true, true}}));
  EXPECT_TRUE(inputHidden(vc)) << "select mode stays while the chooser is open";
  EXPECT_FALSE(handedSource.has_value());

  auto contact = std::make_shared<Contact>();
  contact->accountName = QStringLiteral("zoe");
  answer({contact}, false);
  ASSERT_EQ(handedSource, false);
  ASSERT_EQ(handedTargets.size(), 1);
  EXPECT_EQ(std::get<std::shared_ptr<Contact>>(handedTargets[0]), contact);
  EXPECT_EQ(handedObjects, (QList<std::shared_ptr<MessageProtocol>>{first, second}));
  EXPECT_FALSE(vc.messageSelecting());
  EXPECT_FALSE(inputHidden(vc));
  EXPECT_TRUE(vc.selectObjects.isEmpty());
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
  EXPECT_EQ(vc.forward().copiedText({newYear, evening, morning, lastMinute}),
            "2025-12-30\n10:00 Petra good morning\n18:30 Me Myself good evening\n2025-12-31\n23:59 Me Myself almost "
            "🎉\n2026-01-01\n00:01  שנה טובה");
  EXPECT_EQ(vc.forward().copiedText({morning}), "2025-12-30\n10:00 Petra good morning");
  EXPECT_EQ(vc.forward().copiedText({}), "");
  vc.roomInfo->ownContact->editDisplayName.clear();
  EXPECT_EQ(vc.forward().copiedText({morning}), "2025-12-30\n10:00 Peter good morning");
}

// Multi-copy from the menu: the clicked message ticked, more ticked by the user, confirm puts the
// text on the clipboard, gives the input back with nothing ticked and shows the toast.
TEST_F(ForwardCopyTest, MultiCopyWritesTheClipboardAndShowsTheToast) {
  BundleEx::setLanguage(QStringLiteral("en"));
  IMViewController& vc = shownView();
  const ChatPtr clicked = record(1, 0, "peer", utc(2025, 5, 2, 9, 15), utc(2025, 5, 2, 9, 15), textPayload("one"));
  const ChatPtr older = record(2, 0, "peer", utc(2025, 5, 1, 8, 0), utc(2025, 5, 1, 8, 0), textPayload("zero"));
  vc.forward().multiCopyMessageByObject(modelOf(rowOf(vc, clicked)));
  EXPECT_EQ(vc.messageSelectMode, IMViewForward::kModeCopy);
  ASSERT_EQ(vc.selectObjects, (QList<std::shared_ptr<MessageProtocol>>{clicked}));
  vc.selectObjects.append(older);
  vc.onSelectConfirmButton();

  const QString peerName = vc.forward().senderName("peer");
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            QStringLiteral("2025-05-01\n08:00 %1 zero\n2025-05-02\n09:15 %1 one").arg(peerName));
  EXPECT_FALSE(vc.messageSelecting());
  EXPECT_FALSE(inputHidden(vc));
  EXPECT_TRUE(vc.selectObjects.isEmpty());
  EXPECT_EQ(toastText(vc), "Copied to Clipboard");
  testsupport::saveSnapshot(&vc, QStringLiteral("forward-multicopy-toast"));

  // The longest translation of the toast, as the user sees it.
  BundleEx::setLanguage(QStringLiteral("my"));
  vc.forward().multiCopyMessageByObject(modelOf(rowOf(vc, older)));
  vc.onSelectConfirmButton();
  testsupport::spinFor(20);
  testsupport::saveSnapshot(&vc, QStringLiteral("forward-multicopy-toast-my"));
  BundleEx::setLanguage(QStringLiteral("en"));
}

}  // namespace
