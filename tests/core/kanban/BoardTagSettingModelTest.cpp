// The label model of alice against the emulator: the display order, loading a kanban's labels,
// creating, renaming, recolouring and deleting them (each followed by a reload), the edit that
// changes nothing, refused requests with their texts, and requests that cannot be made.
#include <QCoreApplication>
#include <QThread>

#include "CardCopyModelFixture.h"
#include "core/foundation/BundleEx.h"
#include "core/kanban/BoardTagSettingModel.h"
#include "core/kanban/BoardTagSettingModelOrder.h"

namespace cardcopytest {
namespace {

bool onGuiThread() {
  return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Goes through initWithData, so an absent value means an absent key. A label without a colour thus
// differs from one with colour 0: the first drops out of the display order, the second sorts as
// 19.
BoardTagPtr label(const QString& title, std::optional<int> color, std::optional<qint64> tagId = std::nullopt) {
  QJsonObject data{{"title", title}};
  if (tagId) data.insert("tagId", *tagId);
  if (color) data.insert("color", *color);
  return BoardTag::initWithData(data);
}

QStringList titles(const QList<BoardTagPtr>& tags) {
  QStringList out;
  for (const BoardTagPtr& tag : tags) out << tag->title;
  return out;
}

// The last case spells out the complete palette order: 19 leads, 14 follows and 3 closes. The
// first case shows the grouping: B has colour 19 and comes first, then A and C, both 5, in the
// order they came in.
TEST(BoardTagUtilityTest, GroupsByColourInPaletteOrderKeepingTheServiceOrderInsideAGroup) {
  const struct {
    const char* name;
    QList<std::pair<QString, std::optional<int>>> input;
    QStringList expected;
  } cases[]{
      {"same colour keeps order", {{"A", 5}, {"B", 19}, {"C", 5}}, {"B", "A", "C"}},
      {"palette positions", {{"three", 3}, {"one", 1}, {"nineteen", 19}}, {"nineteen", "one", "three"}},
      {"0 and above 19 sort as 19, in service order",
       {{"five", 5}, {"zero", 0}, {"real19", 19}, {"big", 25}},
       {"zero", "real19", "big", "five"}},
      {"no colour or a negative one drops out", {{"none", std::nullopt}, {"neg", -2}, {"two", 2}}, {"two"}},
      {"every colour once",
       {{"c1", 1},
        {"c2", 2},
        {"c3", 3},
        {"c4", 4},
        {"c5", 5},
        {"c6", 6},
        {"c7", 7},
        {"c8", 8},
        {"c9", 9},
        {"c10", 10},
        {"c11", 11},
        {"c12", 12},
        {"c13", 13},
        {"c14", 14},
        {"c15", 15},
        {"c16", 16},
        {"c17", 17},
        {"c18", 18},
        {"c19", 19}},
       {"c19", "c14", "c15", "c13", "c12", "c16", "c17", "c11", "c10", "c9", "c8", "c6", "c7", "c5", "c18", "c2", "c1",
        "c4", "c3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QList<BoardTagPtr> input;
    for (const auto& [title, color] : c.input) input << label(title, color);
    // The copy keeps the original order of pointers, so the comparison below shows that sorting
    // returns a new list and leaves its argument alone.
    const QList<BoardTagPtr> before = input;
    EXPECT_EQ(titles(BoardTagSettingModel::resortTagsList(input)), c.expected);
    EXPECT_EQ(input, before);
  }
}

// Drives the label model and records what its callbacks deliver. Tests note the length of `lists`
// before a call and wait for it to grow, since each delivered list adds one entry, even an empty
// one.
class BoardTagSettingModelTest : public KanbanModelTest {
 protected:
  void SetUp() override {
    KanbanModelTest::SetUp();
    if (HasFatalFailure()) return;
    model = BoardTagSettingModel::create();
    // The recorders must be in place before the first request, because deliveries are seen through
    // them alone.
    model->setUpdateKanbanTags([this](const QList<BoardTagPtr>& tags) {
      EXPECT_TRUE(onGuiThread());
      lists << tags;
    });
    model->setErrorAlert([this](const QString& text) { errors << text; });
    model->setDataLoading([this](bool loading) { loadings << loading; });
  }
  // The model outlives the base teardown. The members its callbacks write to exist until the
  // fixture itself is destroyed, so a late call still finds them.
  void TearDown() override {
    KanbanModelTest::TearDown();
    model.reset();
  }

 public:
  // Public from here on because the table of refused changes calls through a
  // BoardTagSettingModelTest reference. A TEST_F body is a derived class, and C++ does not let it
  // reach protected members through a reference to its base.
  QString tagPath() const { return kanbanPath(QStringLiteral("/tag")); }
  // A kanban of alice's with the labels given as {title, color}.
  qint64 seedLabels(const QJsonArray& tags) {
    // The service picks the kanban id and the model gets a KanbanData holding nothing else, which
    // is all that the label requests need.
    const QJsonObject made = seed({{"owner", "alice"}, {"roomId", room(aliceId, bobId)}, {"tags", tags}});
    const qint64 kanbanId = made.value("kanbanId").toInteger();
    auto kanban = std::make_shared<KanbanData>();
    kanban->kanbanId = kanbanId;
    model->setKanbanData(kanban);
    return kanbanId;
  }
  // Succeeds only if one more list arrives than there was before, so an earlier delivery cannot
  // satisfy it. A refused load delivers no list and would run into the timeout; tests of refusals
  // wait for the error text instead.
  bool load() {
    const qsizetype before = lists.size();
    model->getKanbanTagsFromServer();
    return testsupport::spinUntil([&] { return lists.size() > before; }, 20000) && testsupport::drainWithNetwork();
  }
  // The completion's answers, collected on the GUI thread.
  BoardTagSettingModel::Completion completion() {
    // Answers pile up in `completions`. A test making several changes has to clear it in between,
    // or changed() would take the old answer for the new one.
    return [this](bool success) {
      EXPECT_TRUE(onGuiThread());
      completions << success;
    };
  }
  // Waits until a change's completion came and the reload after it arrived.
  bool changed(qsizetype listsBefore) {
    // The caller takes the list count before making the change. Both conditions are needed because
    // the completion and the reloaded list arrive separately.
    return testsupport::spinUntil([&] { return !completions.isEmpty() && lists.size() > listsBefore; }, 20000) &&
           testsupport::drainWithNetwork();
  }
  // The emulator's labels of the kanban as {title: color}.
  QMap<QString, int> served(qint64 kanbanId) {
    // Gives the colours as stored, not as the label's getter reads them. The title is the key, so
    // the labels of one kanban need different titles here.
    QMap<QString, int> out;
    for (const QJsonValue& k : emulator->control(QStringLiteral("board.state")).toObject().value("kanbans").toArray()) {
      if (k.toObject().value("kanbanId").toInteger() != kanbanId) continue;
      for (const QJsonValue& t : k.toObject().value("tags").toArray())
        out.insert(t.toObject().value("title").toString(), t.toObject().value("color").toInt());
    }
    return out;
  }
  // The latest label request of a method (the reload after a change comes later).
  QJsonObject lastOf(const char* method) {
    // Searches from the end and by method, because after a successful change the newest request on
    // this path is the GET of the reload. With no match it returns an empty object, whose fields
    // read as defaults.
    const QJsonArray all = emulator->requests(tagPath());
    for (qsizetype i = all.size() - 1; i >= 0; --i)
      if (all.at(i).toObject().value("method").toString() == QLatin1String(method)) return all.at(i).toObject();
    return {};
  }
  BoardTagPtr shown(const QString& title) const {
    // value() yields an empty list when nothing has been loaded, where last() would need an entry.
    // The result is null if the latest list has no such label, so a label must be picked up before
    // the change that removes it.
    for (const BoardTagPtr& tag : lists.value(lists.size() - 1))
      if (tag->title == title) return tag;
    return nullptr;
  }

  BoardTagSettingModel::Ptr model;
  QList<QList<BoardTagPtr>> lists;
  // Stays empty when a change is refused or cannot be sent; a refusal is not reported as false.
  QList<bool> completions;
  QStringList errors;
  // One true and one false for each request, so two entries stand for one round trip.
  QList<bool> loadings;
};

TEST_F(BoardTagSettingModelTest, LoadsTheKanbansLabelsInDisplayOrder) {
  const qint64 kanbanId =
      seedLabels({QJsonObject{{"title", "Later"}, {"color", 3}}, QJsonObject{{"title", "Urgent"}, {"color", 5}},
                  QJsonObject{{"title", "Plain"}, {"color", 0}}, QJsonObject{{"title", "Blue"}, {"color", 14}},
                  QJsonObject{{"title", "Also urgent"}, {"color", 5}}});
  ASSERT_TRUE(load());
  // Plain has colour 0, which counts as 19 and comes first. Then 14, then the two labels with 5 in
  // seeded order, and 3 at the end, although Later was seeded first.
  EXPECT_EQ(titles(lists.last()), (QStringList{"Plain", "Blue", "Urgent", "Also urgent", "Later"}));
  // The getter already maps the stored 0 to 19.
  EXPECT_EQ(lists.last().at(0)->color(), std::optional<int>(19));
  EXPECT_EQ(emulator->lastRequest(tagPath()).value("query").toObject().value("kanbanId").toString(),
            QString::number(kanbanId));
  EXPECT_EQ(loadings, (QList<bool>{true, false}));
  EXPECT_TRUE(errors.isEmpty());

  // A reply without "data" delivers an empty list.
  script(QStringLiteral("GET"), tagPath(), QJsonObject{{"status", 1}});
  // load() succeeds here because the empty list is delivered like any other; silence would run
  // into the timeout.
  ASSERT_TRUE(load());
  EXPECT_TRUE(lists.last().isEmpty());
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(BoardTagSettingModelTest, CreateRenameRecolourAndDeleteEachReloadTheList) {
  const qint64 kanbanId = seedLabels({QJsonObject{{"title", "Bug"}, {"color", 1}}});
  ASSERT_TRUE(load());

  // Create.
  qsizetype before = lists.size();
  model->createTag(QStringLiteral("Idea"), 14, completion());
  ASSERT_TRUE(changed(before));
  EXPECT_EQ(completions, QList<bool>{true});
  const QJsonObject created = lastOf("POST").value("json").toObject();
  EXPECT_EQ(created.value("kanbanId").toInteger(), kanbanId);
  EXPECT_EQ(created.value("title").toString(), QStringLiteral("Idea"));
  EXPECT_EQ(created.value("color").toInt(), 14);
  // Colour 14 stands before 1 in the palette, so the new label moves ahead of the older one.
  EXPECT_EQ(titles(lists.last()), (QStringList{"Idea", "Bug"}));

  // Rename: only the letter case changes, and that is sent.
  completions.clear();
  before = lists.size();
  // The pointer keeps the old label alive after the reload replaces the list, so its id can still
  // be compared below.
  const BoardTagPtr idea = shown(QStringLiteral("Idea"));
  ASSERT_TRUE(idea);
  model->editTag(idea, QStringLiteral("IDEA"), 14, completion());
  ASSERT_TRUE(changed(before));
  QJsonObject edited = lastOf("PUT").value("json").toObject();
  // The two defaults differ, -1 for the label and 0 for the JSON, so an id missing on both sides
  // does not count as a match.
  EXPECT_EQ(edited.value("tagId").toInteger(), idea->tagId.value_or(-1));
  EXPECT_EQ(edited.value("title").toString(), QStringLiteral("IDEA"));
  EXPECT_EQ(served(kanbanId), (QMap<QString, int>{{"IDEA", 14}, {"Bug", 1}}));

  // Recolour: the group order follows the new colour.
  completions.clear();
  before = lists.size();
  // The title is the same and only the colour differs, which is enough to send the edit.
  model->editTag(shown(QStringLiteral("IDEA")), QStringLiteral("IDEA"), 3, completion());
  ASSERT_TRUE(changed(before));
  EXPECT_EQ(lastOf("PUT").value("json").toObject().value("color").toInt(), 3);
  // 1 comes before 3 in the palette, so the order of the two labels turns round.
  EXPECT_EQ(titles(lists.last()), (QStringList{"Bug", "IDEA"}));

  // Delete.
  completions.clear();
  before = lists.size();
  // Fetched before the deletion, since the list loaded afterwards no longer holds it.
  const BoardTagPtr bug = shown(QStringLiteral("Bug"));
  model->deleteTag(bug, completion());
  ASSERT_TRUE(changed(before));
  // A deletion names its label in the query, where create and edit use a JSON body.
  const QJsonObject query = lastOf("DELETE").value("query").toObject();
  EXPECT_EQ(query.value("tagId").toString(), QString::number(bug->tagId.value_or(-1)));
  EXPECT_EQ(titles(lists.last()), QStringList{"IDEA"});
  EXPECT_EQ(served(kanbanId), (QMap<QString, int>{{"IDEA", 3}}));

  // Every request raised the loading state and lowered it.
  EXPECT_EQ(loadings.count(true), loadings.count(false));
  EXPECT_EQ(loadings.last(), false);
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(BoardTagSettingModelTest, AnEditThatChangesNothingCompletesAtOnceWithoutARequest) {
  seedLabels({QJsonObject{{"title", "Bug"}, {"color", 25}}});
  ASSERT_TRUE(load());
  const qsizetype requests = emulator->requests(tagPath()).size();
  const qsizetype before = lists.size();
  // The colour compares as the getter gives it: the stored 25 reads as 19.
  model->editTag(shown(QStringLiteral("Bug")), QStringLiteral("Bug"), 19, completion());
  // Checked without any waiting: the completion has already run when editTag returns.
  EXPECT_EQ(completions, QList<bool>{true});
  // Leaves time for a request to show up before the counts are compared.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(emulator->requests(tagPath()).size(), requests);
  EXPECT_EQ(lists.size(), before);
  // This one pair belongs to the load at the start; the edit added nothing.
  EXPECT_EQ(loadings, (QList<bool>{true, false}));
}

TEST_F(BoardTagSettingModelTest, RefusedChangesShowTheirTextOnceAndCompleteNothing) {
  seedLabels({QJsonObject{{"title", "Bug"}, {"color", 1}}});
  ASSERT_TRUE(load());
  // Status 803 has a text of its own. The other two fall back to this one with the number in
  // brackets, so 5 ends in " (5)" and 0 in " (0)".
  const QString unknown = BundleEx::localizedStringForKey(QStringLiteral("msg_unknown_error"));
  const struct {
    const char* op;
    int status;
    QString text;
    std::function<void(BoardTagSettingModelTest&)> call;
  } cases[]{
      {"POST /tag", 803, BundleEx::localizedStringForKey(QStringLiteral("limit exceeded")),
       [](BoardTagSettingModelTest& t) { t.model->createTag(QStringLiteral("New"), 2, t.completion()); }},
      {"PUT /tag", 5, unknown + QStringLiteral(" (5)"),
       [](BoardTagSettingModelTest& t) {
         // The title has to differ from the shown one. An unchanged edit would complete without a
         // request, and the prepared refusal would be left for a later one.
         t.model->editTag(t.shown(QStringLiteral("Bug")), QStringLiteral("Bugs"), 1, t.completion());
       }},
      {"DELETE /tag", 0, unknown + QStringLiteral(" (0)"),
       [](BoardTagSettingModelTest& t) { t.model->deleteTag(t.shown(QStringLiteral("Bug")), t.completion()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    // Errors and loadings start afresh for each case. The completions are not cleared, because
    // none may arrive in the whole loop.
    errors.clear();
    loadings.clear();
    const qsizetype before = lists.size();
    const qsizetype requests = emulator->requests(tagPath()).size();
    refuseNext(QString::fromLatin1(c.op), c.status);
    c.call(*this);
    // The error text is the only sign to wait for, as a refusal brings neither a completion nor a
    // list.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !errors.isEmpty(); }, 20000));
    ASSERT_TRUE(testsupport::drainWithNetwork());
    // Compares the whole list, so a text shown twice fails as well.
    EXPECT_EQ(errors, QStringList{c.text});
    EXPECT_EQ(loadings, (QList<bool>{true, false}));
    EXPECT_TRUE(completions.isEmpty());
    // No reload followed.
    EXPECT_EQ(emulator->requests(tagPath()).size(), requests + 1);
    EXPECT_EQ(lists.size(), before);
  }
  // Checked once after the three refusals: the label has kept its title and colour, and neither
  // New nor Bugs exists.
  EXPECT_EQ(served(model->kanbanData()->kanbanId.value_or(-1)), (QMap<QString, int>{{"Bug", 1}}));

  // A refused load shows its text and delivers nothing.
  errors.clear();
  const qsizetype before = lists.size();
  refuseNext(QStringLiteral("GET /tag"), 803);
  model->getKanbanTagsFromServer();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !errors.isEmpty(); }, 20000));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(errors, QStringList{BundleEx::localizedStringForKey(QStringLiteral("limit exceeded"))});
  EXPECT_EQ(lists.size(), before);
}

TEST_F(BoardTagSettingModelTest, RequestsWithoutTheirValuesSendNothingAndRaiseNoLoading) {
  // Has an id, so in the first group the kanban is the only thing missing.
  const BoardTagPtr tag = label(QStringLiteral("Bug"), 1, 42);
  // No kanban.
  model->getKanbanTagsFromServer();
  model->createTag(QStringLiteral("New"), 2, completion());
  model->editTag(tag, QStringLiteral("Other"), 2, completion());
  model->deleteTag(tag, completion());
  // A kanban, but missing arguments.
  auto kanban = std::make_shared<KanbanData>();
  // Any id will do, because no request may leave and the service never has to know it.
  kanban->kanbanId = 1234;
  model->setKanbanData(kanban);
  model->createTag(QString(), 2, completion());
  model->createTag(QStringLiteral("New"), std::nullopt, completion());
  model->editTag(nullptr, QStringLiteral("Other"), 2, completion());
  model->editTag(tag, QStringLiteral("Other"), std::nullopt, completion());
  // This label has a title and a colour but no tagId, so the service could not be told which one
  // is meant.
  model->editTag(label(QStringLiteral("No id"), 1), QStringLiteral("Other"), 2, completion());
  model->deleteTag(label(QStringLiteral("No id"), 1), completion());
  model->deleteTag(nullptr, completion());
  // A single wait covers all the calls above; one request from any of them would show in the
  // checks below.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(emulator->requests(tagPath()).isEmpty());
  EXPECT_TRUE(loadings.isEmpty());
  // Unlike the edit that changes nothing, a call that cannot be made does not run its completion
  // at all.
  EXPECT_TRUE(completions.isEmpty());
  EXPECT_TRUE(errors.isEmpty());
}

}  // namespace
}  // namespace cardcopytest
