// The tag list's rows: folds on the first load and across reloads, unfolding in place, and what a
// selection change tells the main window.
#include <gtest/gtest.h>

#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "core/tags/TagListData.h"

namespace tags {
namespace {

TagPtr tag(int id) {
  auto t = std::make_shared<Tag>();
  t->tag_id = id;
  t->tag_name = QStringLiteral("t%1").arg(id);
  return t;
}
ContactRef contact(qint64 id) {
  auto c = std::make_shared<Contact>();
  c->setID(id);
  c->accountName = QStringLiteral("c%1").arg(id);
  return c;
}
GroupRef group(qint64 id) {
  auto g = std::make_shared<GroupInfo>();
  g->groupId = id;
  return g;
}

// "T1", "c5", "g7" per row.
QStringList names(const QList<TagListRow>& rows) {
  QStringList out;
  for (const TagListRow& row : rows) {
    if (const TagPtr t = headerTag(row)) {
      out << QStringLiteral("T%1").arg(*t->tag_id);
    } else if (const auto* c = std::get_if<ContactRef>(&row)) {
      out << QStringLiteral("c%1").arg(*(*c)->contactId());
    } else {
      out << QStringLiteral("g%1").arg(*std::get<GroupRef>(row)->groupId);
    }
  }
  return out;
}

TagListSnapshot snapshot(const QList<std::pair<TagPtr, QList<TagListRow>>>& entries) {
  TagListSnapshot s;
  for (const auto& [t, members] : entries) {
    s.tags << t;
    s.rows << TagListRow(t);
    s.rows << members;
  }
  return s;
}

TEST(TagListDataTest, FoldsHoldAcrossReloadsAndNoRowShowsTwice) {
  const TagPtr one = tag(1), two = tag(2);
  TagListData data;
  data.apply(snapshot({{one, {contact(5), group(7)}}, {two, {contact(6)}}}));
  // The first load shows only the headers, each folded.
  EXPECT_EQ(names(data.tableData()), (QStringList{"T1", "T2"}));
  EXPECT_TRUE(data.isCollapsed(one));
  ASSERT_TRUE(data.toggleHeader(0));
  EXPECT_EQ(names(data.tableData()), (QStringList{"T1", "c5", "g7", "T2"}));
  EXPECT_FALSE(data.isCollapsed(one));

  // A reload keeps tag 1 open and tag 2 folded, with the members as they are now.
  data.apply(snapshot({{one, {contact(5)}}, {two, {contact(6), contact(8)}}}));
  EXPECT_EQ(names(data.tableData()), (QStringList{"T1", "c5", "T2"}));
  ASSERT_TRUE(data.toggleHeader(2));
  EXPECT_EQ(names(data.tableData()), (QStringList{"T1", "c5", "T2", "c6", "c8"}));
  ASSERT_TRUE(data.toggleHeader(0));
  EXPECT_EQ(names(data.tableData()), (QStringList{"T1", "T2", "c6", "c8"}));

  // Unfolding after another reload shows the members once, those of the reload.
  data.apply(snapshot({{one, {contact(9)}}, {two, {contact(6), contact(8)}}}));
  ASSERT_TRUE(data.toggleHeader(0));
  EXPECT_EQ(names(data.tableData()), (QStringList{"T1", "c9", "T2", "c6", "c8"}));
  EXPECT_FALSE(data.toggleHeader(1));

  // A new tag after the first load comes unfolded; a tag without local members is a lone header.
  data.apply(snapshot({{one, {contact(9)}}, {tag(3), {}}, {tag(4), {contact(10)}}}));
  EXPECT_EQ(names(data.tableData()), (QStringList{"T1", "c9", "T3", "T4", "c10"}));
}

TEST(TagListDataTest, SelectionTellsTheMainWindowOnlyOfAnotherObject) {
  TagListData data;
  data.apply(snapshot({{tag(1), {contact(5), contact(6), group(7)}}, {tag(2), {}}}));
  data.toggleHeader(0);  // T1 c5 c6 g7 T2
  const auto told = [&](std::optional<int> from, int to) -> QString {
    const auto change = data.selectionChange(from, to);
    if (!change) return QStringLiteral("nothing");
    if (!*change) return QStringLiteral("clear");
    return names({**change}).first();
  };
  struct Case {
    std::optional<int> from;
    int to;
    const char* expected;
  };
  const Case cases[] = {
      {std::nullopt, 1, "c5"},  // the unset selection counts as the first row, a header
      {0, 4, "nothing"},        // header to header
      {1, 0, "T1"},             // a contact to a header: the tag's broadcast chat
      {1, 2, "c6"},
      {2, 2, "nothing"},  // the same contact again
      {2, 3, "g7"},
      {3, -1, "clear"},
      {9, 1, "nothing"},  // no previous object
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    EXPECT_EQ(told(c.from, c.to), QString::fromLatin1(c.expected));
  }
}

}  // namespace
}  // namespace tags
