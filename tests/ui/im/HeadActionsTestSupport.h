#pragma once
// Fixture of the header-action and settings-menu tests: the chat-list action fixture's signed-in
// account "alice" on the emulator, a peer and its room, a chat view over it that records its
// alerts, the header services recording what they are asked, and helpers that answer the
// confirmation that is up and record posted notifications.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include "ChatRoomActionsTestSupport.h"
#include "NetworkDrain.h"
#include "OpenAlerts.h"
#include "core/foundation/BundleEx.h"
#include "core/rooms/Contact.h"
#include "platform/NotificationCenter.h"
#include "platform/Reachability.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/im/IMViewController.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

namespace headtest {

inline QString text(const QString& key) {
  return foundation::localized(key);
}

inline QString unknownError(qint64 code) {
  return text(QStringLiteral("msg_unknown_error")) + QStringLiteral(" (%1)").arg(code);
}

// A chat view whose alerts are recorded instead of shown (confirmations still show).
class RecordingView : public IMViewController {
 public:
  using IMViewController::showAlert;
  void showAlert(const QString& message) override { alerts.append(message); }
  QStringList alerts;
};

// The notifications of the names posted while it lives, in order.
class Posted {
 public:
  struct Entry {
    QString name;
    QVariant object;
    QVariantMap userInfo;
  };
  explicit Posted(const QStringList& names) {
    for (const QString& name : names) {
      tokens_.append(platform::NotificationCenter::defaultCenter().addObserver(
          name, QVariant(), nullptr, [this, name](const platform::Notification& n) {
            entries.append({name, n.object, n.userInfo});
          }));
    }
  }
  ~Posted() {
    for (auto token : tokens_) platform::NotificationCenter::defaultCenter().removeObserver(token);
  }
  QStringList names() const {
    QStringList out;
    for (const Entry& e : entries) out << e.name;
    return out;
  }
  QList<Entry> of(const QString& name) const {
    QList<Entry> out;
    for (const Entry& e : entries)
      if (e.name == name) out << e;
    return out;
  }
  QList<Entry> entries;

 private:
  QList<platform::NotificationCenter::ObserverToken> tokens_;
};

class HeadActionsTest : public chatlisttest::ChatListActionsTest {
 protected:
  void SetUp() override {
    ChatListActionsTest::SetUp();
    if (HasFatalFailure()) return;
    own = LoginManager::instance().user_id();
    bobId = addContact(QStringLiteral("bob"), QStringLiteral("Bob"), QString(), own + 1000);
    roomId = addRoom(bobId);
    IMViewController::setHeadServices(recordingServices());
  }
  void TearDown() override {
    closeAlerts();
    view.reset();
    platform::Reachability::instance().updateReachable(true);
    testsupport::drainWithNetwork();
    IMViewController::setHeadServices({});
    IMViewController::setLater({});
    ChatListActionsTest::TearDown();
  }

  // The header services, each writing what it was asked into `calls`.
  imhead::Services recordingServices() {
    imhead::Services s;
    s.showContactInfo = [this](IMViewController&, const std::shared_ptr<Contact>& c, int reason) {
      calls << QStringLiteral("contactInfo %1 %2").arg(c ? c->accountName : QString()).arg(reason);
    };
    s.showContactChooseViewController = [this](IMViewController&, imhead::Services::ChosenContacts done) {
      calls << QStringLiteral("chooser");
      chooserDone = std::move(done);
    };
    s.showSearchView = [this](IMViewController& vc, const ChatRoomPtr& room, IMHeadView* head, bool member) {
      calls << QStringLiteral("search %1 %2 %3")
                   .arg(room == vc.roomInfo ? "room" : "other", head == vc.headView ? "head" : "other")
                   .arg(member);
    };
    s.showScheduleListVC = [this](IMViewController&) { calls << QStringLiteral("schedules"); };
    s.callFreeCallWithAccountName = [this](const QString& name, int type) {
      calls << QStringLiteral("call %1 %2").arg(name).arg(type);
    };
    s.illegalReportViewController = [this](bool isGroup, qint64 target) {
      calls << QStringLiteral("report %1 %2").arg(isGroup).arg(target);
      auto* content = new QLabel(QStringLiteral("report form"));
      content->resize(320, 200);
      return content;
    };
    s.openInWindow = [this](IMViewController&) { calls << QStringLiteral("openInWindow"); };
    return s;
  }

  // The view over the room as the opener gives it, not shown.
  RecordingView& makeView(qint64 room = 0) {
    view = std::make_unique<RecordingView>();
    ChatRoomPtr r = ChatRoom::readByID(room ? room : roomId);
    if (r) r->updateNewPropertyFromDB();
    view->roomInfo = r;
    view->resize(700, 600);
    return *view;
  }
  // Shows the view and waits until its first page is in.
  void showView() {
    view->show();
    ASSERT_TRUE(testsupport::spinUntil([&] { return view->configedForTesting() && !view->pageReadPending(); }));
  }
  // A contact of a kind; its row id.
  qint64 addPeer(const QString& name, const QString& displayName, std::optional<qint64> userId, bool isFriend = true,
                 bool blocked = false) {
    const qint64 id = addContact(name, displayName, QString(), userId.value_or(-1), isFriend, blocked);
    if (!userId) setColumn(id, "user_id", QVariant());
    return id;
  }
  void setColumn(qint64 contactId, const char* column, const QVariant& v) {
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("UPDATE Contact SET %1 = ? WHERE id = ?").arg(QLatin1String(column)),
                                   {v, contactId}));
    });
  }
  QVariant contactColumn(qint64 contactId, const char* column) {
    return value(QStringLiteral("SELECT %1 FROM Contact WHERE id = ?").arg(QLatin1String(column)), {contactId});
  }
  // Makes every update of the table's column fail from now on.
  void refuseUpdatesOf(const char* table, const char* column) {
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeStatements(QStringLiteral("CREATE TRIGGER refuse_%1_%2 BEFORE UPDATE OF %2 ON %1 BEGIN "
                                                      "SELECT RAISE(ABORT, 'refused'); END;")
                                           .arg(QLatin1String(table), QLatin1String(column))));
    });
  }

  // The confirmation the view has up (null when none), its text, and pressing one of its buttons.
  PopupAlertViewController* upAlert() const { return testsupport::upConfirm(view.get()); }
  QString confirmText() const { return testsupport::confirmText(view.get()); }
  void answer(int index) { ASSERT_TRUE(testsupport::answerConfirm(view.get(), index)); }
  static void closeAlerts() { testsupport::closeAlerts(); }

  // The menu's entries as the user reads them ("-" for a separator).
  QStringList menuTitles() {
    QObject owner;
    QStringList titles;
    for (QAction* item : view->createMenuItems(&owner))
      titles << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return titles;
  }
  // Triggers the menu entry titled with the key's text; false when the menu has none.
  bool trigger(const QString& key) {
    QObject owner;
    for (QAction* item : view->createMenuItems(&owner)) {
      if (!item->isSeparator() && item->text() == text(key)) {
        item->trigger();
        return true;
      }
    }
    return false;
  }

  qint64 own = 0;
  qint64 bobId = 0;
  qint64 roomId = 0;
  QStringList calls;
  imhead::Services::ChosenContacts chooserDone;
  std::unique_ptr<RecordingView> view;
};

}  // namespace headtest
