/*
 * Turns message records into plain text by filtering them into a list of its own, sorting that by
 * whole second, and walking it once with the last day kept to tell when a new day line is due.
 */
#include "ui/chat/ChatTranscript.h"

#include <QDateTime>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

#include "core/database/records/MessageProtocol.h"
#include "core/foundation/MiscUtil.h"
#include "core/rooms/AlbumMedia.h"

namespace chattranscript {

namespace {

QDateTime localTimeOf(double seconds) {
  return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(seconds)) * 1000).toLocalTime();
}

}  // namespace

QString copiedText(const QList<std::shared_ptr<MessageProtocol>>& objects,
                   const std::function<QString(const QString&)>& senderName) {
  QList<std::shared_ptr<MessageProtocol>> records;
  for (const auto& object : objects) {
    if (!object || std::dynamic_pointer_cast<AlbumMedia>(object)) continue;
    records.append(object);
  }
  // Rounding down makes 10.2 and 10.9 equal, so the stable sort leaves them in the order given; a
  // record without a server time sorts as 0.
  auto second = [](const std::shared_ptr<MessageProtocol>& r) { return std::floor(r->server_time.value_or(0)); };
  std::stable_sort(records.begin(), records.end(), [&](const auto& a, const auto& b) { return second(a) < second(b); });

  QString text;
  QString previousDay;
  for (qsizetype i = 0; i < records.size(); ++i) {
    const auto& record = records.at(i);
    const QDateTime when = localTimeOf(record->server_time.value_or(0));
    const QString day = when.toString(QStringLiteral("yyyy-MM-dd"));
    // Records at 23:59 and 00:01 give day, line, day, line; the first day starts the text, with no
    // line break before it.
    if (i == 0)
      text = day;
    else if (day != previousDay)
      text = text + QStringLiteral("\n") + day;
    previousDay = day;
    const QString message = MiscUtil::receiveJson(record->text()).object().value(QStringLiteral("msg")).toString();
    const QString name = senderName ? senderName(record->sender) : QString();
    const QString line =
        when.toString(QStringLiteral("HH:mm")) + QStringLiteral(" ") + name + QStringLiteral(" ") + message;
    text = text + QStringLiteral("\n") + line;
  }
  return text;
}

}  // namespace chattranscript
