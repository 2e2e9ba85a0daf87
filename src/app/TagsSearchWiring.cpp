/*
 * Fills factory slots that other windows call when they need a tag page, and relays the tag list's
 * signals to the main window. installTagsAndSearch stores the factories and ends with the two
 * search installs, while tagWindows edits the feature window callbacks its caller passes in. Both
 * tag windows are process-wide objects made on first use, so opening and closing reach the same
 * ones from any main window.
 */
#include "app/TagsSearchWiring.h"

#include <QPointer>

#include "core/foundation/Log.h"
#include "core/tags/DNMRTagServicer.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/contacts/profile/EditContactLater.h"
#include "ui/foundation/HookSlot.h"
#include "ui/groupsettings/window/GroupSettingsLater.h"
#include "ui/search/ChatSearchPanelHost.h"
#include "ui/search/GlobalSearchHost.h"
#include "ui/tags/ContactTagSelectViewController.h"
#include "ui/tags/CreateTagViewController.h"
#include "ui/tags/CreateTagWindow.h"
#include "ui/tags/EditTagViewController.h"
#include "ui/tags/EditTagWindow.h"
#include "ui/tags/TagListViewController.h"
#include "ui/tags/conversation/AnonymousGroupTagsViewController.h"

namespace app {

namespace {

CreateTagWindow& createTagWindow() {
  // Allocated once and never deleted, so no destructor of this object runs during static teardown
  // at program end. The first call can also come from closeFeatureWindows, before anything was
  // opened.
  static auto* window = new CreateTagWindow;
  return *window;
}

EditTagWindow& editTagWindow() {
  static auto* window = new EditTagWindow;
  return *window;
}

// The tag list's rows and buttons reach the main window's delegate slots.
QWidget* makeTagList(MainViewController* host) {
  // The host is the context object of each connection below, so the relays end when the list or
  // the host is destroyed.
  auto* list = new TagListViewController(host);
  QPointer<MainViewController> weakHost(host);
  QObject::connect(list, &TagListViewController::objectDidSelect, host, [weakHost](const QVariant& object) {
    if (!weakHost) return;
    // value<T>() gives a null pointer when the variant holds another type, so the types are tried
    // in turn: a group fails the TagPtr test, then matches GroupInfoPtr. Contacts take their own
    // slot; an object of no listed type is ignored.
    if (const auto tag = object.value<TagPtr>())
      weakHost->objectDidSelect(chatlist::ChatListRow(tag));
    else if (const auto group = object.value<GroupInfoPtr>())
      weakHost->objectDidSelect(chatlist::ChatListRow(group));
    else if (const auto contact = object.value<ContactPtr>())
      weakHost->objectDidSelectContact(contact);
  });
  QObject::connect(list, &TagListViewController::openInNewWindow, host,
                   [weakHost](const QVariant& object, bool checkOpenNew) {
                     if (!weakHost) return;
                     // Same order of tests, but with chat rooms as the third kind instead of
                     // contacts.
                     if (const auto tag = object.value<TagPtr>())
                       weakHost->openInNewWindow(chatlist::ChatListRow(tag), checkOpenNew);
                     else if (const auto group = object.value<GroupInfoPtr>())
                       weakHost->openInNewWindow(chatlist::ChatListRow(group), checkOpenNew);
                     else if (const auto room = object.value<ChatRoomPtr>())
                       weakHost->openInNewWindow(chatlist::ChatListRow(room), checkOpenNew);
                   });
  QObject::connect(list, &TagListViewController::onContactListSearchTextChange, host, [weakHost](const QString& text) {
    if (weakHost) weakHost->onContactListSearchTextChange(text);
  });
  QObject::connect(list, &TagListViewController::onContactListSearchCancelButton, host, [weakHost] {
    if (weakHost) weakHost->onContactListSearchCancelButton();
  });
  QObject::connect(list, &TagListViewController::onContactButton, host, [weakHost] {
    if (weakHost) weakHost->contactListViewControllerOnContactButton();
  });
  QObject::connect(list, &TagListViewController::onTagButton, host, [weakHost] {
    if (weakHost) weakHost->contactListViewControllerOnTagButton();
  });
  return list;
}

}  // namespace

void installTagsAndSearch() {
  DNMRTagServicer::install();
  MainViewController::setTagListFactory([](MainViewController* host) -> QWidget* { return makeTagList(host); });

  uihooks::hook(&editcontactlater::Later::contactTagSelectViewController) = [](const ContactPtr& contact) -> QWidget* {
    auto* page = new ContactTagSelectViewController;
    page->setupContact(contact);
    return page;
  };

  BroadcastIMViewController::hook(&broadcastlater::Later::makeEditTagPage) =
      [](BroadcastIMViewController&, const TagPtr& tag, std::function<void()> closed) -> QWidget* {
    auto* page = new EditTagViewController;
    page->setSelectTag(tag);
    page->closeWindowCompletion = std::move(closed);
    return page;
  };
  BroadcastIMViewController::hook(&broadcastlater::Later::reloadEditTagPage) = [](BroadcastIMViewController&,
                                                                                  QWidget* page) {
    // The page comes back as a plain QWidget, so one that is no edit page is left alone.
    if (auto* edit = qobject_cast<EditTagViewController*>(page)) edit->reloadUI();
  };

  uihooks::hook(&groupsettingslater::Later::tagsPage) = [](const ChatroomSettingRoom& room) -> QWidget* {
    auto* page = new AnonymousGroupTagsViewController;
    // A group wins over a contact; with neither, the page is returned with no room set.
    if (room.group())
      page->setRoom(tags::Member(room.group()));
    else if (room.contact())
      page->setRoom(tags::Member(room.contact()));
    return page;
  };

  // Last: both change only their own members of the chat views' registrations.
  chatsearchpanel::install();
  globalsearchhost::install();
}

void tagWindows(MainViewController::FeatureWindows& features) {
  features.showCreateTag = [](MainViewController* main, const QVariantMap& userInfo) {
    // With no main window, open gets a null window instead of failing here.
    createTagWindow().open(userInfo, main ? main->window() : nullptr);
  };
  features.showEditTag = [](MainViewController* main, const QVariantMap& userInfo) {
    editTagWindow().open(userInfo, main ? main->window() : nullptr);
  };
  // The capture takes the old callback before the assignment replaces it, so the new one runs the
  // old one first instead of calling itself. Each call of tagWindows adds one more layer; an empty
  // old callback is skipped.
  features.closeFeatureWindows = [before = features.closeFeatureWindows](MainViewController* main) {
    if (before) before(main);
    createTagWindow().closeAll();
    editTagWindow().closeAll();
  };
}

}  // namespace app
