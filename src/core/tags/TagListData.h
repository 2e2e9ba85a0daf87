#pragma once
// The rows of the tag list: each tag as a header followed by its members that have a local
// contact or group, tags in name order. Folded tags keep their member rows out of the list;
// every reload honours the folds, so a row never shows twice or under an open header it left.
#include <QHash>
#include <QList>
#include <QSet>
#include <optional>
#include <variant>

#include "core/rooms/Tag.h"
#include "core/tags/TagMembers.h"

namespace database {
class Connection;
}

namespace tags {

// A header (a Tag) or a member row (a contact or a group) of the header above it.
using TagListRow = std::variant<TagPtr, ContactRef, GroupRef>;

bool isHeader(const TagListRow& row);
TagPtr headerTag(const TagListRow& row);
// The row as a member (null for a header).
std::optional<Member> rowMember(const TagListRow& row);

struct TagListSnapshot {
  QList<TagPtr> tags;
  QList<TagListRow> rows;  // every tag with all its members
};
// Reads the tags and their members in one block of the handle.
TagListSnapshot readTagList(database::Connection& db);

class TagListData {
 public:
  // The first load folds every tag.
  void apply(const TagListSnapshot& snapshot);
  const QList<TagPtr>& tags() const { return tags_; }
  const QList<TagListRow>& tableData() const { return tableData_; }
  bool isCollapsed(const TagPtr& tag) const;
  bool isEmpty() const { return tableData_.isEmpty(); }
  // Folds or unfolds the header at the row index; false when it is no header.
  bool toggleHeader(int row);

  // The selection moved from `previous` (nullopt: none yet, which counts as row 0) to `next`
  // (-1 or beyond the list: none). Answers what the main window is told: nullopt for nothing,
  // a row for that object, a nullopt row inside (std::optional<std::optional>) to clear.
  std::optional<std::optional<TagListRow>> selectionChange(std::optional<int> previous, int next) const;

 private:
  void fold(int headerRow);
  QList<TagPtr> tags_;
  QList<TagListRow> tableData_;
  QSet<int> collapsedTags_;
  QHash<int, QList<TagListRow>> cacheTagContacts_;
  bool firstLoadCollapsedAllTags_ = true;
};

}  // namespace tags
