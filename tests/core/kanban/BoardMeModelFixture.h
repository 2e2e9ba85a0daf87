#pragma once
// The kanban list model of alice (signed in, with her keyed database) against the emulator:
// bob and carol as further accounts, kanbans seeded on the emulator, replies scripted from the
// me-*.json fixtures, the title cache emptied and the interface's picture and age texts recorded.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QStringList>
#include <mutex>

#include "TestSupport.h"
#include "core/kanban/BoardMeModel.h"
#include "support/kanban/KanbanTestSupport.h"

namespace boardmetest {

class BoardMeModelTest : public kanbantest::AliceKanbanTest {
 protected:
  void SetUp() override {
    AliceKanbanTest::SetUp();
    if (HasFatalFailure()) return;
    BoardMeCellItem::setDisplayServices(
        {[names = imageNames_](const QString& name) {
           names->add(name);
           QImage image(4, 4, QImage::Format_ARGB32);
           image.fill(Qt::blue);
           return image;
         },
         [](double seconds) { return QStringLiteral("age %1").arg(static_cast<qint64>(seconds)); }});
    model = BoardMeModel::create(QStringLiteral("alice"));
    model->setBoardsUpdate([this](const BoardMeModel::ItemList& list) {
      ++publishes;
      // Titles as each publish showed them: a quick reply may replace them before a wait ends.
      QHash<QString, QString> shown;
      for (const BoardMeCellItemPtr& item : list) shown.insert(item->data->roomId, item->topString);
      publishedTitles << shown;
    });
    model->setErrorAlert([this](const QString& text) { errors << text; });
    model->setDataLoading([this](bool loading) { loadings << loading; });
  }
  void TearDown() override {
    EXPECT_TRUE(testsupport::drainWithNetwork());
    model.reset();
    BoardMeCellItem::setDisplayServices({});
    AliceKanbanTest::TearDown();
  }

  QString allPath() const { return kanbanPath(QStringLiteral("/all")); }
  QString titlesPath() const { return kanbanPath(QStringLiteral("/default/title")); }

  // A kanban on the emulator; answers its id.
  qint64 seed(const QString& owner, const QString& roomId, const QString& title, const QJsonArray& viewers = {}) {
    const QJsonObject made =
        emulator
            ->control(QStringLiteral("board.seed"),
                      {{"owner", owner}, {"roomId", roomId}, {"title", title}, {"viewers", viewers}})
            .toObject();
    return made.value(QStringLiteral("kanbanId")).toInteger();
  }
  static QJsonObject fixture(const QString& name) {
    QFile file(testsupport::sourcePath(QStringLiteral("tests/core/kanban/fixtures/") + name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QJsonDocument::fromJson(file.readAll()).object();
  }

  // Starts a load and waits until it is over and its list published (false when none came).
  bool load() {
    const int before = publishes;
    model->getMyBoardsFromServer();
    return testsupport::spinUntil([&] { return publishes > before && !model->gettingData(); }, 20000);
  }
  // Waits until no load is in flight and the work it started has settled.
  bool settle() {
    return testsupport::spinUntil([&] { return !model->gettingData(); }, 20000) && testsupport::drainWithNetwork();
  }
  BoardMeModel::ItemList items() const { return model->kanbanDatas().value_or(BoardMeModel::ItemList()); }
  BoardMeCellItemPtr itemOfRoom(const QString& roomId) const {
    for (const BoardMeCellItemPtr& item : items())
      if (item->data->roomId == roomId) return item;
    return nullptr;
  }
  QStringList titles() const {
    QStringList out;
    for (const BoardMeCellItemPtr& item : items()) out << item->topString;
    return out;
  }
  // The room ids of every default-title request so far, one list per request.
  QList<QStringList> askedRoomIds() {
    QList<QStringList> asked;
    for (const QJsonValue& request : emulator->requests(titlesPath())) {
      QStringList ids;
      const QJsonValue body = request.toObject().value(QStringLiteral("json"));
      for (const QJsonValue& id : body.toObject().value(QStringLiteral("roomIds")).toArray()) ids << id.toString();
      asked << ids;
    }
    return asked;
  }
  QStringList imageNames() const { return imageNames_->names(); }

  BoardMeModel::Ptr model;
  QList<QHash<QString, QString>> publishedTitles;
  int publishes = 0;
  QStringList errors;
  QList<bool> loadings;

 private:
  struct Names {
    std::mutex mutex;
    QStringList list;
    void add(const QString& name) {
      std::lock_guard lock(mutex);
      list << name;
    }
    QStringList names() {
      std::lock_guard lock(mutex);
      return list;
    }
  };
  std::shared_ptr<Names> imageNames_ = std::make_shared<Names>();
};

}  // namespace boardmetest
