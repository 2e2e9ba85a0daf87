#pragma once
// The reaction counts under a chat picture: one painted 40 x 24 badge per entry (the reaction's
// picture and its count), the user's own one outlined. GUI thread only.
#include <QList>
#include <QWidget>

#include "ui/gallery/GalleryRules.h"

class GalleryReactionsView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBadgeWidth = 40;
  static constexpr int kBadgeHeight = 24;
  static constexpr int kSpacing = 2;

  explicit GalleryReactionsView(QWidget* parent = nullptr);
  ~GalleryReactionsView() override;

  void setEntries(const QList<gallery::ReactionEntry>& entries);
  const QList<gallery::ReactionEntry>& entries() const { return entries_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QList<gallery::ReactionEntry> entries_;
};
