/*
 * Sorts flat lists of records or reminder entries into conversation groups, where a group
 * remembers the largest sort number among its members. Both public group functions hand their own
 * key, sort and append lambdas to one template, which walks the input once and then orders the
 * finished groups. The groups are newly allocated on every call, so no state survives between
 * calls.
 */
#include "core/schedule/BVMeDetailMessageUIModel.h"

#include <algorithm>

void updateBiggerSortNumber(std::optional<double>& held, const std::optional<double>& candidate) {
  if (!candidate) return;
  if (!held) {
    held = candidate;
    return;
  }
  // The casts drop the fractions: with 5.2 held, 5.9 changes nothing, while 6.0 replaces it.
  if (static_cast<qint64>(*candidate) > static_cast<qint64>(*held)) held = candidate;
}

namespace {

// Groups by key in arrival order; a null key always starts a group of its own.
template <typename Group, typename Item, typename KeyOf, typename SortOf, typename Append>
std::vector<std::shared_ptr<Group>> groupBy(const std::vector<Item>& items, KeyOf keyOf, SortOf sortOf, Append append) {
  std::vector<std::shared_ptr<Group>> groups;
  for (const auto& item : items) {
    const QString key = keyOf(item);
    std::shared_ptr<Group> target;
    if (!key.isNull()) {
      const auto found = std::find_if(groups.begin(), groups.end(),
                                      [&](const auto& g) { return !g->chatRoom.isNull() && g->chatRoom == key; });
      if (found != groups.end()) target = *found;
    }
    if (!target) {
      target = std::make_shared<Group>();
      target->chatRoom = key;
      groups.push_back(target);
    }
    append(*target, item);
    target->updateBiggerSortNumber(sortOf(item));
  }
  // A group without a sort number counts as 0. This compares full doubles, fractions included, and
  // stability leaves equal groups in the order their first item arrived.
  std::stable_sort(groups.begin(), groups.end(),
                   [](const auto& a, const auto& b) { return a->sortNumber.value_or(0) > b->sortNumber.value_or(0); });
  return groups;
}

}  // namespace

std::vector<BVMeChatroomUIModel::Ptr> BVMeChatroomUIModel::group(
    const std::vector<BVMeDetailMessageUIModel::Ptr>& records) {
  // A null record yields a null key, so it gets its own group and messages() then holds a null
  // pointer.
  return groupBy<BVMeChatroomUIModel>(
      records, [](const auto& r) { return r ? r->chatRoomKey : QString(); },
      [](const auto& r) { return r ? r->sortNumber : std::nullopt; },
      [](BVMeChatroomUIModel& g, const auto& r) { g.messages().push_back(r); });
}

std::vector<ReminderUIData::Ptr> ReminderUIData::group(const std::vector<QJsonObject>& entries) {
  return groupBy<ReminderUIData>(
      entries,
      [](const QJsonObject& e) {
        // A numeric 42 becomes "42" and so shares a group with the text "42".
        const QJsonValue v = e.value(QStringLiteral("ChatRoom"));
        if (v.isString()) return v.toString();
        if (v.isDouble()) return QString::number(v.toInteger());
        return QString();
      },
      [](const QJsonObject& e) -> std::optional<double> {
        const QJsonValue v = e.value(QStringLiteral("CreateTimeNumber"));
        if (v.isDouble()) return v.toDouble();
        return std::nullopt;
      },
      [](ReminderUIData& g, const QJsonObject& e) { g.reminders().push_back(e); });
}
