#pragma once
// Reactions in the group chat view: the picker, sending a reaction, and the album photos' own
// clicks. Owned by the view; GUI thread only.
class GroupIMViewController;

class GroupReactions {
 public:
  explicit GroupReactions(GroupIMViewController& view) : vc_(view) {}

 private:
  GroupIMViewController& vc_;
};
