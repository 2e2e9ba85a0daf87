// The members page's operations on a secret chat's membership: roles of members and bots, speaking
// bans, removal, leaving, owner transfer, adding admins and inviting through the group's link. The
// local member list follows only what the service confirmed with status 1.
#include "core/anongroup/AnonymousGroupAddModel.h"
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
#include "ui/anongroup/members/AnonymousGroupMemberViewController.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/forward/OwnerChooserSetup.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/groupmanage/members/KickConfirm.h"
#include "ui/shell/CustomTittleWindowController.h"

using namespace anongroupmembers;

namespace {

using Page = QPointer<AnonymousGroupMemberViewController>;

QString L(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

// On the GUI thread while the page lives.
void onPage(const Page& page, std::function<void(AnonymousGroupMemberViewController&)> work) {
  platform::DispatchQueue::main()->async([page, work = std::move(work)] {
    if (page) work(*page);
  });
}

bool anonymous(const GroupInfoPtr& group) {
  return group && group->type.value_or(0) == 1;
}

// The choosers list member contacts, read off the GUI thread: true while they are on their way,
// with the page's mask up; `again` runs once they are in.
bool contactsPending(AnonymousGroupMemberViewController& page, void (AnonymousGroupMemberViewController::*again)()) {
  const GroupInfoPtr group = page.groupInfo();
  if (groupcontacts::inRecord(*group)) return false;
  Page weakPage(&page);
  groupcontacts::whenRead(
      group, weakPage,
      [weakPage, group, again] {
        if (weakPage->groupInfo() == group) (weakPage.data()->*again)();
      },
      [weakPage](bool loading) { weakPage->hudShow(loading); });
  return true;
}

}  // namespace

// ---- Roles ----

void AnonymousGroupMemberViewController::setPosition(int row, int position) {
  const ContactPtr contact = contactAt(row);
  if (!contact || !groupInfo_ || !groupInfo_->groupId) return;
  if (contact->isBotAccount()) return changeBotAccount(contact, position);
  LoginManager& login = LoginManager::instance();
  std::optional<qint64> userId = contact->userId;
  // The first row's entry may lack its id: it is the user's own.
  if (!userId && row == 0) userId = login.user_id();
  if (!userId) {
    DLogWarn("%s - userID:%@, position:%@", "setPosition", QString(), position);
    platform::NotificationCenter::defaultCenter().post(
        foundation::kPopupNormalAlertNotification, QVariant(),
        {{QStringLiteral("msg"), foundation::withBracketed(L("msg_timeout"), QString::number(-998))}});
    return;
  }
  const qint64 id = *userId;
  Page weakSelf(this);
  api::GroupCalls::instance().changeUser(
      QVariantList{id}, position, *groupInfo_->groupId, login.user_id(), login.token(), anonymous(groupInfo_),
      [weakSelf, id, position](const api::ReplyData& data, const api::HttpResponse&,
                               const std::optional<platform::Error>& error) {
        const qint64 status = error ? error->code : api::replyStatus(data.json);
        onPage(weakSelf, [id, position, error, status](AnonymousGroupMemberViewController& page) {
          const bool ok = !error && status == groupmembers::kStatusOK;
          if (ok) page.groupMemberInfoViewModel()->updateLocaGroupInfoWithlUser(id, position, page.groupInfo());
          page.afterPositionReply(ok, error ? 0 : status);
        });
      });
}

void AnonymousGroupMemberViewController::changeBotAccount(const ContactPtr& contact, int position) {
  if (!contact || !groupInfo_ || !groupInfo_->groupId) return;
  QString botName = contact->accountName;
  if (botName.startsWith(QLatin1Char('@'))) botName.remove(0, 1);
  LoginManager& login = LoginManager::instance();
  Page weakSelf(this);
  api::TagCalls::instance().changeBotPosition(
      QString::number(login.user_id()), login.token(), login.loginAccountName(), botName, *groupInfo_->groupId,
      position,
      [weakSelf, botName, position](const api::ReplyData& data, const api::HttpResponse&,
                                    const std::optional<platform::Error>& error) {
        const qint64 status = error ? error->code : api::replyStatus(data.json);
        onPage(weakSelf, [botName, position, error, status](AnonymousGroupMemberViewController& page) {
          const bool ok = !error && status == groupmembers::kStatusOK;
          if (ok) {
            const GroupInfoPtr& group = page.groupInfo();
            groupmembers::storeBotIds(group, groupmembers::withBotPosition(group->bot_ids, botName, position));
          }
          page.afterPositionReply(ok, error ? 0 : status);
        });
      });
}

void AnonymousGroupMemberViewController::afterPositionReply(bool ok, qint64 status) {
  if (ok) {
    // The own role may have changed with it: the menus and tabs follow.
    getImageAndInfo();
    reloadDataSource();
  } else if (status == groupmembers::kStatusNoPermission) {
    showAlert(L("Only group admin and creator have permissions"));
  } else {
    showAlert(platform::stringWithFormat("%@ (%d)", L("msg_timeout"), status));
  }
}

// ---- Speaking bans ----

void AnonymousGroupMemberViewController::doUpdateMember(const ContactPtr& contact, bool banned) {
  if (!contact || !groupInfo_ || !groupInfo_->groupId) return;
  Page weakSelf(this);
  // The table is not reloaded: the next menu reads the new state.
  groupmembers::setMemberSpeak(groupInfo_, contact->accountName, banned, [weakSelf](const QString& errorText, qint64) {
    if (weakSelf && !errorText.isNull()) weakSelf->showAlert(errorText);
  });
}

// ---- Removal ----

void AnonymousGroupMemberViewController::removeMember(int row) {
  if (contactKicking_) return;
  const ContactPtr contact = contactAt(row);
  if (!contact || !groupInfo_) return;
  groupmembers::confirmKick(*this, contact, &AnonymousGroupMemberViewController::contactKicking_,
                            &AnonymousGroupMemberViewController::removeFromBot_Kick,
                            &AnonymousGroupMemberViewController::removeFromGroup_Kick);
}

void AnonymousGroupMemberViewController::removeFromGroup_Kick(const ContactPtr& contact) {
  Page weakSelf(this);
  GroupIMManager::instance().kickUser({contact}, groupInfo_, [weakSelf](qint64 status, const QJsonValue&) {
    onPage(weakSelf, [status](AnonymousGroupMemberViewController& page) {
      page.contactKicking_ = false;
      if (status == groupmembers::kStatusNoPermission) {
        page.showAlert(
            QStringLiteral("%1\n%2").arg(L("No permission"), L("Only group admin and creator have permissions")));
      } else if (status == groupmembers::kStatusOK) {
        page.reloadDataSource();
      } else {
        page.showAlert(LoginManager::getErrorMsgFromState(status));
      }
    });
  });
}

void AnonymousGroupMemberViewController::removeFromBot_Kick(const ContactPtr& contact) {
  Page weakSelf(this);
  groupmembers::kickBot(groupInfo_, contact->accountName, [weakSelf](const QString& failure) {
    onPage(weakSelf, [failure](AnonymousGroupMemberViewController& page) {
      page.contactKicking_ = false;
      if (failure.isNull())
        page.reloadDataSource();
      else
        page.showAlert(failure);
    });
  });
}

// ---- Leaving and owner transfer ----

void AnonymousGroupMemberViewController::leaveGroup() {
  if (!groupInfo_) return;
  if (anongroupmembers::positionOf(*groupInfo_, ownIdentity()) == groupmembers::kPositionOwner &&
      groupInfo_->memberCount.value_or(0) > 1)
    return showRootLeaveAlert();
  Page weakSelf(this);
  showConfirm(L("confirm_leave_group"), false, [weakSelf](PopupAlertViewController*, qint32 index) {
    if (!weakSelf || index != 0) return;
    GroupIMManager::instance().selfLeaveGroup(weakSelf->groupInfo_, [weakSelf](qint64 status, const QJsonValue&) {
      onPage(weakSelf, [status](AnonymousGroupMemberViewController& page) {
        if (chatlist::ChatRoomActions::leaveStatusReloads(status))
          page.closeSelf();
        else
          page.showAlert(LoginManager::getErrorMsgFromState(status));
      });
    });
  });
}

void AnonymousGroupMemberViewController::transferRoot(int row) {
  const ContactPtr contact = contactAt(row);
  if (!contact || !groupInfo_) return;
  Page weakSelf(this);
  showConfirm(L("After transferring the rights of the owner, you will become a general member. Do you want to "
                "transfer the rights?"),
              false, [weakSelf, contact](PopupAlertViewController*, qint32 index) {
                if (!weakSelf || index != 0) return;
                weakSelf->groupMemberInfoViewModel()->doTranferRootTo(contact, weakSelf->groupInfo_, [weakSelf] {
                  if (!weakSelf) return;
                  weakSelf->getImageAndInfo();
                  weakSelf->reloadDataSource();
                });
              });
}

void AnonymousGroupMemberViewController::showRootLeaveAlert() {
  Page weakSelf(this);
  showConfirm(L("You must appoint a new owner before you can leave"), false,
              [weakSelf](PopupAlertViewController*, qint32 index) {
                if (weakSelf && index == 0) weakSelf->showTransferRoot();
              });
}

ChooseContactViewController* AnonymousGroupMemberViewController::chooser(const QString& title) {
  CustomTittleWindowController* window = chooseForwardWindowController();
  auto* content = window ? qobject_cast<ChooseContactViewController*>(window->contentViewController()) : nullptr;
  if (!window || !content) {
    window = new CustomTittleWindowController(L("forward_title"), this);
    window->setWindowFlag(Qt::Window);
    content = new ChooseContactViewController;
    window->setContentViewController(content);
    connect(window, &CustomTittleWindowController::didCloseWindow, this,
            [this](CustomTittleWindowController* closed) { didCloseWindow(closed); });
    Page weakSelf(this);
    QPointer<CustomTittleWindowController> weakWindow(window);
    content->closeWindowCompletion = [weakSelf, weakWindow] {
      if (weakSelf && weakWindow && weakSelf->chooseForwardWindowController() == weakWindow.data())
        weakSelf->setChooseForwardWindowController(nullptr);
      if (weakWindow) weakWindow->deleteLater();
    };
    setChooseForwardWindowController(window);
  }
  window->setTitleStr(title);
  return content;
}

void AnonymousGroupMemberViewController::showTransferRoot() {
  if (!groupInfo_ || contactsPending(*this, &AnonymousGroupMemberViewController::showTransferRoot)) return;
  ChooseContactViewController* content = chooser(L("Designate a owner"));
  choose::setupOwnerChooser(*content, ownerCandidates(*groupInfo_), L("btn_ok"));
  Page weakSelf(this);
  content->onSendButton = [weakSelf](const QList<choose::Entry>& selected) {
    if (!weakSelf || selected.isEmpty()) return;
    const ContactPtr owner = choose::contactOf(selected.first());
    if (!owner) return;
    weakSelf->groupMemberInfoViewModel()->doTranferRootAndLeaveTo(owner, weakSelf->groupInfo_, [weakSelf] {
      if (weakSelf) weakSelf->closeSelf();
    });
  };
  chooseForwardWindowController()->show();
  chooseForwardWindowController()->raise();
}

// ---- Bottom button ----

void AnonymousGroupMemberViewController::onBottomButton() {
  if (sourceType_ == kSourceAdmins) return showAddAdmin();
  if (sourceType_ == kSourceMembers) showForward();
}

void AnonymousGroupMemberViewController::showAddAdmin() {
  if (!groupInfo_ || contactsPending(*this, &AnonymousGroupMemberViewController::showAddAdmin)) return;
  ChooseContactViewController* content = chooser(L("Add Group Admins"));
  choose::setupOwnerChooser(*content, addAdminCandidates(*groupInfo_), L("btn_add"));
  Page weakSelf(this);
  content->onSendButton = [weakSelf](const QList<choose::Entry>& selected) {
    if (!weakSelf) return;
    QList<ContactPtr> admins;
    for (const choose::Entry& entry : selected)
      if (const ContactPtr contact = choose::contactOf(entry)) admins << contact;
    if (admins.isEmpty()) return;
    weakSelf->model_->setAdmins(admins, [weakSelf](bool) {
      onPage(weakSelf, [](AnonymousGroupMemberViewController& page) {
        page.getImageAndInfo();
        page.reloadDataSource();
      });
    });
  };
  chooseForwardWindowController()->show();
  chooseForwardWindowController()->raise();
}

void AnonymousGroupMemberViewController::showForward() {
  if (!groupInfo_) return;
  ChooseContactViewController* content = chooser(L("forward_title"));
  content->chooseType = choose::kChooseTypeAll;
  content->hideBot = false;
  content->hideGroup = false;
  content->hideRecent = false;
  content->hideFavorite = false;
  content->showSBcontact = false;
  content->contacts.reset();
  content->setConfirmButtonStr(L("btn_invite"));
  content->reloadDataSource();
  Page weakSelf(this);
  content->onSendButton = [weakSelf](const QList<choose::Entry>& selected) {
    if (!weakSelf) return;
    QList<ContactPtr> contacts;
    QList<GroupInfoPtr> groups;
    for (const choose::Entry& entry : selected) {
      if (const ContactPtr contact = choose::contactOf(entry)) contacts << contact;
      if (const GroupInfoPtr group = choose::groupOf(entry)) groups << group;
    }
    if (!contacts.isEmpty() || !groups.isEmpty()) weakSelf->model_->sendGroupLinkToSelectedContacts(contacts, groups);
  };
  chooseForwardWindowController()->show();
  chooseForwardWindowController()->raise();
}
