#pragma once
// Lays out, measures, paints and hit-tests a RichText (HTML texts, read labels, forwarded-from
// lines). Inline pictures come from the runs themselves; nothing is ever loaded from elsewhere.
// Attributes a run leaves empty take the text's defaults, then the layout's. Colour emoji stand in
// as in PlainTextLayout, except in links and underlined or struck-out runs.
#include <QColor>
#include <QFont>
#include <QTextDocument>
#include <memory>
#include <vector>

#include "ui/cells/EmojiPictureCache.h"
#include "ui/cells/RichText.h"
#include "ui/cells/TextLayoutCache.h"

class RichTextLayout : public LaidOutText {
 public:
  // maxWidth <= 0: no wrapping (each paragraph on one line). Without `emojiStandIns` every emoji
  // is shaped in the layout itself.
  RichTextLayout(const RichText& text, const QFont& defaultFont, const QColor& defaultColor, double maxWidth,
                 bool emojiStandIns = true);

  QSizeF size() const override { return size_; }
  QSizeF usedSize() const { return used_; }
  void paint(QPainter& painter, const QPointF& topLeft, int selectionStart = 0, int selectionEnd = 0) const override;
  int positionAt(const QPointF& pos) const override;
  int characterAt(const QPointF& pos) const override;
  QString linkAt(const QPointF& pos) const override;
  QString textBetween(int from, int to) const override;
  int length() const override;
  std::pair<int, int> wordAt(int position) const override;

  // The index of the run under the point, or -1 (between lines, beyond a line's end, a break).
  int runAt(const QPointF& pos) const;
  // One-shot helpers for callers that do not keep a layout.
  static QSizeF measure(const RichText& text, const QFont& defaultFont, double maxWidth);
  static void paintAt(QPainter& painter, const QPointF& topLeft, const RichText& text, const QFont& defaultFont,
                      const QColor& defaultColor, double maxWidth);

 private:
  struct Span {
    int start = 0;  // document positions [start, end)
    int end = 0;
    int run = 0;
  };
  // An emoji standing in, where the document put it (document coordinates).
  struct PlacedEmoji {
    emojistandin::StandIn standIn;  // start as a document position
    double left = 0;
    double right = 0;
    double top = 0;  // of its line
    double bottom = 0;
    double baseLine = 0;
    int leftPosition = 0;
  };
  void setWidth(double width);
  void standIn();
  void placeEmoji();
  const PlacedEmoji* emojiAt(const QPointF& pos, bool onCharacter) const;

  std::vector<PlacedEmoji> emoji_;
  RichText text_;
  std::unique_ptr<QTextDocument> doc_;
  std::vector<Span> spans_;
  QColor defaultColor_;
  QSizeF used_;
  QSizeF size_;
};
