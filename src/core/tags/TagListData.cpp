/*
 * Keeps a flat row list in which a member belongs to the nearest header above it, so row order is
 * the only link between a tag and its members. readTagList() builds a snapshot with all rows
 * unfolded; apply() replaces the list with it and folds again the tags that were folded;
 * toggleHeader() then moves member rows between the list and a per-tag cache. Row indexes hold
 * only until the next apply() or toggle.
 */
#include "core/tags/TagListData.h"

#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"

namespace tags {

bool isHeader(const TagListRow& row) {
  return std::holds_alternative<TagPtr>(row);
}

TagPtr headerTag(const TagListRow& row) {
  const auto* tag = std::get_if<TagPtr>(&row);
  return tag ? *tag : nullptr;
}

std::optional<Member> rowMember(const TagListRow& row) {
  if (const auto* contact = std::get_if<ContactRef>(&row)) return Member(*contact);
  if (const auto* group = std::get_if<GroupRef>(&row)) return Member(*group);
  return std::nullopt;
}

// Each listed tag must carry an id, which is dereferenced unchecked. A tag without members still
// gives its header row.
TagListSnapshot readTagList(database::Connection& db) {
  TagListSnapshot snapshot;
  snapshot.tags = Tag::listAllWithDB(db);
  for (const TagPtr& tag : snapshot.tags) {
    snapshot.rows << TagListRow(tag);
    for (const Member& member : loadMembers(*tag->tag_id, db)) {
      if (const auto* contact = std::get_if<ContactRef>(&member)) {
        snapshot.rows << TagListRow(*contact);
      } else {
        snapshot.rows << TagListRow(std::get<GroupRef>(member));
      }
    }
  }
  return snapshot;
}

void TagListData::apply(const TagListSnapshot& snapshot) {
  tags_ = snapshot.tags;
  tableData_ = snapshot.rows;
  if (firstLoadCollapsedAllTags_) {
    for (const TagPtr& tag : tags_) collapsedTags_.insert(*tag->tag_id);
    firstLoadCollapsedAllTags_ = false;
  }
  // Folds are kept by tag id: a tag gone from the list loses its fold, the others keep theirs.
  QSet<int> present;
  for (const TagPtr& tag : tags_) present.insert(*tag->tag_id);
  collapsedTags_.intersect(present);
  // The cached rows come from the previous snapshot. The new snapshot has every member in the list
  // again, and the loop below refills the cache from it.
  cacheTagContacts_.clear();
  // fold() shortens the list while this loop runs, so the size is read on each pass. With rows [A,
  // a1, a2, B] and A folded, the list becomes [A, B] and i = 1 lands on B.
  for (int i = 0; i < tableData_.size(); ++i) {
    const TagPtr tag = headerTag(tableData_.at(i));
    if (tag && collapsedTags_.contains(*tag->tag_id)) fold(i);
  }
}

bool TagListData::isCollapsed(const TagPtr& tag) const {
  return tag && tag->tag_id && collapsedTags_.contains(*tag->tag_id);
}

// The row must be a header whose members are still in the list: folding a folded tag again would
// replace its cached rows with an empty list.
void TagListData::fold(int headerRow) {
  const int tagId = *headerTag(tableData_.at(headerRow))->tag_id;
  int end = headerRow + 1;
  while (end < tableData_.size() && !isHeader(tableData_.at(end))) ++end;
  cacheTagContacts_[tagId] = tableData_.mid(headerRow + 1, end - headerRow - 1);
  tableData_.erase(tableData_.begin() + headerRow + 1, tableData_.begin() + end);
  collapsedTags_.insert(tagId);
}

bool TagListData::toggleHeader(int row) {
  if (row < 0 || row >= tableData_.size()) return false;
  const TagPtr tag = headerTag(tableData_.at(row));
  if (!tag) return false;
  const int tagId = *tag->tag_id;
  if (collapsedTags_.contains(tagId)) {
    collapsedTags_.remove(tagId);
    const QList<TagListRow> cached = cacheTagContacts_.take(tagId);
    for (int i = 0; i < cached.size(); ++i) tableData_.insert(row + 1 + i, cached.at(i));
  } else {
    fold(row);
  }
  return true;
}

std::optional<std::optional<TagListRow>> TagListData::selectionChange(std::optional<int> previous, int next) const {
  const int old = previous.value_or(0);
  std::optional<TagListRow> before;
  if (old >= 0 && old < tableData_.size()) before = tableData_.at(old);
  if (next >= 0 && next < tableData_.size()) {
    if (!before) return std::nullopt;
    const TagListRow& now = tableData_.at(next);
    // The kinds are compared first, so the std::get calls on the old row below cannot throw.
    if (now.index() != before->index()) return std::optional<TagListRow>(now);
    if (const auto* contact = std::get_if<ContactRef>(&now)) {
      const ContactRef& was = std::get<ContactRef>(*before);
      if ((*contact)->contactId() != was->contactId()) return std::optional<TagListRow>(now);
    } else if (const auto* group = std::get_if<GroupRef>(&now)) {
      if ((*group)->groupId != std::get<GroupRef>(*before)->groupId) return std::optional<TagListRow>(now);
    }
    return std::nullopt;
  }
  // The outer optional is filled and the inner one empty, which means clear; a plain std::nullopt
  // would mean nothing to tell.
  if (before) return std::optional<TagListRow>(std::nullopt);
  return std::nullopt;
}

}  // namespace tags
