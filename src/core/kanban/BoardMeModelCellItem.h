#pragma once
// One kanban of the account's kanban list (BoardMeModel), also what one tile of the my-kanbans
// page shows. Built off the GUI thread with its picture, then published; from then on only the
// GUI thread changes it.
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/kanban/KanbanData.h"

class BoardMeCellItem;
using BoardMeCellItemPtr = std::shared_ptr<BoardMeCellItem>;

class BoardMeCellItem {
 public:
  KanbanDataPtr data;  // never null in a published list
  QString topString;   // the display title, the same text as data->displayTitle
  QImage bgImage;      // the built-in background's picture; null for none
  bool favorite = false;
  // The title is a stand-in (the default title, or a cached one two or more days old) that the
  // service is asked to confirm.
  bool checkName = false;

  // "lastLogTime" of the kanban in milliseconds since 1970; 0 when it has none.
  qint64 lastLogTimeNumber() const { return lastLogTime_.value_or(0); }
  void setLastLogTimeNumber(std::optional<qint64> time) { lastLogTime_ = time; }
  // "%@ updated" with the age of the last activity; "" without one (or without the age texts of
  // the display services).
  QString subString() const;

  // The picture name of a built-in background index (1 to 20); null for 0 and for an index the
  // table does not have. Index 1 is the branded edition's own wallpaper there.
  static QString backgroundImageName(qint64 index);

  // What the item takes from the interface layer: a named picture of the application's images
  // (called off the GUI thread) and the age text of a date in seconds since 1970 (on the GUI
  // thread). Registered once at start by the application; until then items have no picture and
  // subString() is "".
  struct DisplayServices {
    std::function<QImage(const QString& name)> namedImage;
    std::function<QString(double seconds)> postTimeText;
  };
  static void setDisplayServices(DisplayServices services);
  static DisplayServices displayServices();

 private:
  std::optional<qint64> lastLogTime_;
};
