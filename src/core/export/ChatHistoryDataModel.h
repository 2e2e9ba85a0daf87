#pragma once
// One message as the history export writes it: sender name, text and time text.
#include <QList>
#include <QString>
#include <memory>

class ChatHistoryDataModel {
 public:
  QString chatUserName;  // empty for a sender without a contact record
  QString chatMessage;   // never empty in a built entry; keeps a text's line breaks
  QString chatTime;      // "yyyy/MM/dd HH:mm" in the user's time zone
};
using ChatHistoryDataModelPtr = std::shared_ptr<ChatHistoryDataModel>;
using ChatHistoryList = QList<ChatHistoryDataModelPtr>;

namespace exporting {
// The time pattern of an exported message. The calendar year ("yyyy"), never the week-based
// year: a 29 December whose week belongs to the next year must still read as its own year.
inline constexpr const char* kTimePattern = "yyyy/MM/dd HH:mm";
inline constexpr const char* kDayPattern = "yyyy/MM/dd";
// "yyyy/MM/dd" of a time text: everything before its blank.
inline QString dayText(const QString& chatTime) {
  return chatTime.section(QLatin1Char(' '), 0, 0);
}
// "HH:mm" of a time text: everything after its blank.
inline QString clockText(const QString& chatTime) {
  return chatTime.section(QLatin1Char(' '), 1);
}
}  // namespace exporting

#include <QMetaType>
// Carried in the progress notification's userInfo.
Q_DECLARE_METATYPE(ChatHistoryList)
