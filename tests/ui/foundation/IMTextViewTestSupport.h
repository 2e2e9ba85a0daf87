#pragma once
// The text view's test fixture: delegates that record what they are asked and answer as told,
// and small helpers for the clipboard, key presses and finding the placeholder on screen.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QObject>
#include <QRect>
#include <functional>
#include <vector>

#include "ui/foundation/IMTextView.h"

namespace imtextviewtest {

struct RecordingDelegate : QObject, IMTextViewDelegate {
  int pasteAsks = 0;
  int focusCalls = 0;
  bool canPaste = true;

  bool imTextViewCanPaste(IMTextView* /*textView*/) override {
    ++pasteAsks;
    return canPaste;
  }
  void checkFocusTextViewStartBecome(IMTextView* /*textView*/) override { ++focusCalls; }
  QObject* imTextViewDelegateObject() override { return this; }
};

struct EditAsk {
  int position = 0;
  int length = 0;
  QString replacement;
  QString textThen;  // the view's text while it was asked
  int caretThen = 0;
};

struct RecordingEditDelegate : QObject, IMTextViewEditDelegate {
  struct CommandCall {
    Command command;
    Qt::KeyboardModifiers modifiers;
  };
  std::vector<CommandCall> commands;
  std::vector<EditAsk> asks;
  bool handleCommands = false;
  bool allow = true;
  // Runs while an edit is asked, before the answer; answers instead of `allow` when set.
  std::function<bool(IMTextView*, const EditAsk&)> onAsk;

  bool textViewDoCommand(IMTextView* /*textView*/, Command command, const QKeyEvent& event) override {
    commands.push_back({command, event.modifiers()});
    return handleCommands;
  }
  bool textViewShouldChangeText(IMTextView* textView, int position, int length, const QString& replacement) override {
    const EditAsk ask{position, length, replacement, textView->toPlainText(), textView->textCursor().position()};
    asks.push_back(ask);
    return onAsk ? onAsk(textView, ask) : allow;
  }
  QObject* imTextViewEditDelegateObject() override { return this; }
};

// The text an asked edit makes of the text it was asked on.
inline QString applied(const EditAsk& ask) {
  QString text = ask.textThen;
  text.replace(ask.position, ask.length, ask.replacement);
  return text;
}

inline void putOnClipboard(QMimeData* data) {
  QApplication::clipboard()->setMimeData(data);
}

inline void putTextOnClipboard(const QString& text) {
  QApplication::clipboard()->setText(text);
}

// The bounds of the pixels of `image` that differ from `background`, only inside `area` when it
// is given; an empty rectangle when there are none.
inline QRect inkBounds(const QImage& image, const QColor& background, const QRect& area = QRect()) {
  const QRect within = area.isNull() ? image.rect() : area.intersected(image.rect());
  QRect bounds;
  for (int y = within.top(); y <= within.bottom(); ++y) {
    for (int x = within.left(); x <= within.right(); ++x) {
      if (image.pixelColor(x, y) != background) bounds |= QRect(x, y, 1, 1);
    }
  }
  return bounds;
}

}  // namespace imtextviewtest
