#pragma once
// The member rows of the tag windows (the chosen members of the creation window, the members of
// the editing window): a person shows as the group windows' member row (GroupMemberCellView), a
// group in the same layout with its photo or its initials on the group's colour, and its name.
// Every row has the remove button at its right end (none on the signed-in account's own row)
// and the chooser's hover wash. Clicks go to the cell delegate with the row, as in the group
// windows. GUI thread only.
#include <QColor>
#include <QImage>
#include <functional>

#include "core/tags/TagMembers.h"
#include "ui/groupmanage/members/GroupMemberTable.h"

class TagMemberTable : public GroupMemberTable {
  Q_OBJECT

 public:
  explicit TagMemberTable(QWidget* parent = nullptr);

  // Set by the owner before the first reload.
  std::function<QList<tags::Member>()> shownMembers;
  // The avatar layout of every row (1: 10 points on each side of the avatar).
  int avatarType = 0;
  // Whether a group row shows the pointing hand (a click on it opens something).
  bool groupRowsPointingHand = false;

  // What a group row shows: its photo when one is in memory, else its initials on its colour.
  struct GroupLook {
    QString name;
    QImage picture;
    QString initials;
    QColor initialsColor;
  };
  GroupLook groupLook(const tags::GroupRef& group) const;
  // The member shown at the row, if any.
  std::optional<tags::Member> memberAt(int row) const;

 private:
  // The photo of a key when the loader holds it in memory; else null, and the list repaints once
  // the loader has it.
  QImage rowPicture(const QString& photoKey) const;
};
