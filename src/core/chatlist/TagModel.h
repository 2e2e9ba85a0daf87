#pragma once
// A filter entry of the chat list: all chats, friends, groups, secret chats, or the members of
// one contact tag.
#include <QList>
#include <memory>

#include "core/rooms/Tag.h"
#include "core/rooms/TagContact.h"

class TagModel;
using TagModelPtr = std::shared_ptr<TagModel>;

class TagModel {
 public:
  static constexpr int kTypeAll = 1;
  static constexpr int kTypeTag = 2;
  static constexpr int kTypeGroups = 3;
  static constexpr int kTypeSecretChats = 4;
  static constexpr int kTypeFriends = 5;

  TagPtr tag;                        // only for a custom-tag entry
  QList<TagContactPtr> tagContacts;  // the tag's members
  qint64 unreadCount = 0;            // unread messages under this filter
  bool isSelected = false;           // the entry is the current filter
  int type = kTypeAll;
};
