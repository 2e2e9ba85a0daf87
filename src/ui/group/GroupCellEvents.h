#pragma once
// What a click on a part of a message cell of the group chat view does, and the answers cells
// get when drawing. Owned by the view; GUI thread only.
class GroupIMViewController;

class GroupCellEvents {
 public:
  explicit GroupCellEvents(GroupIMViewController& view) : vc_(view) {}

 private:
  GroupIMViewController& vc_;
};
