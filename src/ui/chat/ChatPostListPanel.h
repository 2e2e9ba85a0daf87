#pragma once
// Binds the room post list's panel class to a chat view's ChatPostList: the panel's delegate
// calls reach the list, and the list fills the panel. A template so that the chat views' shared
// part needs no link to the panel's library; the sources of the views that have one instantiate it.
#include <QObject>

#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "ui/chat/ChatPostList.h"

namespace chatposts {

template <class PanelView>
ChatPostList::Panel bindPanel(ChatPostList& list, PanelView* panel) {
  QObject::connect(panel, &PanelView::postListViewBackButtonDidClick, &list,
                   [&list](PanelView*) { list.postListViewBackButtonDidClick(); });
  QObject::connect(panel, &PanelView::postListViewAddButtonDidClick, &list,
                   [&list](PanelView*) { list.postListViewAddButtonDidClick(); });
  QObject::connect(panel, &PanelView::postListViewDidClickPostCell, &list, &ChatPostList::postListViewDidClickPostCell);
  QObject::connect(panel, &PanelView::postListViewDidClickEditPost, &list, &ChatPostList::postListViewDidClickEditPost);
  QObject::connect(panel, &PanelView::postListViewDidClickChooseAlbum, &list,
                   &ChatPostList::postListViewDidClickChooseAlbum);
  QObject::connect(panel, &PanelView::postListViewDidChangeType, &list, &ChatPostList::postListViewDidChangeType);
  QObject::connect(panel, &PanelView::postListViewDidClickCreatingNoteCell, &list,
                   &ChatPostList::postListViewDidClickCreatingNoteCell);
  ChatPostList::Panel bound;
  bound.widget = panel;
  QPointer<PanelView> weakPanel(panel);
  bound.setRoom = [weakPanel](const ChatPostList::Room& room, int usage) {
    if (!weakPanel) return;
    if (const auto chat = room.roomInfo.value<ChatRoomPtr>()) {
      weakPanel->roomInfo = chat;
    } else if (const auto group = room.roomInfo.value<GroupInfoPtr>()) {
      weakPanel->roomInfo = group;
    }
    weakPanel->usageType = usage;
    weakPanel->contact = room.contact;
  };
  bound.setPostList = [weakPanel](const Loaded& loaded) {
    if (weakPanel)
      weakPanel->setPostList(
          PanelView::rowsWith(loaded.notes.value_or(QList<filetransfer::CreatingNotePtr>()), loaded.posts));
  };
  bound.setDisableAddButton = [weakPanel](bool disabled) {
    if (weakPanel) weakPanel->setDisableAddButton(disabled);
  };
  return bound;
}

// The panel of `list`, made under `parent`, hidden until the list opens (Kind::makePanel).
template <class PanelView>
ChatPostList::Panel makePanel(ChatPostList& list, QWidget* parent) {
  auto* panel = new PanelView(parent);
  panel->hide();
  return bindPanel(list, panel);
}

}  // namespace chatposts
