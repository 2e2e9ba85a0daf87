#pragma once
// What the program-level tests of a shared kanban read and where they click: the service's state
// file (the kanban of alice and bob's chat, its cards and log), places in a kanban window, and the
// screen read by its colours (blue buttons, cards of a list, rows of the activity panel).
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include "SmokeFixture.h"

namespace smokekanban {

// Places in a kanban window, from its top left corner (as in the kanban smoke test): the row of
// lists under the title band and the toolbar, lists 315 wide, 16 apart, the first 16 in.
inline constexpr int kRowTop = 84;
inline constexpr int kListLeft = 16;
inline constexpr int kListWidth = 315;
inline constexpr int kListStep = kListWidth + 16;
inline constexpr int kListTitle = 29;
inline constexpr int kFirstCard = 95;
inline constexpr int kCardStep = 60;
inline constexpr int kCreateCard = 101;
inline constexpr int kCreateList = 29;
// The board's horizontal scroll bar along the window's bottom.
inline constexpr int kScrollBarBand = 24;
// The toolbar's buttons, from the window's top right corner: 32 wide, 8 apart, the last 16 in,
// right to left favourite, activity, share, background, archive, search; in the middle of the
// 56-point toolbar under the 28-point title band.
inline constexpr int kTitleBand = 28;
inline constexpr int kToolbarHeight = 56;
inline constexpr int kToolbarMiddle = kTitleBand + 28;
inline constexpr int kActivityButton = 1;
inline constexpr int kShareButton = 2;
inline constexpr int kSearchButton = 5;
inline int toolbarButton(int fromRight) {
  return -(16 + 16 + fromRight * 40);
}
// A line through the activity panel's avatars (36 across, 16 in) left of their letters, from the
// window's left edge.
inline constexpr int kActivityAvatar = 16 + 8;
// The one-to-one chat header's kanban button, from the main window's top right corner (left of
// the search, call and more buttons).
inline const QPoint kKanbanButton(-148, 54);

class ShareFixture : public smoke::SmokeTest {
 protected:
  // The keys of a map of the state file.
  static QList<qint64> keys(const QJsonObject& map) {
    QList<qint64> out;
    for (const QJsonValue& entry : map.value(QStringLiteral("entries")).toArray())
      out << entry.toArray().at(0).toInteger();
    return out;
  }
  // The kanban of alice and bob's chat on the service (a one-to-one room's id joins two user
  // ids), or empty.
  QJsonObject serviceKanban() const {
    for (const QJsonObject& kanban :
         entries(serviceState().value(QStringLiteral("board")).toObject().value(QStringLiteral("kanbans")).toObject()))
      if (kanban.value(QStringLiteral("roomId")).toString().contains(QLatin1Char('-'))) return kanban;
    return {};
  }
  // The kinds of the kanban's log entries, oldest first.
  QList<int> serviceLogKinds() const {
    QList<int> kinds;
    for (const QJsonValue& entry : serviceKanban().value(QStringLiteral("log")).toArray())
      kinds << entry.toObject().value(QStringLiteral("actionType")).toInt();
    return kinds;
  }
  // The cards on the service, by position: "title [label, ...]".
  QStringList serviceCards() const {
    const QJsonObject board = serviceState().value(QStringLiteral("board")).toObject();
    QList<QJsonObject> cards = entries(board.value(QStringLiteral("cards")).toObject());
    std::sort(cards.begin(), cards.end(), [](const QJsonObject& a, const QJsonObject& b) {
      return a.value("position").toDouble() < b.value("position").toDouble();
    });
    QMap<qint64, QString> tags;
    for (const QJsonObject& tag : entries(serviceKanban().value(QStringLiteral("tags")).toObject()))
      tags.insert(tag.value("tagId").toInteger(), tag.value("title").toString());
    QStringList out;
    for (const QJsonObject& card : cards) {
      QStringList labels;
      for (const QJsonValue& id : card.value("tagIds").toArray()) labels << tags.value(id.toInteger());
      out << card.value("title").toString() + QStringLiteral(" [") + labels.join(", ") + QStringLiteral("]");
    }
    return out;
  }

  // The middle of the first list at `y` from the row's top, or of the list `list`.
  QPoint at(const QString& window, int y, int list = 0) const {
    return desktop.geometry(window).topLeft() + QPoint(kListLeft + list * kListStep + kListWidth / 2, kRowTop + y);
  }
  QPoint toolbar(const QString& window, int fromRight) const {
    const QRect frame = desktop.geometry(window);
    return QPoint(frame.right() + 1 + toolbarButton(fromRight), frame.top() + kToolbarMiddle);
  }

  // The middle of the lowest blue button in the window's frame on the shot (a Create, Done or Add
  // button), or a null point.
  static QPoint blueButton(const QImage& shot, const QRect& frame) {
    const auto blueRow = [&](int y) {
      return !smoke::pixelsIn(shot, QRect(frame.left(), y, frame.width(), 1), smoke::ownBubbleColour).isEmpty();
    };
    int bottom = frame.bottom();
    while (bottom > frame.top() + frame.height() / 3 && !blueRow(bottom)) --bottom;
    int top = bottom;
    while (top > frame.top() && blueRow(top - 1)) --top;
    if (!blueRow(bottom)) return {};
    return smoke::pixelsIn(shot, QRect(frame.left(), top, frame.width(), bottom - top + 1), smoke::ownBubbleColour)
        .center();
  }

  // How many cards the first list of a kanban window shows on the shot: on a line through the
  // cards' left part, runs of the cards' near-white, at least a card's height, that end on the
  // list's bluish grey (the board's own near-white under the list ends on nothing, and on the
  // board's scroll bar when the lists are wider than the window: the scan stops above it).
  int cardsShown(const QImage& shot, const QString& window) const {
    const QRect frame = desktop.geometry(window);
    const int x = frame.left() + kListLeft + 24;
    int cards = 0;
    int run = 0;
    for (int y = frame.top() + kRowTop; y <= frame.bottom() - kScrollBarBand; ++y) {
      const QColor colour(shot.pixel(x, y));
      if (colour.red() >= 247 && std::abs(colour.red() - colour.blue()) <= 2) {
        ++run;
        continue;
      }
      if (run >= 36 && colour.blue() - colour.red() >= 5) ++cards;
      run = 0;
    }
    return cards;
  }
  // How many rows the activity panel at the window's left shows: runs of its avatars' saturated
  // colour on a line through their middle.
  int activityRows(const QImage& shot, const QString& window) const {
    const QRect frame = desktop.geometry(window);
    const int x = frame.left() + kActivityAvatar;
    int rows = 0;
    int run = 0;
    for (int y = frame.top() + kTitleBand + kToolbarHeight; y <= frame.bottom(); ++y) {
      if (QColor(shot.pixel(x, y)).hsvSaturation() > 80) {
        ++run;
        continue;
      }
      if (run >= 20) ++rows;
      run = 0;
    }
    return rows;
  }
};

}  // namespace smokekanban
