#pragma once
// What the kanban and album item tests share: payloads, a recorder of the kanban event texts the
// items ask for, and a strip of whole message rows (the real cell kinds) saved as one PNG.
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QWidget>
#include <cmath>
#include <memory>
#include <vector>

#include "CellTestSupport.h"
#include "MediaRowStrip.h"
#include "ui/cells/KanbanMessageFields.h"
#include "ui/foundation/StyleUtil.h"

namespace kanbantest {

// Answers the kanban event texts as a kanban board would, and records the questions.
struct KanbanTexts {
  struct Call {
    int kind;
    QJsonObject payload;
    QString displayName;
  };
  std::shared_ptr<std::vector<Call>> calls = std::make_shared<std::vector<Call>>();

  KanbanTexts() {
    auto log = calls;
    cells::KanbanMessageFields::setKanbanContentSource(
        [log](int kind, const QJsonObject& payload, const QString& displayName) {
          log->push_back({kind, payload, displayName});
          const QString board = payload.value(QStringLiteral("boardTitle")).toString();
          const QString other = payload.value(QStringLiteral("newBoardTitle")).toString();
          const QString card = payload.value(QStringLiteral("cardTitle")).toString();
          switch (kind) {
            case 900:
              return QStringLiteral("Card added to list %1").arg(board);
            case 901:
              return QStringLiteral("Card moved from %1 to %2").arg(board, other);
            case 903:
              return QStringLiteral("「 %1 」Overdue Soon").arg(card);
            case 904:
              return QStringLiteral("「 %1 」Overdue").arg(card);
            case 907:
              return QStringLiteral("List %1 was renamed %2").arg(board, other);
            default:
              return QString();
          }
        });
  }
  ~KanbanTexts() { cells::KanbanMessageFields::setKanbanContentSource({}); }
  KanbanTexts(const KanbanTexts&) = delete;
  KanbanTexts& operator=(const KanbanTexts&) = delete;
};

inline QJsonArray assignees(int count) {
  static const QStringList names = {QStringLiteral("Ann"),  QStringLiteral("Bob"),   QStringLiteral("李雷"),
                                    QStringLiteral("Dana"), QStringLiteral("Émile"), QStringLiteral("Fatima"),
                                    QStringLiteral("Gus"),  QStringLiteral("Hana"),  QStringLiteral("Ivo"),
                                    QStringLiteral("Jun")};
  QJsonArray list;
  for (int i = 0; i < count; ++i) {
    list.append(QJsonObject{{QStringLiteral("userName"), QStringLiteral("user%1").arg(i)},
                            {QStringLiteral("nickname"), names.at(i % names.size())},
                            {QStringLiteral("photo"), QStringLiteral("photo_%1").arg(i)}});
  }
  return list;
}

// Message rows, one under the other on the chat's wallpaper, each in the cell kind the
// one-to-one view picks for it.
class RowStrip : public mediarows::RowStrip {
 public:
  explicit RowStrip(celltest::TestHost& host, celltest::RecordingDelegate& delegate)
      : host_(host), delegate_(delegate) {}

  // A row of the kind with the item, from the signed-in account when `outgoing`.
  IMTableCellView* add(int kind, const std::shared_ptr<IMMessageItem>& item, bool outgoing,
                       const QString& name = QStringLiteral("Ann Lee")) {
    auto m =
        celltest::model(celltest::record<GroupChat>(kind, outgoing ? celltest::kLogin : QStringLiteral("ann")), name);
    m->item = item;
    const cells::RowKind rowKind = cells::chooseRowKind(cells::ChatViewKind::OneToOne, *m, celltest::kLogin);
    auto cell = cells::makeCell(rowKind.cell);
    cell->setHost(&host_);
    cell->setDelegate(&delegate_);
    const auto row = static_cast<qint64>(size()) + 1;
    cell->setData(m, row, {});
    const double height = cells::rowHeight(rowKind.height, *m, row, {});
    cell->setFrameSize(QSizeF(kWidth, height));
    models_.push_back(m);
    return append(std::move(cell), height);
  }
  QString save(const QString& name) { return mediarows::RowStrip::save(name, static_cast<int>(kWidth)); }

  static constexpr double kWidth = 720;

 private:
  celltest::TestHost& host_;
  celltest::RecordingDelegate& delegate_;
  std::vector<IMMessageUIModelPtr> models_;
};

}  // namespace kanbantest
