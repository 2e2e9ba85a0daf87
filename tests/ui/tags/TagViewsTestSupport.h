/*
 * Fixture helpers that set up tag data and turn the tag windows into plain strings. Rows go by SQL
 * straight into the signed-in account's local database, while a tag the service must know is
 * created by a real call and its id handed back for the local row. The waiting helpers spin until
 * a view's callback fires, and the reading helpers then give one string per list row.
 */
#pragma once
// The tag view tests' fixture: alice signed in with the service emulator, rows written straight
// into her tables, tags made on the service, and helpers that read what the tag windows show.
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include "EngineTestSupport.h"
#include "core/api/calls/TagCalls.h"
#include "core/database/ResultSet.h"
#include "ui/forward/ContactChooseCellView.h"
#include "ui/groupmanage/rows/GroupTableHeadView.h"
#include "ui/tags/CreateTagViewController.h"
#include "ui/tags/TagListViewController.h"
#include "ui/tags/TagPickerList.h"

namespace tagtest {

inline const QString kAlice = QStringLiteral("alice");

class TagViewsTest : public enginetest::EngineTest {
 protected:
  // An assertion in here ends only this helper, so the calling test runs on after a failed
  // statement, though it is marked failed.
  static void exec(const QString& sql, const QVariantList& args = {}) {
    ASSERT_TRUE(DataBaseManager::instance().getDBQueueWithAccountName(kAlice)->inDatabase(
        [&](database::Connection& db) { EXPECT_TRUE(db.executeUpdate(sql, args)) << sql.toStdString(); }));
  }
  static QVariant value(const QString& sql, const QVariantList& args = {}) {
    QVariant out;
    DataBaseManager::instance().getDBQueueWithAccountName(kAlice)->inDatabase([&](database::Connection& db) {
      database::ResultSet rs = db.executeQuery(sql, args);
      // No matching row leaves the result an invalid QVariant, whose toInt() is 0.
      if (rs.next()) out = rs.objectForColumn(0);
      rs.close();
    });
    return out;
  }
  static void storeTag(int id, const QString& name, int count) {
    exec(QStringLiteral("INSERT INTO Tag (tag_id, tag_name, member_count, status) VALUES (?, ?, ?, 1)"),
         {id, name, count});
  }
  // The tests pass type 1 with a contact's user_id and type 2 with a group's id.
  static void storeMember(int tag, int user, int type) {
    exec(QStringLiteral("INSERT INTO TagContact (tag_id, user_name, user_id, contact_type, status) VALUES (?, 'm', ?, "
                        "?, 1)"),
         {tag, user, type});
  }
  // "carol" is stored with the display name "carol display", the text the lists are searched for.
  static void storeContact(const QString& name, int userId) {
    exec(QStringLiteral(
             "INSERT INTO Contact (account_name, display_name, friend, user_id, block) VALUES (?, ?, 1, ?, 0)"),
         {name, name + QStringLiteral(" display"), userId});
  }
  int serviceTag(const QString& name) {
    std::atomic<int> id{0};
    api::TagCalls::instance().addTagWithUserID(
        QString::number(AccountPreferenceManager::instance().getAccountID(kAlice)), tokenOf(kAlice), name,
        QVariantList{},
        [&](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>&) {
          // A reply without a number converts to 0, which also means "no reply yet", so a refused
          // call waits out the 15 seconds and returns 0.
          id = data.object().value("data").toInt();
        });
    EXPECT_TRUE(testsupport::spinUntil([&] { return id.load() != 0; }, 15000));
    return id.load();
  }
  static void loadAndWait(TagListViewController& list) {
    int loads = 0;
    // Set before loadData() so that a load finishing at once is counted too.
    list.loadFinished = [&] { ++loads; };
    list.loadData();
    ASSERT_TRUE(testsupport::spinUntil([&] { return loads > 0; }, 10000));
  }
  static QStringList headerTexts(TagListViewController& list) {
    QStringList out;
    for (int i = 0; i < list.tableView()->count(); ++i) {
      auto* header =
          qobject_cast<grouprows::GroupTableHeadView*>(list.tableView()->itemWidget(list.tableView()->item(i)));
      // An open "Family" reads "Family-", a folded one "Family+"; a row without a header widget
      // reads "member".
      out << (header ? header->headerLabel->text() + (header->isCollapsed() ? "+" : "-") : QStringLiteral("member"));
    }
    return out;
  }
  static void click(QListWidget* table, int row) {
    // visualItemRect is in viewport coordinates, so the click goes to the viewport.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(row)).center());
  }
};

// Runs until the creation window has shown its picker list once.
inline void waitLoaded(CreateTagViewController& view) {
  int loads = 0;
  view.loaded = [&] { ++loads; };
  ASSERT_TRUE(testsupport::spinUntil([&] { return loads > 0; }, 10000));
}

// The picker as drawn: headers with their fold mark, entries with their check box ("[x]" chosen;
// tags have none).
inline QStringList pickerRows(const CreateTagViewController& view) {
  // One string per row, headers included, so an index in this list is also the picker's row
  // number.
  QStringList out;
  TagPickerList* list = view.contactListTableView();
  for (int i = 0; i < list->numberOfRowsShown(); ++i) {
    grouprows::GroupTableHeadView header;
    if (list->bindHeader(header, i)) {
      out << header.headerLabel->text() + (header.isCollapsed() ? "  ▸" : "  ▾");
      continue;
    }
    ContactChooseCellView cell;
    list->bindCell(cell, i);
    const bool tag = cell.key.startsWith("tag#");
    out << cell.nameText() + (tag ? QString() : (cell.checked() ? "[x]" : "[ ]"));
  }
  return out;
}

}  // namespace tagtest
