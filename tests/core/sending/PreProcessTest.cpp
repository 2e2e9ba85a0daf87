// What a one-to-one row sends (its payload built from the stored text), the read-to-delete
// period that new rows to a peer get, and the profile request for a peer.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "ChatTestSupport.h"
#include "EngineTestSupport.h"
#include "core/database/records/Chat.h"
#include "core/engine/ReceivingSeams.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"

namespace {

PersistentIMManager& manager() {
  return PersistentIMManager::instance();
}

ChatPtr row(int kind, const QString& text) {
  auto chat = std::make_shared<Chat>();
  chat->messageType = kind;
  chat->sendStatus = 1;
  chat->fromDevice = 1;
  chat->setText(text);
  return chat;
}

QJsonObject json(const QString& text) {
  return QJsonDocument::fromJson(text.toUtf8()).object();
}

TEST(MessageSendPreProcess, APlainTextSendsOnlyItsKnownKeys) {
  struct Case {
    const char* name;
    QString stored;
    QJsonObject expected;
  };
  const QList<Case> cases = {
      {"local extras dropped", R"({"msg":"hi","local_path":"/home/me/x.jpg","reply_to":7})",
       QJsonObject{{"msg", "hi"}}},
      {"text that is not JSON", "just words", QJsonObject{{"msg", "just words"}}},
      {"quote in full",
       R"({"msg":"re","quote":{"display_name":"Bob","content":"orig","account_name":"bob","global_id":12,"x":1}})",
       QJsonObject{
           {"msg", "re"},
           {"quote",
            QJsonObject{{"display_name", "Bob"}, {"content", "orig"}, {"account_name", "bob"}, {"global_id", 12}}}}},
      {"quote without display name", R"({"msg":"re","quote":{"content":"orig","account_name":"bob","global_id":12}})",
       QJsonObject{{"msg", "re"}}},
      {"quote without content", R"({"msg":"re","quote":{"display_name":"Bob","global_id":12}})",
       QJsonObject{{"msg", "re"}}},
      {"quote without account name", R"({"msg":"re","quote":{"display_name":"Bob","content":"orig"}})",
       QJsonObject{{"msg", "re"}, {"quote", QJsonObject{{"display_name", "Bob"}, {"content", "orig"}}}}},
      {"quoted id 0", R"({"msg":"re","quote":{"display_name":"B","content":"c","global_id":0}})",
       QJsonObject{{"msg", "re"}, {"quote", QJsonObject{{"display_name", "B"}, {"content", "c"}}}}},
      {"negative quoted id", R"({"msg":"re","quote":{"display_name":"B","content":"c","global_id":-4}})",
       QJsonObject{{"msg", "re"}, {"quote", QJsonObject{{"display_name", "B"}, {"content", "c"}}}}},
      {"text quoted id", R"({"msg":"re","quote":{"display_name":"B","content":"c","global_id":"77"}})",
       QJsonObject{{"msg", "re"}, {"quote", QJsonObject{{"display_name", "B"}, {"content", "c"}}}}},
      {"stored quote id wins",
       R"({"msg":"re","quote":{"display_name":"B","content":"c","global_id":5,"qoute_global_id":9}})",
       QJsonObject{{"msg", "re"}, {"quote", QJsonObject{{"display_name", "B"}, {"content", "c"}, {"global_id", 9}}}}},
      {"custom style", R"({"msg":"big","parse_mode":"CUSTOM_STYLE","CUSTOM_STYLE_FONTSIZE":20,"color":"red"})",
       QJsonObject{{"msg", "big"}, {"parse_mode", "CUSTOM_STYLE"}, {"CUSTOM_STYLE_FONTSIZE", 20}}},
      {"HTML not sent", R"({"msg":"<b>x</b>","parse_mode":"HTML","CUSTOM_STYLE_FONTSIZE":20})",
       QJsonObject{{"msg", "<b>x</b>"}}},
      {"forward and location",
       R"({"msg":"f","forward_from":"carol","forward_from_display_name":"Carol","location_info":{"lat":1}})",
       QJsonObject{{"msg", "f"},
                   {"forward_from", "carol"},
                   {"forward_from_display_name", "Carol"},
                   {"location_info", QJsonObject{{"lat", 1}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(json(manager().messageSendPreProcess(row(0, c.stored))), c.expected);
  }
  // Compact JSON in the project's one form ("/" escaped).
  EXPECT_EQ(manager().messageSendPreProcess(row(0, R"({"msg":"a/b","x":1})")), QStringLiteral(R"({"msg":"a\/b"})"));
}

TEST(MessageSendPreProcess, OtherRowsGoOutAsStored) {
  struct Case {
    const char* name;
    int kind;
    QString stored;
    QString expected;  // null: no payload
  };
  const QList<Case> cases = {
      {"bot buttons", 0, R"({"msg":"pick","reply_markup":{"inline_keyboard":[]},"local":1})",
       R"({"msg":"pick","reply_markup":{"inline_keyboard":[]},"local":1})"},
      {"button answer keeps its quote", 0, R"({"msg":"Yes","postback":{"data":"y"},"quote":{"content":"c"}})",
       R"({"msg":"Yes","postback":{"data":"y"},"quote":{"content":"c"}})"},
      {"pin", 30, R"({"msg":"p","global_id":3,"extra":true})", R"({"msg":"p","global_id":3,"extra":true})"},
      {"image", 2, R"({"image_key":"k","thumb_path":"t.jpg"})", R"({"image_key":"k","thumb_path":"t.jpg"})"},
      {"image without text", 2, "", QString()},
      {"reaction", 200, R"({"feedback_global_id":5,"feedback_type":1})",
       R"({"feedback_global_id":5,"feedback_type":1})"},
      {"reaction not JSON", 200, "thumbs up", QString()},
      {"post notice", 701, R"({"post_id":"p1"})", R"({"post_id":"p1"})"},
      {"post notice not JSON", 700, "{broken", QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString payload = manager().messageSendPreProcess(row(c.kind, c.stored));
    EXPECT_EQ(payload, c.expected);
    EXPECT_EQ(payload.isNull(), c.expected.isNull());
  }
  EXPECT_TRUE(manager().messageSendPreProcess(nullptr).isNull());
}

TEST(ReadToDeleteSecondForReceiver, OnlyASwitchedOnContactGivesItsPeriod) {
  auto room = std::make_shared<ChatRoom>();
  EXPECT_EQ(manager().readToDeleteSecondForReceiver(nullptr), 0);
  EXPECT_EQ(manager().readToDeleteSecondForReceiver(room), 0);
  room->ownContact = std::make_shared<Contact>();
  room->ownContact->readToDeleteTime = 30;
  room->ownContact->burnMsgSwitch = false;
  EXPECT_EQ(manager().readToDeleteSecondForReceiver(room), 0);
  room->ownContact->burnMsgSwitch = true;
  EXPECT_EQ(manager().readToDeleteSecondForReceiver(room), 30);
  room->ownContact->readToDeleteTime = std::nullopt;
  EXPECT_EQ(manager().readToDeleteSecondForReceiver(room), 0);
}

// A retained-message servicer that records the profiles asked for.
class RecordingProfiles : public DNMRIMServicerProtocol, public engine::RetainedMessageRequests {
 public:
  void launchSchedule() override {}
  void terminateSchedule() override {}
  void getProfileFromServerByName(const QString& accountName) override {
    std::lock_guard lock(mutex);
    asked << accountName;
  }
  void getChatRoomInfoAndUpdateByObject(const std::shared_ptr<GroupInfo>&) override {}
  void getChatRoomMemberListAndUpdateByObject(const std::shared_ptr<GroupInfo>&) override {}
  QStringList names() const {
    std::lock_guard lock(mutex);
    return asked;
  }

 private:
  mutable std::mutex mutex;
  QStringList asked;
};

class ProfileRequestTest : public enginetest::EngineTest {
 protected:
  // Every account started from now on gets a recording servicer; `made` keeps them by account.
  void useRecordingProfiles() {
    auto made = this->made;
    DNMRIMSystem::defaultIMSystem().registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kRetainMessageServicer),
                                                            [made] {
                                                              auto servicer = std::make_shared<RecordingProfiles>();
                                                              made->push_back(servicer);
                                                              return servicer;
                                                            });
  }
  std::shared_ptr<RecordingProfiles> servicerOf(const QString& account) const {
    return std::dynamic_pointer_cast<RecordingProfiles>(
        DNMRIMSystem::defaultIMSystem().getRetainMessageServicerWithAccountName(account));
  }
  std::shared_ptr<std::vector<std::shared_ptr<RecordingProfiles>>> made =
      std::make_shared<std::vector<std::shared_ptr<RecordingProfiles>>>();
};

TEST_F(ProfileRequestTest, TheSignedInAccountsServicerIsAskedForTheName) {
  useRecordingProfiles();
  DNMRIMSystem::defaultIMSystem().startWithAccountName(QStringLiteral("alice"));
  DNMRIMSystem::defaultIMSystem().startWithAccountName(QStringLiteral("bob"));
  const auto alice = servicerOf(QStringLiteral("alice"));
  const auto bob = servicerOf(QStringLiteral("bob"));
  ASSERT_TRUE(alice && bob);

  manager().updateUserProfileRetainTopicMessage(QStringLiteral("carol"));
  manager().updateUserProfileRetainTopicMessage(QString());
  manager().updateUserProfileRetainTopicMessage(QStringLiteral(""));
  EXPECT_EQ(alice->names(), QStringList{QStringLiteral("carol")});
  EXPECT_TRUE(bob->names().isEmpty());
}

TEST_F(ProfileRequestTest, WithoutTheServicerKindNothingIsAskedAndALineIsLogged) {
  // A retained-message servicer that does not take profile requests.
  useRecordingRetained();
  DNMRIMSystem::defaultIMSystem().startWithAccountName(QStringLiteral("alice"));
  ASSERT_TRUE(DNMRIMSystem::defaultIMSystem().getRetainMessageServicerWithAccountName(QStringLiteral("alice")));
  recordtest::LogCapture log;
  manager().updateUserProfileRetainTopicMessage(QStringLiteral("carol"));
  EXPECT_EQ(log.lines(QStringLiteral("profile request for carol skipped")).size(), 1);
}

}  // namespace
