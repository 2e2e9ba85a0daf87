// Sending from the group chat view's input: the order of the send action's branches (speaking
// limit, schedule mode, blank, edit, text), the mention list of a text, the quote, and pasted
// files and pictures.
#include <QMimeData>
#include <QTemporaryDir>

#include "../chat/BlankTextCases.h"
#include "GroupInputTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/Contact.h"
#include "platform/NetworkClock.h"
#include "ui/chat/ChatScheduleMode.h"
#include "ui/chat/IMSelectMessageView.h"
#include "ui/group/GroupDroppedFiles.h"
#include "ui/group/GroupMentionListView.h"
#include "ui/group/GroupMessageOps.h"

namespace {

using groupinputtest::GroupInputTest;

class GroupSend : public GroupInputTest {
 protected:
  void SetUp() override {
    GroupInputTest::SetUp();
    if (HasFatalFailure()) return;
    addGroupWithMembers(
        {{QStringLiteral("ann"), QStringLiteral("Ann")}, {QStringLiteral("bob"), QStringLiteral("Bob")}});
  }
  // Types "@" + search and picks the first match from the list.
  void mention(const QString& search) {
    type(QStringLiteral("@") + search);
    ASSERT_TRUE(view->mentioningListShown());
    key(Qt::Key_Return);
  }
  // Every call of the later work, recorded.
  GroupIMViewController::Later recordingLater() {
    GroupIMViewController::Later later;
    later.sendScheduleTextMessage = [this](GroupIMViewController&, const QString& text) {
      calls << QStringLiteral("schedule [%1]").arg(text);
    };
    return later;
  }
  // The view's schedule mode, made on first use (no picker or header in these tests).
  void setScheduling(bool on) { chatschedule::ChatScheduleMode::of(*view, {}).setScheduleMode(on); }
  QStringList calls;
};

TEST_F(GroupSend, MentionsFollowWhatTheTextStillHolds) {
  struct Case {
    const char* name;
    std::function<void()> compose;
    QStringList mentions;
  };
  const Case cases[] = {
      {"a picked member",
       [this] {
         type(QStringLiteral("hi "));
         mention(QStringLiteral("an"));
         type(QStringLiteral("there"));
       },
       {QStringLiteral("ann")}},
      {"the all-members row wins",
       [this] {
         mention(QStringLiteral("an"));
         mention(QStringLiteral("al"));
       },
       {QStringLiteral("*")}},
      {"a deleted mention goes",
       [this] {
         mention(QStringLiteral("b"));
         view->textView->selectAll();
         type(QStringLiteral("just text"));
       },
       {}},
      {"typed by hand, never picked", [this] { type(QStringLiteral("@Bob hello")); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Picked members count for the view's whole life: each case starts a new view.
    view.reset();
    shownInput();
    sent.clear();
    c.compose();
    key(Qt::Key_Return);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].mentions, c.mentions);
  }
}

TEST_F(GroupSend, AMemberPickedEarlierCountsEachTimeAndTheTextGoesUntrimmed) {
  GroupIMViewController& input = shownInput();
  mention("an");
  key(Qt::Key_Return);
  ASSERT_EQ(sent.size(), 1);
  ASSERT_TRUE(testsupport::spinUntil([&] { return input.inputText().isEmpty(); }));
  // Picked twice now; the list keeps both.
  mention("an");
  type(QStringLiteral(" and @Ann again "));
  key(Qt::Key_Return);
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(sent[1].text, QStringLiteral("@Ann  and @Ann again "));
  EXPECT_EQ(sent[1].mentions, (QStringList{QStringLiteral("ann"), QStringLiteral("ann")}));
  EXPECT_EQ(input.tempMentionContact.size(), 2) << "sending keeps the picked members";
}

TEST_F(GroupSend, TheBranchesInOrder) {
  GroupIMViewController::setLater(recordingLater());
  GroupIMViewController& input = shownInput();
  // Banned: the toast, and the text stays for later.
  input.setIsBannedSpeaking(true);
  type(QStringLiteral("hello"));
  key(Qt::Key_Return);
  EXPECT_TRUE(sent.isEmpty());
  EXPECT_EQ(input.inputText(), QStringLiteral("hello"));
  input.setIsBannedSpeaking(false);
  // Schedule mode takes the text as typed, blanks too.
  setScheduling(true);
  input.textView->setPlainText(QStringLiteral("  "));
  key(Qt::Key_Return);
  EXPECT_EQ(calls, QStringList{QStringLiteral("schedule [  ]")});
  setScheduling(false);
  // A blank input stays and nothing goes.
  key(Qt::Key_Return);
  EXPECT_TRUE(sent.isEmpty());
  EXPECT_EQ(input.inputText(), QStringLiteral("  "));
  for (const blanktextcases::Case& c : blanktextcases::cases()) {
    input.textView->setPlainText(c.text);
    key(Qt::Key_Return);
    EXPECT_TRUE(sent.isEmpty()) << c.name;
    EXPECT_EQ(input.inputText(), c.text) << c.name;
  }
}

// The speaking frequency counts from the group's latest message: the text just sent holds the
// next one at once, before the stored record reports back, and so does another member's text
// arriving live.
TEST_F(GroupSend, TheSpeakingFrequencyHoldsTheNextTextFromTheLatestMessageOn) {
  GroupIMViewController& input = shownInput();
  input.roomInfo_->speaking_frequency = 600;
  input.roomInfo_->last_send_msg_time = 0;
  type(QStringLiteral("one"));
  key(Qt::Key_Return);
  ASSERT_EQ(sent.size(), 1);
  EXPECT_FALSE(input.speakLimits().canSpeak());
  ASSERT_TRUE(testsupport::spinUntil([&] { return input.inputText().isEmpty(); }));
  type(QStringLiteral("two"));
  key(Qt::Key_Return);
  EXPECT_EQ(sent.size(), 1) << "the second text went out";
  EXPECT_EQ(input.inputText(), QStringLiteral("two"));

  input.roomInfo_->last_send_msg_time = 0;
  ASSERT_TRUE(input.speakLimits().canSpeak());
  auto arrived = std::make_shared<GroupChat>();
  arrived->chatroomId = grouptest::kGroupId;
  arrived->sender = QStringLiteral("bob");
  arrived->messageType = 0;
  arrived->show = 1;
  arrived->time = platform::NetworkClock::sharedNetworkClock().now();
  arrived->server_time = arrived->time;
  arrived->setText(QStringLiteral("{\"msg\":\"from bob\"}"));
  platform::NotificationCenter::defaultCenter().post(
      foundation::kMessageUpdatedImmediateNotification, {},
      {{QStringLiteral("type"), 0}, {QStringLiteral("chat"), QVariant::fromValue(arrived)}});
  EXPECT_TRUE(testsupport::spinUntil([&] { return !input.speakLimits().canSpeak(); }));
}

TEST_F(GroupSend, AnEditIsSentAsAnEditAndTheBarCloses) {
  const GroupChatPtr own = addMessage(accountName, 0, QStringLiteral("see you at 9"));
  GroupIMViewController& input = shownInput();
  ASSERT_EQ(input.rows.size(), 1);
  input.editingMode = 3;
  input.showSelectMessageView(input.rows.first()->tag, std::monostate());
  input.textView->setPlainText(QStringLiteral("see you at 10"));
  key(Qt::Key_Return);
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].kind, QStringLiteral("edit"));
  EXPECT_EQ(sent[0].text, QStringLiteral("see you at 10"));
  ASSERT_TRUE(sent[0].edited);
  EXPECT_EQ(sent[0].edited->chatId(), own->chatId());
  EXPECT_EQ(input.editingMode, 0);
  EXPECT_TRUE(input.selectMessageView()->isHidden());
  EXPECT_TRUE(input.inputText().isEmpty());

  // Closing the bar mid-edit leaves no text behind.
  input.editingMode = 3;
  input.showSelectMessageView(input.rows.first()->tag, std::monostate());
  input.textView->setPlainText(QStringLiteral("half typed"));
  input.selectMessageViewOnCloseButton();
  EXPECT_TRUE(input.inputText().isEmpty());
  EXPECT_EQ(input.editingMode, 0);
}

TEST_F(GroupSend, AQuoteGoesWithOneMessage) {
  addMessage(QStringLiteral("ann"), 0, QStringLiteral("lunch?"));
  GroupIMViewController& input = shownInput();
  ASSERT_EQ(input.rows.size(), 1);
  input.messageOps().quoteMessageByObject({input.rows.first(), nullptr});
  EXPECT_EQ(input.selectMessageView()->findChildren<QWidget*>().isEmpty(), false);
  type(QStringLiteral("yes"));
  key(Qt::Key_Return);
  ASSERT_TRUE(testsupport::spinUntil([&] { return input.inputText().isEmpty(); }));
  type(QStringLiteral("see you"));
  key(Qt::Key_Return);
  ASSERT_EQ(sent.size(), 2);
  ASSERT_TRUE(sent[0].quote);
  EXPECT_EQ(sent[0].quote->global_id, input.rows.first()->tag->global_id);
  EXPECT_FALSE(sent[1].quote);
  EXPECT_FALSE(input.selectChat);
}

TEST_F(GroupSend, APastedFileOrPictureIsSentNotPasted) {
  GroupIMViewController::setLater(recordingLater());
  groupfiles::Sender files;
  files.sendFile = [this](const QUrl& url, qint64) { calls << QStringLiteral("files %1").arg(url.fileName()); };
  groupfiles::setSenderForTesting(files);
  struct Restore {
    ~Restore() { groupfiles::setSenderForTesting(std::nullopt); }
  } restore;
  GroupIMViewController& input = shownInput();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("plan.pdf"));
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4");
  }
  auto* pasted = new QMimeData;
  pasted->setUrls({QUrl::fromLocalFile(file)});
  QApplication::clipboard()->setMimeData(pasted);
  paste();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !calls.isEmpty(); }));
  EXPECT_EQ(calls, QStringList{QStringLiteral("files plan.pdf")});
  EXPECT_TRUE(input.inputText().isEmpty());

  // A picture in schedule mode: the mode goes off and the picture goes at once.
  calls.clear();
  setScheduling(true);
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  QApplication::clipboard()->setImage(picture);
  paste();
  EXPECT_FALSE(chatschedule::isOn(input));
  EXPECT_TRUE(calls.isEmpty());
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].kind, QStringLiteral("photo"));
  EXPECT_EQ(sent[0].imageSize, QSize(40, 30));

  // Banned: neither goes.
  input.setIsBannedSpeaking(true);
  paste();
  QApplication::clipboard()->setMimeData(new QMimeData);
  pasted = new QMimeData;
  pasted->setUrls({QUrl::fromLocalFile(file)});
  QApplication::clipboard()->setMimeData(pasted);
  paste();
  EXPECT_EQ(sent.size(), 1);
  EXPECT_TRUE(calls.isEmpty());
  EXPECT_TRUE(input.inputText().isEmpty());
}

}  // namespace

namespace {

using groupinputtest::GroupInputTest;

// A new text stays the input's (and the draft's) until the manager says its row is stored; the
// input takes typing meanwhile, another Return sends nothing, and a row that could not be stored
// leaves the text to be sent again.
TEST_F(GroupInputTest, TheInputKeepsATextUntilItsRowIsStored) {
  addGroupWithMembers({{QStringLiteral("ann"), QStringLiteral("Ann")}});
  GroupIMViewController& input = shownInput();
  holdStored = true;
  type(QStringLiteral("first"));
  key(Qt::Key_Return);
  key(Qt::Key_Return);
  type(QStringLiteral(" next"));
  ASSERT_EQ(sent.size(), 1);
  ASSERT_EQ(heldStored.size(), 1);
  EXPECT_EQ(input.inputText(), QStringLiteral("first next"));
  heldStored.takeFirst()(true);
  ASSERT_TRUE(testsupport::spinUntil([&] { return input.inputText() == QStringLiteral(" next"); }));

  // Not stored: the text stays, and goes again with the next Return.
  input.textView->setPlainText(QStringLiteral("again"));
  key(Qt::Key_Return);
  ASSERT_EQ(heldStored.size(), 1);
  heldStored.takeFirst()(false);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(input.inputText(), QStringLiteral("again"));
  key(Qt::Key_Return);
  ASSERT_EQ(sent.size(), 3);
  EXPECT_EQ(sent[2].text, QStringLiteral("again"));
}

}  // namespace
