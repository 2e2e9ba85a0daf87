#include "core/calendarevents/EventKitManager.h"

#include <QDateTime>
#include <QFile>
#include <QUuid>

#include "core/calendarevents/CalendarEventFile.h"
#include "core/calendarevents/DesktopOpener.h"
#include "core/calendarevents/EventKitConstants.h"
#include "core/calendarevents/EventTable.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/Log.h"

using namespace calendarevents;

EventKitManager& EventKitManager::instance() {
  static EventKitManager manager;
  return manager;
}

EventKitManager::EventKitManager() : queue_(platform::DispatchQueue::create(QStringLiteral("DNMR.EventKit"))) {}

void EventKitManager::requestAccessToCalender(AccessCompletion completion) {
  queue_->async([completion = std::move(completion)] {
    if (!desktopOpener().isEmpty()) {
      if (completion) completion(true, std::nullopt);
      return;
    }
    const platform::Error error(kErrorDomain, kNoOpener,
                                QStringLiteral("the desktop has no opener for calendar files"));
    DLogDebug(kLogAccessAnswer, 0, error.description());
    if (completion) completion(false, error);
  });
}

void EventKitManager::createCalendarEventWithStartDate(double startDate, double endDate, const QString& eventKey,
                                                       const QString& eventTitle, Completion completion) {
  requestAccessToCalender([this, startDate, endDate, eventKey, eventTitle, completion = std::move(completion)](
                              bool granted, const std::optional<platform::Error>& error) {
    if (!granted) {
      if (completion) completion(false, error);
      return;
    }
    save(startDate, endDate, eventKey, eventTitle, completion);
  });
}

void EventKitManager::save(double startDate, double endDate, const QString& eventKey, const QString& eventTitle,
                           const Completion& completion) {
  const auto fail = [&completion](const platform::Error& error) {
    DLogError(kLogSaveFailed, error.message);
    if (completion) completion(false, error);
  };
  const QString account = DataBaseManager::instance().getLoginAccountName();
  // The table lives in the account's store: an entry that could not be remembered is not made.
  if (account.isEmpty() || !DataBaseManager::instance().getDBQueueWithAccountName(account))
    return fail(platform::Error(kErrorDomain, kNoAccount, QStringLiteral("no signed-in account")));
  EventFields fields;
  fields.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
  fields.title = eventTitle;
  fields.startDate = startDate;
  fields.endDate = endDate;
  fields.stampDate = static_cast<double>(QDateTime::currentSecsSinceEpoch());
  const QString path = entryFilePath(account, fields.uid);
  if (path.isEmpty())
    return fail(platform::Error(kErrorDomain, kNoAccount, QStringLiteral("no usable account folder")));
  if (const auto error = writeEntryFile(path, iCalendarText(fields))) return fail(*error);
  if (const auto error = openWithDesktop(path)) {
    QFile::remove(path);
    return fail(*error);
  }
  // The desktop has the entry; a table that could not be written only loses the way back to it.
  if (!storeEventTableEntry(account, eventKey, fields.uid)) DLogWarn(kLogTableNotStored);
  if (completion) completion(true, std::nullopt);
}

void EventKitManager::openCalendarForEventWithEventKey(const QString& eventKey) {
  queue_->async([eventKey] {
    const QString account = DataBaseManager::instance().getLoginAccountName();
    if (account.isEmpty()) return;
    const QString path = entryFilePath(account, eventIdentifierForKey(account, eventKey));
    if (path.isEmpty() || !QFile::exists(path)) return;
    if (const auto error = openWithDesktop(path)) DLogWarn("EventKitManager: %@", error->description());
  });
}

void EventKitManager::waitForQueuedWork() {
  queue_->sync([] {});
}
