/*
 * Opens the windows a message view needs for contact cards, contact choice and forwarding, and
 * hands the user's choice on. The view keeps the window pointers while this helper fills them, so
 * a second call reuses an open window and only replaces its content or callbacks. The card itself
 * and the sending of messages come from the registered forwarding::Services; without them a call
 * logs a warning and does nothing. At the end are the controller methods that pass calls to its
 * own helper, and the text keys.
 */
#include "ui/chat/BaseMessageForward.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/shell/FeatureControl.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

using choose::Entry;

namespace {

// One set for the whole process, shared by all message views. As a function-local static it is
// built on first use, so it can be registered during static initialisation too.
forwarding::Services& registeredServices() {
  static forwarding::Services services;
  return services;
}

}  // namespace

namespace forwarding {

// Decides what a contact card may show, from its arguments alone. There is no card for a null
// contact or for the user's own account. A plain card results without a group, for a bot, for a
// viewer who is not admin, creator or owner, and for a contact who is the group's owner. Only past
// all these checks are the member controls filled in.
std::optional<ContactCardRequest> contactCardRequest(const std::shared_ptr<Contact>& contact, qint64 reason,
                                                     const std::shared_ptr<GroupInfo>& group,
                                                     const QString& loginAccountName, bool showRemoveMemberInCard) {
  if (!contact || contact->accountName == loginAccountName) return std::nullopt;
  ContactCardRequest request;
  request.contact = contact;
  request.reason = reason;
  request.group = group;
  if (!group || contact->isBotAccount()) return request;
  // In a group of type 1 the viewer is looked up under anonymous_name; looking up the account name
  // there would miss the viewer's position. A group without a type counts as type 0.
  const QString viewerName = group->type.value_or(0) == 1 ? group->anonymous_name : loginAccountName;
  // A position that is not a whole number reads as -1.
  const int viewerPosition = group->memberPositionWithUserName(viewerName).toInt(-1);
  if (viewerPosition != kPositionAdmin && viewerPosition != kPositionCreator && viewerPosition != kPositionOwner) {
    return request;
  }
  if (group->memberPositionWithUserName(contact->accountName).toInt(-1) == kPositionOwner) return request;
  // A member list that is not a JSON array gives an empty one. The loop then finds nobody and the
  // two select flags keep their defaults, but the card is still marked as seen by a group admin.
  const QJsonArray members = QJsonDocument::fromJson(group->memberList.toUtf8()).array();
  for (const QJsonValue& value : members) {
    const QJsonObject member = value.toObject();
    if (member.value(QStringLiteral("userName")).toString() != contact->accountName) continue;
    // Any positive banExpiredTime counts as banned; a missing or non-numeric one reads as 0, not
    // banned. It is read as a double because a time value may not fit an int.
    request.selectContactIsBanned = member.value(QStringLiteral("banExpiredTime")).toDouble() > 0;
    const int position = member.value(QStringLiteral("position")).toInt(-1);
    request.selectContactIsAdmin = position == kPositionCreator || position == kPositionAdmin;
    break;
  }
  request.viewShowRemoveUser = showRemoveMemberInCard;
  request.viewAsGroupAdmin = true;
  return request;
}

}  // namespace forwarding

// Keeps a reference to the view, which must therefore outlive this object; baseForward() ensures
// this by making the controller the owner.
BaseMessageForward::BaseMessageForward(BaseMessageViewController& view) : view_(view) {}

BaseMessageForward::~BaseMessageForward() = default;

// Replaces the whole set, so a service left empty in the new one is no longer available.
// References returned earlier by services() see the new values.
void BaseMessageForward::setServices(forwarding::Services services) {
  registeredServices() = std::move(services);
}

const forwarding::Services& BaseMessageForward::services() {
  return registeredServices();
}

// ---- Contact card ----

void BaseMessageForward::showContactInfo(const std::shared_ptr<Contact>& contact, qint64 reason) {
  showContactInfo(contact, reason, nullptr);
}

void BaseMessageForward::showContactInfo(const std::shared_ptr<Contact>& contact, qint64 reason,
                                         const std::shared_ptr<GroupInfo>& group) {
  // The account name and the feature switch are read on each call, so a change of either takes
  // effect with the next card.
  const std::optional<forwarding::ContactCardRequest> request =
      forwarding::contactCardRequest(contact, reason, group, LoginManager::instance().loginAccountName(),
                                     FeatureControl::instance().showRmoveMemberInCard());
  if (!request) return;
  forwarding::ContactCardRequest card = *request;
  // contactCardRequest knows no view, so the delegate is added here, and only for a card with
  // member controls.
  if (card.viewAsGroupAdmin) card.groupDelegate = &view_;
  const auto& make = services().editContactViewController;
  // Checked before the window is made, so a missing service never leaves an empty window behind.
  if (!make) {
    DLogWarn("contact card: no card is registered");
    return;
  }
  auto* window = qobject_cast<CustomTittleWindowController*>(view_.editContactWindowController.data());
  if (!window) {
    window = new CustomTittleWindowController(foundation::localized(forwarding::kContactCardTitleKey), &view_);
    // The view is the connection's context object, so Qt drops the connection if the view is
    // destroyed first.
    QObject::connect(window, &CustomTittleWindowController::didCloseWindow, &view_,
                     &BaseMessageViewController::didCloseWindow);
    // deleteLater waits for the event loop, so the window still exists while the other slots of
    // the same signal run.
    QObject::connect(window, &CustomTittleWindowController::didCloseWindow, window, &QObject::deleteLater);
    view_.editContactWindowController = window;
  }
  // Runs for a reused window too: asking for another contact while the card is open swaps the
  // content in place.
  window->setContentViewController(make(card));
  window->show();
  window->raise();
}

void BaseMessageForward::closeContactInfoCard() {
  // A window of our own class closes through closeWindow(); any other widget stored in the pointer
  // gets the plain close(). With no window open, nothing happens.
  if (auto* window = qobject_cast<CustomTittleWindowController*>(view_.editContactWindowController.data())) {
    window->closeWindow();
  } else if (view_.editContactWindowController) {
    view_.editContactWindowController->close();
  }
}

// ---- Choosers ----

CustomTittleWindowController* BaseMessageForward::makeChooserWindow(const QString& titleKey,
                                                                    ChooseContactViewController*& chooser) {
  auto* window = new CustomTittleWindowController(foundation::localized(titleKey), &view_);
  chooser = new ChooseContactViewController;
  window->setContentViewController(chooser);
  QObject::connect(window, &CustomTittleWindowController::didCloseWindow, &view_,
                   &BaseMessageViewController::didCloseWindow);
  QObject::connect(window, &CustomTittleWindowController::didCloseWindow, window, &QObject::deleteLater);
  return window;
}

void BaseMessageForward::showContactChooseViewControllerAndCallback(ChosenContacts callback) {
  if (!view_.chooseContactWindowController) {
    ChooseContactViewController* chooser = nullptr;
    CustomTittleWindowController* window = makeChooserWindow(forwarding::kChooseContactsTitleKey, chooser);
    // The chooser's handler may run after the view is gone, so it holds a guarded pointer.
    // Clearing the window pointer on close makes the next call build a new window instead of
    // showing the closed one.
    QPointer<BaseMessageViewController> weakView(&view_);
    chooser->closeWindowCompletion = [weakView] {
      if (weakView) weakView->chooseContactWindowController = nullptr;
    };
    chooser->chooseType = choose::kChooseTypeContactsOnly;
    view_.chooseContactWindowController = window;
    view_.chooseContactViewController = chooser;
  }
  if (ChooseContactViewController* chooser = view_.chooseContactViewController) {
    // Set on every call, also for a window already open, so the selection goes to the latest
    // caller.
    chooser->onSendButton = [callback = std::move(callback)](const QList<Entry>& selected) {
      QList<std::shared_ptr<Contact>> contacts;
      // Entries that are not contacts are skipped, so the callback can receive fewer items than
      // were selected, or an empty list.
      for (const Entry& entry : selected) {
        if (const auto contact = choose::contactOf(entry)) contacts.append(contact);
      }
      if (callback) callback(contacts);
    };
  }
  view_.chooseContactWindowController->show();
  view_.chooseContactWindowController->raise();
}

void BaseMessageForward::showForwardChooseViewControllerWithSBContact(bool showSBContact, ChosenTargets callback) {
  showForwardChooseViewControllerWithSBContact(showSBContact, false, std::move(callback));
}

void BaseMessageForward::showForwardChooseViewControllerWithSBContact(bool showSBContact, bool showForwardFromOption,
                                                                      ChosenTargets callback) {
  CustomTittleWindowController* window = view_.chooseForwardWindowController();
  // Both the window and its chooser are needed below, so if either is missing a new pair is made.
  if (!window || !chooseForwardViewController_) {
    ChooseContactViewController* chooser = nullptr;
    window = makeChooserWindow(forwarding::kForwardTitleKey, chooser);
    chooser->chooseType = choose::kChooseTypeAll;
    QPointer<BaseMessageViewController> weakView(&view_);
    chooser->closeWindowCompletion = [weakView] {
      if (weakView) weakView->setChooseForwardWindowController(nullptr);
    };
    view_.setChooseForwardWindowController(window);
    chooseForwardViewController_ = chooser;
  }
  ChooseContactViewController* chooser = chooseForwardViewController_;
  // The window is reused between calls with different options, so all of them are set again, and
  // before reloadDataSource, so that the list is rebuilt with this call's settings.
  chooser->showOptionView = showForwardFromOption;
  chooser->customOptionViewTitle = foundation::localized(forwarding::kShowMessageSourceKey);
  chooser->showSBcontact = showSBContact;
  chooser->reloadDataSource();
  // The two modes answer through different buttons. Only the one with the option view has a check
  // mark to report; the other passes false, so the callback has one form for both.
  if (showForwardFromOption) {
    chooser->onShareKanbanButton = [callback](const QList<Entry>& selected, bool checked) {
      if (callback) callback(selected, checked);
    };
  } else {
    chooser->onSendButton = [callback](const QList<Entry>& selected) {
      if (callback) callback(selected, false);
    };
  }
  window->show();
  window->raise();
}

ChooseContactViewController* BaseMessageForward::chooseForwardViewController() const {
  return chooseForwardViewController_;
}

// ---- Forwarding ----

void BaseMessageForward::onForwardButton(const QList<Entry>& targets, bool showMessageSource,
                                         const QList<forwarding::Message>& messages) {
  const auto& forward = services().forwardMessages;
  if (!forward) {
    DLogWarn("forward: no forwarding model is registered");
    return;
  }
  forward(view_, targets, showMessageSource, messages);
}

// Forwards a single message through the general overload, without showing its source.
void BaseMessageForward::onForwardButton(const QList<Entry>& targets, const std::shared_ptr<MessageProtocol>& chat) {
  onForwardButton(targets, false, {forwarding::Message(chat)});
}

bool BaseMessageForward::isMessageTypeWithFile(int messageType) {
  return messageType == foundation::kTypeImage || messageType == foundation::kTypeVoice ||
         messageType == foundation::kTypeVideo || messageType == foundation::kTypeFile;
}

// Made on first use and then kept, so the forward chooser it remembers is found again by later
// calls. Since it is created here on demand, the methods below need no null check.
BaseMessageForward& BaseMessageViewController::baseForward() {
  if (!baseForward_) baseForward_ = std::make_unique<BaseMessageForward>(*this);
  return *baseForward_;
}

void BaseMessageViewController::showContactInfo(const std::shared_ptr<Contact>& contact, qint64 reason,
                                                const std::shared_ptr<GroupInfo>& group) {
  baseForward().showContactInfo(contact, reason, group);
}

void BaseMessageViewController::showContactChooseViewControllerAndCallback(
    BaseMessageForward::ChosenContacts callback) {
  baseForward().showContactChooseViewControllerAndCallback(std::move(callback));
}

void BaseMessageViewController::showForwardChooseViewControllerWithSBContact(
    bool sb, bool option, BaseMessageForward::ChosenTargets callback) {
  baseForward().showForwardChooseViewControllerWithSBContact(sb, option, std::move(callback));
}

void BaseMessageViewController::onForwardButton(const QList<choose::Entry>& targets, bool source,
                                                const QList<forwarding::Message>& messages) {
  baseForward().onForwardButton(targets, source, messages);
}

namespace forwarding {

// The priority makes these strings ready before static objects of ordinary priority in the same
// binary, whose constructors may already read them. 101 is the earliest value open to programs, as
// those up to 100 are reserved for the implementation.
[[gnu::init_priority(101)]] const QString kContactCardTitleKey = QStringLiteral("item_contact_edit");
[[gnu::init_priority(101)]] const QString kChooseContactsTitleKey = QStringLiteral("choose_contacts");
[[gnu::init_priority(101)]] const QString kForwardTitleKey = QStringLiteral("forward_title");
[[gnu::init_priority(101)]] const QString kShowMessageSourceKey = QStringLiteral("show_message_source");
[[gnu::init_priority(101)]] const QString kHiddenSource = QStringLiteral("*");

}  // namespace forwarding
