#pragma once
// Plain pages standing for the sticker window's picker, store and GIF page, registered as the
// sticker work's hooks while the object lives; they keep what the window handed them and log
// what it asked. The views' tests and the window's own share them.
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "ui/chat/ChatStickerWindow.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace stickerwindowtest {

struct FakePages {
  // The tapped set's index among the downloaded sets and in the store (-1: not there).
  int downloaded = -1;
  int inStore = -1;
  // The sticker servicer's own sticker for a tap (none: the window makes a temporary one).
  std::optional<imrowitems::RowSticker> known;
  QStringList log;
  int pickersMade = 0;
  int storesMade = 0;
  chatstickers::PickerCalls picker;
  chatstickers::GIFCalls gif;
  std::function<void()> storeBack;

  explicit FakePages(bool withGIFPage = false) {
    chatstickers::Hooks h;
    h.makeStickerSetPage = [this](chatstickers::PickerCalls calls) {
      ++pickersMade;
      picker = std::move(calls);
      return page("stickerPage");
    };
    h.makeStickerStore = [this](std::function<void()> back) {
      ++storesMade;
      storeBack = std::move(back);
      return page("storePage");
    };
    h.showStickerInfoViewBySetID = [this](QWidget* store, qint64 set) {
      log << QStringLiteral("%1 detail %2").arg(store->objectName()).arg(set);
    };
    h.indexInStickerStore = [this](QWidget* store, qint64 set) {
      log << QStringLiteral("%1 has %2?").arg(store->objectName()).arg(set);
      return inStore;
    };
    h.useCustomStickerMode = [this](QWidget* page, bool custom) {
      log << QStringLiteral("%1 custom %2").arg(page->objectName()).arg(custom);
    };
    h.setTabSelectIndex = [this](QWidget* page, int index) {
      log << QStringLiteral("%1 tab %2").arg(page->objectName()).arg(index);
    };
    h.indexInDownloadedStickerSets = [this](qint64 set) {
      log << QStringLiteral("downloaded %1?").arg(set);
      return downloaded;
    };
    h.getStickerByStickerSetID = [this](qint64 set, const QString& id) {
      log << QStringLiteral("sticker %1 %2?").arg(set).arg(id);
      return known;
    };
    if (withGIFPage) {
      h.makeGiphySetPage = [this](chatstickers::GIFCalls calls) {
        gif = std::move(calls);
        return page("gifPage");
      };
    }
    ChatStickerWindow::setHooks(std::move(h));
  }
  ~FakePages() { ChatStickerWindow::setHooks({}); }
  FakePages(const FakePages&) = delete;
  FakePages& operator=(const FakePages&) = delete;

  static QWidget* page(const char* name) {
    auto* widget = new QWidget;
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
  }
};

// The name of the page a window shows (empty: no window or no content).
inline QString shownPage(const ChatStickerWindow& window) {
  const CustomTittleWindowController* w = window.stickerGIFWindowController();
  return w && w->contentViewController() ? w->contentViewController()->objectName() : QString();
}

}  // namespace stickerwindowtest
