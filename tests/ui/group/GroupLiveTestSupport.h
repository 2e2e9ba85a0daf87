#pragma once
// Fixture of the group view's live-update tests: a shown group view over stored messages, its
// pinned list read back, the real photo and album items, an auto-delete list
// that keeps what it is given, and the engine's notifications posted the way the message hub
// posts them (records as MessageProtocol, the room as GroupInfo, on the main queue).
#include <QBuffer>
#include <QImage>
#include <QVariantList>
#include <mutex>

#include "GroupViewTestSupport.h"
#include "core/database/MessageHooks.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/AlbumMedia.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/cells/IMMessageAlbumItem.h"
#include "ui/cells/IMMessagePhotoItem.h"
#include "ui/chat/BaseMessageViewControllerSpecialItems.h"
#include "ui/chat/ChatRowItems.h"
#include "ui/chat/PinMsgCell.h"
#include "ui/chat/PinMsgLabel.h"
#include "ui/chat/PinMsgView.h"
#include "ui/group/GroupPins.h"

namespace grouptest {

// Keeps the records handed to the auto-delete list (called off the GUI thread).
class KeptDuedates : public DuedateMessageList {
 public:
  void autoDelete_AddDuedateMessage(const std::shared_ptr<MessageProtocol>& record) override {
    std::lock_guard lock(mutex);
    records.push_back(record);
  }
  std::vector<std::shared_ptr<MessageProtocol>> taken() {
    std::lock_guard lock(mutex);
    return records;
  }
  std::mutex mutex;
  std::vector<std::shared_ptr<MessageProtocol>> records;
};

inline QByteArray pngBytes(QColor colour, QSize size = QSize(48, 36)) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

class GroupLiveTest : public GroupViewTest {
 protected:
  void SetUp() override {
    GroupViewTest::SetUp();
    if (HasFatalFailure()) return;
    GroupIMViewController::setLater({});

    imrowitems::Services items;
    items.photoItem = [](const imrowitems::PhotoItemValues& v) -> std::shared_ptr<IMMessageItem> {
      auto item = std::make_shared<IMMessagePhotoItem>();
      item->mediaInfo = v.mediaInfo;
      item->messageData = v.messageData;
      item->messageDate = v.messageDate;
      if (v.imageSize) item->setImageSize(*v.imageSize);
      item->forwardDisplayString = v.forwardDisplayString;
      if (!v.image.isNull()) item->setImage(v.image);
      item->maskType = v.maskType;
      return item;
    };
    imrowitems::setServices(items);
    chatspecial::Services special = BaseMessageViewController::specialRowServices();
    special.albumItem = [](const chatspecial::AlbumItemValues& v) -> std::shared_ptr<IMMessageItem> {
      auto item = std::make_shared<IMMessageAlbumItem>();
      item->chat = v.chat;
      item->medias = v.medias;
      if (v.delegate) item->setDelegate(v.delegate->albumItemDelegate(), v.delegate);
      return item;
    };
    BaseMessageViewController::setSpecialRowServices(special);

    duedates = std::make_shared<KeptDuedates>();
    MessageHooks::setDuedateMessageList(duedates);
    galleryToken = platform::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("D_NOTIFICATION_RELOAD_GALLERY"), {}, nullptr,
        [this](const platform::Notification& n) { galleryRooms.push_back(n.object.value<GroupInfoPtr>()); });
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(galleryToken);
    MessageHooks::setDuedateMessageList(nullptr);
    imrowitems::setServices({});
    BaseMessageViewController::setSpecialRowServices({});
    GroupViewTest::TearDown();
  }

  // A group of `count` stored messages, shown with its newest page.
  void shownGroup(int count = 10) {
    addGroup();
    addMessages(count);
    makeView();
    showView();
    view->tableViewScrollToBottom();
    testsupport::spinFor(20);
  }

  static QVariant asPosted(const std::shared_ptr<MessageProtocol>& record) { return QVariant::fromValue(record); }

  void postImmediate(int type, const QVariant& subject) {
    platform::NotificationCenter::defaultCenter().post(
        foundation::kMessageUpdatedImmediateNotification, QVariant(),
        {{QStringLiteral("type"), type}, {QStringLiteral("chat"), subject}});
    ASSERT_TRUE(testsupport::drain());
  }
  void postBatch(const QString& name, const GroupInfoPtr& room,
                 const QList<std::shared_ptr<MessageProtocol>>& records) {
    QVariantList chats;
    for (const auto& record : records) chats << asPosted(record);
    platform::NotificationCenter::defaultCenter().post(
        name, QVariant(), {{QStringLiteral("room"), QVariant::fromValue(room)}, {QStringLiteral("chats"), chats}});
    ASSERT_TRUE(testsupport::drain());
  }
  void postChanges(const QList<std::shared_ptr<MessageProtocol>>& records) {
    postBatch(foundation::kMessageUpdatedMultiNotification, group(), records);
  }
  void postArrivals(const QList<std::shared_ptr<MessageProtocol>>& records) {
    postBatch(foundation::kMessageIncomingMultiNotification, group(), records);
  }

  // A new stored message of `sender` (not yet shown), the n-th minute after kFirstTime.
  GroupChatPtr newMessage(const QString& sender, int n, int kind = 0, const QJsonObject& payload = {}) {
    GroupChatPtr chat = addMessage(sender, n);
    chat->messageType = kind;
    if (!payload.isEmpty()) chat->setText(QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)));
    chat->update();
    return chat;
  }
  // The shown record of row `i`, as a copy the engine would post.
  GroupChatPtr changedCopy(int i) {
    const auto shown = std::dynamic_pointer_cast<GroupChat>(view->rows.at(i)->tag);
    EXPECT_TRUE(shown);
    return shown ? shown->copy() : nullptr;
  }
  // A row the table was not told of: only a whole reload makes it count.
  void addUnannouncedRow() {
    view->rows.append(view->rowBuilder().createTextInfoUIModel(addMessage(QStringLiteral("bob"), unannounced++)));
  }
  bool wholeTableReloaded() const { return view->tableView()->numberOfRows() == view->rows.size(); }

  // A file of the account's media folder; its stored name.
  QString mediaFile(const QString& name, const QByteArray& data = QByteArrayLiteral("data")) {
    QFile f(DNMRMediaFileManager::getFilePathByFileName(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return name;
  }

  int unannounced = 900;
  // The row ids of the listed pins in the order they arrived (the list is newest first).
  std::vector<qint64> pinIds() const {
    std::vector<qint64> ids;
    for (const GroupChatPtr& pin : view->pins().pinChats) ids.insert(ids.begin(), pin->chatId().value_or(-1));
    return ids;
  }
  // The pin count the folded bar shows once the main queue has run; empty without a bar.
  QString shownPinCount() const {
    testsupport::spinFor(0);
    const QList<PinMsgCell*> cells = view->pins().visibleCellsForTesting();
    return cells.isEmpty() ? QString() : cells.first()->pinMsgView()->countLabel()->text();
  }
  std::shared_ptr<KeptDuedates> duedates;
  platform::NotificationCenter::ObserverToken galleryToken = 0;
  std::vector<GroupInfoPtr> galleryRooms;
};

}  // namespace grouptest
