/*
 * Supplies a column test with its data and its listener: cards are parsed from a JSON file,
 * wrapped in a board, and the cell's callbacks are collected in plain fields the test can compare.
 */
#pragma once
// A list column's fixture: cards from the service's JSON built on a worker thread as the models
// do, a list holding them and a delegate that records what the column tells it.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <future>

#include "core/kanban/CardData.h"
#include "core/kanban/KanbanData.h"
#include "ui/kanban/BoardCell.h"

namespace columntest {

inline QList<CardDataPtr> fixtureCards(int count = -1) {
  QFile file(QStringLiteral(DNMR_SOURCE_DIR "/tests/ui/kanban/fixtures/column-cards.json"));
  // An unreadable file gives an empty list rather than a failure, and so does malformed JSON
  // below.
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QJsonArray objects = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("cards")).toArray();
  auto built = std::async(std::launch::async, [objects, count] {
    QList<CardDataPtr> cards;
    for (const auto& value : objects) {
      // Checked before appending: a count of 2 stops at the third object, 0 gives no cards, and
      // the default -1 takes them all.
      if (count >= 0 && cards.size() >= count) break;
      cards << CardData::initWithData(value.toObject());
    }
    return cards;
  });
  // Blocks until the worker finishes, so callers get a complete list.
  return built.get();
}

inline BoardDataPtr list(qint64 id, const QString& title, const QList<CardDataPtr>& cards) {
  auto board = std::make_shared<BoardData>();
  board->boardId = id;
  board->title = title;
  // Copies the pointers, so boards built from one card list share the same cards.
  board->cards = cards;
  board->searchCardCount = cards.size();
  board->firstLoaded = true;
  return board;
}

struct Recorder : BoardCellDelegate {
  // Handed back by boardCellCurrentKanbanBoards; empty until the test fills it.
  QList<BoardDataPtr> boards;
  int started = 0;
  int ended = 0;
  int limits = 0;
  QStringList created;
  QStringList expanded;
  QStringList updates;
  void boardCellStartQuickCreateCard(BoardCell*, const BoardDataPtr&) override { ++started; }
  void boardCellEndQuickCreateCard(BoardCell*, const BoardDataPtr&) override { ++ended; }
  void boardCellQuickCreateCard(BoardCell*, const BoardDataPtr&, const QString& title) override { created << title; }
  void boardCellExpandQuickCreateCard(BoardCell*, const BoardDataPtr&, const QString& title) override {
    expanded << title;
  }
  void boardCellQuickTextFieldTextUpdate(BoardCell*, const QString& title) override { updates << title; }
  void boardNameTextViewReachLimit(BoardCell*) override { ++limits; }
  QList<BoardDataPtr> boardCellCurrentKanbanBoards() override { return boards; }
};

}  // namespace columntest
