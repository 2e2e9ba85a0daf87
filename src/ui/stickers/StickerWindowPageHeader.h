#pragma once
// The top of the sticker window's pages (the sticker picker and the GIF page): the switch between
// stickers, custom stickers and GIFs, the search bar with its clear button, and the Esc rule. The
// views are made on the page itself, so each page keeps its own look of the selected segment and
// its own answer to a search. GUI thread only.
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <functional>

#include "platform/NotificationCenter.h"
#include "ui/foundation/LayerView.h"

class CursorButton;

class StickerWindowPageHeader : public QObject {
  Q_OBJECT

 public:
  struct Segment {
    QWidget* content = nullptr;
    QLabel* image = nullptr;
    CursorButton* button = nullptr;
  };
  // What differs between the pages' search bars.
  struct SearchLook {
    QString placeholder;
    QColor background;
    QColor iconTint;
  };

  // Builds the switch and the search bar on `page`, in that order; `clear` is the page's answer
  // to clearing the search by Esc.
  StickerWindowPageHeader(QWidget* page, std::function<void()> clear);
  ~StickerWindowPageHeader() override;

  void styleSearchBar(const SearchLook& look);
  // An edition without custom stickers offers stickers and GIFs only.
  void dropCustomSegmentUnlessSupported();
  // The switch from the page's left margin, then the search bar up to `searchRight`.
  void layout(int searchRight);

  // Empties the field without a text-change signal and hides the clear button.
  void clearSilently();
  // Esc: the page's clear when the field has text, else the page's window closes.
  void clearSearchTextOrClose();

  foundation::LayerView* switchButtonView() const { return switchButtonView_; }
  const Segment& stickerSegment() const { return sticker_; }
  const Segment& customSegment() const { return custom_; }
  const Segment& gifSegment() const { return gif_; }
  foundation::LayerView* searchbarView() const { return searchbarView_; }
  QLineEdit* searchTextField() const { return searchTextField_; }
  CursorButton* clearTextButton() const { return clearTextButton_; }

 Q_SIGNALS:
  void stickerClicked();
  void customStickerClicked();
  void gifClicked();
  void clearClicked();

 private:
  // Esc of the application's key monitor, when the page is the key window's.
  void onShortcutPressed(const platform::Notification& notification);

  QWidget* page_;
  std::function<void()> clear_;
  platform::NotificationCenter::ObserverToken shortcutObserver_;
  foundation::LayerView* switchButtonView_ = nullptr;
  Segment sticker_;
  Segment custom_;
  Segment gif_;
  foundation::LayerView* searchbarView_ = nullptr;
  QLabel* searchIconView_ = nullptr;
  QLineEdit* searchTextField_ = nullptr;
  CursorButton* clearTextButton_ = nullptr;
};
