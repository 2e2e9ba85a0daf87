/*
 * Stores broadcast records through the fixture, changes or removes them through their own methods,
 * and judges the result by what the database then holds rather than by the object in memory. A
 * typical test keeps the object it stored, calls a write method on it and compares a fresh reread
 * or a raw column. Methods that take a connection run inside inDB. A broadcast record can also be
 * used as a GroupChat but has a table of its own, so some tests look at GroupMessage too, or at a
 * neighbouring row that must stay as it was. The fixture's hub collects the notices and due-date
 * entries that the calls produce.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <functional>

#include "BroadcastChatTestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/StringUtil.h"
#include "core/rooms/Contact.h"

using broadcasttest::message;
using broadcasttest::networkNow;
using database::Connection;

using BroadcastChatRecordTest = broadcasttest::BroadcastChatTest;

// The same row is looked at from two sides. Unset optionals are stored as NULL, but the record
// read back holds 0 for global_id and readCount, so code that asks whether these have a value gets
// a different answer before and after a reread.
TEST_F(BroadcastChatRecordTest, InsertKeepsUnsetValuesNullAndReadsGlobalIdAsZero) {
  BroadcastChatPtr chat = message(0, "{\"msg\":\"hi\"}", 1);
  chat->sender = accountName;
  chat->readCount.reset();
  chat->tr_id = 42;
  chat->tr_time = 1700000001.25;
  chat->hash_type = 8;
  chat->receiver = QStringLiteral("");
  chat->readToDeleteTime = 0;
  chat->playStatus = 1;
  ASSERT_TRUE(chat->create());
  // The id is dereferenced on the next line and again for the reread, so a record without one has
  // to end the test here.
  ASSERT_TRUE(chat->chatId());
  const QVariantList id = {*chat->chatId()};

  EXPECT_TRUE(value("SELECT read_count FROM BroadcastMessage WHERE id = ?", id).isNull());
  EXPECT_TRUE(value("SELECT note_type FROM BroadcastMessage WHERE id = ?", id).isNull());
  EXPECT_TRUE(value("SELECT global_id FROM BroadcastMessage WHERE id = ?", id).isNull());
  // A broadcast record is also a GroupChat, so an insert that used the inherited table name would
  // show up as a row here.
  EXPECT_EQ(rows("GroupMessage"), 0);

  BroadcastChatPtr row = reread(*chat);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->global_id, std::optional<qint64>(0));
  EXPECT_EQ(row->readCount, std::optional<int>(0));
  EXPECT_EQ(row->groupID(), std::optional<int>(5));
  EXPECT_EQ(row->tr_id, std::optional<qint64>(42));
  EXPECT_EQ(row->tr_time, std::optional<double>(1700000001.25));
  EXPECT_EQ(row->text(), QStringLiteral("{\"msg\":\"hi\"}"));
  EXPECT_EQ(row->sender, accountName);
  EXPECT_TRUE(row->unique_id.isNull());
  EXPECT_FALSE(row->topicSequenceId);
  EXPECT_TRUE(row->isGroup());

  // A full update of the read-back record stores the 0 it holds.
  inDB([&](Connection& db) { EXPECT_TRUE(row->updateWithDB(db)); });
  // One read followed by a full write is enough to replace the NULL seen above, because the record
  // no longer knows that the value was unset.
  EXPECT_EQ(value("SELECT global_id FROM BroadcastMessage WHERE id = ?", id).toLongLong(), 0);
}

// update() writes the changed fields of the object but leaves note_type and feedback_record alone.
// A change to note_type has to go through updateNoteType(); setting the field and calling update()
// loses it.
TEST_F(BroadcastChatRecordTest, FullUpdateRewritesTheRowButNotNoteTypeOrReactions) {
  BroadcastChatPtr chat = stored(2, "{\"image_path\":\"a.jpg\"}", 0);
  const QVariantList id = {*chat->chatId()};
  inDB([&](Connection& db) {
    // Stored by SQL, past the object, so that the row's values differ from the 9 and "changed" set
    // in memory below. The reread then shows which side won.
    db.executeUpdate("UPDATE BroadcastMessage SET note_type = 3, feedback_record = 'r' WHERE id = ?", id);
  });
  chat->sendStatus = 3;
  chat->global_id = 900;
  chat->server_time = 1700000100.5;
  chat->readCount.reset();
  chat->note_type = 9;
  chat->setFeedback_record(QStringLiteral("changed"));
  chat->update();
  BroadcastChatPtr row = reread(*chat);
  EXPECT_EQ(row->sendStatus, 3);
  EXPECT_EQ(row->global_id, 900);
  EXPECT_EQ(row->server_time, 1700000100.5);
  // The raw column is queried because a reread turns NULL into 0 and could not tell a cleared
  // count from a stored zero.
  EXPECT_TRUE(value("SELECT read_count FROM BroadcastMessage WHERE id = ?", id).isNull());
  EXPECT_EQ(row->note_type, 3);
  EXPECT_EQ(row->feedback_record(), QStringLiteral("r"));
}

// Each case changes fields and calls one narrow write, then a predicate checks those fields on a
// reread. A method that wrote to the group table would leave the broadcast row unchanged and fail
// its case.
TEST_F(BroadcastChatRecordTest, OneColumnUpdatesWriteTheBroadcastTable) {
  struct Case {
    const char* name;
    std::function<void(BroadcastChat&)> changeAndWrite;
    std::function<bool(const BroadcastChat&)> stored;
  };
  // Gives the methods that need a connection the same signature as the others by running them
  // inside inDB. The form is captured by value because the returned lambda is kept in the list of
  // cases after this call has ended.
  auto inQueue = [this](std::function<void(BroadcastChat&, Connection&)> form) {
    return [this, form](BroadcastChat& chat) { inDB([&](Connection& db) { form(chat, db); }); };
  };
  // The values must differ from those of a freshly stored row. With a status of 1, which a new row
  // already has, the predicate would also hold for the neighbour and the case would fail.
  const QList<Case> cases = {
      {"time",
       [](BroadcastChat& c) {
         c.time = 1.5;
         c.updateTime();
       },
       [](const BroadcastChat& r) { return r.time == 1.5; }},
      {"status and time",
       [](BroadcastChat& c) {
         c.time = 2.5;
         c.sendStatus = 7;
         c.updateSendStatusAndTime();
       },
       [](const BroadcastChat& r) { return r.time == 2.5 && r.sendStatus == 7; }},
      {"status",
       [](BroadcastChat& c) {
         c.sendStatus = 9;
         c.updateSendStatus();
       },
       [](const BroadcastChat& r) { return r.sendStatus == 9; }},
      {"status and text, handle", inQueue([](BroadcastChat& c, Connection& db) {
         c.sendStatus = 9;
         c.setText("t");
         c.updateSendStatusAndTextWithDB(db);
       }),
       [](const BroadcastChat& r) { return r.sendStatus == 9 && r.text() == "t"; }},
      {"status, text and show",
       [](BroadcastChat& c) {
         c.sendStatus = 9;
         c.setText("t");
         c.show = 0;
         c.updateSendStatusAndTextAndShow();
       },
       [](const BroadcastChat& r) { return r.sendStatus == 9 && r.text() == "t" && r.show == 0; }},
      {"text",
       [](BroadcastChat& c) {
         c.setText("t");
         c.updateText();
       },
       [](const BroadcastChat& r) { return r.text() == "t"; }},
      {"kind, text and show, handle", inQueue([](BroadcastChat& c, Connection& db) {
         c.messageType = 400;
         c.setText("t");
         c.show = 0;
         c.updateMsgTypeAndTextAndShowWithDB(db);
       }),
       [](const BroadcastChat& r) { return r.messageType == 400 && r.text() == "t" && r.show == 0; }},
      {"received member",
       [](BroadcastChat& c) {
         c.receivedMemeber = "a";
         c.updateReceivedMemeber();
       },
       [](const BroadcastChat& r) { return r.receivedMemeber == "a"; }},
      {"global id and server time",
       [](BroadcastChat& c) {
         c.global_id = 5;
         c.server_time = 3.5;
         c.updateGlobalIdAndServerTime();
       },
       [](const BroadcastChat& r) { return r.global_id == 5 && r.server_time == 3.5; }},
      {"burn time and due date, handle", inQueue([](BroadcastChat& c, Connection& db) {
         c.burnTime = 4.5;
         c.dueDate = 5.5;
         c.updateDuedateAndBurnTimeWithDB(db);
       }),
       [](const BroadcastChat& r) { return r.burnTime == 4.5 && r.dueDate == 5.5; }},
      {"play status",
       [](BroadcastChat& c) {
         c.playStatus = 2;
         c.updatePlayStatus();
       },
       [](const BroadcastChat& r) { return r.playStatus == 2; }},
      {"note type",
       [](BroadcastChat& c) {
         c.note_type = 6;
         c.updateNoteType();
       },
       [](const BroadcastChat& r) { return r.note_type == 6; }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    BroadcastChatPtr chat = stored(0, "{\"msg\":\"x\"}");
    // Same content as the first row, so the two differ by row id. An update that lost its id
    // condition would change both.
    BroadcastChatPtr neighbour = stored(0, "{\"msg\":\"x\"}");
    test.changeAndWrite(*chat);
    EXPECT_TRUE(test.stored(*reread(*chat)));
    // Where a predicate joins several columns, false means that at least one of them kept its old
    // value, not that each of them did.
    EXPECT_FALSE(test.stored(*reread(*neighbour)));
  }
}

// These writes exist for group rows. Called on a broadcast record they must do nothing: its own
// row keeps its values, and so does the group row that happens to have the same id.
TEST_F(BroadcastChatRecordTest, GroupOnlyWritesChangeNeitherTable) {
  BroadcastChatPtr chat = stored(0, "{\"msg\":\"x\"}", 1);
  // A group message with the same row id, which a write on the wrong table would hit.
  inDB([&](Connection& db) {
    // Status 1 and show 1 differ from the 9 and 0 set on the object below, so a misdirected write
    // would be visible. The columns not listed here are expected to be NULL still at the end.
    ASSERT_TRUE(db.executeUpdate("INSERT INTO GroupMessage (id, status, show, duedate) VALUES (?, 1, 1, NULL)",
                                 {*chat->chatId()}));
  });
  chat->sendStatus = 9;
  chat->show = 0;
  chat->server_time = 77;
  chat->dueDate = 88;
  chat->readToDeleteTime = 30;
  chat->unique_id = QStringLiteral("u");
  // Calling through the base type checks that code which knows just a GroupChat gets the broadcast
  // behaviour as well.
  GroupChat& asGroup = *chat;
  asGroup.updateReadToDeleteTime();
  inDB([&](Connection& db) {
    asGroup.updateSendStatusWithDB(db);
    asGroup.updateSendStatusAndShowWithDB(db);
    asGroup.updateServerTimeWithDB(db);
    asGroup.updateDuedateWithDB(db);
    asGroup.updateUniqueId(db);
  });
  BroadcastChatPtr row = reread(*chat);
  // The reread gives the values from before the calls. The new ones, such as status 9 and server
  // time 77, exist in memory alone.
  EXPECT_EQ(row->sendStatus, 1);
  EXPECT_EQ(row->show, 1);
  EXPECT_FALSE(row->server_time);
  EXPECT_FALSE(row->dueDate);
  EXPECT_EQ(row->readToDeleteTime, 0);
  const QVariantList id = {*chat->chatId()};
  EXPECT_EQ(value("SELECT status FROM GroupMessage WHERE id = ?", id).toInt(), 1);
  EXPECT_EQ(value("SELECT show FROM GroupMessage WHERE id = ?", id).toInt(), 1);
  EXPECT_TRUE(value("SELECT unique_id FROM GroupMessage WHERE id = ?", id).isNull());
  EXPECT_TRUE(value("SELECT server_time FROM GroupMessage WHERE id = ?", id).isNull());
}

// Equality goes by ids, so isEqual says little about the other fields; they are compared one by
// one. The contact, the unique id and the custom upload key are set on the source to show that a
// copy leaves them behind.
TEST_F(BroadcastChatRecordTest, CopyCarriesStoredValuesOnlyAndIsEqualToItsSource) {
  BroadcastChatPtr chat = stored(0, "{\"msg\":\"x\"}");
  chat->setFeedback_record(QStringLiteral("{\"feedback_value\":\"1,2\"}"));
  chat->unique_id = QStringLiteral("u");
  chat->ownContact = std::make_shared<Contact>();
  chat->setUpload_key(QStringLiteral("custom"));
  BroadcastChatPtr copy = chat->copy();
  EXPECT_TRUE(copy->isEqual(*chat));
  EXPECT_TRUE(chat->isEqual(*copy));
  EXPECT_EQ(copy->text(), chat->text());
  EXPECT_EQ(copy->sender, chat->sender);
  EXPECT_EQ(copy->time, chat->time);
  // Broadcast reactions are taken as stored, not converted as a group message's are.
  EXPECT_EQ(copy->feedback_record(), QStringLiteral("{\"feedback_value\":\"1,2\"}"));
  EXPECT_FALSE(copy->ownContact);
  EXPECT_TRUE(copy->unique_id.isNull());
  // The copy builds its key afresh from the row id and the group. For row 7 in group 5 that is
  // "7-BroadcastChat#5", not "custom".
  EXPECT_EQ(copy->upload_key(), QStringLiteral("%1-BroadcastChat#5").arg(*chat->chatId()));
}

// Two broadcast records are equal if they share a row id or a global id other than 0. The second
// and fourth cases tie (77, row 1) to both (77, row 2) and (none, row 1), so a hash taken from the
// row id alone or the global id alone would break the agreement with equality.
TEST_F(BroadcastChatRecordTest, EqualityIsSymmetricAndAgreesWithTheHash) {
  struct Case {
    const char* name;
    // The cases are filled by position: global id and row id of the first record, then the same
    // pair for the second.
    std::optional<qint64> globalA, idA, globalB, idB;
    bool equal;
  };
  const QList<Case> cases = {
      {"same row id", std::nullopt, 1, std::nullopt, 1, true},
      {"same global id, different rows", 77, 1, 77, 2, true},
      {"global id 0 is no global id", 0, 1, 0, 2, false},
      {"only one has the global id, same row", 77, 1, std::nullopt, 1, true},
      {"no row id, no global id", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    BroadcastChat a;
    BroadcastChat b;
    a.global_id = test.globalA;
    a.setID(test.idA);
    b.global_id = test.globalB;
    b.setID(test.idB);
    EXPECT_EQ(a.isEqual(b), test.equal);
    EXPECT_EQ(b.isEqual(a), test.equal);
    // Unequal records may share a hash, so it is compared just for the equal pairs.
    if (test.equal) {
      EXPECT_EQ(a.hash(), b.hash());
    }
  }
  // An object equals itself even without ids, while two separate objects without ids are
  // different, as the last case shows.
  BroadcastChat alone;
  EXPECT_TRUE(alone.isEqual(alone));

  // A group message with the same ids is another message, whichever side asks.
  BroadcastChat broadcast;
  GroupChat group;
  broadcast.setID(3);
  group.setID(3);
  broadcast.global_id = 99;
  group.global_id = 99;
  EXPECT_FALSE(broadcast.isEqual(group));
  EXPECT_FALSE(group.isEqual(broadcast));
  // The cast makes the argument a plain MessageProtocol, so the answer must hold when the caller
  // does not know the concrete type.
  EXPECT_FALSE(group.isEqual(static_cast<const MessageProtocol&>(broadcast)));
}

// The text is replaced by the first characters of a fixed filler, as many as the text had. The
// filler has 100000, so a text of 100007 ends up 7 characters shorter.
TEST_F(BroadcastChatRecordTest, ClearTextScrubsWithFillerOfTheSameLength) {
  const QString filler = foundation::maxRandomString();
  // The last two cases are built around this length and would test something else if it changed.
  ASSERT_EQ(filler.size(), 100000);
  struct Case {
    const char* name;
    QString text;
    QString expected;
  };
  const QList<Case> cases = {
      {"unset", QString(), QString()},
      {"empty", QStringLiteral(""), QStringLiteral("")},
      {"five characters", QStringLiteral("h\u00e9llo"), filler.left(5)},
      {"as long as the filler", QString(100000, QLatin1Char('x')), filler},
      {"longer than the filler", QString(100007, QLatin1Char('x')), filler},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    BroadcastChat chat;
    chat.setText(test.text);
    chat.clearText();
    EXPECT_EQ(chat.text(), test.expected);
    // QString's comparison treats a null and an empty string as equal, so the difference between
    // unset and empty needs its own check.
    EXPECT_EQ(chat.text().isNull(), test.expected.isNull());
  }
}

TEST_F(BroadcastChatRecordTest, HidingScrubsTheStoredTextAndRemovesTheFiles) {
  const QString thumb = mediaFile("b-thumb.jpg");
  const QString image = mediaFile("b.jpg");
  // The payload does not name this file, so it must survive the hiding.
  const QString spare = mediaFile("b-spare.jpg");
  const QString payload = QStringLiteral("{\"thumb_path\":\"b-thumb.jpg\",\"image_path\":\"b.jpg\"}");
  BroadcastChatPtr chat = stored(2, payload, 3);
  chat->hide();
  // The files go in the background, so their removal is waited for instead of being expected when
  // hide() returns.
  EXPECT_TRUE(testsupport::spinUntil([&] { return !QFileInfo::exists(thumb) && !QFileInfo::exists(image); }));
  // Draining first gives a wrongly queued removal the time to happen; otherwise the spare file
  // could still exist merely because its turn had not come.
  drainMediaQueue();
  EXPECT_TRUE(QFileInfo::exists(spare));
  BroadcastChatPtr row = reread(*chat);
  EXPECT_EQ(row->show, 0);
  EXPECT_EQ(row->messageType, 400);
  EXPECT_EQ(row->text(), foundation::maxRandomString().left(payload.size()));
  // BroadcastChat::read() passes over a hidden row, while the fixture's reread still returns it.
  EXPECT_FALSE(BroadcastChat::read(*chat->chatId()));
  ASSERT_EQ(hub->posts.size(), 1u);
  EXPECT_EQ(hub->posts.front().type, 2);
  EXPECT_EQ(hub->posts.front().record.get(), chat.get());

  // Hiding it again finds no shown row: nothing is removed, the row is written again.
  const QString later = mediaFile("b.jpg");
  // The object names b.jpg again, so the file's survival depends on the stored row being hidden
  // already and not on a scrubbed payload.
  chat->setText(payload);
  chat->messageType = 2;
  inDB([&](Connection& db) { chat->hideNoNotifyWithDB(db); });
  drainMediaQueue();
  EXPECT_TRUE(QFileInfo::exists(later));
  EXPECT_EQ(reread(*chat)->messageType, 400);
}

// The four ways to delete agree on the row and its file and differ in the notice: deleteRecord()
// posts one, the other three post none.
TEST_F(BroadcastChatRecordTest, EveryDeletionRemovesTheRowAndItsFiles) {
  struct Case {
    const char* name;
    std::function<void(BroadcastChat&)> remove;
    size_t posts;
  };
  const QList<Case> cases = {
      {"delete", [](BroadcastChat& c) { c.deleteRecord(); }, 1},
      {"deleteNoNotify", [](BroadcastChat& c) { c.deleteNoNotify(); }, 0},
      {"deleteNoNotifyWithDB",
       [this](BroadcastChat& c) { inDB([&](Connection& db) { EXPECT_TRUE(c.deleteNoNotifyWithDB(db)); }); }, 0},
      {"deleteWithDB", [this](BroadcastChat& c) { inDB([&](Connection& db) { EXPECT_TRUE(c.deleteWithDB(db)); }); }, 0},
  };
  int n = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The hub outlives a single case, so an earlier notice would be counted again without this.
    hub->posts.clear();
    // A new name per case, f0.pdf, f1.pdf and so on, keeps a late removal from an earlier case
    // from passing for this one.
    const QString name = QStringLiteral("f%1.pdf").arg(n++);
    const QString file = mediaFile(name);
    BroadcastChatPtr chat = stored(8, QStringLiteral("{\"file_path\":\"%1\",\"file_name\":\"x.pdf\"}").arg(name));
    BroadcastChatPtr kept = stored(0, "{}");
    test.remove(*chat);
    EXPECT_FALSE(reread(*chat));
    EXPECT_TRUE(reread(*kept));
    EXPECT_TRUE(testsupport::spinUntil([&] { return !QFileInfo::exists(file); }));
    EXPECT_EQ(hub->posts.size(), test.posts);
  }
}

TEST_F(BroadcastChatRecordTest, DueDateGoesOnTheAutomaticDeletionList) {
  BroadcastChatPtr chat = stored(0, "{}");
  const double before = networkNow();
  // With an interval of 0 the due date is the clock's reading during the call, so it must lie
  // between the two readings taken around it.
  chat->updateDuedateByAddingTimeInterval(0);
  ASSERT_TRUE(chat->dueDate);
  EXPECT_GE(*chat->dueDate, before);
  EXPECT_LE(*chat->dueDate, networkNow());
  EXPECT_EQ(reread(*chat)->dueDate, chat->dueDate);
  ASSERT_EQ(hub->duedated.size(), 1u);
  EXPECT_EQ(hub->duedated.front().get(), chat.get());

  recordtest::LogCapture log;
  // This record was not stored and has no row id, so the update fails. The failure shows in the
  // log, which is why the capture starts before the call.
  BroadcastChat orphan;
  inDB([&](Connection&) { orphan.updateDuedateByAddingTimeInterval(60); });
  EXPECT_TRUE(log.contains(QStringLiteral("BroadcastChat updateDuedateByAddingTimeInterval fail")));
}

TEST_F(BroadcastChatRecordTest, ReadCountUpdateRaisesTheListFlagEvenWithoutARow) {
  BroadcastChat orphan;
  orphan.setID(987654);
  orphan.readCount = 1;
  // Lowered first, so that the raised flag can come from nothing but the call below. It is raised
  // although row 987654 does not exist, so it does not prove that a row changed.
  DataBaseManager::instance().setChatRoomDataUpdate(false);
  orphan.updateReadCount();
  EXPECT_TRUE(DataBaseManager::instance().chatRoomDataUpdate());
}

TEST_F(BroadcastChatRecordTest, PurgesOfRemovedRowsWorkOnTheBroadcastTable) {
  // Starts as the opposite of the expected result, so a call that did not run could not pass. With
  // nothing to hide the function returns false.
  bool hidden = true;
  inDB([&](Connection& db) { hidden = BroadcastChat::hideReadedAndDeletedMessagesWithDB(db); });
  EXPECT_FALSE(hidden);

  const double now = networkNow();
  BroadcastChatPtr oldRemoved = stored(400, "x");
  BroadcastChatPtr readRemoved = stored(401, "y");
  BroadcastChatPtr fresh = stored(400, "z");
  inDB([&](Connection& db) {
    // 2600000 seconds is a little over 30 days (2592000), and the 90000 used for the due date
    // below is 25 hours. The fresh row keeps its own time and is the control for both purges.
    db.executeUpdate("UPDATE BroadcastMessage SET time = ? WHERE id = ?", {now - 2600000, *oldRemoved->chatId()});
    db.executeUpdate("UPDATE BroadcastMessage SET duedate = ? WHERE id = ?", {now - 90000, *readRemoved->chatId()});
    BroadcastChat::deleteOverOneMounthExpriedAndDeletedMessagesWithDB(db);
    hidden = BroadcastChat::hideReadedAndDeletedMessagesWithDB(db);
  });
  EXPECT_TRUE(hidden);
  EXPECT_FALSE(reread(*oldRemoved));
  EXPECT_EQ(reread(*readRemoved)->show, 0);
  // This purge clears the show flag but keeps the text, unlike hide(), which overwrites it with
  // filler.
  EXPECT_EQ(reread(*readRemoved)->text(), QStringLiteral("y"));
  EXPECT_EQ(reread(*fresh)->show, 1);
}
