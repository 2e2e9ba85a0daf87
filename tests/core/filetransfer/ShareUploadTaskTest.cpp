// Scheduled messages: the upload-then-send task of each kind against the emulator's schedule
// route (payload, envelope, topic, file keys, repetition), the request body's calendar fields, the
// outcome on every path, and what the request leaves in the log.
#include <QJsonDocument>
#include <QTimeZone>

#include "FileTransferTestSupport.h"
#include "core/api/DomainConfig.h"
#include "core/crypto/HashKey.h"
#include "core/filetransfer/DNMRShareUploadTask.h"
#include "platform/Bundle.h"

using filetransfer::DNMRShareUploadTask;
using filetransfer::DNMRShareUploadTaskReceiver;
using filetransfer::UploadObject;
using filetransfer::UploadObjectPtr;

namespace {

// Qt messages logged while an instance lives (the task's lines go to the system log).
class SystemLogCapture {
 public:
  // Empties the shared list before the handler goes in, so a test sees only its own lines. A
  // second instance alive at the same time would clear the lines of the first.
  SystemLogCapture() {
    lines().clear();
    previous_ = qInstallMessageHandler(&SystemLogCapture::handle);
  }
  ~SystemLogCapture() { qInstallMessageHandler(previous_); }
  // Static because Qt takes a plain function pointer as message handler, which has no instance to
  // write to.
  static QStringList& lines() {
    static QStringList l;
    return l;
  }
  // Answers a copy taken under the lock, so a test can walk the lines while other threads go on
  // logging.
  static QStringList snapshot() {
    std::lock_guard lock(mutex());
    return lines();
  }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  // Messages are not passed on to the previous handler, so they don't show in the test output
  // while a capture lives.
  static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
    std::lock_guard lock(mutex());
    lines() << message;
  }
  QtMessageHandler previous_ = nullptr;
};

DNMRShareUploadTaskReceiver person(const QString& name) {
  return {name, name, QString(), DNMRShareUploadTaskReceiver::kPerson};
}

// Sets only the payload field and its storage key and names no local file, so the media cases go
// straight to scheduling.
UploadObjectPtr stored(const QString& field, const QString& key) {
  auto object = std::make_shared<UploadObject>();
  object->fields = field;
  object->s3Key = key;
  return object;
}

// 2026-03-10 08:30 in UTC+8, as seconds since 1970.
double tenthOfMarchAt0830Plus8() {
  // The zone is a fixed offset, so the value is the same on any machine: 00:30 UTC on that day.
  // The day is a Tuesday and the tenth, which is what the repetition cases below pass as "tue" and
  // "10".
  return double(QDateTime(QDate(2026, 3, 10), QTime(8, 30), QTimeZone(8 * 3600)).toSecsSinceEpoch());
}

// Builds tasks, starts them as alice and reads back what the schedule route received. The
// completion of each task is a recorder, so a test can check both the outcome and how often it was
// reported.
class ShareUploadTaskTest : public filetransfertest::FileTransferTest {
 protected:
  using Outcome = filetransfertest::CallRecorder<qint32, const QJsonValue&>;

  void SetUp() override {
    FileTransferTest::SetUp();
    if (HasFatalFailure()) return;
    // A bundle host nobody answers on: the schedule call must use the current service host.
    useApiDomain(QStringLiteral("127.0.0.1:9"));
  }
  // The bundle override is static and would carry over into the next test, so it is undone here.
  void TearDown() override {
    platform::Bundle::overrideConfigurationFile(QString());
    FileTransferTest::TearDown();
  }

  // The bundle with "API_DOMAIN" set (a null text leaves it out).
  static void useApiDomain(const QString& domain) {
    QFile shipped(QStringLiteral(":/config/bundle.json"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    // Starts from the shipped bundle and changes one entry, so the other settings stay as they are
    // in the program.
    QJsonObject bundle = QJsonDocument::fromJson(shipped.readAll()).object();
    // Tests for null, not for empty: an empty text that isn't null would still be written into the
    // bundle.
    if (!domain.isNull()) bundle.insert(QStringLiteral("API_DOMAIN"), domain);
    const QString path = testsupport::writeFreshFile("bundle", "bundle.json", QJsonDocument(bundle).toJson());
    ASSERT_TRUE(platform::Bundle::overrideConfigurationFile(path));
  }

  // Fills in what the kinds share; a test sets the content afterwards and before start. The
  // completion has to be in place by then, because some failures are reported before start
  // returns.
  std::shared_ptr<DNMRShareUploadTask> makeTask(qint32 kind, const Outcome& outcome) {
    auto task = DNMRShareUploadTask::create();
    task->taskType = kind;
    task->triggerTime = tenthOfMarchAt0830Plus8();
    task->completion = outcome.callback();
    return task;
  }
  void start(const std::shared_ptr<DNMRShareUploadTask>& task,
             const QList<DNMRShareUploadTaskReceiver>& receivers = {person(QStringLiteral("bob"))}) {
    task->doSendUserName(QStringLiteral("alice"), 1001, QStringLiteral("Alice A"), tokenOf(QStringLiteral("alice")),
                         true, receivers);
  }
  // Waits for exactly one outcome and answers its state.
  static qint32 awaitOutcome(const Outcome& outcome) {
    // Waits for the first outcome, then lets things settle so that a second report would be
    // counted as well. Without any outcome it answers -1 instead of reading an entry that isn't
    // there.
    EXPECT_TRUE(outcome.waitFor(1));
    filetransfertest::settle();
    EXPECT_EQ(outcome.count(), 1);
    return outcome.count() ? std::get<0>(outcome.at(0)) : -1;
  }
  // The list grows during a test, so callers compare it with an earlier size or look at the last
  // entry.
  QJsonArray scheduled() { return emulator->control(QStringLiteral("sync.scheduled")).toArray(); }
  // The envelope of the last scheduled message, and its payload decrypted with the sender's key.
  static QJsonObject envelopeOf(const QJsonObject& entry) {
    // The payload is JSON text inside a JSON object, hence the second parse.
    return QJsonDocument::fromJson(entry["message"].toObject()["payload"].toString().toUtf8()).object();
  }
  // The key follows from the sender's name alone. With the wrong name the result is no JSON object
  // and the answer is empty, which the anonymous group test relies on.
  static QJsonObject decrypted(const QJsonObject& envelope, const QString& sender) {
    const QString plain =
        HashKey::decodeStr(envelope["hash_content"].toString(), envelope["hash_content_key"].toString(),
                           HashKey::getGroupAESByAccountName(sender));
    return QJsonDocument::fromJson(plain.toUtf8()).object();
  }
};

// Each kind reaches the service with its message type, payload and file keys, encrypted for the
// sender's key, with the fixed envelope fields.
TEST_F(ShareUploadTaskTest, EachKindIsScheduledWithItsPayloadAndFileKeys) {
  struct Case {
    const char* name;
    qint32 kind;
    int type;
    std::function<void(DNMRShareUploadTask&)> setup;
    QJsonObject payload;  // expected; "zip_password" checked separately
    QJsonObject fileKeys;
  };
  // The numbers are text on purpose: QJsonObject comparison tells "2048" from 2048, so the payload
  // must keep them as text.
  const QJsonObject videoInit{{"video_size", "2048"}, {"video_duration", "12"}};
  const std::vector<Case> cases = {
      {"text, style over msg",
       DNMRShareUploadTask::kTaskText,
       600,
       [](DNMRShareUploadTask& t) {
         t.text = "hello";
         // The style is laid over the text: msg "hello" becomes "styled", and font is added beside
         // it.
         t.customStyleInfo = {{"msg", "styled"}, {"font", 3}};
       },
       {{"msg", "styled"}, {"font", 3}},
       {}},
      {"sticker",
       DNMRShareUploadTask::kTaskSticker,
       33,
       [](DNMRShareUploadTask& t) {
         // Here the text is itself a JSON object that the style is merged into: product "p"
         // becomes "q" and sticker_id stays.
         t.text = R"({"sticker_id":"s1","product":"p"})";
         t.customStyleInfo = {{"product", "q"}};
       },
       {{"sticker_id", "s1"}, {"product", "q"}},
       {}},
      {"sticker text that is no JSON object",
       DNMRShareUploadTask::kTaskSticker,
       33,
       [](DNMRShareUploadTask& t) { t.text = "[1,2]"; },
       {},
       {}},
      {"gif",
       DNMRShareUploadTask::kTaskGif,
       7,
       [](DNMRShareUploadTask& t) { t.text = R"({"gif_key":"g/1"})"; },
       {{"gif_key", "g/1"}},
       {}},
      {"photo with gif, later object wins",
       DNMRShareUploadTask::kTaskPhoto,
       604,
       [](DNMRShareUploadTask& t) {
         // Four objects give three file keys: the second thumb_key replaces schedule/t0 with
         // schedule/t but stays fileKey1. Numbering by plain list position would have made it
         // fileKey4.
         t.scheduleFileDict = {stored("thumb_key", "schedule/t0"), stored("image_key", "schedule/i"),
                               stored("gif_key", "schedule/g"), stored("thumb_key", "schedule/t")};
         t.setZipPassword("pw-photo");
       },
       {{"thumb_key", "schedule/t"}, {"image_key", "schedule/i"}, {"gif_key", "schedule/g"}},
       {{"fileKey1", "schedule/t"}, {"fileKey2", "schedule/i"}, {"fileKey3", "schedule/g"}}},
      {"voice",
       DNMRShareUploadTask::kTaskVoice,
       605,
       [](DNMRShareUploadTask& t) {
         t.scheduleFileDict = {stored("voice_key", "schedule/v")};
         t.setZipPassword("pw-voice");
       },
       {{"voice_key", "schedule/v"}},
       {{"fileKey1", "schedule/v"}}},
      {"video",
       DNMRShareUploadTask::kTaskVideo,
       606,
       [videoInit](DNMRShareUploadTask& t) {
         // The init info is the base of the payload, and the storage keys are added to it.
         t.scheduleInitInfo = videoInit;
         t.scheduleFileDict = {stored("thumb_key", "schedule/vt"), stored("video_key", "schedule/vv")};
         t.setZipPassword("pw-video");
       },
       {{"video_size", "2048"}, {"video_duration", "12"}, {"thumb_key", "schedule/vt"}, {"video_key", "schedule/vv"}},
       {{"fileKey1", "schedule/vt"}, {"fileKey2", "schedule/vv"}}},
      {"file without a password set",
       DNMRShareUploadTask::kTaskFile,
       608,
       [](DNMRShareUploadTask& t) {
         // No password is set here, so the task has to make its own; the check below expects 64
         // lower-case hex digits for it.
         t.scheduleInitInfo = {{"file_size", "77"}, {"file_name", "a.pdf"}};
         t.scheduleFileDict = {stored("file_key", "schedule/f")};
       },
       {{"file_size", "77"}, {"file_name", "a.pdf"}, {"file_key", "schedule/f"}},
       {{"fileKey1", "schedule/f"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one emulator, so each one is measured against the count before it.
    const qsizetype before = scheduled().size();
    Outcome outcome;
    auto task = makeTask(c.kind, outcome);
    c.setup(*task);
    start(task);
    // Stops the whole test on failure, since the next line reads the outcome and the later ones
    // the scheduled entry.
    ASSERT_EQ(awaitOutcome(outcome), DNMRShareUploadTask::kStateDone);
    // The service's reply is handed on to the completion as it came; status 1 means accepted.
    EXPECT_EQ(std::get<1>(outcome.at(0)).toObject()["status"].toInt(), 1);
    EXPECT_EQ(task->state, DNMRShareUploadTask::kStateDone);

    const QJsonArray all = scheduled();
    ASSERT_EQ(all.size(), before + 1);
    const QJsonObject entry = all.last().toObject();
    EXPECT_EQ(entry["account"].toString(), "alice");
    EXPECT_EQ(entry["message"].toObject()["topic"].toString(), "user/bob/MessageBox");
    EXPECT_EQ(entry["message"].toObject()["type"].toInt(), c.type);
    // The file keys travel beside the message in the clear, in addition to their place in the
    // encrypted payload.
    EXPECT_EQ(entry["fileKeys"].toObject(), c.fileKeys);

    const QJsonObject envelope = envelopeOf(entry);
    EXPECT_EQ(envelope["type"].toInt(), c.type);
    EXPECT_EQ(envelope["hash_type"].toInt(), 8);
    EXPECT_EQ(envelope["from"].toInt(), 3);
    EXPECT_EQ(envelope["hash_id"].toInt(), 0);
    EXPECT_EQ(envelope["uuid"].toString(), "from_share");
    EXPECT_EQ(envelope["duplicate_check_mode"].toInt(), 1);
    EXPECT_EQ(envelope["receiver"].toString(), "bob");
    EXPECT_EQ(envelope["user_id"].toString(), "alice");
    EXPECT_EQ(envelope["display_name"].toString(), "Alice A");
    EXPECT_EQ(envelope["time"].toString(), envelope["send_time"].toString());
    // The two fallbacks lie outside the range 0 to 999, so an id that is absent or not a number
    // fails as well.
    EXPECT_GE(envelope["id"].toInt(-1), 0);
    EXPECT_LE(envelope["id"].toInt(1000), 999);
    EXPECT_EQ(envelope["hash_content_key"].toString().size(), 40);

    QJsonObject payload = decrypted(envelope, "alice");
    // Of the types in the table this picks photo 604, voice 605, video 606 and file 608, and
    // leaves out text 600, sticker 33 and gif 7.
    const bool media = c.type >= 604 && c.type <= 608;
    if (media) {
      // take removes the password, so the rest can be compared whole. For the other kinds it stays
      // in, and a password that doesn't belong there would fail that comparison.
      const QString password = payload.take("zip_password").toString();
      EXPECT_EQ(password, task->zipPassword());
      // Two forms are accepted: a generated password, or one of the "pw-" texts set by the case.
      EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(password).hasMatch() || password.startsWith("pw-"));
    }
    EXPECT_EQ(payload, c.payload);
  }
}

// The repetition reaches the service as the body describes it, with the bearer token of the
// account on the account's path and no request id.
TEST_F(ShareUploadTaskTest, RepetitionSettingsReachTheService) {
  const double startAt = tenthOfMarchAt0830Plus8();
  const double end = startAt + 30 * 86400.0;
  struct Case {
    const char* name;
    std::optional<double> endDate;
    QString dayOfWeek;
    QString date;
    QStringList present;
    QStringList absent;
  };
  // Without an end date the message is a one-off and names its date and month. With one it
  // repeats: a day of the month wins over a weekday, a weekday alone makes it weekly, and neither
  // makes it daily. Month is sent only for the one-off.
  const std::vector<Case> cases = {
      {"one-off", std::nullopt, {}, {}, {"date", "month"}, {"dayOfWeek"}},
      {"daily", end, {}, {}, {}, {"date", "dayOfWeek", "month"}},
      {"weekly", end, "tue", {}, {"dayOfWeek"}, {"date", "month"}},
      {"monthly with a weekday too", end, "tue", "10", {"date"}, {"dayOfWeek", "month"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Makes lastRequest below answer the request of this case and not one left from an earlier
    // case.
    emulator->clearRequests();
    Outcome outcome;
    auto task = makeTask(DNMRShareUploadTask::kTaskText, outcome);
    task->text = "x";
    task->endDate = c.endDate;
    task->dayOfWeek = c.dayOfWeek;
    task->date = c.date;
    start(task);
    ASSERT_EQ(awaitOutcome(outcome), DNMRShareUploadTask::kStateDone);
    const QJsonObject entry = scheduled().last().toObject();
    EXPECT_EQ(entry["startDate"].toInteger(), qint64(startAt) * 1000);
    // A one-off still gets an end: one day, 86400 seconds, after its start. Times go out in
    // milliseconds.
    EXPECT_EQ(entry["endDate"].toInteger(), qint64(c.endDate ? *c.endDate : startAt + 86400) * 1000);
    for (const QString& key : c.present) EXPECT_TRUE(entry.contains(key)) << key.toStdString();
    for (const QString& key : c.absent) EXPECT_FALSE(entry.contains(key)) << key.toStdString();
    // Holds for the weekly case only; the monthly case also sets a weekday, but there it must not
    // be sent.
    if (!c.dayOfWeek.isNull() && c.date.isNull()) {
      EXPECT_EQ(entry["dayOfWeek"].toString(), c.dayOfWeek);
    }
    if (!c.date.isNull()) {
      // toString answers an empty text for a number, so a date sent as 10 instead of "10" fails
      // here.
      EXPECT_EQ(entry["date"].toString(), c.date);  // text for a repetition
    }
    if (!c.endDate) {
      // Qt keeps one kind of JSON number, so isDouble is true for integers too and false for text.
      EXPECT_TRUE(entry["date"].isDouble());  // integer for a one-off
    }

    const QJsonObject request = emulator->lastRequest(QStringLiteral("/message/schedule/"));
    EXPECT_EQ(request["path"].toString(), "/message/schedule/alice");
    const QJsonObject headers = request["headers"].toObject();
    EXPECT_EQ(headers["authorization"].toString(), apitest::bearer(tokenOf("alice")));
    EXPECT_TRUE(headers.contains("language"));
    EXPECT_FALSE(headers.contains("x-request-id"));
  }
}

// Calendar fields in the device's zone; the offset rounds halves away from zero.
TEST_F(ShareUploadTaskTest, BodyCalendarFieldsAndOffsets) {
  const double startAt = tenthOfMarchAt0830Plus8();
  // Calls the body builder directly with a zone, so neither the network nor the machine's own zone
  // plays a part. The start is 00:30 UTC, which the +8 zone turns into hour 8 of the same day.
  const QJsonObject body = DNMRShareUploadTask::scheduleRequestBody("user/bob/MessageBox", 600, startAt, std::nullopt,
                                                                    {}, {}, "env", QJsonObject(), QTimeZone(8 * 3600));
  EXPECT_EQ(body["hour"].toInt(), 8);
  EXPECT_EQ(body["minutes"].toInt(), 30);
  EXPECT_EQ(body["date"].toInt(), 10);
  EXPECT_EQ(body["month"].toInt(), 3);
  EXPECT_EQ(body["offset"].toInt(), 8);
  EXPECT_EQ(body["endDate"].toInteger() - body["startDate"].toInteger(), 86400000);
  EXPECT_EQ(body["fileKeys"].toObject(), QJsonObject());
  EXPECT_EQ(body["message"].toObject(),
            (QJsonObject{{"topic", "user/bob/MessageBox"}, {"payload", "env"}, {"type", 600}}));

  // 5.5 and 5.75 hours both give 6. The case that settles the rule is -3.5: away from zero it is
  // -4, while rounding halves up would give -3.
  const std::vector<std::pair<int, int>> offsets = {
      {5 * 3600 + 1800, 6}, {5 * 3600 + 2700, 6}, {-(3 * 3600 + 1800), -4}, {0, 0}, {-5 * 3600, -5}};
  for (const auto& [seconds, hours] : offsets) {
    EXPECT_EQ(DNMRShareUploadTask::scheduleOffsetHours(seconds), hours) << seconds;
  }
}

// Topics by receiver; one call for the first of several receivers; an anonymous group's envelope
// names the nickname and is encrypted for it.
TEST_F(ShareUploadTaskTest, TopicsReceiversAndAnonymousSender) {
  // The name prefix decides as well as the kind: a person named #secretbase_abc gets a SecretBase
  // topic. A group needs the chatroom# prefix; with nothing behind it the id becomes 0, and
  // without the prefix there is no topic. An unknown kind such as 7 has none either.
  const std::vector<std::tuple<DNMRShareUploadTaskReceiver, QString>> topics = {
      {person("#secretbase_abc"), "user/abc/SecretBase"},
      {person("carol"), "user/carol/MessageBox"},
      {{"chatroom#12345", "*", {}, DNMRShareUploadTaskReceiver::kGroup}, "chatroom/12345/MessageBox"},
      {{"chatroom#12345", "*", "nick", DNMRShareUploadTaskReceiver::kAnonymousGroup}, "anonymous/12345/MessageBox"},
      {{"chatroom#", "*", {}, DNMRShareUploadTaskReceiver::kGroup}, "chatroom/0/MessageBox"},
      {{"group12", "*", {}, DNMRShareUploadTaskReceiver::kGroup}, QString()},
      {{"bob", "bob", {}, 7}, QString()},
  };
  for (const auto& [receiver, topic] : topics) {
    EXPECT_EQ(DNMRShareUploadTask::getTopicFromReceiveObject(receiver), topic) << receiver.receiver.toStdString();
  }

  Outcome outcome;
  auto task = makeTask(DNMRShareUploadTask::kTaskText, outcome);
  task->text = "to the group";
  start(
      task,
      {{"chatroom#12345", "*", "nick", DNMRShareUploadTaskReceiver::kAnonymousGroup}, person("bob"), person("carol")});
  ASSERT_EQ(awaitOutcome(outcome), DNMRShareUploadTask::kStateDone);
  const QJsonArray all = scheduled();
  // Three receivers were passed, but only the first is scheduled; bob and carol get no entry.
  ASSERT_EQ(all.size(), 1);
  const QJsonObject entry = all.first().toObject();
  EXPECT_EQ(entry["message"].toObject()["topic"].toString(), "anonymous/12345/MessageBox");
  const QJsonObject envelope = envelopeOf(entry);
  EXPECT_EQ(envelope["user_id"].toString(), "nick");
  EXPECT_EQ(envelope["receiver"].toString(), "*");
  EXPECT_FALSE(envelope.contains("display_name"));
  EXPECT_EQ(decrypted(envelope, "nick")["msg"].toString(), "to the group");
  // Alice started the task, yet her key doesn't open the envelope: the nickname has taken her
  // place for encryption too. Display name and account stay out of it as well.
  EXPECT_TRUE(decrypted(envelope, "alice").isEmpty());
}

// Sees the state and whether the completion had already run when it is told.
class RecordingDelegate : public filetransfer::DNMRShareUploadTaskDelegate {
 public:
  // Asks for the completion count through a function at the moment it is told of a state, so the
  // count shows the order of the two calls. What the function refers to must outlive the task's
  // reports.
  explicit RecordingDelegate(const std::function<int()>& completions) : completions_(completions) {}
  void didTaskStateUpdate(DNMRShareUploadTask& task) override { seen.emplace_back(task.state, completions_()); }
  std::vector<std::pair<qint32, int>> seen;

 private:
  std::function<int()> completions_;
};

// A kind outside the table reports failure before the start returns, and sends nothing; the
// delegate hears of it before the completion.
TEST_F(ShareUploadTaskTest, UnknownKindReportsFailureAtOnce) {
  for (qint32 kind : {0, 8, -1}) {
    SCOPED_TRACE(kind);
    Outcome outcome;
    auto task = makeTask(kind, outcome);
    auto delegate = std::make_shared<RecordingDelegate>([&outcome] { return outcome.count(); });
    // The local pointer keeps the delegate alive for the checks, however the task holds it.
    task->delegate = delegate;
    start(task);
    // Checked straight after start with no waiting, which shows that the report is synchronous.
    // Exactly one update also means that no running state was announced before the failure.
    ASSERT_EQ(delegate->seen.size(), 1u);
    // The 0 says that the completion had not run yet when the delegate was told.
    EXPECT_EQ(delegate->seen.front(), std::make_pair(DNMRShareUploadTask::kStateFailed, 0));
    ASSERT_EQ(outcome.count(), 1);
    EXPECT_EQ(std::get<0>(outcome.at(0)), DNMRShareUploadTask::kStateFailed);
    EXPECT_TRUE(std::get<1>(outcome.at(0)).isUndefined());
    EXPECT_EQ(task->state, DNMRShareUploadTask::kStateFailed);
  }
  // Gives a request that was sent by mistake time to arrive before the list is found empty.
  filetransfertest::settle();
  EXPECT_TRUE(emulator->requests(QStringLiteral("/message/schedule/")).isEmpty());
}

// Every failure reaches the completion once with state 2 (and the reply when there is one).
TEST_F(ShareUploadTaskTest, FailuresReportStateTwo) {
  const QString path = QStringLiteral("/message/schedule/alice");
  struct Case {
    const char* name;
    QJsonObject script;  // empty: none
    bool withReply;
  };
  // The reply reaches the completion only when it came with a good HTTP status and parsed as JSON.
  // A 500 fails even though its body says status 1, and status "1" as text doesn't count as the
  // number 1.
  const std::vector<Case> cases = {
      {"HTTP 500", {{"method", "POST"}, {"path", path}, {"status", 500}, {"json", QJsonObject{{"status", 1}}}}, false},
      {"not JSON", {{"method", "POST"}, {"path", path}, {"status", 200}, {"body", "<html>"}}, false},
      {"status 0", {{"method", "POST"}, {"path", path}, {"status", 200}, {"json", QJsonObject{{"status", 0}}}}, true},
      {"status as text",
       {{"method", "POST"}, {"path", path}, {"status", 200}, {"json", QJsonObject{{"status", "1"}}}},
       true},
      // The transport may send a request again after a dropped connection.
      {"connection dropped", {{"method", "POST"}, {"path", path}, {"drop", true}, {"times", 10}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emulator->respond(c.script);
    Outcome outcome;
    auto task = makeTask(DNMRShareUploadTask::kTaskText, outcome);
    task->text = "x";
    start(task);
    EXPECT_EQ(awaitOutcome(outcome), DNMRShareUploadTask::kStateFailed);
    EXPECT_EQ(std::get<1>(outcome.at(0)).isObject(), c.withReply);
    // The drop script may be used ten times; what is left of it, or of any other script, must not
    // answer a later case.
    emulator->control(QStringLiteral("clearResponses"));
  }
  // A scripted reply takes the place of the schedule route, so none of these requests may show up
  // as scheduled.
  EXPECT_TRUE(scheduled().isEmpty());

  // Nothing to send it with: no trigger time, no receiver, a receiver without a topic.
  const std::vector<std::pair<const char*, std::function<void(DNMRShareUploadTask&)>>> unsendable = {
      {"no trigger time", [](DNMRShareUploadTask& t) { t.triggerTime.reset(); }},
  };
  for (const auto& [name, change] : unsendable) {
    SCOPED_TRACE(name);
    Outcome outcome;
    auto task = makeTask(DNMRShareUploadTask::kTaskText, outcome);
    change(*task);
    start(task);
    // No waiting here: these failures are found before anything is sent, so the completion has
    // already run when start returns.
    ASSERT_EQ(outcome.count(), 1);
    EXPECT_EQ(std::get<0>(outcome.at(0)), DNMRShareUploadTask::kStateFailed);
  }
  // An empty list, and a receiver whose kind 5 gives no topic.
  for (const QList<DNMRShareUploadTaskReceiver>& receivers :
       {QList<DNMRShareUploadTaskReceiver>{}, QList<DNMRShareUploadTaskReceiver>{{"bob", "bob", {}, 5}}}) {
    Outcome outcome;
    auto task = makeTask(DNMRShareUploadTask::kTaskText, outcome);
    start(task, receivers);
    ASSERT_EQ(outcome.count(), 1);
    EXPECT_EQ(std::get<0>(outcome.at(0)), DNMRShareUploadTask::kStateFailed);
  }

  // Without a current service host nothing is sent and the task fails.
  const QString host = api::DomainConfig::instance().accountSystemDomain();
  // The domain belongs to a process-wide singleton, so it is put back at the end. The check in
  // between is an EXPECT, because an ASSERT would leave the test before the host is restored.
  api::DomainConfig::instance().setAccountSystemDomain(QString());
  Outcome outcome;
  auto task = makeTask(DNMRShareUploadTask::kTaskText, outcome);
  start(task);
  EXPECT_EQ(awaitOutcome(outcome), DNMRShareUploadTask::kStateFailed);
  api::DomainConfig::instance().setAccountSystemDomain(host);
}

// The call itself: an HTTP error status arrives as that code; a body that is no JSON as the
// parse error.
TEST_F(ShareUploadTaskTest, ScheduleCallErrors) {
  using Result = filetransfertest::CallRecorder<const QJsonValue&, const api::HttpResponse&,
                                                const std::optional<platform::Error>&>;
  const QString path = QStringLiteral("/message/schedule/alice");
  emulator->respond({{"method", "POST"}, {"path", path}, {"status", 500}, {"json", QJsonObject{{"status", 1}}}});
  Result serverError;
  // A static call without a task, so it shows what the transport answers before the task turns it
  // into a state. The callback gets the value, the HTTP response and an optional error.
  DNMRShareUploadTask::API_scheduleSendMessage("alice", tokenOf("alice"), "user/bob/MessageBox", 600,
                                               tenthOfMarchAt0830Plus8(), std::nullopt, {}, {}, "env", QJsonObject(),
                                               false, serverError.callback());
  ASSERT_TRUE(serverError.waitFor(1));
  // The body was valid JSON, but with an error status it is not handed out as the value.
  EXPECT_TRUE(std::get<0>(serverError.at(0)).isUndefined());
  // Must stop the test when there is no error, since the next lines dereference it.
  ASSERT_TRUE(std::get<2>(serverError.at(0)).has_value());
  EXPECT_EQ(std::get<2>(serverError.at(0))->domain, api::kHttpResponseStatusCodeError);
  EXPECT_EQ(std::get<2>(serverError.at(0))->code, 500);

  emulator->respond({{"method", "POST"}, {"path", path}, {"status", 200}, {"body", "not json"}});
  Result notJson;
  // The file keys are optional: here they are left out, while the first call passed an empty
  // object.
  DNMRShareUploadTask::API_scheduleSendMessage("alice", tokenOf("alice"), "user/bob/MessageBox", 600,
                                               tenthOfMarchAt0830Plus8(), std::nullopt, {}, {}, "env", std::nullopt,
                                               false, notJson.callback());
  ASSERT_TRUE(notJson.waitFor(1));
  ASSERT_TRUE(std::get<2>(notJson.at(0)).has_value());
  EXPECT_EQ(std::get<2>(notJson.at(0))->domain, api::kJsonDecodingErrorDomain);
  // The response is passed along with the parse error, so a caller can tell a bad body from a bad
  // HTTP status.
  EXPECT_EQ(std::get<1>(notJson.at(0)).statusCode, 200);
  // Leaves time for a second callback, so that the counts below really show one call each.
  filetransfertest::settle();
  EXPECT_EQ(serverError.count(), 1);
  EXPECT_EQ(notJson.count(), 1);
}

// A task released before the reply reports nothing.
TEST_F(ShareUploadTaskTest, ReleasedTaskReportsNothing) {
  // The delay holds the reply back until the task has been released.
  emulator->respond({{"method", "POST"},
                     {"path", "/message/schedule/alice"},
                     {"delayMs", 500},
                     {"json", QJsonObject{{"status", 1}}}});
  Outcome outcome;
  {
    // The inner scope drops the test's only reference. The outcome is declared outside it, so it
    // is still there if a late completion should run.
    auto task = makeTask(DNMRShareUploadTask::kTaskText, outcome);
    start(task);
  }
  // Shows that the request did go out; otherwise a count of zero could just mean that nothing was
  // sent.
  ASSERT_TRUE(emulator->waitForRequests(QStringLiteral("/message/schedule/"), 1));
  filetransfertest::settle();
  EXPECT_EQ(outcome.count(), 0);
}

// The request and its reply are logged by ids and sizes: neither the envelope nor its cipher
// text reaches a log line.
TEST_F(ShareUploadTaskTest, RequestIsLoggedWithoutItsPayload) {
  // The reply repeats the message text, so logging the reply's body would be caught as well as
  // logging the request.
  emulator->respond({{"method", "POST"},
                     {"path", "/message/schedule/alice"},
                     {"json", QJsonObject{{"status", 1}, {"echo", "secret words"}}}});
  // Installed before the task exists, so the lines written by start are captured too.
  SystemLogCapture capture;
  Outcome outcome;
  auto task = makeTask(DNMRShareUploadTask::kTaskText, outcome);
  task->text = "secret words";
  start(task);
  ASSERT_EQ(awaitOutcome(outcome), DNMRShareUploadTask::kStateDone);
  // Read from the recorded request, whose body has the same shape as a scheduled entry.
  const QJsonObject envelope = envelopeOf(emulator->lastRequest("/message/schedule/")["json"].toObject());
  // An empty text is contained in every line, so without cipher text the checks below would fail
  // for the wrong reason.
  ASSERT_FALSE(envelope["hash_content"].toString().isEmpty());
  const QStringList lines = SystemLogCapture::snapshot();
  // Without at least one trace line the checks would pass on an empty log and prove nothing.
  bool traced = false;
  for (const QString& line : lines) {
    if (line.startsWith("trace schedule")) traced = true;
    EXPECT_FALSE(line.contains(envelope["hash_content"].toString())) << line.toStdString();
    EXPECT_FALSE(line.contains(envelope["hash_content_key"].toString())) << line.toStdString();
    EXPECT_FALSE(line.contains("secret words")) << line.toStdString();
    // The bare field name is banned too, which would give away a request body written out whole.
    EXPECT_FALSE(line.contains("payload")) << line.toStdString();
  }
  EXPECT_TRUE(traced);
}

}  // namespace
