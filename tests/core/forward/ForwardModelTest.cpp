// The forwarding model with its calls recorded: what is collected and copied, the order and album
// regrouping of the new messages per target, their forward marks, the batches, and when the
// model is free for the next forward.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <mutex>

#include "../groupsending/GroupSendTestSupport.h"
#include "LogCapture.h"
#include "core/forward/ForwardMessageUtility.h"
#include "core/forward/ForwardModel.h"
#include "core/foundation/BundleEx.h"
#include "core/rooms/AlbumMedia.h"
#include "core/session/LoginManager.h"
#include "platform/NotificationCenter.h"

namespace {

using RowPtr = ForwardModel::RowPtr;

// One call of a builder: which form, target, target index and what was handed over.
struct Built {
  QString form;  // "chat", "album", "group", "groupAlbum"
  QString target;
  int kind = 0;
  QString text;
  QJsonObject media;
  QJsonObject extra;
  int index = 0;
  RowPtr row;
};

class Recorder {
 public:
  std::mutex mutex;
  QList<Built> built;
  QList<std::pair<QString, QList<RowPtr>>> batches;  // target ("room N" or "group"), rows
  QList<QStringList> copies;
  ForwardModel::CopyCompletion pendingCopy;
  // Targets ("bob", "group 73") for which the builders store nothing or the service takes nothing.
  QStringList unstored;
  QStringList untaken;

  ForwardModel::Services services() {
    ForwardModel::Services s;
    s.pause = std::chrono::milliseconds(1);
    s.fileForward = [this](const QStringList& keys, ForwardModel::CopyCompletion done) {
      std::lock_guard lock(mutex);
      copies.append(keys);
      pendingCopy = std::move(done);
    };
    auto oneToOne = [this](const QString& form) {
      return
          [this, form](const QString& text, const QString& account, int kind, const std::optional<QJsonObject>& media,
                       const std::optional<QJsonObject>& extra, int index) -> RowPtr {
            auto row = std::make_shared<Chat>();
            row->chatroomId = 500 + index;
            std::lock_guard lock(mutex);
            built.append(
                {form, account, kind, text, media.value_or(QJsonObject()), extra.value_or(QJsonObject()), index, row});
            return unstored.contains(account) ? nullptr : row;
          };
    };
    auto group = [this](const QString& form) {
      return [this, form](const QString& text, qint64 groupId, int kind, const std::optional<QJsonObject>& media,
                          const std::optional<QJsonObject>& extra, int index) -> RowPtr {
        auto row = std::make_shared<GroupChat>();
        std::lock_guard lock(mutex);
        built.append({form, QString::number(groupId), kind, text, media.value_or(QJsonObject()),
                      extra.value_or(QJsonObject()), index, row});
        row->chatroomId = groupId;
        return row;
      };
    };
    s.createMessage = oneToOne("chat");
    s.createAlbumMessage = oneToOne("album");
    s.createGroupMessage = group("group");
    s.createGroupAlbumMessage = group("groupAlbum");
    s.publishChats = [this](const QList<RowPtr>& rows, qint64 room, ForwardModel::Published done) {
      bool taken = true;
      {
        std::lock_guard lock(mutex);
        batches.append({QStringLiteral("room %1").arg(room), rows});
        taken = !untaken.contains(QStringLiteral("room %1").arg(room));
      }
      // The answer comes later, from another thread.
      platform::DispatchQueue::global()->async([done, taken] {
        if (done) done(taken);
      });
    };
    s.publishGroupChats = [this](const QList<RowPtr>& rows, ForwardModel::Published done) {
      bool taken = true;
      {
        std::lock_guard lock(mutex);
        batches.append({QStringLiteral("group"), rows});
        taken = rows.isEmpty() || !untaken.contains(QStringLiteral("group %1").arg(rows[0]->chatroomId.value_or(0)));
      }
      platform::DispatchQueue::global()->async([done, taken] {
        if (done) done(taken);
      });
    };
    return s;
  }
  QList<Built> builtCalls() {
    std::lock_guard lock(mutex);
    return built;
  }
  QList<std::pair<QString, QList<RowPtr>>> batchCalls() {
    std::lock_guard lock(mutex);
    return batches;
  }
};

class ForwardModelTest : public groupsendtest::GroupSendTest {
 protected:
  void SetUp() override {
    GroupSendTest::SetUp();
    if (HasFatalFailure()) return;
    model = std::make_shared<ForwardModel>(recorder.services());
  }
  void TearDown() override {
    model.reset();
    GroupSendTest::TearDown();
  }

  static std::shared_ptr<Chat> chat(int kind, double serverTime, const QJsonObject& payload,
                                    const QString& sender = QStringLiteral("bob")) {
    auto row = std::make_shared<Chat>();
    row->messageType = kind;
    row->server_time = serverTime;
    row->sender = sender;
    row->setText(MiscUtil::dictionaryToString(payload));
    return row;
  }
  static std::shared_ptr<AlbumMedia> photo(const QString& albumId, qint64 index, double serverTime) {
    auto row = std::make_shared<AlbumMedia>();
    row->messageType = 2;
    row->album_id = albumId;
    row->album_index = index;
    row->server_time = serverTime;
    row->sender = QStringLiteral("bob");
    row->setText(MiscUtil::dictionaryToString(QJsonObject{{"thumb_key", QStringLiteral("t%1@v2").arg(index)},
                                                          {"image_key", QStringLiteral("i%1@v2").arg(index)}}));
    return row;
  }
  static ContactPtr person(const QString& name) {
    auto contact = std::make_shared<Contact>();
    contact->accountName = name;
    return contact;
  }
  static GroupInfoPtr groupTarget(qint64 id) {
    auto group = std::make_shared<GroupInfo>();
    group->groupId = id;
    return group;
  }
  bool waitIdle() {
    return testsupport::spinUntil([&] { return !model->forwarding(); }, 10000);
  }
  // Answers the pending copy request as the file service would.
  void answerCopy(qint64 code, const std::optional<QJsonObject>& reply) {
    ForwardModel::CopyCompletion done;
    {
      std::lock_guard lock(recorder.mutex);
      done = std::move(recorder.pendingCopy);
    }
    ASSERT_TRUE(done);
    platform::DispatchQueue::global()->async([done, code, reply] { done(code, reply); });
  }

  Recorder recorder;
  std::shared_ptr<ForwardModel> model;
};

TEST(ForwardMessageUtility, SortsStablyByServerTimeAndFindsTheLatestPhotoTime) {
  auto item = [](double t, const QString& tag) { return std::make_shared<ForwardDataModel>(t, nullptr, tag); };
  const QList<ForwardDataModelPtr> sorted = ForwardMessageUtility::reorderForwardListWithForwardList(
      {item(5, "a"), item(2, "b"), item(5, "c"), item(1, "d")});
  QStringList order;
  for (const auto& i : sorted) order << i->albumID;
  EXPECT_EQ(order, QStringList({"d", "b", "a", "c"}));
  EXPECT_TRUE(ForwardMessageUtility::reorderForwardListWithForwardList({}).isEmpty());

  auto media = [](std::optional<double> t) {
    auto m = std::make_shared<AlbumMedia>();
    m->server_time = t;
    return m;
  };
  EXPECT_EQ(
      ForwardMessageUtility::fetchServerTimeWithAlbumMediaList({media(3), media(9), media(std::nullopt), media(4)}), 9);
  EXPECT_FALSE(ForwardMessageUtility::fetchServerTimeWithAlbumMediaList({}).has_value());
}

// Two photos of one album and a text to two contacts: per contact the three leave in server-time
// order, the photos through the album form with one new shared album id and their own indexes.
TEST_F(ForwardModelTest, AlbumPhotosAndATextGoToEachContactInTimeOrderAsOneAlbum) {
  model->setMessages({photo("SRC", 2, 30), chat(0, 10, {{"msg", "hello"}}), photo("SRC", 1, 20)});
  model->forwardMessageWithContact({person("bob"), person("carol")}, true);
  ASSERT_EQ(recorder.copies.size(), 1);
  EXPECT_EQ(recorder.copies[0], QStringList({"t2@v2", "i2@v2", "t1@v2", "i1@v2"}));
  answerCopy(1, QJsonObject{{"status", 1}, {"failedList", QJsonArray()}});
  ASSERT_TRUE(waitIdle());

  const QList<Built> built = recorder.builtCalls();
  ASSERT_EQ(built.size(), 6);
  const QString albumId = built[1].media.value("album_id").toString();
  const QRegularExpression form(QStringLiteral("^alice_[0-9A-F-]{36}_[0-9]+\\.[0-9]+$"));
  EXPECT_TRUE(form.match(albumId).hasMatch()) << albumId.toStdString();
  for (int t = 0; t < 2; ++t) {
    const QString who = t == 0 ? "bob" : "carol";
    const Built& text = built[t * 3];
    EXPECT_EQ(text.form, "chat");
    EXPECT_EQ(text.text, "hello");
    EXPECT_EQ(text.target, who);
    for (int p = 1; p <= 2; ++p) {
      const Built& b = built[t * 3 + p];
      EXPECT_EQ(b.form, "album");
      EXPECT_EQ(b.target, who);
      EXPECT_EQ(b.index, t) << "target index";
      EXPECT_EQ(b.media.value("album_id").toString(), albumId) << "one album id for every target";
      EXPECT_EQ(b.media.value("album_index").toInt(), p);
      EXPECT_EQ(b.media.value("image_key").toString(), QStringLiteral("i%1@v2").arg(p));
      EXPECT_EQ(b.extra.value("forward_from").toString(), "bob");
    }
  }
  const auto batches = recorder.batchCalls();
  ASSERT_EQ(batches.size(), 2);
  EXPECT_EQ(batches[0].first, "room 500");
  EXPECT_EQ(batches[1].first, "room 501");
  EXPECT_EQ(batches[1].second.size(), 3);
}

// A photo of an album forwarded alone is a plain image; 25 messages reach a group as 10, 10, 5.
TEST_F(ForwardModelTest, ALonePhotoIsAPlainImageAndLargeForwardsGoInBatchesOfTen) {
  QList<RowPtr> messages{photo("SRC", 4, 1)};
  for (int i = 0; i < 24; ++i) messages << chat(0, 100 + i, {{"msg", QStringLiteral("m%1").arg(i)}});
  model->setMessages(messages);
  model->forwardMessageWithContact({groupTarget(71)}, false);
  answerCopy(1, std::nullopt);
  ASSERT_TRUE(waitIdle());

  const QList<Built> built = recorder.builtCalls();
  ASSERT_EQ(built.size(), 25);
  EXPECT_EQ(built[0].form, "group");
  EXPECT_EQ(built[0].kind, 2);
  EXPECT_FALSE(built[0].media.contains("album_id"));
  EXPECT_EQ(built[0].target, "71");
  QList<qsizetype> sizes;
  for (const auto& batch : recorder.batchCalls()) {
    EXPECT_EQ(batch.first, "group");
    sizes << batch.second.size();
  }
  EXPECT_EQ(sizes, QList<qsizetype>({10, 10, 5}));
}

// The chat view closing while a forward sends does not leave stored messages unpublished.
TEST_F(ForwardModelTest, ASendingForwardFinishesWhenItsViewIsGone) {
  QList<RowPtr> messages;
  for (int i = 0; i < 25; ++i) messages << chat(0, i, {{"msg", QStringLiteral("m%1").arg(i)}});
  model->setMessages(messages);
  model->forwardMessageWithContact({groupTarget(72), person("bob")}, false);
  model.reset();
  EXPECT_TRUE(testsupport::spinUntil([&] { return recorder.batchCalls().size() == 6; }, 10000));
  EXPECT_EQ(recorder.builtCalls().size(), 50);
}

// Collection stops at an entry without a server time (or of another kind of record); texts and
// cards only ask for no copy and are sent at once, cards with the card's information.
TEST_F(ForwardModelTest, CollectionStopsAtAnEntryWithoutServerTimeAndNothingToCopySendsAtOnce) {
  testlog::LogCapture logs;
  auto broken = chat(0, 0, {{"msg", "broken"}});
  broken->server_time.reset();
  ASSERT_TRUE(LoginManager::instance().setLoginDisplayName(QStringLiteral("Alice A")));
  model->setMessages(
      {chat(34, 5, {{"user_name", "alice"}}), chat(0, 1, {{"msg", "first"}}), broken, chat(0, 2, {{"msg", "after"}})});
  model->forwardMessageWithContact({person("bob")}, false);
  ASSERT_TRUE(waitIdle()) << "nothing to copy must not leave the model busy";
  EXPECT_TRUE(recorder.copies.isEmpty());
  EXPECT_TRUE(logs.contains("forwardMessageWithContact msg serverTime nil"));

  const QList<Built> built = recorder.builtCalls();
  ASSERT_EQ(built.size(), 2);
  EXPECT_EQ(built[0].text, "first");
  EXPECT_EQ(built[1].kind, 34);
  EXPECT_EQ(built[1].media.value("user_name").toString(), "alice");
  EXPECT_EQ(built[1].media.value("display_name").toString(), "Alice A");
  EXPECT_EQ(built[1].extra, QJsonObject({{"forward_from", "*"}}));

  // Forwarding nothing at all frees the model too.
  model->setMessages({});
  model->forwardMessageWithContact({person("bob")}, true);
  EXPECT_TRUE(waitIdle());
}

// Targets that did not get everything are reported once, in the order of choosing, after every
// batch was answered: a person for whom a message could not be stored, a group whose batch the
// service did not take (both of its batches). A forward where all went out reports
// nothing; the target with nothing built at all (an empty forward) is no failure either.
TEST_F(ForwardModelTest, TheTargetsThatDidNotGetEverythingAreReportedOnce) {
  QList<QList<ForwardModel::Target>> reports;
  model->setFailedTargetsHandler([&](const QList<ForwardModel::Target>& failed) { reports << failed; });
  QList<RowPtr> messages;
  for (int i = 0; i < 12; ++i) messages << chat(0, i, {{"msg", QStringLiteral("m%1").arg(i)}});
  model->setMessages(messages);
  model->forwardMessageWithContact({person("bob"), groupTarget(73)}, false);
  ASSERT_TRUE(waitIdle());
  testsupport::drain();
  EXPECT_TRUE(reports.isEmpty());

  {
    std::lock_guard lock(recorder.mutex);
    recorder.unstored = {"carol"};
    recorder.untaken = {"group 74"};
  }
  model->forwardMessageWithContact({groupTarget(74), person("bob"), person("carol"), groupTarget(73)}, false);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !reports.isEmpty(); }, 10000));
  ASSERT_EQ(reports.size(), 1) << "the forward where all went out reports nothing";
  const QList<ForwardModel::Target>& failed = reports.first();
  ASSERT_EQ(failed.size(), 2);
  const auto* group = std::get_if<std::shared_ptr<GroupInfo>>(&failed[0]);
  ASSERT_TRUE(group && *group);
  EXPECT_EQ((*group)->groupId, 74);
  const auto* contact = std::get_if<std::shared_ptr<Contact>>(&failed[1]);
  ASSERT_TRUE(contact && *contact);
  EXPECT_EQ((*contact)->accountName, "carol");

  model->setMessages({});
  model->forwardMessageWithContact({person("carol")}, false);
  ASSERT_TRUE(waitIdle());
  // Everything queued by now has run: a report of the empty forward would be in.
  testsupport::drain();
  EXPECT_EQ(reports.size(), 1);
}

// The copy refused: the copy error with the code, nothing built, and the model free again; a
// forward asked for while the copy is pending is ignored.
TEST_F(ForwardModelTest, AFailedCopyShowsTheCopyErrorAndSendsNothing) {
  BundleEx::setLanguage(QStringLiteral("en"));
  QStringList alerts;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      "MainVCPopupNormalAlert", {}, nullptr,
      [&](const platform::Notification& n) { alerts << n.userInfo.value("msg").toString(); });
  struct Case {
    qint64 code;
    std::optional<QJsonObject> reply;
  };
  const Case cases[] = {{1, QJsonObject{{"failedList", QJsonArray{"x"}}}}, {499, std::nullopt}};
  for (const Case& c : cases) {
    alerts.clear();
    model->setMessages({chat(8, 1, {{"file_key", "f@v2"}})});
    model->forwardMessageWithContact({person("bob")}, true);
    model->forwardMessageWithContact({person("carol")}, true);
    ASSERT_EQ(recorder.copies.size(), 1) << "the second forward is ignored while the copy is pending";
    recorder.copies.clear();
    answerCopy(c.code, c.reply);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !alerts.isEmpty(); }));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0], foundation::localized("forward_copy_failed") + " (499)");
    EXPECT_NE(alerts[0], foundation::localized("msg_timeout") + " (499)");
    EXPECT_FALSE(model->forwarding());
  }
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  EXPECT_TRUE(recorder.builtCalls().isEmpty());
}

// The forward marks: hidden source "*" without a name; shown, an anonymous group's message is
// still "*", the account's own message carries its display name, a stored contact its name.
TEST_F(ForwardModelTest, ForwardMarksFollowTheSourceOption) {
  storeGroup({.id = 81, .type = 1, .anonymousName = "anon"});
  storeGroup({.id = 82});
  ASSERT_TRUE(LoginManager::instance().setLoginDisplayName(QStringLiteral("Alice A")));
  auto groupRow = [](qint64 group) {
    auto row = std::make_shared<GroupChat>();
    row->chatroomId = static_cast<int>(group);
    row->sender = QStringLiteral("carol");
    return row;
  };
  EXPECT_EQ(ForwardModel::sourceOf(chat(0, 1, {}, "alice"), false), "*");
  EXPECT_EQ(ForwardModel::sourceOf(groupRow(81), true), "*");
  EXPECT_EQ(ForwardModel::sourceOf(groupRow(82), true), "carol");
  EXPECT_EQ(ForwardModel::sourceOf(chat(0, 1, {}, "alice"), true), "alice");

  EXPECT_EQ(ForwardModel::composeExtraInfo("*"), QJsonObject({{"forward_from", "*"}}));
  EXPECT_EQ(ForwardModel::composeExtraInfo("alice"),
            QJsonObject({{"forward_from", "alice"}, {"forward_from_display_name", "Alice A"}}));
  EXPECT_EQ(ForwardModel::composeExtraInfo("nobody"), QJsonObject({{"forward_from", "nobody"}}));
  EXPECT_FALSE(ForwardModel::composeExtraInfo(QString()).has_value());
}

}  // namespace
