// The header's kanban button and its red dot, contact cards sent into the group, closing the
// view's secondary windows, and the members' read record the rows and the typing line read.
#include "core/engine/GroupRead.h"
#include "core/foundation/Log.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/rooms/Contact.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/IMHeadView.h"
#include "ui/group/GroupHeadMenu.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

// ---- The view's entries ----

void GroupIMViewController::onHeadViewSettingButton() {
  headMenu().onHeadViewSettingButton();
}

void GroupIMViewController::onHeadViewKanbanButton() {
  headMenu().openKanbn();
}

void GroupIMViewController::onContactInfoButton() {
  headMenu().onContactInfoButton();
}

void GroupIMViewController::closeAllSubWindow() {
  headMenu().closeAllSubWindow();
}

void GroupIMViewController::onBadgeUpdate() {
  headMenu().onBadgeUpdate();
}

// ---- Kanban ----

QString GroupHeadMenu::roomIdText() const {
  // A null string means no group or no id; callers test isNull() on it rather than comparing ids.
  const GroupInfoPtr group = vc_.roomInfo_;
  return group && group->groupId ? QString::number(*group->groupId) : QString();
}

void GroupHeadMenu::openKanbn() {
  const QString roomId = roomIdText();
  if (roomId.isNull()) return;
  platform::NotificationCenter::defaultCenter().post(groupheadmenu::kShowKanbanNotification, QVariant(),
                                                     {{groupheadmenu::kShowKanbanRoomIdKey, roomId}});
}

void GroupHeadMenu::onBadgeUpdate() {
  // With the board barred this returns before touching the header, so the dot keeps whatever state
  // it had.
  if (vc_.disableBoard() || !vc_.headView) return;
  const QString roomId = roomIdText();
  const auto& activity = GroupIMViewController::later().haveNewActivityKanbanByRoomID;
  // The order of the tests matters: the hook is called only with a room id and only when it is
  // set. In the other cases the dot is switched off explicitly, which also clears one left from an
  // earlier update.
  vc_.headView->showKanbanRedDot(!roomId.isNull() && activity && activity(vc_, roomId));
}

// ---- Contact cards ----

void GroupHeadMenu::onContactInfoButton() {
  // Checked before the chooser opens, so a user who may not speak gets the toast instead of
  // picking contacts in vain.
  if (!vc_.speakLimits().canSpeak()) {
    vc_.speakLimits().showlimitSpeakingToast();
    return;
  }
  QPointer<GroupIMViewController> weakView(&vc_);
  vc_.showContactChooseViewControllerAndCallback([weakView](const QList<std::shared_ptr<Contact>>& contacts) {
    if (!weakView) return;
    // Read when the choice arrives, not when the chooser opened: the cards go to the group the
    // view shows by then, and to none if it has no group.
    const GroupInfoPtr group = weakView->roomInfo_;
    if (group) {
      for (const std::shared_ptr<Contact>& contact : contacts) {
        if (contact)
          GroupIMManager::instance().sendContactInfoWithContactAccountName(contact->accountName, group->groupId);
      }
    }
    // The input finishes as sent even when nobody was chosen.
    weakView->finishSendMessage();
  });
}

// ---- Secondary windows ----

void GroupHeadMenu::closeAllSubWindow() {
  // The class name is required. The view's own closeAllSubWindow() forwards to this method, so a
  // plain virtual call would come straight back here and recurse without end.
  vc_.BaseMessageViewController::closeAllSubWindow();
  const GroupIMViewController::Later& later = GroupIMViewController::later();
  // Windows of features not built here have nothing to close.
  for (const grouplater::Step* close : {&later.closeScheduleListVC, &later.closeReminderVC, &later.closeDatePickVC}) {
    if (*close) (*close)(vc_);
  }
  vc_.composeBar()->closeStickerWindow();
}

// ---- Members' read record ----

void GroupHeadMenu::loadGroupRead() {
  const GroupInfoPtr group = vc_.roomInfo_;
  if (!group || !group->groupId) return;
  const qint64 groupId = *group->groupId;
  // Numbers each read so that a late answer can be recognised. If reads 1 and 2 are under way and
  // 2 finishes first, answer 1 finds the counter at 2 and is dropped. The counter is touched only
  // on the GUI thread, so it needs no lock.
  const quint64 generation = ++groupReadGeneration_;
  QPointer<GroupIMViewController> weakView(&vc_);
  // The worker gets the id by value and uses neither the view nor the group record; the weak
  // pointer is merely passed along and tested back on the GUI thread.
  platform::DispatchQueue::global()->async([weakView, groupId, generation] {
    GroupReadPtr read = GroupRead::readGroupID(groupId);
    platform::DispatchQueue::main()->async([weakView, read, generation] {
      // A null result is stored too, replacing an older record.
      if (weakView && weakView->headMenu().groupReadGeneration_ == generation) weakView->groupRead = read;
    });
  });
}

void GroupHeadMenu::handleGroupReadUpdate(const platform::Notification& notification) {
  const QVariant value = notification.userInfo.value(QStringLiteral("groupID"));
  const GroupInfoPtr group = vc_.roomInfo_;
  if (!value.isValid() || !group || !group->groupId) return;
  bool ok = false;
  const qint64 groupId = value.toLongLong(&ok);
  // The conversion flag matters: a value that is no number converts to 0, which must not be taken
  // for a group id.
  if (ok && groupId == *group->groupId) loadGroupRead();
}
