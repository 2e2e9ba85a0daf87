#pragma once
// What the broadcast chat view does with its rows: clicks on cells, the message menu and its
// rules, copy, delete for me, resend, saving and downloading, the file row's label, tapping a
// sticker, and the 0.5 s refresh tick. GUI thread only.
#include <QString>
#include <QUrl>

class BroadcastIMViewController;
class IMTableCellView;
class IMMessageTextItem;

class BroadcastActions {
 public:
  explicit BroadcastActions(BroadcastIMViewController& view);
  ~BroadcastActions();

  void tableViewDidClickCustomViewByCell(IMTableCellView* cell);
  void tableViewDidClickImageByCell(IMTableCellView* cell);
  // A right click on a row (with the selected text of a text row).
  void showMenuForCell(IMTableCellView* cell, const QString& selected);
  void tableViewDidClickBottomLabelByCell(IMTableCellView* cell, qint64 index);
  // A text item's right click with its selection opens its row's menu.
  void messageTextItemRightClicked(IMMessageTextItem* item, const QString& selected);
  void messageTextItemDidClickURLPreviewInfo(IMMessageTextItem* item, const QUrl& finalUrl);
  void messageTextItemDidClickURL(IMMessageTextItem* item, const QString& link);
  // Every 0.5 s while shown.
  void refreshTimer();

 private:
  BroadcastIMViewController& view_;
};
