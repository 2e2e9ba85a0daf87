#pragma once
// The auto-delete timer page of a group: the group-wide message survival time (after which the
// service deletes the group's messages for every member). It shows the group's survival time,
// offers the preset times and a custom one, asks before each change and sends it through the
// anonymous group service; the shown value follows only after the service accepted it. This page
// edits that one setting only, never the device's own delete time of the chat. GUI thread only.
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <memory>

#include "core/groups/GroupInfo.h"
#include "ui/groupsettings/pages/AnonymousGroupSettingPage.h"

class QLabel;
class CursorButton;

class AnonymousGroupDeleteTimeViewController : public AnonymousGroupSettingPage {
  Q_OBJECT

 public:
  explicit AnonymousGroupDeleteTimeViewController(QWidget* parent = nullptr);
  ~AnonymousGroupDeleteTimeViewController() override;

  // The presets in menu order and their labels (made once, in the interface language then).
  const QList<qint64>& timers() const { return timers_; }
  const QStringList& timerStrings() const { return timerStrings_; }
  qint64 currentTimer = 1261440000;

  void onHistoryBtn();
  QMenu* timerMenu() const { return timerMenu_; }
  void timeSelect(qint64 value);
  void confirmedToUpdateDeleteTimer(qint64 seconds) override;
  void updateHistoryLabel();
  // Sends a time without asking.
  void doSetMessageDeleteTime(qint64 seconds);

  QLabel* historyTitleLabel = nullptr;
  QLabel* historyDescLabel = nullptr;
  CursorButton* historyBtn = nullptr;
  QLabel* historyBtnLabel = nullptr;
  QLabel* customTimerLabel = nullptr;

 protected:
  void groupInfoDidChange() override;

 private:
  QList<qint64> timers_;
  QStringList timerStrings_;
  QPointer<QMenu> timerMenu_;
};
