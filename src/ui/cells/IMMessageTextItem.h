#pragma once
// The bubble item of text rows (text messages, kinds without an item of their own, post and
// kanban comments): the message text (plain, or HTML from bots and official accounts) with its
// links, above it either the quote of the message it answers or a header line (forwarded from,
// commented on) with an optional location, below it either the bot buttons or a link preview
// card, and a lock mark in front of a text that is not decrypted; all on the base item's bubble.
// The text is laid out with QTextLayout through the shared TextLayoutCache; the item keeps only
// its measured sizes. Clicks reach the chat view through IMMessageTextItemDelegate.
//
// The geometry follows the system's unflipped coordinates (origins at the lower-left corner);
// the painted content converts every frame to top-left coordinates in one place.
// GUI thread only.
#include <QFont>
#include <QImage>
#include <QJsonObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

#include "ui/cells/ActionSheetBlock.h"
#include "ui/cells/IMMessageItem.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/cells/RichText.h"
#include "ui/cells/UrlPreviewBlock.h"

class IMMessageTextItem;
class LaidOutText;
class MessageProtocol;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;
class QWidget;

// What the text item asks of and reports to its chat view. The click operations default to doing
// nothing (a chat view that does not answer them receives nothing); the look-ups default to no
// record and no name.
class IMMessageTextItemDelegate {
 public:
  virtual ~IMMessageTextItemDelegate() = default;
  // A right click in the text, with the selected text.
  virtual void messageTextItem(IMMessageTextItem* /*item*/, const QString& /*selected*/) {}
  // A left click in the text, with the selected text (empty for a plain click).
  virtual void messageTextItemDidLeftClickTextViewWithSelectString(IMMessageTextItem*, const QString&) {}
  // The quoted message of this room by its global id; null when the view does not hold it.
  virtual std::shared_ptr<MessageProtocol> getCacheChatByDelegate(qint64 /*globalId*/) { return nullptr; }
  // The display name of an account.
  virtual QString getDisplayNameByDelegate(const QString& /*accountName*/) { return {}; }
  // A bot button pressed, with its action object.
  virtual void messageTextItem(IMMessageTextItem*, const QJsonObject& /*action*/) {}
  // The link preview card clicked.
  virtual void messageTextItem(IMMessageTextItem*, const LinkPreviewInfoPtr& /*info*/) {}
  // A link in the text clicked, with the link's text (an absolute address).
  virtual void messageTextItemDidClickURLFromTextView(IMMessageTextItem*, const QString& /*link*/) {}

  // The object whose lifetime bounds the delegate (the chat view).
  virtual QObject* delegateObject() = 0;
};

class IMMessageTextItem : public IMMessageItem, public IMActionSheetViewDelegate, public IMURLPreviewViewDelegate {
  Q_OBJECT

 public:
  explicit IMMessageTextItem(const IMMessageUIModel& model);
  ~IMMessageTextItem() override;

  // --- Given by the chat view ---
  const std::shared_ptr<IMMessageUIModel>& messageUIModel() const { return messageUIModel_; }
  void setDelegate(IMMessageTextItemDelegate* delegate);
  IMMessageTextItemDelegate* delegate() const;
  QJsonObject actionSheetInfo;  // the record's "reply_markup"; empty: no buttons
  std::optional<RichText> forwardDisplayString;
  LinkPreviewInfoPtr linkPreviewInfo;
  void setLinkPreviewInfo(const LinkPreviewInfoPtr& info) { linkPreviewInfo = info; }
  QJsonObject kanbanMessage;  // the kanban event of a kanban comment row, kept for the chat view
  QJsonObject locationInfo;   // "latitude", "longitude" (numbers or numeric texts); empty: none
  void setArrowImageName(const QString& name) { arrowImageName_ = name; }
  // "icon_sign_forward" when not set.
  QString arrowImageName() const;

  // --- The bubble item contract ---
  MessageItemView* mediaView() override;
  QSizeF mediaViewDisplaySize() override;
  void clearCachedMediaViews() override;
  void setTextColor(const QColor& color) override;
  void setHightLight(bool value) override;

  // --- Measurements and parts ---
  QFont textFont();
  // The record's edited flag (1 edited), read once.
  int edited();
  QSizeF textLabelSize();
  QSizeF quoteTitleLabelSize();
  QSizeF quoteSubTitleLabelSize();
  // The quote shown above the text, rebuilt on each call; nullopt without a quote.
  std::optional<QJsonObject> quoteInfo();
  // "display_name" when it has a value, else "account_name".
  QString quoteName();
  double getForwardStringNeedWidth();
  IMActionSheetView* actionSheetView();
  IMURLPreviewView* urlPreviewView();
  // The location's coordinates as shown ("25.03300, 121.56540"); empty without both.
  QString locationText() const;
  // The memory-cache key of a map picture of the location at this width ("map_%@_%@_%dx90").
  QString mapSnapshotKey();
  // Shows a map picture kept in the media file manager's memory cache under mapSnapshotKey().
  void loadMapImage();
  const QImage& mapImage() const { return mapImage_; }

  // --- Received from the parts ---
  void userRightClickTextViewWithSelectString(const QString& selected);
  void userLeftClickTextViewWithSelectString(const QString& selected);
  // A link click; answers true (every link click is handled here).
  bool textViewClickedOnLink(const QString& link);
  void messageCellActionSheetView(IMActionSheetView* view, const QJsonObject& action) override;
  void urlPreviewView(IMURLPreviewView* view, const LinkPreviewInfoPtr& info) override;
  // A click on the location: opens its map page through the checked link path.
  void userClickLocation();

  // --- Text measurement (class operations, also used outside the message list) ---
  // Text fields (QLineEdit, QLabel) and text views (QTextEdit, QPlainTextEdit); 0 x 0 for any
  // other container.
  static QSizeF sizeOfString(const QString& text, const QFont& font, double maxWidth, const QWidget* container);
  static QSizeF sizeOfString(const QString& text, const QFont& font, double maxWidth, const QLineEdit* textField);
  static QSizeF sizeOfString(const QString& text, const QFont& font, double maxWidth, const QLabel* textField);
  static QSizeF sizeOfString(const QString& text, const QFont& font, double maxWidth, const QTextEdit* textView);
  static QSizeF sizeOfString(const QString& text, const QFont& font, double maxWidth, const QPlainTextEdit* textView);
  // Styled text in a text view; 0 x 0 for any other container (text fields included). The font
  // only serves runs that name none.
  static QSizeF sizeOfAttrString(const RichText& text, const QFont& font, double maxWidth, const QWidget* container);
  static QSizeF sizeOfAttrString(const RichText& text, const QFont& font, double maxWidth, const QTextEdit* textView);
  static QSizeF sizeOfAttrString(const RichText& text, const QFont& font, double maxWidth,
                                 const QPlainTextEdit* textView);
  static double heightForTextView(QTextEdit* textView);
  static double heightForTextView(QPlainTextEdit* textView);

  // --- For the painted content ---
  // The text of the text view with its links found and styled, laid out at the current width.
  std::shared_ptr<LaidOutText> textLayout();
  // What the bubble lays out of a plain text: the whole text, or of one longer than the message
  // text limit its start up to the limit, then a line with the "Show more" link (kShowMoreLink),
  // which opens the whole text in a viewer of its own. Copying the message copies the whole text.
  // A styled (HTML) text is cut the same way, counted on the text it reads as.
  static constexpr const char* kShowMoreLink = "dnmr-text:show-more";
  const QString& shownText();
  bool textIsCut();
  // Opens the whole text in its viewer; the viewer, or null when the text is not cut.
  QPlainTextEdit* showWholeText();
  // Whether the text is styled (HTML) text.
  bool showsStyledText() const { return messageUIModel_->attrText != nullptr; }
  const QColor& quoteLabelColor() const { return quoteLabelColor_; }
  QColor quoteBarColor() const { return quoteBarColor_; }

 private:
  friend class TextItemContent;
  void resetTextView();
  std::optional<QJsonObject> recordQuote() const;

  std::shared_ptr<IMMessageUIModel> messageUIModel_;
  IMMessageTextItemDelegate* delegate_ = nullptr;
  QPointer<QObject> delegateObject_;
  QString arrowImageName_;

  std::unique_ptr<MessageItemView> cachedView_;
  std::unique_ptr<MessageItemView> retiredView_;  // the view a cell may still hold until it rebinds
  std::optional<QJsonObject> quoteInfo_;
  std::unique_ptr<IMActionSheetView> actionSheetView_;
  std::unique_ptr<IMURLPreviewView> urlPreviewView_;
  QImage mapImage_;
  bool mapViewBuilt_ = false;
  QColor quoteLabelColor_;
  QColor quoteBarColor_;
  QSizeF textLabelSize_;
  QSizeF quoteTitleLabelSize_;
  QSizeF quoteSubTitleLabelSize_;
  QSizeF mediaViewDisplaySize_;
  std::optional<int> edited_;
  std::optional<QString> shownText_;
  int shownCut_ = -1;  // where the shown text leaves the message text; -1: not cut
};
