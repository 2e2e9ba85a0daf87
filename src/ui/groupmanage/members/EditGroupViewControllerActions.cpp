// The members view's operations on the membership: roles of members and bots, removal, speaking
// bans, leaving and owner transfer. The local member list follows only what the service
// confirmed with status 1.
#include <QJsonObject>

#include "core/api/ApiTypes.h"
#include "core/api/calls/GroupCalls.h"
#include "core/api/calls/TagCalls.h"
#include "core/chatlist/ChatRoomActions.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/groupmanage/GroupBotKick.h"
#include "core/groupmanage/GroupMemberBan.h"
#include "core/groupmanage/GroupMemberInfoViewModel.h"
#include "core/groupmanage/GroupMemberList.h"
#include "core/groups/GroupContactsRead.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/forward/OwnerChooserSetup.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/groupmanage/members/EditGroupViewController.h"
#include "ui/groupmanage/members/GroupMemberTexts.h"
#include "ui/groupmanage/members/KickConfirm.h"
#include "ui/shell/CustomTittleWindowController.h"

using namespace groupmembertexts;

namespace {

using View = QPointer<EditGroupViewController>;

// On the GUI thread while the view lives.
void onView(const View& view, std::function<void(EditGroupViewController&)> work) {
  platform::DispatchQueue::main()->async([view, work = std::move(work)] {
    if (view) work(*view);
  });
}

void report(const MemberInfoGroupDelegate::Done& done, bool confirmed) {
  if (done) done(confirmed);
}

bool anonymousGroup(const GroupInfoPtr& group) {
  return group && group->type.value_or(0) == 1;
}

void alertNoPositionSent() {
  platform::NotificationCenter::defaultCenter().post(
      foundation::kPopupNormalAlertNotification, QVariant(),
      {{QStringLiteral("msg"), foundation::withBracketed(foundation::localized(kTimeoutKey), QString::number(-998))}});
}

// A role change's answer: the refusal or failure shown; true when it went through.
bool positionChangeAccepted(EditGroupViewController& view, const std::optional<platform::Error>& error, qint64 status) {
  if (!error && status == groupmembers::kStatusNoPermission) {
    view.showAlert(foundation::localized(kAdminOnlyKey));
  } else if (!error && status == groupmembers::kStatusTooManyAdmins) {
    view.showAlert(foundation::localized(kTooManyAdminsKey));
  } else if (error || status != groupmembers::kStatusOK) {
    view.showAlert(
        platform::stringWithFormat("%@ (%d)", foundation::localized(kTimeoutKey), error ? error->code : status));
  } else {
    return true;
  }
  return false;
}

}  // namespace

// ---- Roles ----

void EditGroupViewController::setPosition(const ContactPtr& contact, int position, int row) {
  if (!selectGroup_ || !selectGroup_->groupId) return;
  if (contact && contact->isBotAccount()) return changeBotAccount(contact, position);
  LoginManager& login = LoginManager::instance();
  std::optional<qint64> userId = contact ? contact->userId : std::nullopt;
  bool ownRow = false;
  if (!userId && row == 0) {
    userId = login.user_id();
    ownRow = true;
  }
  if (!contact || !userId) {
    DLogWarn("%s - userID:%@, position:%@", "setPosition", userId.value_or(-1), position);
    alertNoPositionSent();
    return;
  }
  const qint64 id = *userId;
  View weakSelf(this);
  api::GroupCalls::instance().changeUser(
      QVariantList{id}, position, *selectGroup_->groupId, login.user_id(), login.token(), anonymousGroup(selectGroup_),
      [weakSelf, id, position, ownRow](const api::ReplyData& data, const api::HttpResponse&,
                                       const std::optional<platform::Error>& error) {
        const qint64 status = api::replyStatus(data.json);
        onView(weakSelf, [id, position, ownRow, error, status](EditGroupViewController& view) {
          if (!positionChangeAccepted(view, error, status)) return;
          view.viewModel()->updateLocaGroupInfoWithlUser(id, position, view.selectGroup());
          if (ownRow) view.reloadUI();
          view.tableView()->reloadData();
        });
      });
}

void EditGroupViewController::changeBotAccount(const ContactPtr& contact, int position) {
  if (!contact || !selectGroup_ || !selectGroup_->groupId) {
    DLogWarn("%s - contact:%@, position:%@", "changeBotAccount", contact ? contact->accountName : QString(), position);
    alertNoPositionSent();
    return;
  }
  QString botName = contact->accountName;
  if (botName.startsWith(QLatin1Char('@'))) botName.remove(0, 1);
  LoginManager& login = LoginManager::instance();
  View weakSelf(this);
  api::TagCalls::instance().changeBotPosition(
      QString::number(login.user_id()), login.token(), login.loginAccountName(), botName, *selectGroup_->groupId,
      position,
      [weakSelf, botName, position](const api::ReplyData& data, const api::HttpResponse&,
                                    const std::optional<platform::Error>& error) {
        const qint64 status = api::replyStatus(data.json);
        onView(weakSelf, [botName, position, error, status](EditGroupViewController& view) {
          if (!positionChangeAccepted(view, error, status)) return;
          const GroupInfoPtr& group = view.selectGroup();
          groupmembers::storeBotIds(group, groupmembers::withBotPosition(group->bot_ids, botName, position));
          view.tableView()->reloadData();
        });
      });
}

void EditGroupViewController::memberInfoSetAdminStateForContact(const ContactPtr& contact, bool setAdmin, Done done) {
  setMemberPosition(contact, setAdmin ? groupmembers::kPositionAdmin : groupmembers::kPositionMember, std::move(done));
}

void EditGroupViewController::setMemberPosition(const ContactPtr& contact, int position, Done done) {
  if (!contact || !contact->userId || !selectGroup_ || !selectGroup_->groupId) return report(done, false);
  hudShow(true);
  LoginManager& login = LoginManager::instance();
  const qint64 id = *contact->userId;
  View weakSelf(this);
  api::GroupCalls::instance().changeUser(
      QVariantList{id}, position, *selectGroup_->groupId, login.user_id(), login.token(), anonymousGroup(selectGroup_),
      [weakSelf, id, position, done = std::move(done)](const api::ReplyData& data, const api::HttpResponse&,
                                                       const std::optional<platform::Error>& error) {
        const qint64 status = error ? error->code : api::replyStatus(data.json);
        onView(weakSelf, [id, position, error, status, done](EditGroupViewController& view) {
          view.hudShow(false);
          const bool ok = !error && status == groupmembers::kStatusOK;
          if (!error && status == groupmembers::kStatusTooManyAdmins) {
            view.showAlert(foundation::localized(kTooManyAdminsKey));
          } else if (!error && status == groupmembers::kStatusNoPermission) {
            view.showAlert(foundation::localized(kAdminOnlyKey), foundation::localized(kNoPermissionKey));
          } else if (!ok) {
            view.showAlert(LoginManager::getErrorMsgFromState(status));
          } else {
            view.viewModel()->updateLocaGroupInfoWithlUser(id, position, view.selectGroup());
            view.reloadUI();
            view.tableView()->reloadData();
          }
          report(done, ok);
        });
      });
}

// ---- Removal ----

void EditGroupViewController::removeMember(int row) {
  if (contactKicking_) return;
  const ContactPtr contact = contactAt(row);
  if (!contact || !selectGroup_) return;
  groupmembers::confirmKick(*this, contact, &EditGroupViewController::contactKicking_,
                            &EditGroupViewController::removeFromBot_Kick,
                            &EditGroupViewController::removeFromGroup_Kick);
}

void EditGroupViewController::removeFromGroup_Kick(const ContactPtr& contact) {
  View weakSelf(this);
  const QString removed = contact->accountName;
  GroupIMManager::instance().kickUser({contact}, selectGroup_, [weakSelf, removed](qint64 status, const QJsonValue&) {
    onView(weakSelf, [removed, status](EditGroupViewController& view) {
      view.contactKicking_ = false;
      if (status == groupmembers::kStatusNoPermission) {
        view.showAlert(QStringLiteral("%1\n%2").arg(foundation::localized(kNoPermissionKey),
                                                    foundation::localized(kAdminOnlyKey)));
      } else if (status == groupmembers::kStatusOK) {
        if (removed == view.ownIdentity())
          view.closeSelf();
        else
          view.reloadUI();
      } else {
        view.showAlert(LoginManager::getErrorMsgFromState(status));
      }
    });
  });
}

void EditGroupViewController::removeFromBot_Kick(const ContactPtr& contact) {
  View weakSelf(this);
  groupmembers::kickBot(selectGroup_, contact->accountName, [weakSelf](const QString& failure) {
    onView(weakSelf, [failure](EditGroupViewController& view) {
      view.contactKicking_ = false;
      if (!failure.isNull()) view.showAlert(failure);
    });
  });
}

void EditGroupViewController::memberInfoKickMemberForContact(const ContactPtr& contact, Done done) {
  if (!contact || !selectGroup_) return report(done, false);
  hudShow(true);
  View weakSelf(this);
  GroupIMManager::instance().kickUser({contact}, selectGroup_,
                                      [weakSelf, done = std::move(done)](qint64 status, const QJsonValue&) {
                                        onView(weakSelf, [status, done](EditGroupViewController& view) {
                                          view.hudShow(false);
                                          if (status == groupmembers::kStatusOK) {
                                            if (view.editContactWindowController_)
                                              view.editContactWindowController_->closeWindow();
                                          } else {
                                            view.showAlert(LoginManager::getErrorMsgFromState(status));
                                          }
                                          report(done, status == groupmembers::kStatusOK);
                                        });
                                      });
}

// ---- Speaking bans ----

void EditGroupViewController::memberInfoSetBannedStateForContact(const ContactPtr& contact, bool setBanned, Done done) {
  if (!contact) return report(done, false);
  doUpdateMember(contact->accountName, setBanned, anonymousGroup(selectGroup_), std::move(done));
}

void EditGroupViewController::doUpdateMember(const QString& accountName, bool banned, bool /*isAnonymous*/, Done done) {
  if (accountName.isEmpty() || !selectGroup_ || !selectGroup_->groupId) return report(done, false);
  View weakSelf(this);
  // The table is not reloaded: the next menu and card read the new state.
  groupmembers::setMemberSpeak(selectGroup_, accountName, banned,
                               [weakSelf, done = std::move(done)](const QString& errorText, qint64 status) {
                                 if (weakSelf && !errorText.isNull()) weakSelf->showAlert(errorText);
                                 report(done, errorText.isNull() && status == groupmembers::kStatusOK);
                               });
}

// ---- Leaving and owner transfer ----

void EditGroupViewController::leaveGroup() {
  if (!selectGroup_) return;
  const int position = selectGroup_->memberPositionWithUserName(ownIdentity()).toInt();
  if (position == groupmembers::kPositionOwner && selectGroup_->memberCount.value_or(0) > 1)
    return showRootLeaveAlert();
  View weakSelf(this);
  showConfirm(foundation::localized(kConfirmLeaveKey), false, [weakSelf](PopupAlertViewController*, qint32 index) {
    if (!weakSelf || index != 0) return;
    const GroupInfoPtr group = weakSelf->selectGroup_;
    GroupIMManager::instance().selfLeaveGroup(group, [weakSelf](qint64 status, const QJsonValue&) {
      onView(weakSelf, [status](EditGroupViewController& view) { view.afterLeave(status); });
    });
  });
}

void EditGroupViewController::afterLeave(qint64 status) {
  if (!chatlist::ChatRoomActions::leaveStatusReloads(status)) {
    showAlert(LoginManager::getErrorMsgFromState(status));
    return;
  }
  const GroupInfoPtr group = selectGroup_;
  closeSelf();
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  center.post(foundation::kGroupKickNotification, QVariant(), {{QStringLiteral("group"), QVariant::fromValue(group)}});
  center.post(foundation::kChatlistDataUpdateNotification);
}

void EditGroupViewController::showRootLeaveAlert() {
  View weakSelf(this);
  showConfirm(foundation::localized(kAppointOwnerKey), false, [weakSelf](PopupAlertViewController*, qint32 index) {
    if (weakSelf && index == 0) weakSelf->showTransferRoot();
  });
}

void EditGroupViewController::showTransferRoot() {
  if (!selectGroup_) return;
  if (!groupcontacts::inRecord(*selectGroup_)) {
    // The candidates are the member contacts, read off the GUI thread: the chooser opens once they are in.
    View weakSelf(this);
    const GroupInfoPtr group = selectGroup_;
    groupcontacts::whenRead(
        group, weakSelf,
        [weakSelf, group] {
          if (weakSelf->selectGroup_ == group) weakSelf->showTransferRoot();
        },
        [weakSelf](bool loading) { weakSelf->hudShow(loading); });
    return;
  }
  const QString title = foundation::localized(kDesignateOwnerKey);
  CustomTittleWindowController* window = chooseForwardWindowController();
  auto* chooser = window ? qobject_cast<ChooseContactViewController*>(window->contentViewController()) : nullptr;
  if (!window || !chooser) {
    window = new CustomTittleWindowController(title, this);
    chooser = new ChooseContactViewController;
    window->setContentViewController(chooser);
    connect(window, &CustomTittleWindowController::didCloseWindow, window, &QObject::deleteLater);
    View weakSelf(this);
    QPointer<CustomTittleWindowController> weakWindow(window);
    chooser->closeWindowCompletion = [weakSelf, weakWindow] {
      if (weakSelf && weakWindow && weakSelf->chooseForwardWindowController() == weakWindow.data())
        weakSelf->setChooseForwardWindowController(nullptr);
    };
    setChooseForwardWindowController(window);
  }
  window->setTitleStr(title);
  QList<ContactPtr> candidates;
  for (const ContactPtr& member : selectGroup_->getMemberUsers()) {
    if (member && positionOf(member) != groupmembers::kPositionOwner) candidates << member;
  }
  choose::setupOwnerChooser(*chooser, candidates, foundation::localized(kOkKey));
  View weakSelf(this);
  chooser->onSendButton = [weakSelf](const QList<choose::Entry>& selected) {
    if (!weakSelf || selected.isEmpty()) return;
    const ContactPtr owner = choose::contactOf(selected.first());
    if (!owner) return;
    weakSelf->viewModel()->doTranferRootAndLeaveTo(owner, weakSelf->selectGroup_, [weakSelf] {
      if (weakSelf) weakSelf->closeSelf();
    });
  };
  window->show();
  window->raise();
}

void EditGroupViewController::transferRoot(int row) {
  const ContactPtr contact = contactAt(row);
  if (!contact || !selectGroup_) return;
  View weakSelf(this);
  showConfirm(foundation::localized(kTransferConfirmKey), false,
              [weakSelf, contact](PopupAlertViewController*, qint32 index) {
                if (!weakSelf || index != 0) return;
                weakSelf->viewModel()->doTranferRootTo(contact, weakSelf->selectGroup_, [weakSelf] {
                  if (!weakSelf) return;
                  weakSelf->reloadUI();
                  weakSelf->tableView()->reloadData();
                });
              });
}
