#pragma once
// The model of a conversation's tags page: every tag of the account, the tags the conversation (a
// contact or a group) belongs to, and a click that puts it into a tag or takes it out. The tick
// changes at once; a change the service refuses is undone by reading the tables again.
#include <QList>
#include <functional>

#include "core/foundation/DNMRBaseModel.h"
#include "core/rooms/Tag.h"
#include "core/tags/TagMembers.h"

class AnonymousGroupTagsModel : public DNMRBaseModel {
  Q_OBJECT

 public:
  explicit AnonymousGroupTagsModel(QObject* parent = nullptr);

  void setRoom(const tags::Member& room) { room_ = room; }
  const tags::Member& room() const { return room_; }
  const QList<TagPtr>& tags() const { return tags_; }
  bool isSelected(const TagPtr& tag) const;
  // The page's table reload (AnonymousGroupTagsModelDelegate), on the main queue.
  std::function<void()> reloadTable;

  // Reads off the GUI thread; applies on the main queue.
  void loadTags();
  // Flips the tick of the tag at once and sends the add or the removal.
  void toggle(const TagPtr& tag);
  void addTargets(const TagPtr& tag, const QList<tags::Member>& rooms);
  void removeTargets(const TagPtr& tag, const QList<tags::Member>& rooms);
  // {"userId", "type", "userName"} per conversation that has its id and name.
  static QVariantList makeTargets(const QList<tags::Member>& rooms);

 private:
  void send(const TagPtr& tag, const QList<tags::Member>& rooms, bool adding);

  tags::Member room_ = tags::ContactRef();
  QList<TagPtr> tags_;
  QList<TagPtr> selectedTags_;
};
