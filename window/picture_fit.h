// How large the 640 x 400 picture is shown in an area of device pixels, and how it is scaled.
#pragma once

namespace gaikaku {

enum class ScaleKind {
  Whole,   // every picture pixel a square of wholeScale x wholeScale device pixels
  Sharp,   // nearest-neighbour to wholeScale times, then reduced smoothly to width x height
  Smooth,  // reduced smoothly to width x height (an area smaller than the picture)
};

struct PictureFit {
  int width = 0;   // device pixels the picture covers
  int height = 0;
  ScaleKind kind = ScaleKind::Smooth;
  int wholeScale = 1;  // Whole: the scale; Sharp: the whole multiple enlarged to first; Smooth: 1

  friend bool operator==(const PictureFit&, const PictureFit&) = default;
};

// The one scaling rule of every front end. The largest whole multiple that fits is used when it
// covers at least 90 % of the largest 16:10 rectangle that fits; otherwise the picture fills that
// rectangle, sharply (no edge softer than one device pixel) when it is at least 640 x 400.
PictureFit FitPicture(int availableWidth, int availableHeight);

}  // namespace gaikaku
