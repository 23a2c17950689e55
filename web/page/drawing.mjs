// Drawing the program's picture: on the 640 x 400 canvas, placed and scaled where the session
// put it (at a sharp scale #view shows the picture as the core reduced it; smooth scaling is
// drawn into #view once per display frame); and the controls joining the page after the first
// picture.
import { KIND_NAMES, KIND_SMOOTH, KIND_WHOLE, PICTURE_WIDTH } from './protocol.mjs';
import { record } from './record.mjs';
import { layoutShown, pictureOnShow } from './layout.mjs';
import { placeStatus } from './live.mjs';

// The controls join the page REVEAL_MS after its first picture, or at once after the answer to
// a key or press that comes sooner.
const REVEAL_MS = 100;

const canvas = document.getElementById('screen');
const view = document.getElementById('view');
const context = canvas.getContext('2d', { alpha: false });
let viewContext = null;

// Where the picture is shown, in device px, and how it is scaled.
let fit = { kind: KIND_WHOLE, width: 0, height: 0, wholeScale: 1 };

// Shows the picture (ImageData, 640 x 400; null: the one on show) where the session placed it:
// [x, y] its corner in the area's device pixels, [width, height] its size in device pixels,
// then FitPicture's kind and whole scale. At a sharp scale `shown` is the picture as shown,
// reduced by the core (ImageData of that size; null: the one on show).
export function present(image, shown, at) {
  if (image) {
    context.putImageData(image, 0, 0);
    record.frames += 1;
    if (record.frames === 1) {
      performance.mark('gaikaku-first-frame');
      revealTimer = setTimeout(revealControls, REVEAL_MS);
    } else if (revealNext) {
      revealNext = false;
      requestAnimationFrame(() => setTimeout(revealControls, 0));
    }
  }
  const { ratio, layout: { device } } = layoutShown();
  const [x, y, width, height, kind, wholeScale] = at;
  const left = device.x + x, top = device.y + y;
  // A transform, unlike CSS sizes and offsets (kept by the layout in 1/64 px), places and
  // scales the picture exactly at every pixel ratio.
  const shift = `translate(${left / ratio}px, ${top / ratio}px) `;
  if (kind === KIND_WHOLE) {
    canvas.style.transform = `${shift}scale(${wholeScale / ratio})`;
    canvas.classList.remove('off');
    view.hidden = true;
  } else {
    if (view.width !== width || view.height !== height) {
      view.width = width;
      view.height = height;
      view.style.width = `${width}px`;
      view.style.height = `${height}px`;
    }
    view.style.transform = `${shift}scale(${1 / ratio})`;
    view.hidden = false;
    canvas.classList.add('off');
    if (!viewContext) viewContext = view.getContext('2d', { alpha: false });
    if (shown) viewContext.putImageData(shown, 0, 0);
  }
  fit = { kind, width, height, wholeScale };
  record.scale = width / PICTURE_WIDTH;
  record.kind = KIND_NAMES[kind];
  record.picture = { left: left / ratio, top: top / ratio, width: width / ratio, height: height / ratio };
  placeStatus(record.picture);
  record.fitted = `${window.innerWidth}x${window.innerHeight}@${ratio}`;
  document.body.classList.add('fitted');
  scheduleView();
}

// Shows the controls, after the first picture: laying out their text loads fonts, which would
// hold back the answer to a key pressed meanwhile. After an answer they wait for the display
// frame that paints it.
let revealTimer = 0, revealNext = false;
function revealControls() {
  clearTimeout(revealTimer);
  revealTimer = 0;
  revealNext = false;
  document.body.classList.remove('starting');
}
// An event was queued: while the controls wait to join, they join after its answer.
export function answerSoon() {
  if (revealTimer) revealNext = true;
}

function pictureShown() {
  record.shown = record.frames;
  pictureOnShow();
}

// Smooth scaling draws the frame into #view once per display frame; whole and sharp pictures
// are on show as they are put.
let viewScheduled = false;
function scheduleView() {
  if (fit.kind !== KIND_SMOOTH) {
    pictureShown();
    return;
  }
  if (viewScheduled) return;
  viewScheduled = true;
  requestAnimationFrame(drawView);
}
function drawView() {
  viewScheduled = false;
  if (fit.kind !== KIND_SMOOTH) return;
  viewContext.imageSmoothingEnabled = true;
  viewContext.imageSmoothingQuality = 'medium';
  viewContext.drawImage(canvas, 0, 0, fit.width, fit.height);
  pictureShown();
}
