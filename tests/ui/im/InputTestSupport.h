#pragma once
// Fixture of the input tests: the peer's person room (the one the sending manager sends into),
// the input's later work recorded, the view shown alone in the active window, keys typed into the
// real text view, and the rows the sending manager stored read back from the database.
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QTest>

#include "IMViewTestSupport.h"
#include "core/database/MessageHooks.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/IMManager.h"
#include "core/filetransfer/MediaUploadObject.h"
#include "core/settings/InAppSettingManager.h"
#include "platform/UserDefaults.h"
#include "ui/im/IMViewControllerFilesPlan.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace inputtest {

class InputTest : public imtest::IMViewTest {
 protected:
  void SetUp() override {
    imtest::IMViewTest::SetUp();
    if (HasFatalFailure()) return;
    // Listed in the chat list already, so showing the view announces nothing.
    roomId = addRoom(peerId, ChatRoom::kTypePerson, -1, QVariant(), 1);
    platform::UserDefaults::standard().removeObjectForKey(QString::fromLatin1(InAppSettingManager::kEnterToSend));
    IMViewController::setInputServices(recordingServices());
    chatcompose::SuggestStrip strip;
    strip.perRow = [this](BaseMessageViewController&) { return perRow; };
    chatcompose::setSuggestStrip(strip);
    // Files reach the sending manager's file entry; recorded here.
    imfiles::Sender files;
    files.sendFile = [this](const QUrl& url, const QString&) {
      calls << QStringLiteral("sendFile %1").arg(url.fileName());
    };
    files.sendVideo = [this](const QUrl& url, const QString&) {
      calls << QStringLiteral("sendVideo %1").arg(url.fileName());
    };
    files.sendMediaObjects = [this](const QList<filetransfer::MediaUploadObjectPtr>& objects, const QString&, bool) {
      calls << QStringLiteral("media %1").arg(objects.size());
    };
    imfiles::setSenderForTesting(files);
  }
  void TearDown() override {
    window.reset();
    IMViewController::setInputServices({});
    chatcompose::setSuggestStrip({});
    imfiles::setSenderForTesting(std::nullopt);
    DNMRIMWebServicer::setDraftSyncEnabledForTesting(std::nullopt);
    platform::UserDefaults::standard().removeObjectForKey(QString::fromLatin1(InAppSettingManager::kEnterToSend));
    imtest::IMViewTest::TearDown();
  }

  // Every service records its call.
  iminput::Services recordingServices() {
    iminput::Services s;
    s.sendScheduleTextMessage = [this](IMViewController&, const QString& text) {
      calls << QStringLiteral("schedule [%1]").arg(text);
    };
    s.sendSticker = [this](IMViewController&, const imrowitems::RowSticker& sticker, bool clearText) {
      calls << QStringLiteral("sendSticker %1 %2").arg(sticker.stickerID).arg(clearText);
    };
    return s;
  }

  // A stored, delivered text of `owner` in the person room, with a service id.
  qint64 addText(const QString& owner, const QString& text, double time, qint64 globalId) {
    roomtest::Msg m;
    m.room = roomId;
    m.owner = owner;
    m.time = time;
    m.serverTime = time;
    m.globalId = globalId;
    m.text = QStringLiteral("{\"msg\":\"%1\"}").arg(text);
    return addMessage(m);
  }

  // The view, loaded and shown alone in a titled window that is the active one, the input focused.
  IMViewController& shownInput() {
    makeView();
    window = std::make_unique<CustomTittleWindowController>(QString());
    window->setContentViewController(view.release());
    window->resize(700, 600);
    window->show();
    QApplication::setActiveWindow(window.get());
    EXPECT_TRUE(testsupport::spinUntil([&] { return QApplication::activeWindow() == window.get(); }));
    EXPECT_TRUE(testsupport::spinUntil([&] { return vc().configedForTesting(); }));
    vc().textView->setFocus();
    return vc();
  }
  IMViewController& vc() {
    return *qobject_cast<IMViewController*>(window ? window->contentViewController() : view.get());
  }
  void type(const QString& text) { QTest::keyClicks(vc().textView, text); }
  void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(vc().textView, Qt::Key(k), modifiers);
  }
  // A key press carrying text no key of the test keyboard types.
  void typeText(const QString& text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(vc().textView, &press);
  }

  // The payloads of the rows stored in the person room, oldest first.
  QList<QJsonObject> storedPayloads() {
    EXPECT_TRUE(testsupport::drain());
    QList<QJsonObject> out;
    inDB([&](database::Connection& db) {
      database::ResultSet rs =
          db.executeQuery(QStringLiteral("SELECT msg FROM Message WHERE chat_room_id = ? ORDER BY id"), {roomId});
      while (rs.next()) out << QJsonDocument::fromJson(rs.stringForColumn(QStringLiteral("msg")).toUtf8()).object();
      rs.close();
    });
    return out;
  }
  QStringList storedTexts() {
    QStringList out;
    for (const QJsonObject& payload : storedPayloads()) out << payload.value(QStringLiteral("msg")).toString();
    return out;
  }

  QStringList calls;
  int perRow = 4;
  std::unique_ptr<CustomTittleWindowController> window;
};

}  // namespace inputtest
