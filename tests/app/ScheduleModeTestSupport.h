#pragma once
// Schedule mode as the application wires it, under a recording scheduling model: each call of
// the model with what it was given, its answer held until the test gives a code; the picker
// driven by clicks; the alert's text read back.
#include <QJsonDocument>
#include <QLabel>
#include <QTest>
#include <thread>
#include <vector>

#include "OpenAlerts.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/schedule/BVScheduleSetting.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatScheduleMode.h"
#include "ui/dialogs/DNMRDatePickViewController.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/IMTextView.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace scheduletest {

// Wednesday, 10 March 2027, 10:27:25 local time: the picker's clock.
inline QDateTime opening() {
  return QDateTime(QDate(2027, 3, 10), QTime(10, 27, 25));
}

inline void click(QWidget* widget) {
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

struct RecordingModel {
  QStringList calls;
  std::vector<chatschedule::Done> answers;
  // What the list load answers (none: skipped).
  std::optional<int> listCount = 3;
  int listLoads = 0;
  int listResets = 0;
  // The setting and room of the last send.
  chatschedule::Setting setting;
  chatschedule::Room room;

  chatschedule::ModelCalls modelCalls() {
    chatschedule::ModelCalls m;
    auto keep = [this](const chatschedule::Room& r, const chatschedule::Setting& s, chatschedule::Done done) {
      room = r;
      setting = s;
      answers.push_back(std::move(done));
    };
    m.sendText = [this, keep](BaseMessageViewController&, const chatschedule::Room& r, const QString& text,
                              const std::optional<QJsonObject>& style, const chatschedule::Setting& s,
                              chatschedule::Done done) {
      calls << QStringLiteral("text [%1] %2")
                   .arg(text, style ? QString::fromUtf8(QJsonDocument(*style).toJson(QJsonDocument::Compact))
                                    : QStringLiteral("-"));
      keep(r, s, std::move(done));
    };
    m.sendPhoto = [this, keep](BaseMessageViewController&, const chatschedule::Room& r, const QImage& image,
                               const QByteArray& gif, const chatschedule::Setting& s, chatschedule::Done done) {
      calls << QStringLiteral("photo %1x%2 gif %3").arg(image.width()).arg(image.height()).arg(gif.size());
      keep(r, s, std::move(done));
    };
    m.sendVideo = [this, keep](BaseMessageViewController&, const chatschedule::Room& r, const QUrl& url,
                               const chatschedule::Setting& s, chatschedule::Done done) {
      calls << QStringLiteral("video %1").arg(url.fileName());
      keep(r, s, std::move(done));
    };
    m.sendFile = [this, keep](BaseMessageViewController&, const chatschedule::Room& r, const QUrl& url,
                              const QString& name, const chatschedule::Setting& s, chatschedule::Done done) {
      calls << QStringLiteral("file %1 %2").arg(url.fileName(), name);
      keep(r, s, std::move(done));
    };
    m.sendSticker = [this, keep](BaseMessageViewController&, const chatschedule::Room& r, const QJsonObject& sticker,
                                 const chatschedule::Setting& s, chatschedule::Done done) {
      calls
          << QStringLiteral("sticker %1").arg(QString::fromUtf8(QJsonDocument(sticker).toJson(QJsonDocument::Compact)));
      keep(r, s, std::move(done));
    };
    m.sendGIF = [this, keep](BaseMessageViewController&, const chatschedule::Room& r, const QString& key,
                             const chatschedule::Setting& s, chatschedule::Done done) {
      calls << QStringLiteral("gif %1").arg(key);
      keep(r, s, std::move(done));
    };
    m.loadList = [this](BaseMessageViewController&, const chatschedule::Room&,
                        std::function<void(std::optional<int>)> done) {
      ++listLoads;
      // Answered from another thread, as the model does.
      std::thread([done, count = listCount] { done(count); }).detach();
    };
    m.resetListTime = [this](BaseMessageViewController&) { ++listResets; };
    return m;
  }

  // The held answer of the last send, given from another thread.
  void answer(int code) {
    ASSERT_FALSE(answers.empty());
    chatschedule::Done done = std::move(answers.back());
    answers.pop_back();
    std::thread([done, code] { done(code); }).join();
  }
};

// The texts of the alert up over the view (empty when none).
inline QString alertText(const BaseMessageViewController& view) {
  return testsupport::confirmText(&view);
}

// Its OK button pressed.
inline bool closeAlert(BaseMessageViewController& view) {
  if (!testsupport::answerConfirm(&view, 0)) return false;
  return testsupport::spinUntil([&] { return view.alertWindowController() == nullptr; });
}

inline QString placeholder(IMTextView* text) {
  return text ? text->placeHolderString().toPlainText() : QString();
}

}  // namespace scheduletest
