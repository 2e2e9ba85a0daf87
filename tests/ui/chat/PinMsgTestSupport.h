#pragma once
// Shared pieces of the pinned-message bar tests: the texts they render, and a white stand-in for
// the chat view's pin list that stacks bars the way its rows do.
#include <QList>
#include <QString>
#include <QWidget>

#include "ui/cells/RichText.h"
#include "ui/chat/PinMsgView.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/StyleUtil.h"

namespace pintest {

constexpr int kBarWidth = 420;
constexpr double kFoldedHeight = 52;

inline const QString kShort = QStringLiteral("Lunch at noon?");
inline const QString kLong = QStringLiteral(
    "The release checklist is in the shared folder; please read all of it before Friday and leave your "
    "comments next to each step so that we can agree on the order before the meeting starts");
inline const QString kEmoji = QStringLiteral("🎉🎂🥳👍🏽👨‍👩‍👧‍👦");
inline const QString kArabic = QStringLiteral("اجتماع الفريق غدًا في الساعة العاشرة صباحًا في قاعة الاجتماعات الكبيرة");
inline const QString kHebrew = QStringLiteral("פגישת צוות מחר בשעה עשר");
inline const QString kMixed = QStringLiteral("Order #42 注文 ✔ مرحبا Привет 👋 สวัสดี");

// The sender line the chat views give an expanded pin: the name in green, two spaces, the date.
inline RichText senderLine(const QString& name, const QString& date) {
  RichText line;
  RichTextRun nameRun;
  nameRun.text = name;
  nameRun.color = StyleUtil::colorWithHex(QStringLiteral("00D790"));
  RichTextRun spaceRun;
  spaceRun.text = QStringLiteral("  ");
  RichTextRun dateRun;
  dateRun.text = date;
  dateRun.color = StyleUtil::colorWithHex(QStringLiteral("42000000"));
  line.runs = {nameRun, spaceRun, dateRun};
  return line;
}

// Bars stacked top to bottom on white, each at its own height.
struct PinList {
  QWidget widget;
  QList<PinMsgView*> bars;

  PinList() {
    widget.setAutoFillBackground(true);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget.setPalette(palette);
  }
  PinMsgView* add(int type, const QString& title, const QString& count = QStringLiteral("3"),
                  const RichText& sender = senderLine(QStringLiteral("Alice Chen"),
                                                      QStringLiteral("2024/05/17 09:30"))) {
    auto* bar = new PinMsgView(QRect(0, 0, kBarWidth, 70), kFoldedHeight, &widget);
    bar->titleLabel()->setText(title);
    bar->countLabel()->setText(count);
    bar->subTitleLabel()->setAttributedText(sender);
    bar->subTitleBGView()->hide();
    bar->setType(type);
    if (type == PinMsgView::kTypeExpanded) bar->subTitleBGView()->hide();
    bars.append(bar);
    return bar;
  }
  void show() {
    int y = 0;
    for (PinMsgView* bar : bars) {
      bar->move(0, y);
      y += bar->height();
    }
    widget.resize(kBarWidth, std::max(y, 1));
    widget.show();
  }
};

}  // namespace pintest
