// A click on a picture that is not stored yet, against the emulator's file storage: the picture is
// fetched and opened; an expired object (403) marks the message expired for good, while a server
// error or a dropped connection leaves it as it was, to be tried again.
#include <QJsonObject>

#include "HeadActionsTestSupport.h"
#include "core/api/DomainConfig.h"
#include "core/api/DomainController.h"
#include "core/database/records/Chat.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/im/IMViewCellClicks.h"

namespace {

class CellClicksStorage : public headtest::HeadActionsTest {
 protected:
  void SetUp() override {
    HeadActionsTest::SetUp();
    if (HasFatalFailure()) return;
    filetransfer::DataTransferHandler::registerWithHub();
    // The file stores' hosts in the emulator's order, once their probes answered.
    auto& config = api::DomainConfig::instance();
    const QStringList hosts = emulator->hosts();
    for (const auto& controller : {config.s3DomainController(), config.s3V2DomainController()}) {
      ASSERT_TRUE(testsupport::spinUntil([&] { return controller->validDomains().size() == hosts.size(); }, 20000));
      controller->setValidDomains(hosts);
    }
    // Only opening the file is recorded; the download is the hub's own.
    imcellclicks::Services s;
    s.transfers.openFile = [this](const QString& path) { opened << path; };
    IMViewCellClicks::setServices(s);
  }
  void TearDown() override {
    for (const QString& host : emulator->hosts())
      emulator->control(QStringLiteral("storage.restoreHost"), {{QStringLiteral("host"), host}});
    IMViewCellClicks::setServices({});
    HeadActionsTest::TearDown();
  }
  void put(const QString& name, const QByteArray& bytes) {
    emulator->control(QStringLiteral("storage.put"),
                      {{QStringLiteral("key"), QStringLiteral("file/") + name},
                       {QStringLiteral("generation"), QStringLiteral("v2")},
                       {QStringLiteral("base64"), QString::fromLatin1(bytes.toBase64())}});
  }
  void failAllHosts(int status) {
    for (const QString& host : emulator->hosts())
      emulator->control(QStringLiteral("storage.failHost"),
                        {{QStringLiteral("host"), host}, {QStringLiteral("status"), status}});
  }
  // A stored picture message of bob's whose full image is under the key; its row id.
  qint64 addPicture(const QString& name) {
    qint64 id = 0;
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT INTO Message (chat_room_id, msg_type, show, server_time, time, read_count, status, "
                         "owner, global_id, msg) VALUES (?, 2, 1, ?, ?, 1, 2, 'bob', ?, ?)"),
          {roomId, 1700000000.0, 1700000000.0, 880000 + roomId + name.size(),
           QStringLiteral("{\"image_key\":\"%1@v2\",\"thumb_path\":\"t.jpg\"}").arg(name)}));
      id = db.lastInsertRowId();
    });
    return id;
  }
  // Clicks the picture's body in a shown view; answers the alert posted ("" when the file opened).
  QString clickPicture(qint64 id) {
    makeView();
    showView();
    auto row = std::make_shared<IMMessageUIModel>(QStringLiteral("bob"), QString(), 1700000000.0);
    row->tag = Chat::read(id);
    row->msgType = 2;
    view->messages = {row};
    view->tableView()->setDataSource(view.get());
    headtest::Posted posted({QStringLiteral("MainVCPopupNormalAlert")});
    view->tableViewDidClickImageByCell(view->tableView()->viewAtRow(0, true));
    EXPECT_TRUE(testsupport::spinUntil([&] { return !posted.entries.isEmpty() || !opened.isEmpty(); }, 20000));
    testsupport::drainWithNetwork();
    const QString alert =
        posted.entries.isEmpty() ? QString() : posted.entries.first().userInfo.value(QStringLiteral("msg")).toString();
    view.reset();
    return alert;
  }
  static bool markedExpired(qint64 id) {
    return Chat::readEvenHide(id)->txtDict()->value(QStringLiteral("expired")).toInt() == 1;
  }
  QStringList opened;
};

TEST_F(CellClicksStorage, OnlyTheServicesExpiredAnswerMarksThePictureExpired) {
  // A server error: told, the message stays downloadable.
  put(QStringLiteral("pic-a"), "jpeg bytes");
  const qint64 a = addPicture(QStringLiteral("pic-a"));
  failAllHosts(500);
  EXPECT_EQ(clickPicture(a), headtest::unknownError(500));
  EXPECT_FALSE(markedExpired(a));
  // A dropped connection: a network error, not an expiry.
  failAllHosts(0);
  const QString dropped = clickPicture(a);
  EXPECT_FALSE(dropped.isEmpty());
  EXPECT_NE(dropped, IMViewCellClicks::expiredFileAlertText().plainText());
  EXPECT_FALSE(markedExpired(a));
  // Service back: the same click fetches and opens it.
  for (const QString& host : emulator->hosts())
    emulator->control(QStringLiteral("storage.restoreHost"), {{QStringLiteral("host"), host}});
  EXPECT_EQ(clickPicture(a), QString());
  ASSERT_EQ(opened.size(), 1);
  EXPECT_FALSE(markedExpired(a));

  // The storage says the object has expired (403): told and marked for good.
  put(QStringLiteral("pic-b"), "jpeg bytes");
  emulator->control(QStringLiteral("storage.expire"), {{QStringLiteral("key"), QStringLiteral("file/pic-b")}});
  const qint64 b = addPicture(QStringLiteral("pic-b"));
  EXPECT_EQ(clickPicture(b), IMViewCellClicks::expiredFileAlertText().plainText());
  ASSERT_TRUE(testsupport::spinUntil([&] { return markedExpired(b); }));
}

}  // namespace
