#pragma once
// The sticker window of one chat view (one-to-one, group, broadcast list): one small untitled
// window whose content is, in turn, the sticker picker, the sticker store or the GIF page. The
// window and its pages are made on first need. The store is kept for the view's life; the window,
// the picker and the GIF page are dropped when the window closes or another window becomes main.
// Its opening and going are posted for every chat view's sticker button. A tap on a sticker
// message opens the sticker's set here.
//
// The pages and the sticker servicer's answers come from the sticker work, registered once for
// every chat view (`ChatStickerWindow::setHooks`); each view gives only its own parts: where the
// window goes, what a picked sticker or GIF does, its sticker button. GUI thread only.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "ui/chat/ChatRowItems.h"

class CustomTittleWindowController;
class MessageProtocol;

namespace chatstickers {

// The text of a tapped sticker whose set is neither the user's nor in the store.
extern const QString kStickerNotFoundKey;

using OnSelectSticker = std::function<void(const imrowitems::RowSticker&)>;

// What the picker page reports to its window: a chosen sticker, its add button, its GIF segment.
struct PickerCalls {
  OnSelectSticker onSelectSticker;
  std::function<void()> showStoreVCUsingDelegate;
  std::function<void()> switchGIFVCUsingDelegate;
};

// What the GIF page reports: its sticker and custom-sticker buttons, a picked GIF's id.
struct GIFCalls {
  std::function<void(bool customMode)> switchStickerVCUsingDelegate;
  std::function<void(const QString& gifId)> didTapGiphyKey;
};

// The sticker work's side, the same for every chat view. Each unset hook is logged where it was
// needed and opens nothing; a look-up left unset answers -1, NO or none.
struct Hooks {
  // The picker page, 441 x 440; the window takes it over while it shows it.
  std::function<QWidget*(PickerCalls calls)> makeStickerSetPage;
  // The store, made once per view; its back button calls `back`.
  std::function<QWidget*(std::function<void()> back)> makeStickerStore;
  // The store opens the detail of a set of its All list.
  std::function<void(QWidget* store, qint64 stickerSetID)> showStickerInfoViewBySetID;
  // The set's index in the store's All list (`stickerArray`), -1 when absent.
  std::function<int(QWidget* store, qint64 stickerSetID)> indexInStickerStore;
  // The picker page's custom-sticker mode and its tab (0 is the history, a downloaded set i + 1).
  std::function<void(QWidget* page, bool customMode)> useCustomStickerMode;
  std::function<void(QWidget* page, int index)> setTabSelectIndex;
  // The sticker servicer: new stickers the user has not seen; a set's index among the downloaded
  // sets (-1: not there); the user's sticker of a set by its ids (none: not known).
  std::function<bool()> haveNewSticker;
  std::function<int(qint64 stickerSetID)> indexInDownloadedStickerSets;
  std::function<std::optional<imrowitems::RowSticker>(qint64 stickerSetID, const QString& stickerID)>
      getStickerByStickerSetID;
  // The GIF page, 441 x 440.
  std::function<QWidget*(GIFCalls calls)> makeGiphySetPage;
};

// What one chat view decides itself.
struct Parts {
  // Places the window before the sticker button shows it.
  std::function<void(CustomTittleWindowController& window)> place;
  // A sticker chosen on the picker.
  OnSelectSticker sendSticker;
  // A GIF chosen on the GIF page (unset: logged).
  std::function<void(const QString& gifId)> didTapGiphyKey;
  // The view's sticker button, which a tap on a sticker of a downloaded set presses (unset: the
  // window's own onStickerButton).
  std::function<void()> onStickerButton;
  // The window was dropped (after the hide notification).
  std::function<void()> forgotten;
};

}  // namespace chatstickers

class ChatStickerWindow : public QObject {
  Q_OBJECT

 public:
  static void setHooks(chatstickers::Hooks hooks);
  static const chatstickers::Hooks& hooks();

  // `view` keeps the pages the window does not show (hidden) and owns the window.
  ChatStickerWindow(QWidget& view, chatstickers::Parts parts);
  ~ChatStickerWindow() override;

  // The sticker button: the window with the picker when none is up, placed, shown, raised and
  // made active; the show notification is posted. false when no picker can be made.
  bool onStickerButton();
  // The window's content (each makes the window when there is none).
  void showStoreVCUsingDelegate();
  void showStickerSetInStore(qint64 stickerSetID);
  void switchGIFVCUsingDelegate();
  void switchStickerVCUsingDelegate(bool customMode);
  // Back to the picker, only while the window exists.
  void backStickerSetPageDelegate();
  // A sticker message's tap: its set's tab in the picker, else its detail in the store, else the
  // "Sticker not found" alert; a custom sticker opens nothing.
  void tapStickerMessage(const std::shared_ptr<MessageProtocol>& record);
  // The window closes, when it is up.
  void close();

  CustomTittleWindowController* stickerGIFWindowController() const;
  QWidget* stickerSetPageViewController() const { return stickerSetPage_; }
  QWidget* giphySetViewController() const { return giphySetPage_; }
  // The store, once made (it is never made by asking here).
  QWidget* stickerStoreVC() const { return store_; }

 private:
  QWidget* makeStickerSetPage();
  QWidget* makeStore();
  void makeWindow(QWidget* page);
  void install(QWidget* page);
  void keepInView(QWidget* page);
  void didCloseWindow(CustomTittleWindowController* window);
  void windowControllerDidResignMain(CustomTittleWindowController* window);
  // Drops the window (closing it unless it is closing) and its picker and GIF pages.
  void forget(bool close);

  QWidget& view_;
  chatstickers::Parts parts_;
  QPointer<CustomTittleWindowController> window_;
  QPointer<QWidget> stickerSetPage_;
  QPointer<QWidget> giphySetPage_;
  QPointer<QWidget> store_;
};
