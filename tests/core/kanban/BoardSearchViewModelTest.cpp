// The kanban search model: the label load against the service emulator (signed in as alice), and
// the rules by which the panel changes the chosen labels and persons.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "core/kanban/BoardSearchViewModel.h"
#include "core/session/LoginManager.h"

namespace {

BoardTagPtr label(qint64 id, const QString& title) {
  auto tag = std::make_shared<BoardTag>();
  tag->tagId = id;
  tag->title = title;
  return tag;
}

ContactPtr person(const QString& account, const QString& shownName) {
  auto contact = std::make_shared<Contact>();
  contact->accountName = account;
  contact->displayName = shownName;
  return contact;
}

// The chosen list as text: "tag:<title>" and "user:<account>".
QStringList shown(const QList<BoardSearchItem>& items) {
  QStringList out;
  for (const BoardSearchItem& item : items) {
    if (const BoardTagPtr* tag = std::get_if<BoardTagPtr>(&item))
      out << QStringLiteral("tag:") + (*tag)->title;
    else
      out << QStringLiteral("user:") + std::get<ContactPtr>(item)->accountName;
  }
  return out;
}

QStringList titles(const QList<BoardTagPtr>& tags) {
  QStringList out;
  for (const BoardTagPtr& tag : tags) out << tag->title;
  return out;
}

class BoardSearchViewModelLoadTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    aliceId = LoginManager::instance().user_id();
    ASSERT_GT(aliceId, 0);
    const QJsonObject seeded =
        emulator
            ->control("board.seed", {{"owner", "alice"},
                                     {"roomId", "931"},
                                     {"title", "Plans"},
                                     {"boards", QJsonArray{"Todo"}},
                                     {"tags", QJsonArray{QJsonObject{{"title", "Bug"}, {"color", 1}},
                                                         QJsonObject{{"title", "Idea"}, {"color", 12}}}}})
            .toObject();
    kanbanId = seeded.value("kanbanId").toInteger();
    ASSERT_GT(kanbanId, 0);
    model = std::make_unique<BoardSearchViewModel>();
    model->setErrorAlert([this](const QString& text) { errors << text; });
    model->dataSourceNeedReload = [this] {
      ++reloads;
      if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++reloadsOffGui;
    };
  }
  void TearDown() override {
    EXPECT_TRUE(testsupport::drainWithNetwork());
    model.reset();
    EngineTest::TearDown();
  }
  QString tagPath() const { return QStringLiteral("/message/v2/kanban/%1/tag").arg(aliceId); }
  int tagRequests() const { return int(emulator->control("requests", {{"prefix", tagPath()}}).toArray().size()); }
  void loadAndWait() {
    const int before = reloads;
    model->getKanbanTagsFromServer();
    ASSERT_TRUE(testsupport::spinUntil([&] { return reloads > before; }, 15000));
  }

  qint64 aliceId = 0;
  qint64 kanbanId = 0;
  std::unique_ptr<BoardSearchViewModel> model;
  QStringList errors;
  int reloads = 0;
  int reloadsOffGui = 0;
};

TEST_F(BoardSearchViewModelLoadTest, LabelsArriveInReplyOrderAndAnEmptyReplyEmptiesThemButNotTheChoice) {
  model->setKanbanId(kanbanId);
  loadAndWait();
  EXPECT_EQ(titles(model->tags()), QStringList({"Bug", "Idea"}));
  EXPECT_EQ(model->tags().at(1)->color(), 12);
  EXPECT_EQ(reloadsOffGui, 0);

  model->toggleTag(model->tags().at(0));
  emulator->respond({{"path", tagPath()}, {"json", QJsonObject{{"status", 1}, {"data", QJsonArray()}}}});
  loadAndWait();
  EXPECT_TRUE(model->tags().isEmpty());
  EXPECT_EQ(shown(model->selectedArr()), QStringList({"tag:Bug"})) << "a chosen label stays chosen";
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(BoardSearchViewModelLoadTest, WithoutAKanbanIdNothingIsAsked) {
  emulator->clearRequests();
  model->getKanbanTagsFromServer();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(tagRequests(), 0);
  EXPECT_EQ(reloads, 0);
}

TEST_F(BoardSearchViewModelLoadTest, RefusalsAndTransportErrorsAreReportedAndKeepTheLabels) {
  model->setKanbanId(kanbanId);
  loadAndWait();
  emulator->control("board.refuseNext", {{"op", "GET /tag"}, {"status", 3}});
  model->getKanbanTagsFromServer();
  ASSERT_TRUE(testsupport::spinUntil([&] { return errors.size() == 1; }, 15000));
  EXPECT_EQ(errors.at(0), DNMRBaseModel::getErrorMsgWithObj(QVariant(3)));
  emulator->respond({{"path", tagPath()}, {"status", 500}, {"json", QJsonObject{{"status", 0}}}});
  model->getKanbanTagsFromServer();
  ASSERT_TRUE(testsupport::spinUntil([&] { return errors.size() == 2; }, 15000));
  EXPECT_TRUE(errors.at(1).contains("500")) << errors.at(1).toStdString();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(titles(model->tags()), QStringList({"Bug", "Idea"}));
  EXPECT_EQ(reloads, 1);
}

TEST_F(BoardSearchViewModelLoadTest, RepliesOfTheWrongShapeChangeNothingAndShowNothing) {
  model->setKanbanId(kanbanId);
  loadAndWait();
  const QList<QJsonValue> bodies = {
      QJsonArray{1, 2},                                                 // not a dictionary
      QJsonObject{{"data", QJsonArray()}},                              // no status
      QJsonObject{{"status", "1"}, {"data", QJsonArray()}},             // a status that is text
      QJsonObject{{"status", 1}},                                       // no data
      QJsonObject{{"status", 1}, {"data", QJsonObject{{"tagId", 5}}}},  // data that is no list
  };
  for (const QJsonValue& body : bodies) {
    SCOPED_TRACE(QJsonDocument::fromVariant(body.toVariant()).toJson(QJsonDocument::Compact).toStdString());
    emulator->respond({{"path", tagPath()}, {"json", body}});
    model->getKanbanTagsFromServer();
    ASSERT_TRUE(testsupport::drainWithNetwork());
  }
  EXPECT_EQ(tagRequests(), 1 + int(bodies.size()));
  EXPECT_EQ(titles(model->tags()), QStringList({"Bug", "Idea"}));
  EXPECT_EQ(reloads, 1);
  EXPECT_TRUE(errors.isEmpty());
  // Entries that are not objects are skipped, the rest kept in order.
  emulator->respond({{"path", tagPath()},
                     {"json", QJsonObject{{"status", 1},
                                          {"data", QJsonArray{QJsonObject{{"tagId", 8}, {"title", "Ops"}}, "x", 3,
                                                              QJsonObject{{"tagId", 9}, {"title", "Docs"}}}}}}});
  loadAndWait();
  EXPECT_EQ(titles(model->tags()), QStringList({"Ops", "Docs"}));
}

TEST_F(BoardSearchViewModelLoadTest, AReplyAfterTheModelIsGoneIsDropped) {
  model->setKanbanId(kanbanId);
  emulator->control("respond", {{"method", "GET"}, {"path", tagPath()}, {"hold", "late"}});
  model->getKanbanTagsFromServer();
  ASSERT_TRUE(testsupport::spinUntil([&] { return emulator->control("held", {{"name", "late"}}).toInt() == 1; }));
  model.reset();
  emulator->control("release", {{"name", "late"}});
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(reloads, 0);
  EXPECT_TRUE(errors.isEmpty());
}

// ---------------------------------------------------------------- The selection rules

TEST(BoardSearchViewModelRulesTest, LabelsToggleByIdNewestFirst) {
  BoardSearchViewModel model;
  const BoardTagPtr a = label(1, "A");
  const BoardTagPtr b = label(2, "B");
  model.toggleTag(a);
  model.toggleTag(b);
  EXPECT_EQ(shown(model.selectedArr()), QStringList({"tag:B", "tag:A"}));
  // Another record of label 1 (as a reload makes) takes A out.
  model.toggleTag(label(1, "A renamed"));
  EXPECT_EQ(shown(model.selectedArr()), QStringList({"tag:B"}));
  model.toggleTag(b);
  EXPECT_TRUE(model.selectedArr().isEmpty());
}

TEST(BoardSearchViewModelRulesTest, PersonsAreToldApartByAccountNotByShownName) {
  BoardSearchViewModel model;
  const ContactPtr first = person("kim.one", "Kim");
  const ContactPtr second = person("kim.two", "Kim");
  model.toggleUser(first);
  model.toggleUser(second);
  EXPECT_EQ(shown(model.selectedArr()), QStringList({"user:kim.two", "user:kim.one"}));
  // Two people without any name are two people too.
  model.toggleUser(person("nameless.a", QString()));
  model.toggleUser(person("nameless.b", QString()));
  EXPECT_EQ(model.selectedArr().size(), 4);
  // The same account in another record (and letter case) is the same person.
  model.toggleUser(person("KIM.ONE", "Kim"));
  EXPECT_EQ(shown(model.selectedArr()), QStringList({"user:nameless.b", "user:nameless.a", "user:kim.two"}));
  model.toggleUser(second);
  EXPECT_EQ(shown(model.selectedArr()), QStringList({"user:nameless.b", "user:nameless.a"}));
}

TEST(BoardSearchViewModelRulesTest, RemovingAnEntryAndClearingKeepLabelsAndPersons) {
  BoardSearchViewModel model;
  model.setTags({label(1, "A")});
  model.setUsers({person("ann", "Ann")});
  model.setKanbanId(77);
  model.toggleTag(label(1, "A"));
  model.toggleUser(person("ann", "Ann"));
  model.toggleTag(label(2, "B"));
  model.removeSelectedAt(1);
  EXPECT_EQ(shown(model.selectedArr()), QStringList({"tag:B", "tag:A"}));
  model.removeSelectedAt(2);
  model.removeSelectedAt(-1);
  EXPECT_EQ(model.selectedArr().size(), 2) << "an index outside the list changes nothing";
  model.clearSelected();
  EXPECT_TRUE(model.selectedArr().isEmpty());
  EXPECT_EQ(model.tags().size(), 1);
  EXPECT_EQ(model.users().size(), 1);
  EXPECT_EQ(model.kanbanId(), 77);
}

TEST(BoardSearchViewModelRulesTest, CriteriaTakeTheTextAsTypedAndTheChosenItemsInOrder) {
  BoardSearchViewModel model;
  model.toggleTag(label(1, "A"));
  model.toggleUser(person("ann", "Ann"));
  model.toggleTag(label(2, "B"));
  model.toggleUser(person("bob", "Bob"));
  const BoardSearchCriteria criteria = model.criteria(QStringLiteral("  report "), QStringLiteral("OR"));
  EXPECT_EQ(criteria.titles, QStringList({"  report "}));
  EXPECT_EQ(titles(criteria.tags), QStringList({"B", "A"}));
  ASSERT_EQ(criteria.contacts.size(), 2);
  EXPECT_EQ(criteria.contacts.at(0)->accountName, "bob");
  EXPECT_EQ(criteria.contacts.at(1)->accountName, "ann");
  EXPECT_EQ(criteria.filterMode, "OR");
  EXPECT_FALSE(criteria.isEmpty());

  model.clearSelected();
  const BoardSearchCriteria none = model.criteria(QString(), QStringLiteral("AND"));
  EXPECT_TRUE(none.titles.isEmpty());
  EXPECT_TRUE(none.isEmpty());
}

}  // namespace
