#pragma once
// Fixture of the broadcast sending and input tests: the view shown over a list of two members,
// keys typed into its input, the records it stores and hands to the web servicer, and the alerts
// it asks the main window for.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QKeyEvent>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "BroadcastViewTestSupport.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/NotificationNames.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/settings/InAppSettingManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "ui/broadcast/BroadcastInputTools.h"
#include "ui/broadcast/BroadcastSend.h"
#include "ui/chat/SendMsgButton.h"
#include "ui/foundation/IMTextView.h"

namespace broadcastsendtest {

class BroadcastSendTest : public broadcasttest::BroadcastViewTest {
 protected:
  void SetUp() override {
    broadcasttest::BroadcastViewTest::SetUp();
    if (HasFatalFailure()) return;
    clearEnterToSend();
    ASSERT_TRUE(files.isValid());
    // The message engine's send cache, as while the account is signed in.
    DNMRIMSystem::defaultIMSystem().setBroadcastCache(DNMRIMSystem::BroadcastCache());
    auto& center = platform::NotificationCenter::defaultCenter();
    tokens << center.addObserver(foundation::kPopupNormalAlertNotification, {}, nullptr,
                                 [this](const platform::Notification& n) {
                                   std::lock_guard lock(noticeMutex);
                                   alerts << n.userInfo.value(QStringLiteral("msg")).toString();
                                 });
  }
  void TearDown() override {
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const auto token : tokens) center.removeObserver(token);
    clearEnterToSend();
    broadcasttest::BroadcastViewTest::TearDown();
    DNMRIMSystem::defaultIMSystem().setBroadcastCache(std::nullopt);
  }
  static void clearEnterToSend() {
    platform::UserDefaults::standard().removeObjectForKey(QString::fromLatin1(InAppSettingManager::kEnterToSend));
  }

  // The list of `members` members and its view, shown, the input holding the keyboard.
  BroadcastIMViewController& shownInput(int members = 2, QSize size = QSize(700, 600)) {
    addTag(members);
    makeView(size);
    showView();
    view->activateWindow();
    view->textView->setFocus();
    return *view;
  }
  void type(const QString& text) { QTest::keyClicks(view->textView, text); }
  void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(view->textView, Qt::Key(k), modifiers);
  }
  // Waits for the records' queue to answer: `n` sends in all (and a little longer, so that a send
  // too many would show).
  bool waitForSends(size_t n) {
    const bool reached = testsupport::spinUntil([&] { return recorded->count() >= n; });
    drain();
    return reached && recorded->count() == n;
  }
  // Lets the records' queue and the main queue run what they hold.
  void drain() {
    for (int i = 0; i < 3; ++i) {
      bool done = false;
      platform::DispatchQueue::global()->async(
          [&done] { platform::DispatchQueue::main()->async([&done] { done = true; }); });
      testsupport::spinUntil([&] { return done; });
      QTest::qWait(30);
    }
  }
  BroadcastChatPtr sentAt(size_t i) {
    std::lock_guard lock(recorded->mutex);
    return i < recorded->sends.size() ? recorded->sends[i].first : nullptr;
  }
  static QJsonObject payloadOf(const BroadcastChatPtr& record) {
    return record ? record->txtDict().value_or(QJsonObject()) : QJsonObject();
  }
  // The list's stored messages, shown or not.
  int storedMessages() { return value(QStringLiteral("SELECT COUNT(*) FROM BroadcastMessage"), {}).toInt(); }
  QStringList alertsSeen() {
    std::lock_guard lock(noticeMutex);
    return alerts;
  }
  QString mediaPath(const QString& name) const {
    return DNMRMediaFileManager::getFilePathByFileName(name, accountName);
  }
  // A file of the temporary folder with these bytes.
  QUrl writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = files.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return QUrl::fromLocalFile(path);
  }
  QUrl writeImage(const QString& name, QSize size, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = files.filePath(name);
    EXPECT_TRUE(image.save(path, format));
    return QUrl::fromLocalFile(path);
  }
  SendMsgButton* sendButton() const { return view->dragSendMsgButton; }
  // The pointer comes over the send button's icon and presses it, as a drag starts.
  void pressSendButton() {
    const QPointF at(4, 4);
    QMouseEvent enter(QEvent::Enter, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    sendButton()->cursorButtonMouseEntered(nullptr, &enter);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    sendButton()->cursorButtonMouseDown(nullptr, &press);
  }
  // The pressed icon dragged to a height on its track: 0 the bottom, 1 the top.
  void dragSendButtonTo(double fraction) {
    const double height = sendButton()->height();
    const double y = height - SendMsgButton::kGripOffset - fraction * SendMsgButton::kDragRange;
    sendButton()->moveSendButtonToPoint(QPointF(4, y));
  }
  // The pointer released on the send button's icon.
  void releaseSendButton() {
    const QPointF at(4, 4);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    sendButton()->cursorButtonMouseUp(nullptr, &release);
  }

  QTemporaryDir files;
  std::mutex noticeMutex;
  QStringList alerts;
  QList<platform::NotificationCenter::ObserverToken> tokens;
};

}  // namespace broadcastsendtest
