#pragma once
// A styled text of the message list (read marks, forwarded-from lines, HTML texts): a sequence of
// runs, each a piece of text with its own attributes or an inline picture. Painted and measured
// by RichTextLayout; attributes left empty take the painter's defaults.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

struct RichTextRun {
  QString text;  // empty for an attachment
  std::optional<QColor> color;
  std::optional<QFont> font;
  bool underline = false;
  bool bold = false;
  bool italic = false;
  bool strikeOut = false;
  QString link;  // link value of the run; empty when it is not a link
  // Inline picture: drawn at `attachmentBounds` relative to the line's base line (y grows
  // downwards from the base line, as the text system's attachment bounds grow upwards).
  QImage attachment;
  QRectF attachmentBounds;
  bool paragraphBreak = false;  // ends a paragraph (HTML blocks, list items)

  bool isAttachment() const { return !attachment.isNull(); }
};

struct RichText {
  QList<RichTextRun> runs;
  // The default attributes of the whole text (the empty text of a read label still carries them).
  std::optional<QColor> color;
  std::optional<QFont> font;

  bool isEmpty() const {
    for (const auto& r : runs)
      if (!r.text.isEmpty() || r.isAttachment()) return false;
    return true;
  }
  // The text of every run, attachments as U+FFFC (the object replacement character).
  QString plainText() const {
    QString out;
    for (const auto& r : runs) out += r.isAttachment() ? QString(QChar(0xFFFC)) : r.text;
    return out;
  }
};
