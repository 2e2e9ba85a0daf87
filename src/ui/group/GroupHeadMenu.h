#pragma once
// The group chat view's settings menu and header actions: mute, invite, link, group settings,
// favourite, photos, delete all, leave, report, the kanban, the contact card, and closing the
// view's sub-windows. Owned by the view; GUI thread only.
class GroupIMViewController;

class GroupHeadMenu {
 public:
  explicit GroupHeadMenu(GroupIMViewController& view) : vc_(view) {}

  // The group's media gallery.
  void onGalleryButton();
  // The group's kanban.
  void openKanbn();
  void closeAllSubWindow();

 private:
  GroupIMViewController& vc_;
};
