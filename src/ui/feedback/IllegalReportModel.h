#pragma once
// Sends a report of a contact or a group in one of the five categories and tells whether it
// arrived. The request runs off the GUI thread; the completion comes back on it.
#include <QString>
#include <functional>

class IllegalReportModel {
 public:
  bool isGroup = false;
  qint64 targetID = 0;
  // success, and the error text on failure (empty on success).
  using Completion = std::function<void(bool success, const QString& error)>;
  void doReportWithSelectType(int selectType, Completion completion);
};
