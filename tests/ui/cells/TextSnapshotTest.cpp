// Renders text bubbles of every shape, incoming and outgoing, for people to look at.
#include <gtest/gtest.h>

#include <QFile>

#include "TestSupport.h"
#include "TextItemFixture.h"
#include "core/foundation/BundleEx.h"
#include "ui/cells/HtmlText.h"
#include "ui/cells/TextItemHeaders.h"

namespace {

using namespace textitemtest;

QList<BubbleCanvas::Row> bubbles(bool outgoing, ChatViewStandIn* view) {
  QList<BubbleCanvas::Row> rows;
  // The setup is taken by value, so the direction and font size set here stay in the copy. Callers
  // can therefore reuse s and replace nothing but its text.
  auto add = [&](const QString& caption, RowSetup setup, const std::function<void(IMMessageTextItem&)>& more = {}) {
    setup.outgoing = outgoing;
    setup.fontPixels = 14;
    auto item = makeItem(setup, view);
    if (more) more(*item);
    item->setTextColor(QColor(0x03, 0x07, 0x1A));
    rows.append({caption, item});
  };
  RowSetup s;
  s.text = "Hi!";
  add("short", s);
  s.text =
      "This is a longer message that has to wrap onto several lines because it does not fit into the "
      "bubble's maximum width, which the chat view gives the item.";
  add("long, wrapping", s);
  s.text = "\U0001F600\U0001F389\U0001F44D";
  add("emoji only", s);
  s.text = "\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645 \u0641\u064A \u0627\u0644\u062F\u0631\u062F\u0634\u0629";
  add("Arabic", s);
  s.text = "\u05E9\u05DC\u05D5\u05DD, \u05DE\u05D4 \u05E9\u05DC\u05D5\u05DE\u05DA \u05D4\u05D9\u05D5\u05DD?";
  add("Hebrew", s);
  s.text =
      "Meeting \u4F1A\u8BAE \u0E1B\u0E23\u0E30\u0E0A\u0E38\u0E21 "
      "\u1021\u1005\u100A\u103A\u1038\u1021\u101D\u1031\u1038 at 10";
  add("mixed scripts", s);
  // A setup of its own keeps the quote in the payload away from the later rows that reuse s.
  RowSetup q;
  q.text = "Sounds good to me";
  // The id must match the key under which the test caches a record, 77; the next quote uses 99,
  // which is not in that cache. The key's spelling is part of the lookup.
  q.payload.insert("quote", QJsonObject{{"qoute_global_id", 77}});
  add("with a quote", q);
  RowSetup gone;
  gone.text = "What was that?";
  gone.payload.insert("quote", QJsonObject{{"qoute_global_id", 99}});
  add("quote of a missing message", gone);
  s.text = "Look at this";
  add("forwarded", s, [](IMMessageTextItem& i) {
    i.forwardDisplayString = textitem::forwardedFromLine("carol", "Carol Chen", QColor(0x03, 0x07, 0x1A));
  });
  s.text = "I'm here";
  add("location", s, [](IMMessageTextItem& i) {
    i.locationInfo = QJsonObject{{"latitude", 25.033}, {"longitude", 121.5654}};
  });
  add("forwarded location", s, [](IMMessageTextItem& i) {
    i.forwardDisplayString = textitem::forwardedFromLine("*", "", QColor(0x03, 0x07, 0x1A));
    i.locationInfo = QJsonObject{{"latitude", 48.8584}, {"longitude", 2.2945}};
  });
  s.text = "Would you like a reminder?";
  // Bot buttons come only under a bot's (incoming) messages.
  if (!outgoing)
    add("bot buttons", s, [](IMMessageTextItem& i) {
      QJsonArray a;
      for (const char* l : {"Yes, remind me", "No thanks", "Remind me tomorrow morning at nine"})
        a.append(QJsonObject{{"label", l}});
      i.actionSheetInfo = QJsonObject{{"actions", a}};
    });
  s.text = "https://example.com/articles/2024/summer";
  add("link with preview card", s, [](IMMessageTextItem& i) {
    // The record is filled by hand, picture included, so the card's content does not depend on
    // loading the page.
    auto info = std::make_shared<LinkPreviewInfo>();
    info->title = "Summer at the lake: ten places to swim";
    info->webDescription = "Clear water, short walks and where to park, from the north shore to the islands.";
    QImage pic(96, 96, QImage::Format_ARGB32);
    pic.fill(QColor(0x34, 0xB7, 0xFF));
    info->image = pic;
    i.setLinkPreviewInfo(info);
  });
  s.text = "Details at www.example.org/help, or mail the team.";
  add("link", s);
  RowSetup locked;
  locked.notDecoded = true;
  locked.text = foundation::localized("msg_message_decode_fail");
  add("not decoded", locked);
  s.text = "The message you jumped to";
  add("highlighted", s, [](IMMessageTextItem& i) { i.setHightLight(true); });
  RowSetup edited;
  edited.edited = 1;
  edited.text = "Edited text";
  add("edited", edited);
  RowSetup html;
  html.html = true;
  html.text =
      "<b>Order shipped</b><br>Track it <a href=\"https://example.com/t/1\">here</a>.<ul><li>2 items</li>"
      "<li><i>arrives</i> <code>Fri</code></li></ul><script>alert(1)</script>";
  add("HTML (bot)", html);
  return rows;
}

TEST(TextSnapshotTest, RendersTextBubbles) {
  // Must come before bubbles(), which looks up the text of the undecoded row while it builds the
  // list.
  BundleEx::setLanguage(QStringLiteral("en"));
  for (const bool outgoing : {false, true}) {
    ChatViewStandIn view;
    view.maxWidth = 420;
    auto quoted = makeRecord({});
    quoted->sender = "bob";
    view.cache.insert(77, quoted);
    view.names.insert("bob", "Bob Builder");
    // The items were given the view's address, so the view is declared first and is destroyed
    // after the canvas.
    BubbleCanvas canvas(bubbles(outgoing, &view));
    const QString path = testsupport::saveSnapshot(
        &canvas, outgoing ? QStringLiteral("text-bubbles-outgoing") : QStringLiteral("text-bubbles-incoming"));
    // A failure here leaves the test at once, so a failed incoming image means the outgoing one is
    // not rendered.
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(QFile::exists(path));
  }
}

}  // namespace
