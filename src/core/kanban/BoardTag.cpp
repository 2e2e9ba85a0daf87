/*
 * Reads a label from service JSON, maps its stored colour number to a displayable one on request,
 * and compares labels by id alone.
 */
#include "core/kanban/KanbanData.h"
#include "core/kanban/KanbanJson.h"
#include "platform/Numbers.h"

namespace {
// The kanban palette's last colour, also shown for stored numbers it has no entry for.
constexpr int kLastPaletteColor = 19;
}  // namespace

BoardTagPtr BoardTag::initWithData(const QJsonObject& data) {
  auto tag = std::make_shared<BoardTag>();
  tag->storedColor = platform::checkedInt32(kanban::json::integer(data, "color"));
  tag->tagId = kanban::json::integer(data, "tagId");
  tag->title = kanban::json::text(data, "title");
  return tag;
}

std::optional<int> BoardTag::color() const {
  if (!storedColor) return std::nullopt;
  // 0 and 25 both give 19; a negative number passes through unchanged, and BoardTagUtility then
  // leaves the label out.
  if (*storedColor == 0 || *storedColor > kLastPaletteColor) return kLastPaletteColor;
  return storedColor;
}

bool BoardTag::isEqual(const BoardTag& other) const {
  if (this == &other) return true;
  return tagId && other.tagId && *tagId == *other.tagId;
}
