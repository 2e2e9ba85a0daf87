// The two text forms of an activity entry: one table of keys and arguments per kind, and the
// kinds that build their text (assignee names, due dates).
#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <array>

#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/BundleEx.h"
#include "core/kanban/BoardActivityLog.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"

namespace {

// What a key is formatted with, in order.
enum class Arg { Card, List, Value, Names };

struct LogText {
  int kind;
  const char* key;
  std::initializer_list<Arg> args;
  bool formatted = true;  // a text without arguments is used unchanged unless it is formatted
};

constexpr int kDueDateKind = 11;

const std::array<LogText, 22> kKanbanTexts{{
    {0, "kanban_log_0", {}, false},
    {2, "kanban_log_2", {Arg::Card, Arg::List}},
    {3, "kanban_log_3", {}, false},
    {4, "kanban_log_4", {}, false},
    {5, "kanban_log_5", {Arg::List, Arg::Value}},
    {7, "kanban_log_7", {Arg::Card, Arg::Value}},
    {8, "kanban_log_8", {Arg::Card}},
    {9, "kanban_log_9", {Arg::Card}},
    {10, "kanban_log_10", {Arg::Names, Arg::Card}},
    {12, "kanban_log_12", {Arg::Card, Arg::Value, Arg::List}},
    {13, "kanban_log_13", {Arg::Card}},
    {14, "kanban_log_14", {Arg::Card}},
    {15, "kanban_log_15", {Arg::Value}},
    {16, "kanban_log_16", {Arg::Value}},
    {17, "kanban_log_17", {Arg::List}},
    {19, "kanban_log_19", {Arg::Card, Arg::Value}},
    {21, "kanban_log_21", {Arg::Card}},
    {22, "kanban_log_22", {Arg::Card}},
    {23, "kanban_log_23", {Arg::List}},
    {24, "kanban_log_24", {Arg::Value, Arg::List}},
    {25, "kanban_log_25", {Arg::List}},
    {26, "kanban_log_26", {Arg::Card}},
}};

const std::array<LogText, 11> kCardTexts{{
    {2, "card_log_2", {}, false},
    {7, "card_log_7", {Arg::Card, Arg::Value}},
    {8, "card_log_8", {}, false},
    {9, "card_log_9", {}, false},
    {10, "card_log_10", {Arg::Names}},
    {12, "card_log_12", {Arg::Value, Arg::List}},
    {13, "card_log_13", {}, false},
    {14, "card_log_14", {}, false},
    {21, "kanban_log_21", {Arg::Card}},
    {22, "kanban_log_22", {Arg::Card}},
    {26, "card_log_26", {}},
}};

const QString kCancelDeadlineKey = QStringLiteral("Cancel deadline");
const QString kRemovedDueDate = QStringLiteral("0");

QString tr(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

// An absent text is inserted as the empty text, never as "(null)".
QString shown(const QString& text) {
  return text.isNull() ? QStringLiteral("") : text;
}

// The account names of `value`, split on ",", each as the signed-in account's display name for
// it, or the piece itself without one; joined by single spaces.
QString assigneeNames(const QString& value) {
  if (value.isNull()) return QStringLiteral("");
  const auto servicer = std::dynamic_pointer_cast<DNMRIMRetainMessageServicer>(
      DNMRIMSystem::defaultIMSystem().getRetainMessageServicerWithAccountName(
          LoginManager::instance().loginAccountName()));
  QStringList names;
  for (const QString& piece : value.split(QLatin1Char(','))) {
    const QString name = servicer ? servicer->getDisplayNameFromAccountName(piece) : QString();
    names.append(name.isEmpty() ? piece : name);
  }
  return names.join(QLatin1Char(' '));
}

// The day of a due date (milliseconds, truncated to whole seconds) in the in-app language's
// medium date style: the long style without its weekday, with abbreviated month names.
QString dueDateText(const QString& value) {
  const qint64 seconds = value.toLongLong() / 1000;
  const QLocale locale = BundleEx::localeInEffect();
  QString format = locale.dateFormat(QLocale::LongFormat);
  static const QRegularExpression weekday(QStringLiteral("\\s*dddd[,،、]?\\s*"));
  format.replace(weekday, QString());
  format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
  return locale.toString(QDateTime::fromSecsSinceEpoch(seconds).date(), format.trimmed());
}

QString argument(const BoardActivityLog& log, Arg arg) {
  switch (arg) {
    case Arg::Card:
      return shown(log.cardTitle);
    case Arg::List:
      return shown(log.boardTitle);
    case Arg::Value:
      return shown(log.actionValue);
    case Arg::Names:
      return assigneeNames(log.actionValue);
  }
  return QStringLiteral("");
}

template <size_t N>
QString tableText(const std::array<LogText, N>& table, const BoardActivityLog& log, int kind) {
  for (const LogText& entry : table) {
    if (entry.kind != kind) continue;
    const QString text = tr(entry.key);
    if (entry.args.size() == 0) return entry.formatted ? platform::formatList(text, {}) : text;
    QList<QString> values;
    for (Arg arg : entry.args) values.append(argument(log, arg));
    switch (values.size()) {
      case 1:
        return platform::stringWithFormat(text, values[0]);
      case 2:
        return platform::stringWithFormat(text, values[0], values[1]);
      default:
        return platform::stringWithFormat(text, values[0], values[1], values[2]);
    }
  }
  return QString::number(kind);
}

}  // namespace

QString BoardActivityLog::getKanbanLogDisplayString() const {
  if (!actionType) return QStringLiteral("");
  const int kind = static_cast<int>(*actionType);
  if (*actionType != kind) return QString::number(*actionType);
  if (kind == kDueDateKind) {
    if (actionValue == kRemovedDueDate)
      return platform::stringWithFormat("%@ (%@)", foundation::localized(kCancelDeadlineKey), shown(cardTitle));
    return platform::stringWithFormat(tr("kanban_log_11"), shown(cardTitle), dueDateText(actionValue));
  }
  return tableText(kKanbanTexts, *this, kind);
}

QString BoardActivityLog::getCardLogDisplayString() const {
  if (!actionType) return QStringLiteral("");
  const int kind = static_cast<int>(*actionType);
  if (*actionType != kind) return QString::number(*actionType);
  if (kind == kDueDateKind) {
    if (actionValue == kRemovedDueDate) return foundation::localized(kCancelDeadlineKey);
    return platform::stringWithFormat(tr("card_log_11"), dueDateText(actionValue));
  }
  return tableText(kCardTexts, *this, kind);
}
