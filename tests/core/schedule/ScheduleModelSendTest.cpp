// The schedule model's sends against the service emulator: each kind arrives with its message
// type, timing, repetition and encrypted content; media archives open with the message's one
// password and hold the file; every send reports even when another follows at once; content
// that cannot be prepared ends with a failure result.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QTimeZone>

#include "FileTransferTestSupport.h"
#include "TestMediaFiles.h"
#include "core/crypto/HashKey.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/filetransfer/ZipPacking.h"
#include "core/foundation/BundleEx.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/schedule/BVScheduleModel.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace {

using filetransfer::DNMRShareUploadTaskReceiver;
using filetransfer::ZipPacking;

constexpr qint64 kArchiveCap = 64 * 1024 * 1024;

// A moment well ahead of the schedule clock, so that nothing goes out during a test.
double futureStart() {
  return double(QDateTime(QDate(2030, 1, 15), QTime(9, 30)).toSecsSinceEpoch());
}

BVScheduleSetting::Ptr setting(qint64 repeatType, std::optional<double> endDate = std::nullopt) {
  auto s = std::make_shared<BVScheduleSetting>();
  s->repeatType = repeatType;
  s->selectedStartDate = futureStart();
  s->selectedEndDate = endDate;
  return s;
}

std::shared_ptr<ChatRoom> personRoom(const QString& name) {
  auto room = std::make_shared<ChatRoom>();
  room->ownContact = std::make_shared<Contact>();
  room->ownContact->accountName = name;
  return room;
}

std::shared_ptr<GroupInfo> groupRoom(qint64 id, qint64 type, const QString& nickname = QString()) {
  auto group = std::make_shared<GroupInfo>();
  group->groupId = id;
  group->type = type;
  group->anonymous_name = nickname;
  return group;
}

class ScheduleModelSendTest : public filetransfertest::FileTransferTest {
 protected:
  void SetUp() override {
    FileTransferTest::SetUp();
    if (HasFatalFailure()) return;
    filetransfer::DataTransferHandler::registerWithHub();
    model = std::make_unique<BVScheduleModel>();
  }
  void TearDown() override {
    model.reset();
    FileTransferTest::TearDown();
  }

  // A completion that records its results in order.
  BVScheduleModel::SendCompletion recorder() {
    return [this](qint32 result) { results.push_back(result); };
  }
  // Waits for `count` results in all.
  bool waitResults(size_t count) {
    return testsupport::spinUntil([&] { return results.size() >= count; }, 60000);
  }
  QJsonArray scheduled() { return emulator->control(QStringLiteral("sync.scheduled")).toArray(); }
  static QJsonObject envelopeOf(const QJsonObject& body) {
    return QJsonDocument::fromJson(body["message"].toObject()["payload"].toString().toUtf8()).object();
  }
  // The content of a scheduled body, decrypted with the sender's key-table key.
  static QJsonObject contentOf(const QJsonObject& body) {
    const QJsonObject envelope = envelopeOf(body);
    const QString plain =
        HashKey::decodeStr(envelope["hash_content"].toString(), envelope["hash_content_key"].toString(),
                           HashKey::getGroupAESByAccountName(envelope["user_id"].toString()));
    return QJsonDocument::fromJson(plain.toUtf8()).object();
  }
  // The stored file under a key, unpacked with the password; none when it does not open.
  std::optional<QByteArray> unpacked(const QString& key, const QString& password) {
    const auto archive = storedObject(key);
    if (!archive) return std::nullopt;
    return ZipPacking::unzipData(*archive, password, kArchiveCap);
  }

  std::unique_ptr<BVScheduleModel> model;
  std::vector<qint32> results;
};

// Text (with its style), sticker and GIF key: message type, topic, timing and content.
TEST_F(ScheduleModelSendTest, TextStickerAndGifArriveWithTheirContent) {
  const auto room = personRoom(QStringLiteral("bob"));
  const QJsonObject style{{QStringLiteral("CUSTOM_STYLE"), 2}, {QStringLiteral("CUSTOM_STYLE_FONTSIZE"), 18}};
  model->setLastUpdateScheduleListTime(1000.0);
  model->sendScheduleTextMessage(QStringLiteral("see you at nine"), style, room, setting(0), recorder());
  ASSERT_TRUE(waitResults(1));
  model->sendScheduleSticker(QJsonObject{{QStringLiteral("sticker_id"), QStringLiteral("s-7")},
                                         {QStringLiteral("set_id"), QStringLiteral("9999")}},
                             setting(0), room, recorder());
  ASSERT_TRUE(waitResults(2));
  model->sendScheduleGIF(QStringLiteral("gif-abc"), setting(0), room, recorder());
  ASSERT_TRUE(waitResults(3));
  EXPECT_EQ(results, (std::vector<qint32>{1, 1, 1}));
  EXPECT_FALSE(model->lastUpdateScheduleListTime());
  EXPECT_EQ(model->inFlightTaskCount(), 0);

  const QJsonArray bodies = scheduled();
  ASSERT_EQ(bodies.size(), 3);
  struct Expect {
    int type;
    const char* key;
    QJsonValue value;
  };
  const Expect expected[] = {{600, "msg", QStringLiteral("see you at nine")},
                             {33, "sticker_id", QStringLiteral("s-7")},
                             {7, "gif_key", QStringLiteral("gif-abc")}};
  for (int i = 0; i < 3; ++i) {
    const QJsonObject body = bodies.at(i).toObject();
    SCOPED_TRACE(expected[i].type);
    EXPECT_EQ(body["message"].toObject()["type"].toInt(), expected[i].type);
    EXPECT_EQ(body["message"].toObject()["topic"].toString(), QStringLiteral("user/bob/MessageBox"));
    EXPECT_EQ(body["startDate"].toInteger(), qint64(futureStart() * 1000));
    const QJsonObject envelope = envelopeOf(body);
    EXPECT_EQ(envelope["hash_type"].toInt(), 8);
    EXPECT_EQ(envelope["user_id"].toString(), QStringLiteral("alice"));
    EXPECT_EQ(envelope["receiver"].toString(), QStringLiteral("bob"));
    const QJsonObject content = contentOf(body);
    EXPECT_EQ(content.value(QLatin1String(expected[i].key)), expected[i].value);
  }
  // Only the text carries the style.
  EXPECT_EQ(contentOf(bodies.at(0).toObject())["CUSTOM_STYLE_FONTSIZE"].toInt(), 18);
  EXPECT_FALSE(contentOf(bodies.at(1).toObject()).contains(QStringLiteral("CUSTOM_STYLE")));
}

// Repetitions: the weekday and day of the month in UTC, the end date, and a repetition without an
// end sent as a one-off.
TEST_F(ScheduleModelSendTest, RepetitionFieldsReachTheService) {
  const double end = futureStart() + 30 * 86400.0;
  const QDate startUtc = QDateTime::fromSecsSinceEpoch(qint64(futureStart()), QTimeZone::utc()).date();
  const char* weekdays[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
  struct Case {
    qint64 repeat;
    std::optional<double> end;
    QJsonValue dayOfWeek, date, month;
  };
  const Case cases[] = {
      {1, end, QJsonValue::Undefined, QJsonValue::Undefined, QJsonValue::Undefined},
      {2, end, QString::fromLatin1(weekdays[startUtc.dayOfWeek() % 7]), QJsonValue::Undefined, QJsonValue::Undefined},
      {3, end, QJsonValue::Undefined, QString::number(startUtc.day()), QJsonValue::Undefined},
      // No end: a one-off on the start's local day and month.
      {2, std::nullopt, QJsonValue::Undefined, QDateTime::fromSecsSinceEpoch(qint64(futureStart())).date().day(),
       QDateTime::fromSecsSinceEpoch(qint64(futureStart())).date().month()},
  };
  // The sends run side by side and may reach the service in any order: each case has its own text.
  for (size_t i = 0; i < std::size(cases); ++i) {
    model->sendScheduleTextMessage(QStringLiteral("again %1").arg(i), {}, personRoom(QStringLiteral("bob")),
                                   setting(cases[i].repeat, cases[i].end), recorder());
  }
  ASSERT_TRUE(waitResults(std::size(cases)));
  EXPECT_EQ(results, (std::vector<qint32>{1, 1, 1, 1}));
  QMap<QString, QJsonObject> byText;
  for (const QJsonValue& b : scheduled()) byText.insert(contentOf(b.toObject())["msg"].toString(), b.toObject());
  ASSERT_EQ(byText.size(), qsizetype(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(byText.contains(QStringLiteral("again %1").arg(i)));
    const QJsonObject body = byText.value(QStringLiteral("again %1").arg(i));
    const Case& c = cases[i];
    EXPECT_EQ(body.value("dayOfWeek"), c.dayOfWeek);
    EXPECT_EQ(body.value("date"), c.date);
    EXPECT_EQ(body.value("month"), c.month);
    const qint64 expectedEnd = c.end ? qint64(*c.end * 1000) : qint64((futureStart() + 86400.0) * 1000);
    EXPECT_EQ(body["endDate"].toInteger(), expectedEnd);
    EXPECT_EQ(body["hour"].toInt(), 9);
    EXPECT_EQ(body["minutes"].toInt(), 30);
  }
}

// Receivers of person, group and anonymous-group rooms; anything else has none.
TEST_F(ScheduleModelSendTest, ReceiversByRoomKind) {
  const auto person = BVScheduleModel::createReceiverObject(personRoom(QStringLiteral("bob")));
  ASSERT_TRUE(person);
  EXPECT_EQ(person->receiver, QStringLiteral("bob"));
  EXPECT_EQ(person->receiveMember, QStringLiteral("bob"));
  EXPECT_EQ(person->receiverType, DNMRShareUploadTaskReceiver::kPerson);
  const auto group = BVScheduleModel::createReceiverObject(groupRoom(55, 0));
  ASSERT_TRUE(group);
  EXPECT_EQ(group->receiver, QStringLiteral("chatroom#55"));
  EXPECT_EQ(group->receiveMember, QStringLiteral("*"));
  EXPECT_EQ(group->receiverType, DNMRShareUploadTaskReceiver::kGroup);
  const auto anonymous = BVScheduleModel::createReceiverObject(groupRoom(56, 1, QStringLiteral("owl")));
  ASSERT_TRUE(anonymous);
  EXPECT_EQ(anonymous->receiverType, DNMRShareUploadTaskReceiver::kAnonymousGroup);
  EXPECT_EQ(anonymous->anonymous_name, QStringLiteral("owl"));
  EXPECT_FALSE(BVScheduleModel::createReceiverObject(nullptr));

  // An anonymous group's message goes out under the nickname, to its own topic.
  model->sendScheduleTextMessage(QStringLiteral("hoot"), {}, groupRoom(56, 1, QStringLiteral("owl")), setting(0),
                                 recorder());
  ASSERT_TRUE(waitResults(1));
  EXPECT_EQ(results.front(), 1);
  const QJsonObject body = scheduled().last().toObject();
  EXPECT_EQ(body["message"].toObject()["topic"].toString(), QStringLiteral("anonymous/56/MessageBox"));
  EXPECT_EQ(envelopeOf(body)["user_id"].toString(), QStringLiteral("owl"));
  EXPECT_FALSE(envelopeOf(body).contains(QStringLiteral("display_name")));
}

// Missing parts give 30 at once; a sticker or GIF send without content gives nothing; a send the
// service refuses gives 0.
TEST_F(ScheduleModelSendTest, MissingPartsAndRefusals) {
  const auto room = personRoom(QStringLiteral("bob"));
  model->sendScheduleTextMessage(QString(), {}, room, setting(0), recorder());
  model->sendScheduleTextMessage(QStringLiteral("x"), {}, nullptr, setting(0), recorder());
  model->sendScheduleTextMessage(QStringLiteral("x"), {}, room, nullptr, recorder());
  model->sendSchedulePhoto(QImage(), QByteArray(), room, setting(0), recorder());
  model->sendScheduleVideo(QUrl::fromLocalFile(QStringLiteral("/nonexistent/clip.mp4")), room, setting(0), recorder());
  model->sendScheduleFile(QUrl(), QStringLiteral("a.txt"), room, setting(0), recorder());
  EXPECT_EQ(results, (std::vector<qint32>(6, 30)));
  results.clear();
  model->sendScheduleSticker(std::nullopt, setting(0), room, recorder());
  model->sendScheduleGIF(QString(), setting(0), room, recorder());
  EXPECT_TRUE(results.empty());

  // An end before the start: the service answers 400.
  model->sendScheduleTextMessage(QStringLiteral("never"), {}, room, setting(1, futureStart() - 86400.0), recorder());
  ASSERT_TRUE(waitResults(1));
  EXPECT_EQ(results, (std::vector<qint32>{0}));
  EXPECT_EQ(model->inFlightTaskCount(), 0);
}

// Two sends started together both report: the first task is not dropped by the second.
TEST_F(ScheduleModelSendTest, TwoSendsInARowBothReport) {
  const auto room = personRoom(QStringLiteral("bob"));
  model->sendScheduleTextMessage(QStringLiteral("first"), {}, room, setting(0), recorder());
  model->sendScheduleTextMessage(QStringLiteral("second"), {}, room, setting(0), recorder());
  EXPECT_EQ(model->inFlightTaskCount(), 2);
  ASSERT_TRUE(waitResults(2));
  filetransfertest::settle();
  EXPECT_EQ(results, (std::vector<qint32>{1, 1}));
  EXPECT_EQ(model->inFlightTaskCount(), 0);
  QStringList texts;
  for (const QJsonValue& body : scheduled()) texts << contentOf(body.toObject())["msg"].toString();
  texts.sort();
  EXPECT_EQ(texts, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}

// A photo with GIF bytes: three archives under one password, the task's, each holding its file.
TEST_F(ScheduleModelSendTest, PhotoArchivesOpenWithTheMessagePassword) {
  QImage image(800, 600, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  const QByteArray gif(reinterpret_cast<const char*>(testmediafiles::kGifBytes), sizeof(testmediafiles::kGifBytes));
  model->sendSchedulePhoto(image, gif, personRoom(QStringLiteral("bob")), setting(0), recorder());
  ASSERT_TRUE(waitResults(1));
  ASSERT_EQ(results.front(), 1);
  const QJsonObject body = scheduled().last().toObject();
  EXPECT_EQ(body["message"].toObject()["type"].toInt(), 604);
  const QJsonObject content = contentOf(body);
  const QString password = content["zip_password"].toString();
  ASSERT_EQ(password.size(), 64);
  const QJsonObject fileKeys = body["fileKeys"].toObject();
  EXPECT_EQ(fileKeys["fileKey1"], content["thumb_key"]);
  EXPECT_EQ(fileKeys["fileKey2"], content["image_key"]);
  EXPECT_EQ(fileKeys["fileKey3"], content["gif_key"]);

  const auto picture = unpacked(content["image_key"].toString(), password);
  ASSERT_TRUE(picture);
  EXPECT_EQ(QImage::fromData(*picture).size(), QSize(800, 600));
  const auto thumb = unpacked(content["thumb_key"].toString(), password);
  ASSERT_TRUE(thumb);
  EXPECT_EQ(QImage::fromData(*thumb).size(), QSize(640, 480));
  EXPECT_EQ(unpacked(content["gif_key"].toString(), password), gif);
  EXPECT_FALSE(unpacked(content["image_key"].toString(), QStringLiteral("wrong")));
}

// The archives go to the "schedule" folder; when their upload fails the base model's text for
// the failure is shown, no completion comes and the loading flag goes off again.
TEST_F(ScheduleModelSendTest, FailedUploadShowsItsErrorAndDoesNotComplete) {
  std::vector<bool> loading;
  QStringList alerts;
  model->setDataLoading([&](bool on) { loading.push_back(on); });
  model->setErrorAlert([&](const QString& text) { alerts << text; });
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(Qt::red);
  const QString presign =
      QStringLiteral("/user_service/v3/schedule/presigned/%1").arg(LoginManager::instance().user_id());
  emulator->respond({{"method", "GET"}, {"path", presign}, {"status", 500}, {"json", QJsonObject{}}});
  model->sendSchedulePhoto(image, QByteArray(), personRoom(QStringLiteral("bob")), setting(0), recorder());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !alerts.isEmpty(); }, 30000));
  filetransfertest::settle();
  EXPECT_EQ(alerts, QStringList{BVScheduleModel::getErrorMsgWithObj(QVariant(qint64(-999)))});
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(loading, (std::vector<bool>{true, false}));
  EXPECT_EQ(emulator->requests(presign).size(), 1);

  // The same picture once the service answers: upload, then the task, each with its flag.
  loading.clear();
  model->sendSchedulePhoto(image, QByteArray(), personRoom(QStringLiteral("bob")), setting(0), recorder());
  ASSERT_TRUE(waitResults(1));
  filetransfertest::settle();
  EXPECT_EQ(results, (std::vector<qint32>{1}));
  EXPECT_EQ(loading, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(emulator->requests(presign).size(), 2);
}

// A video goes as its MP4 conversion with a thumbnail; size and duration are the MP4's. A file
// that is no video ends with a failure.
TEST_F(ScheduleModelSendTest, VideoIsConvertedAndUnconvertibleVideoFails) {
  const QUrl clip = testmediafiles::video(2.0);
  ASSERT_TRUE(clip.isValid());
  model->sendScheduleVideo(clip, personRoom(QStringLiteral("bob")), setting(0), recorder());
  ASSERT_TRUE(waitResults(1));
  ASSERT_EQ(results.front(), 1);
  const QJsonObject body = scheduled().last().toObject();
  EXPECT_EQ(body["message"].toObject()["type"].toInt(), 606);
  const QJsonObject content = contentOf(body);
  const auto mp4 = unpacked(content["video_key"].toString(), content["zip_password"].toString());
  ASSERT_TRUE(mp4);
  EXPECT_EQ(content["video_size"].toString(), QString::number(mp4->size()));
  EXPECT_EQ(content["video_duration"].toString(), QStringLiteral("2"));
  EXPECT_EQ(mp4->mid(4, 4), QByteArray("ftyp"));
  EXPECT_TRUE(unpacked(content["thumb_key"].toString(), content["zip_password"].toString()));

  const QString junk = testsupport::writeFreshFile("video", "junk.mp4", QByteArray(4096, 'j'));
  results.clear();
  model->sendScheduleVideo(QUrl::fromLocalFile(junk), personRoom(QStringLiteral("bob")), setting(0), recorder());
  ASSERT_TRUE(waitResults(1));
  EXPECT_EQ(results, (std::vector<qint32>{0}));
}

// A document keeps its name on the service; its archive holds its bytes under a random name with
// its extension. Empty or unreadable files end with a failure.
TEST_F(ScheduleModelSendTest, FilesAndTheirFailures) {
  const QByteArray bytes = QByteArray("quarterly figures\n").repeated(200);
  const QString path = testsupport::writeFreshFile("doc", "report.final.pdf", bytes);
  model->sendScheduleFile(QUrl::fromLocalFile(path), QStringLiteral("report.final.pdf"), groupRoom(55, 0), setting(0),
                          recorder());
  ASSERT_TRUE(waitResults(1));
  ASSERT_EQ(results.front(), 1);
  const QJsonObject body = scheduled().last().toObject();
  EXPECT_EQ(body["message"].toObject()["type"].toInt(), 608);
  EXPECT_EQ(body["message"].toObject()["topic"].toString(), QStringLiteral("chatroom/55/MessageBox"));
  const QJsonObject content = contentOf(body);
  EXPECT_EQ(content["file_name"].toString(), QStringLiteral("report.final.pdf"));
  EXPECT_EQ(content["file_size"].toString(), QString::number(bytes.size()));
  EXPECT_EQ(unpacked(content["file_key"].toString(), content["zip_password"].toString()), bytes);

  const QString empty = testsupport::writeFreshFile("doc", "empty.txt", QByteArray());
  const QString folder = testsupport::freshDir(QStringLiteral("notafile"));
  results.clear();
  model->sendScheduleFile(QUrl::fromLocalFile(empty), QStringLiteral("empty.txt"), personRoom("bob"), setting(0),
                          recorder());
  model->sendScheduleFile(QUrl::fromLocalFile(folder), QStringLiteral("notes.txt"), personRoom("bob"), setting(0),
                          recorder());
  model->sendScheduleFile(QUrl::fromLocalFile(folder + QStringLiteral("/gone.txt")), QStringLiteral("gone.txt"),
                          personRoom("bob"), setting(0), recorder());
  ASSERT_TRUE(waitResults(3));
  filetransfertest::settle();
  EXPECT_EQ(results, (std::vector<qint32>{0, 0, 0}));
}

// The confirmation: a one-off to a group names the group; repetitions say until when.
TEST_F(ScheduleModelSendTest, ConfirmationTexts) {
  const QString toGroup = setting(0)->getSendResultString(true, QStringLiteral("Climbers"));
  const QString toPerson = setting(0)->getSendResultString(false, QStringLiteral("Climbers"));
  EXPECT_TRUE(toGroup.contains(QStringLiteral("Climbers"))) << toGroup.toStdString();
  EXPECT_FALSE(toPerson.contains(QStringLiteral("Climbers"))) << toPerson.toStdString();
  EXPECT_FALSE(toPerson.isEmpty());
  const double end = futureStart() + 10 * 86400.0;
  const QString endDay =
      BundleEx::localeInEffect().toString(QDateTime::fromSecsSinceEpoch(qint64(end)).date(), QLocale::ShortFormat);
  for (qint64 repeat : {1, 2, 3}) {
    const QString text = setting(repeat, end)->getSendResultString(false, QString());
    EXPECT_TRUE(text.contains(endDay)) << repeat << " " << text.toStdString();
  }
  EXPECT_TRUE(setting(7, end)->getSendResultString(false, QString()).isEmpty());
}

}  // namespace
