#pragma once
// One plain text (a message's text) laid out with QTextLayout at a width: line breaks kept,
// wrapping at word boundaries (anywhere inside a word longer than the line), each paragraph in
// its own direction, link ranges underlined in the link colour. Colour emoji stand in as
// placeholders of their advance and are painted from EmojiPictureCache, so that no layout shapes
// the colour emoji font; positions, hit-testing, selection and copied text are the text's own.
#include <QColor>
#include <QFont>
#include <QList>
#include <QTextLayout>
#include <memory>
#include <vector>

#include "ui/cells/EmojiPictureCache.h"
#include "ui/cells/TextLayoutCache.h"

class PlainTextLayout : public LaidOutText {
 public:
  struct Link {
    int start = 0;
    int length = 0;
    QString value;
  };
  // maxWidth <= 0 lays every paragraph out on one line. Without `emojiStandIns` every emoji is
  // shaped in the layout itself.
  PlainTextLayout(const QString& text, const QFont& font, double maxWidth, const QColor& color = {},
                  const QList<Link>& links = {}, const QColor& linkColor = {}, bool emojiStandIns = true);

  QSizeF size() const override { return size_; }
  // The unrounded used size (measurement rounds it itself).
  QSizeF usedSize() const { return used_; }
  void paint(QPainter& painter, const QPointF& topLeft, int selectionStart = 0, int selectionEnd = 0) const override;
  int positionAt(const QPointF& pos) const override;
  int characterAt(const QPointF& pos) const override;
  QString linkAt(const QPointF& pos) const override;
  QString textBetween(int from, int to) const override;
  int length() const override { return int(text_.size()); }
  std::pair<int, int> wordAt(int position) const override;
  int lineCount() const;

 private:
  // An emoji standing in, where the layout put it (paragraph coordinates).
  struct PlacedEmoji {
    emojistandin::StandIn standIn;  // start within the paragraph
    int line = 0;
    double left = 0;
    double right = 0;
    double baseLine = 0;
    int leftPosition = 0;  // the cursor position at its left edge (its end in right-to-left text)
  };
  struct Paragraph {
    std::unique_ptr<QTextLayout> layout;
    int start = 0;  // index of the paragraph's first character in the text
    double top = 0;
    std::vector<PlacedEmoji> emoji;
  };
  void layOut(double lineWidth);
  const QTextLine* lineAt(const QPointF& pos, const Paragraph** paragraph) const;
  static const PlacedEmoji* emojiAt(const Paragraph& p, const QTextLine& line, double x, bool onCharacter);
  static QList<QTextLayout::FormatRange> selectionRanges(const Paragraph& p, int from, int to);

  QString text_;
  QFont font_;
  QColor color_;
  QList<Link> links_;
  QColor linkColor_;
  std::vector<Paragraph> paragraphs_;
  QSizeF used_;
  QSizeF size_;
};
