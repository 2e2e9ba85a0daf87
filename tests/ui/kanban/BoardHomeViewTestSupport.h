#pragma once
// The board view's fixture: a kanban, its lists and their cards read from fixture JSON through the
// records' readers on a worker thread (as the models build them), and an owner that records the
// view's requests.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <future>
#include <vector>

#include "core/kanban/CardData.h"
#include "core/kanban/KanbanData.h"
#include "ui/kanban/BoardHomeView.h"

namespace boardviewtest {

inline QJsonObject fixture() {
  QFile file(QStringLiteral(DNMR_SOURCE_DIR "/tests/ui/kanban/fixtures/board-kanban.json"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

// The fixture's kanban with its first three lists' first pages loaded; the last list has not
// asked for its cards yet. The signed-in user is a member of the room (userType 1), unless told
// otherwise. `japanese` takes the fixture's Japanese titles.
inline KanbanDataPtr fixtureKanban(int userType = 1, bool japanese = false) {
  const QJsonObject doc = fixture();
  auto built = std::async(std::launch::async, [doc, japanese] {
    KanbanDataPtr kanban = KanbanData::initWithData(doc.value(QStringLiteral("kanban")).toObject());
    const QJsonObject cards = doc.value(QStringLiteral("cards")).toObject();
    const QJsonObject ja = doc.value(QStringLiteral("ja")).toObject();
    for (const BoardDataPtr& board : kanban->board) {
      const QString id = QString::number(*board->boardId);
      if (japanese) board->title = ja.value(QStringLiteral("boards")).toObject().value(id).toString();
      const QJsonArray page = cards.value(id).toArray();
      if (page.isEmpty()) continue;
      for (const auto& value : page) {
        CardDataPtr card = CardData::initWithData(value.toObject());
        if (japanese)
          card->title = ja.value(QStringLiteral("cards")).toObject().value(QString::number(*card->cardId)).toString();
        board->cards << card;
      }
      board->searchCardCount = page.size();
      board->firstLoaded = true;
      board->loadFinish = true;
    }
    kanban->displayTitle = kanban->title;
    return kanban;
  });
  KanbanDataPtr kanban = built.get();
  kanban->userType = userType;
  return kanban;
}

// A kanban of `lists` lists of `cardsPerList` cards each, every page loaded.
inline KanbanDataPtr bigKanban(int lists, int cardsPerList) {
  auto built = std::async(std::launch::async, [lists, cardsPerList] {
    QJsonArray boards;
    for (int i = 0; i < lists; ++i)
      boards.append(QJsonObject{{QStringLiteral("boardId"), 100 + i},
                                {QStringLiteral("title"), QStringLiteral("List %1").arg(i + 1)},
                                {QStringLiteral("position"), (i + 1) * 1000}});
    KanbanDataPtr kanban = KanbanData::initWithData(QJsonObject{{QStringLiteral("kanbanId"), 777},
                                                                {QStringLiteral("roomId"), QStringLiteral("11-12")},
                                                                {QStringLiteral("title"), QStringLiteral("Big")},
                                                                {QStringLiteral("board"), boards}});
    qint64 cardId = 10000;
    for (const BoardDataPtr& board : kanban->board) {
      for (int c = 0; c < cardsPerList; ++c) {
        board->cards << CardData::initWithData(
            QJsonObject{{QStringLiteral("cardId"), ++cardId},
                        {QStringLiteral("boardId"), *board->boardId},
                        {QStringLiteral("position"), (c + 1) * 1000},
                        {QStringLiteral("title"), QStringLiteral("Card %1 of %2").arg(c + 1).arg(board->title)}});
      }
      board->searchCardCount = cardsPerList;
      board->firstLoaded = true;
      board->loadFinish = true;
    }
    return kanban;
  });
  KanbanDataPtr kanban = built.get();
  kanban->userType = 1;
  return kanban;
}

struct Event {
  BoardHomeViewEventType type;
  BoardHomeViewPara para1;
  BoardHomeViewPara para2;
};

struct Owner : BoardHomeViewDelegate {
  std::vector<Event> events;
  std::optional<qint64> kanbanId;
  void boardHomeViewEvent(BoardHomeViewEventType type, const BoardHomeViewPara& para1,
                          const BoardHomeViewPara& para2) override {
    events.push_back({type, para1, para2});
    // As the model does: a page request marks its list loading.
    if (type == BoardHomeViewEventType::LoadCards)
      if (const auto* board = std::get_if<BoardDataPtr>(&para1); board && *board) (*board)->isLoading = true;
  }
  std::optional<qint64> getKanbanIdFromModel() override { return kanbanId; }

  std::vector<Event> of(BoardHomeViewEventType type) const {
    std::vector<Event> found;
    for (const Event& event : events)
      if (event.type == type) found.push_back(event);
    return found;
  }
};

}  // namespace boardviewtest
