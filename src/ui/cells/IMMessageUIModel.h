#pragma once
// The display model of one row of a chat's message list: the stored record behind the row
// (`tag`), the values the row shows and, for most kinds, the bubble item that lays out and paints
// the content inside the bubble. A plain value holder made, read and changed on the GUI thread;
// it never reads or writes the database.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

#include "core/database/records/MessageProtocol.h"
#include "ui/cells/RichText.h"

class IMMessageItem;

class IMMessageUIModel {
 public:
  IMMessageUIModel(const QString& senderId, const QString& senderDisplayName, std::optional<double> date);
  IMMessageUIModel(const QString& senderId, const QString& senderDisplayName, std::optional<double> date,
                   const QString& text);

  // The copy operation of the system: the listed fields in their order; the file locations go
  // through their guarded setters, so a file gone since is not carried over; `forwardFrom`,
  // `contactSearchKey` and `contactAvatarImage` are not copied. The item is shared, not copied.
  std::shared_ptr<IMMessageUIModel> copy() const;

  // This very model, or a model whose record equals this one's record (same non-zero global id,
  // else the same row id). A model without a record equals no other model.
  bool isEqual(const IMMessageUIModel* other) const;

  // Display size of a GIF row: 100 x 100 without a URL or without a usable size, larger side
  // brought down to 300, both sides under 50 brought up until the nearer reaches 50.
  QSizeF getGIFDisplaySize() const;
  // maskColor, else "ABEC81" for outgoing rows and "ffffff" for others.
  QColor getBubbleColor() const;
  // The record's own answer (send status -2 or the decode-failed kind); false without a record.
  bool notDecoded() const;

  // Stored only when a file exists at the URL's path now; an empty or missing one keeps the
  // earlier value.
  void setFileURL(const QUrl& url);
  const QUrl& fileURL() const { return fileURL_; }
  void setSaveAsFileURL(const QUrl& url);
  // The stored URL while its file still exists, else an empty URL.
  QUrl saveAsFileURL() const;

  QString sender;
  QString senderDisplayName;
  std::optional<double> date;  // seconds since 1970
  QString text;
  // Styled form of an HTML text, made by the text item on its own copy of the model.
  std::shared_ptr<const RichText> attrText;
  bool isHTMLString = false;
  bool showDateLabel = false;
  bool showUnreadLabel = false;
  int msgType = 0;
  std::shared_ptr<MessageProtocol> tag;
  bool isOutgoing = false;
  QImage thumbImage;
  int maskType = 0;  // 0 none, 1 expired without thumbnail, 2 expired over a thumbnail
  QUrl gifUrl;
  QSizeF gifSize;
  QUrl stickerUrl;
  QUrl stickerFileUrl;
  QString contactSearchKey;
  QImage contactAvatarImage;
  qint64 fileSize = 0;
  int videoDuration = 0;
  QFont textViewFont;
  bool bubbleHidden = false;
  std::shared_ptr<IMMessageItem> item;
  QColor maskColor;
  QSizeF imageSize;
  QColor textColor;
  std::optional<RichText> forwardFrom;

  // Measured text height of the row-height rule, kept for the font and text it was taken with.
  struct MeasuredHeight {
    QString text;
    QFont font;
    double height = 0;
  };
  mutable std::optional<MeasuredHeight> measuredTextHeight;

 private:
  QUrl fileURL_;
  QUrl saveAsFileURL_;
};

using IMMessageUIModelPtr = std::shared_ptr<IMMessageUIModel>;
