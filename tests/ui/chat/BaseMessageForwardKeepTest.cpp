// Forwarding a safe-box item into chats from the chat base: texts go at once; items with a file
// are first copied back to a message file by the emulator (their thumbnail zipped along), then
// sent with the "@v2" keys; a refused copy is shown and sends nothing.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QMutex>
#include <QThread>

#include "EngineTestSupport.h"
#include "TestSupport.h"
#include "core/api/calls/SafeBoxCalls.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "core/safebox/SafeBoxMessage.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/chat/BaseMessageForwardKeep.h"
#include "ui/chat/BaseMessageViewController.h"

using forwardkeep::KeepSend;

namespace {

class AlertView : public BaseMessageViewController {
 public:
  using DNMRAlertBaseViewController::showAlert;
  void showAlert(const QString& message) override { alerts << message; }
  QStringList alerts;
};

SafeBoxMessagePtr item(int kind, const QJsonObject& info, const QString& keepKey = QStringLiteral("keep-1")) {
  auto made = std::make_shared<SafeBoxMessage>();
  made->identifier = 4;
  made->messageType = kind;
  made->text = MiscUtil::dictionaryToString(info);
  made->sender = QStringLiteral("carol");
  made->keep_key = keepKey;
  return made;
}

QList<choose::Entry> targets() {
  auto bob = std::make_shared<Contact>();
  bob->accountName = QStringLiteral("bob");
  auto group = std::make_shared<GroupInfo>();
  group->groupId = 5;
  return {choose::Entry{bob}, choose::Entry{group}, choose::Entry{ContactPtr()}};
}

class BaseMessageForwardKeepTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    forwardkeep::setKeepSenderForTesting([this](const KeepSend& send) {
      QMutexLocker lock(&mutex);
      sends.push_back(send);
      offGui = offGui && QThread::currentThread() != qApp->thread();
    });
  }
  void TearDown() override {
    testsupport::drain();
    forwardkeep::setKeepSenderForTesting({});
    EngineTest::TearDown();
  }
  std::vector<KeepSend> sent() {
    QMutexLocker lock(&mutex);
    return sends;
  }
  void scriptKeepToFile(const QJsonObject& reply) {
    emulator->respond(
        {{"method", "PUT"},
         {"prefix", QStringLiteral("/user_service/v2/%1/keep2file/").arg(LoginManager::instance().user_id())},
         {"json", reply}});
  }
  // Forwards and waits for the given number of sends, or for an alert.
  void forward(const SafeBoxMessagePtr& subject, size_t sendsExpected) {
    const qsizetype alertsBefore = view.alerts.size();
    view.forwardKeep(subject, targets(), [this](bool ok) { completions.push_back(ok); });
    EXPECT_TRUE(testsupport::spinUntil(
        [&] { return sent().size() >= sendsExpected && (sendsExpected || view.alerts.size() > alertsBefore); }, 20000));
    EXPECT_TRUE(testsupport::drain());
  }

  AlertView view;
  QMutex mutex;
  std::vector<KeepSend> sends;
  bool offGui = true;
  std::vector<bool> completions;
};

TEST_F(BaseMessageForwardKeepTest, TextGoesStraightToContactAndGroup) {
  forward(item(SafeBoxMessage::kKindText, {{"msg", "kept words"}}), 2);
  const std::vector<KeepSend> got = sent();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].accountName, "bob");
  EXPECT_FALSE(got[0].groupId);
  EXPECT_EQ(got[1].groupId, 5);
  for (const KeepSend& send : got) {
    EXPECT_EQ(send.text, "kept words");
    EXPECT_EQ(send.messageType, 0);
    EXPECT_TRUE(send.info.isEmpty());
    EXPECT_EQ(send.forwardFrom, "carol");
  }
  EXPECT_TRUE(offGui);
  // Nothing asked of the server, and the completion is not called for a text.
  EXPECT_TRUE(emulator->lastRequest("/user_service/v2/").isEmpty() ||
              !emulator->lastRequest("/user_service/v2/").value("rawPath").toString().contains("keep2file"));
  EXPECT_TRUE(completions.empty());
}

TEST_F(BaseMessageForwardKeepTest, FileItemIsCopiedByTheServerThenSentWithV2Keys) {
  scriptKeepToFile({{"status", 1}, {"object_id", "obj-9"}});
  const QJsonObject info{
      {"file_name", "plan.pdf"}, {"file_path", "keep_local_4_plan.pdf"}, {"zip_password", "pw"}, {"gif_key", "g"}};
  forward(item(SafeBoxMessage::kKindFile, info), 2);
  const QJsonObject seen = emulator->lastRequest("/user_service/v2/");
  EXPECT_EQ(seen.value("method").toString(), "PUT");
  EXPECT_TRUE(seen.value("rawPath").toString().endsWith("/keep2file/keep-1"));
  // A file item carries no attachment.
  EXPECT_EQ(seen.value("multipart").toArray().size(), 0);

  const std::vector<KeepSend> got = sent();
  ASSERT_EQ(got.size(), 2u);
  for (const KeepSend& send : got) {
    EXPECT_EQ(send.messageType, 8);
    EXPECT_EQ(send.text, "");
    EXPECT_EQ(send.info.value("file_key").toString(), "obj-9@v2");
    EXPECT_EQ(send.info.value("file_name").toString(), "plan.pdf");
    EXPECT_FALSE(send.info.contains("gif_key"));
    EXPECT_FALSE(send.info.contains("thumb_key"));
    EXPECT_EQ(send.forwardFrom, "carol");
  }
  // Once, whatever the number of targets.
  EXPECT_EQ(completions, std::vector<bool>{true});
  EXPECT_TRUE(view.alerts.isEmpty());
}

TEST_F(BaseMessageForwardKeepTest, ImageItemSendsItsZippedThumbnailAndGetsBothKeys) {
  QFile thumb(DNMRMediaFileManager::getKeepFilePathByFileName("keep_local_4_thumb.jpg"));
  ASSERT_TRUE(thumb.open(QIODevice::WriteOnly));
  thumb.write(QByteArray("\xff\xd8\xff\xe0 thumbnail", 14));
  thumb.close();
  const QJsonObject info{
      {"image_path", "keep_local_4.jpg"}, {"thumb_path", "keep_local_4_thumb.jpg"}, {"zip_password", "secret-zip"}};
  struct Case {
    QJsonObject reply;
    QString imageKey, thumbKey;
  };
  for (const Case& c :
       {Case{{{"status", 1}, {"object_id", "img-1@v2"}, {"attach_object_id", "th-1"}}, "img-1@v2", "th-1@v2"},
        // Without a thumbnail key the file key stands in, "@v2" once more.
        Case{{{"status", 1}, {"object_id", "img-2"}}, "img-2@v2", "img-2@v2@v2"}}) {
    SCOPED_TRACE(c.imageKey.toStdString());
    {
      QMutexLocker lock(&mutex);
      sends.clear();
    }
    scriptKeepToFile(c.reply);
    forward(item(SafeBoxMessage::kKindImage, info), 2);
    const QJsonArray parts = emulator->lastRequest("/user_service/v2/").value("multipart").toArray();
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts[0].toObject().value("name").toString(), "attach_file");
    EXPECT_TRUE(QByteArray::fromBase64(parts[0].toObject().value("base64").toString().toLatin1()).startsWith("PK"));
    for (const KeepSend& send : sent()) {
      EXPECT_EQ(send.messageType, 2);
      EXPECT_EQ(send.info.value("image_key").toString(), c.imageKey);
      EXPECT_EQ(send.info.value("thumb_key").toString(), c.thumbKey);
    }
  }
  EXPECT_EQ(completions, (std::vector<bool>{true, true}));
}

TEST_F(BaseMessageForwardKeepTest, RefusedCopyIsShownAndSendsNothing) {
  const QJsonObject info{{"file_name", "plan.pdf"}, {"file_path", "keep_local_4_plan.pdf"}};
  scriptKeepToFile({{"status", 2}, {"message", "keep not found"}});
  forward(item(SafeBoxMessage::kKindFile, info), 0);
  ASSERT_EQ(view.alerts.size(), 1);
  EXPECT_EQ(view.alerts[0], LoginManager::getErrorMsgFromState(2));

  EXPECT_TRUE(sent().empty());
  EXPECT_TRUE(completions.empty());
}

TEST_F(BaseMessageForwardKeepTest, TheServiceCopiesAKeptFileIntoTheStoreAndItGoesOut) {
  const QByteArray archive("PK\x03\x04 kept archive", 20);
  const QJsonArray stored =
      emulator
          ->control(QStringLiteral("safebox.addKeeps"),
                    {{"userId", QString::number(LoginManager::instance().user_id())},
                     {"keeps", QJsonArray{QJsonObject{{"type", 8},
                                                      {"msg", "x"},
                                                      {"sender", "carol"},
                                                      {"base64", QString::fromLatin1(archive.toBase64())}}}}})
          .toArray();
  ASSERT_EQ(stored.size(), 1);
  const QString keepKey = stored.at(0).toObject().value("object_id").toString();
  ASSERT_FALSE(keepKey.isEmpty());
  const QJsonObject info{{"file_name", "plan.pdf"}, {"file_path", "keep_local_4_plan.pdf"}, {"zip_password", "pw"}};
  forward(item(SafeBoxMessage::kKindFile, info, keepKey), 2);
  EXPECT_EQ(emulator->lastRequest("/user_service/v2/").value("rawPath").toString().section('/', -1), keepKey);
  const std::vector<KeepSend> got = sent();
  ASSERT_EQ(got.size(), 2u);
  const QString fileKey = got[0].info.value("file_key").toString();
  ASSERT_TRUE(fileKey.endsWith("@v2"));
  // The copy is a message file of the store, with the kept archive's bytes, so peers can fetch it.
  const QJsonObject object =
      emulator->control(QStringLiteral("storage.object"), {{"key", "file/" + fileKey.chopped(3)}}).toObject();
  EXPECT_EQ(QByteArray::fromBase64(object.value("base64").toString().toLatin1()), archive);
  EXPECT_EQ(completions, std::vector<bool>{true});
  EXPECT_TRUE(view.alerts.isEmpty());
}

}  // namespace
