/*
 * Passes the parent on to QWidget and sets up nothing else.
 */
#include "ui/foundation/ScrollClipView.h"

ScrollClipView::ScrollClipView(QWidget* parent) : QWidget(parent) {}

ScrollClipView::~ScrollClipView() = default;
