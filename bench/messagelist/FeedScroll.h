#pragma once
// The post feed scrolled: 1,000 posts of friends (texts short and long, some cut with "More",
// some with photo tiles and file chips) in the real feed window's painted list, scrolled from the
// top to the bottom a step a frame and painted into an image, against a bare loop painting the
// same cards' parts at the same heights with QPainter alone. Prints the per-frame median and
// 99th percentile of both sides and their ratio; false, with `problem`, when a side failed.
#include <QString>

namespace bench {

bool runFeedCase(int posts, int width, int height, double step, QString& problem);
// A width change of the shown feed at `posts` posts, timed to its painted frame; the aim is 50 ms.
bool runFeedWidthCase(int posts, int width, int height, QString& problem);

}  // namespace bench
