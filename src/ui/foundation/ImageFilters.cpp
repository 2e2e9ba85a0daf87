/*
 * Blurs images with a Gaussian and averages the pixels of a rectangle. The blur splits into a
 * horizontal pass into a float buffer and a vertical pass into the result, which costs two short
 * loops per pixel instead of a square one. Rounding to bytes waits until the second pass ends.
 * Both operations first convert to premultiplied ARGB32, so fully transparent pixels add no
 * colour.
 */
#include "ui/foundation/ImageFilters.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace foundation {

int gaussianBlurSpread(double radius) {
  // Radius 10 gives 30 pixels a side and radius 0.5 gives 2; the Gaussian's weight beyond three
  // deviations is negligible.
  return radius > 0 ? static_cast<int>(std::ceil(3.0 * radius)) : 0;
}

QImage gaussianBlur(const QImage& image, double radius) {
  if (image.isNull()) {
    return QImage();
  }
  const QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int spread = gaussianBlurSpread(radius);
  if (spread == 0) {
    return src.copy();
  }
  const int sw = src.width();
  const int sh = src.height();
  const int w = sw + 2 * spread;
  const int h = sh + 2 * spread;

  std::vector<double> kernel(2 * spread + 1);
  double sum = 0;
  for (int i = -spread; i <= spread; ++i) {
    kernel[i + spread] = std::exp(-(i * i) / (2.0 * radius * radius));
    sum += kernel[i + spread];
  }
  // Scaling the weights to a sum of 1 keeps brightness despite the cut tails. For radius 1 the
  // seven raw weights sum to about 2.506, so the centre becomes about 0.399.
  for (double& k : kernel) k /= sum;

  // Horizontal pass: source rows into widened rows (4 channels each).
  std::vector<float> mid(static_cast<size_t>(w) * sh * 4, 0.0f);
  // The buffer is already w wide but still only sh rows high; the height grows in the vertical
  // pass.
  for (int y = 0; y < sh; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    float* out = &mid[static_cast<size_t>(y) * w * 4];
    for (int x = 0; x < sw; ++x) {
      const QRgb p = line[x];
      // A zero premultiplied pixel would add nothing to any channel, so skipping it changes only
      // the speed.
      if (p == 0) continue;
      const double a = qAlpha(p), r = qRed(p), g = qGreen(p), b = qBlue(p);
      // Source pixel x lands at x + spread; its kernel covers x .. x + 2 * spread.
      for (int k = 0; k <= 2 * spread; ++k) {
        float* o = out + static_cast<size_t>(x + k) * 4;
        const double f = kernel[k];
        o[0] += static_cast<float>(a * f);
        o[1] += static_cast<float>(r * f);
        o[2] += static_cast<float>(g * f);
        o[3] += static_cast<float>(b * f);
      }
    }
  }

  // Vertical pass, one output row at a time: row y gathers source rows y - 2 * spread .. y.
  QImage result(w, h, QImage::Format_ARGB32_Premultiplied);
  std::vector<double> row(static_cast<size_t>(w) * 4);
  for (int y = 0; y < h; ++y) {
    std::fill(row.begin(), row.end(), 0.0);
    for (int k = 0; k <= 2 * spread; ++k) {
      const int sy = y - k;
      // Rows outside the source count as transparent. With sh 100 and spread 30, output row 0
      // takes only source row 0, and the last row, 159, only source row 99.
      if (sy < 0 || sy >= sh) continue;
      const float* in = &mid[static_cast<size_t>(sy) * w * 4];
      const double f = kernel[k];
      for (int i = 0; i < w * 4; ++i) {
        row[i] += in[i] * f;
      }
    }
    QRgb* line = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const double* p = &row[static_cast<size_t>(x) * 4];
      // Alpha is settled first because it is the upper limit for the three colours below.
      const int a = qBound(0, static_cast<int>(std::lround(p[0])), 255);
      // Premultiplied colour never exceeds its alpha.
      const int r = qBound(0, static_cast<int>(std::lround(p[1])), a);
      const int g = qBound(0, static_cast<int>(std::lround(p[2])), a);
      const int b = qBound(0, static_cast<int>(std::lround(p[3])), a);
      line[x] = qRgba(r, g, b, a);
    }
  }
  // The spread is in pixels, so at ratio 2 a radius of 10 widens the image by 60 pixels, or 30
  // points.
  result.setDevicePixelRatio(image.devicePixelRatio());
  return result;
}

QColor areaAverage(const QImage& image, const QRect& rect) {
  if (image.isNull()) {
    return QColor();
  }
  const QRect area = rect.intersected(image.rect());
  if (area.isEmpty()) {
    return QColor();
  }
  const QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  double a = 0, r = 0, g = 0, b = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    // QRect's right() and bottom() are inclusive, hence <= in both loops.
    for (int x = area.left(); x <= area.right(); ++x) {
      a += qAlpha(line[x]);
      r += qRed(line[x]);
      g += qGreen(line[x]);
      b += qBlue(line[x]);
    }
  }
  // Transparent pixels count in the divisor: an area half opaque red and half transparent yields
  // red 128, alpha 128.
  const double n = static_cast<double>(area.width()) * area.height();
  return QColor(static_cast<int>(std::lround(r / n)), static_cast<int>(std::lround(g / n)),
                static_cast<int>(std::lround(b / n)), static_cast<int>(std::lround(a / n)));
}

}  // namespace foundation
