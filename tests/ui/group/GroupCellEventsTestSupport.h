#pragma once
// Fixture of the cell-event and reaction tests: a loaded group view that records its alerts and
// toasts, the transfers, the reaction sends and later work recording what they are asked, posted
// notifications recorded, and rows of stored records put in the table by hand.
#include <QJsonArray>

#include "GroupViewTestSupport.h"
#include "PostedNotifications.h"
#include "core/foundation/BundleEx.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/FeedbackGroupMessge.h"
#include "platform/NotificationCenter.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/cells/MessageLinks.h"
#include "ui/group/GroupCellEvents.h"

namespace grouptest {

// A group view whose alerts and toasts are recorded instead of shown.
class CellEventsView : public GroupIMViewController {
 public:
  using GroupIMViewController::showAlert;
  void showAlert(const QString& message) override { alerts.append(message); }
  void showToast(const QString& text, const QString& iconType) override {
    toasts.append(QStringLiteral("%1|%2").arg(text, iconType));
  }
  QStringList alerts;
  QStringList toasts;
};

class CellEventsTest : public GroupViewTest {
 protected:
  void SetUp() override {
    GroupViewTest::SetUp();
    if (HasFatalFailure()) return;
    groupcells::Calls c;
    c.transfers.userCancelUploadChat = [this](const std::shared_ptr<MessageProtocol>& r) {
      calls << QStringLiteral("cancel upload %1").arg(r->global_id.value_or(-1));
    };
    c.transfers.userCancelDownloadChat = [this](const std::shared_ptr<MessageProtocol>& r) {
      calls << QStringLiteral("cancel download %1").arg(r->global_id.value_or(-1));
    };
    c.transfers.downLoadPhoto = [this](const std::shared_ptr<MessageProtocol>& r,
                                       chatcells::Transfers::PhotoDone done) {
      calls << QStringLiteral("download photo %1").arg(r->global_id.value_or(-1));
      photoAnswer(std::move(done));
    };
    c.transfers.downLoadVideo = [this](const std::shared_ptr<MessageProtocol>& r,
                                       std::function<void(qint64, qint64)> progress, std::function<void()> failed) {
      calls << QStringLiteral("download video %1").arg(r->global_id.value_or(-1));
      videoProgress = std::move(progress);
      videoFailed = std::move(failed);
    };
    c.transfers.freeDiskSpace = [this] { return freeSpace; };
    c.transfers.openFile = [this](const QString& path) { calls << "open " + path; };
    c.sendMessageFeedbackInfo = [this](const QString& text, qint64 groupId, const QJsonObject& info) {
      sent.append(info);
      calls << QStringLiteral("send reaction %1 '%2'").arg(groupId).arg(text);
    };
    c.userResendAlbumMedia = [this](const AlbumMediaPtr& media, const GroupInfoPtr& group) {
      calls << QStringLiteral("resend photo %1 in %2")
                   .arg(media->global_id.value_or(-1))
                   .arg(group->groupId.value_or(-1));
    };
    c.openPostDetailVC = [this](GroupIMViewController&, qint64 id) { calls << "post " + QString::number(id); };
    groupcells::setCallsForTesting(c);
    GroupIMViewController::setLater(hooks());
    links::setLinkOpenerForTesting([this](const QUrl& url) { calls << "link " + url.toString(); });
  }
  void TearDown() override {
    groupcells::setCallsForTesting({});
    links::setLinkOpenerForTesting({});
    GroupViewTest::TearDown();
  }
  // Later work recording what it is asked; tests add to it and set it again.
  GroupIMViewController::Later hooks() {
    GroupIMViewController::Later l;
    l.loadConferenceCallRoom = [this](GroupIMViewController&, const QString& room) { calls << "conference " + room; };
    return l;
  }

  // A loaded view of the group (anonymous for type 1) showing `records` as its rows.
  CellEventsView& showRows(const QList<std::shared_ptr<MessageProtocol>>& records, int type = 0) {
    if (!GroupInfo::readByGroupID(kGroupId)) addGroup(type);
    view = std::make_unique<CellEventsView>();
    view->roomInfo_ = group();
    view->resize(700, 600);
    loadView();
    QList<IMMessageUIModelPtr> rows;
    for (const auto& record : records) rows.append(rowOf(record));
    view->rows = rows;
    view->reloadMessageTable();
    calls.clear();
    return recording();
  }
  CellEventsView& recording() { return static_cast<CellEventsView&>(*view); }
  static IMMessageUIModelPtr rowOf(const std::shared_ptr<MessageProtocol>& record) {
    auto m = std::make_shared<IMMessageUIModel>(record->sender, QString(), record->time);
    m->tag = record;
    m->msgType = record->messageType.value_or(0);
    return m;
  }
  IMTableCellView* cell(int row) { return view->tableView()->viewAtRow(row, true); }
  QString me() const { return view ? view->senderId() : accountName; }

  // A member's reaction to the message with `globalId`, `n` seconds after the first time.
  void addReaction(qint64 globalId, const QString& owner, int value, int n) {
    auto reaction = std::make_shared<FeedbackGroupMessge>();
    reaction->global_id = 900000 + globalId * 100 + n;
    reaction->feedback_type = 1;
    reaction->feedback_value = value;
    reaction->feedback_comment = QStringLiteral("");
    reaction->feedback_global_id = globalId;
    reaction->sever_time = kFirstTime + n;
    reaction->owner = owner;
    reaction->chatroom_id = static_cast<int>(kGroupId);
    ASSERT_TRUE(reaction->create());
  }
  // An album photo of the album message with `albumGlobalId`.
  static AlbumMediaPtr photo(qint64 globalId, const QString& sender, double time, int kind = 2) {
    auto p = std::make_shared<AlbumMedia>();
    p->global_id = globalId;
    p->sender = sender;
    p->time = time;
    p->messageType = kind;
    p->sendStatus = 2;
    return p;
  }

  QStringList calls;
  QList<QJsonObject> sent;
  quint64 freeSpace = 1ull << 40;
  std::function<void(chatcells::Transfers::PhotoDone)> photoAnswer = [](chatcells::Transfers::PhotoDone) {};
  std::function<void(qint64, qint64)> videoProgress;
  std::function<void()> videoFailed;
};

}  // namespace grouptest
