// The page's layout: the arrangements of the controls the window allows, the one that shows the
// picture largest, and placing the controls as it says.
import { EVENT_FIT, PICTURE_HEIGHT, PICTURE_WIDTH } from './protocol.mjs';
import { record } from './record.mjs';
import { queue } from './program.mjs';
import { arrows, clusters, digits, keysOnShow } from './controls.mjs';
import { bar, barCalm, isFull } from './bar.mjs';
import { historyBar } from './history.mjs';
import { sideButton, sideLabel, sideOnLeft } from './side.mjs';
import { pointersFrom, stage } from './pointer.mjs';

// Sizes of the controls in CSS px: on-screen keys, the gaps between them, the margin along
// the window's edge, and the buttons of the bar (toggle, fullscreen, save).
const KEY_MIN = 48, KEY_MAX = 80, KEY_GAP = 6, GROUP_GAP = 24, EDGE = 8;
const BUTTON_WIDTH = 140, BUTTON_HEIGHT = 48;
// A history button's narrowest width: its label in the bar's type, five characters a line (it
// wraps where its <wbr> is), with the button's padding and border (page.css). Two of them side
// by side are as wide as a large screen's column of keys beside a full-height picture.
const HISTORY_MIN = 85;
// A window at least this large in CSS px is an interactive whiteboard or a big display: wider
// and taller than any tablet, and than a laptop at its usual scaling. There every control
// sits in one column on the side where the teacher stands, the side switch (#side) says which.
const LARGE_WIDTH = 1600, LARGE_HEIGHT = 900;

// The arrangements of controls possible in the window now, each with the area it leaves to
// the picture. Sizes come from the window and the constants above, so that no layout of the
// page is needed.
function measureLayouts() {
  const width = window.innerWidth, height = window.innerHeight;
  const ratio = window.devicePixelRatio || 1;
  const keysShown = keysOnShow();
  const made = { viewport: `${width}x${height}@${ratio}`, full: isFull(), keys: keysShown };
  // The bar's shown buttons (the site's page adds one of its own).
  const buttons = bar.querySelectorAll('button:not([hidden])').length;
  const buttonWidth = Math.min(BUTTON_WIDTH, Math.floor((width - 2 * EDGE - (buttons - 1) * KEY_GAP) / buttons));
  const row = { width: buttons * buttonWidth + (buttons - 1) * KEY_GAP, height: BUTTON_HEIGHT };
  const column = { width: buttonWidth, height: buttons * BUTTON_HEIGHT + (buttons - 1) * KEY_GAP };
  const cluster = (k) => 3 * k + 2 * KEY_GAP;
  const large = width >= LARGE_WIDTH && height >= LARGE_HEIGHT;
  const switchRoom = BUTTON_HEIGHT + GROUP_GAP;  // the side switch, above the column
  const history = historyShapes(width, height - 2 * EDGE - (large ? switchRoom : 0), row, column);
  let layouts = [];
  const add = (name, area, key, place) => {
    layouts.push({ name, area, device: deviceArea(area, ratio), key, buttonWidth, place, made });
  };
  const toLeft = large && sideOnLeft();  // storage is read for a large screen only
  made.side = large ? (toLeft ? 'left' : 'right') : '';
  if (!keysShown) {
    // The bar under the picture, or beside it (on a large screen on the chosen side, under
    // the side switch).
    const lines = history.row;
    const barRow = lines.height + 2 * EDGE;
    add('bar-below', { x: 0, y: 0, width, height: height - barRow }, 0,
      lines.at((width - lines.width) / 2, height - EDGE - lines.height));
    const stack = history.column;
    const barColumn = stack.width + 2 * EDGE;
    const stackX = toLeft ? EDGE : width - EDGE - stack.width;
    const stackY = (height - stack.height + (large ? switchRoom : 0)) / 2;
    const beside = stack.at(stackX, stackY);
    if (large) beside.side = { x: stackX, y: stackY - switchRoom, width: stack.width };
    add('bar-beside', { x: toLeft ? barColumn : 0, y: 0, width: width - barColumn, height }, 0, beside);
    if (isFull()) {
      // Fullscreen: the whole screen to the picture; the bar over it where it would take least.
      const scale = (layout) => Math.min(layout.area.width / PICTURE_WIDTH, layout.area.height / PICTURE_HEIGHT);
      const over = layouts[scale(layouts[0]) >= scale(layouts[1]) ? 0 : 1].place;
      layouts = [];
      add('bar-over', { x: 0, y: 0, width, height }, 0, over);
    }
  } else if (large) {
    // A large screen: the side switch, the bar, the history, the arrows and the digits in one
    // column, its keys as large as the picture's margin at 16:10 allows.
    const grid = history.block;  // the keys keep the column's height
    const fixed = switchRoom + column.height + KEY_GAP + grid.height + 2 * GROUP_GAP;
    const kw = Math.max(KEY_MIN, Math.min(KEY_MAX,
      Math.floor((width - height * PICTURE_WIDTH / PICTURE_HEIGHT - 2 * EDGE - 2 * KEY_GAP) / 3),
      Math.floor(((height - 2 * EDGE - fixed) / 2 - 2 * KEY_GAP) / 3)));
    const keysWidth = cluster(kw), columnWidth = Math.max(keysWidth, column.width, grid.width);
    const middle = toLeft ? EDGE + columnWidth / 2 : width - EDGE - columnWidth / 2;
    const barX = middle - column.width / 2, keysX = middle - keysWidth / 2;
    const y = (height - fixed - 2 * keysWidth) / 2;
    const keysY = y + fixed - GROUP_GAP;
    add('keys-side', { x: toLeft ? columnWidth + 2 * EDGE : 0, y: 0, width: width - columnWidth - 2 * EDGE, height }, kw, {
      side: { x: barX, y, width: column.width },
      bar: { x: barX, y: y + switchRoom, column: true },
      history: grid.spot(middle - grid.width / 2, y + switchRoom + column.height + KEY_GAP),
      arrows: { x: keysX, y: keysY },
      digits: { x: keysX, y: keysY + keysWidth + GROUP_GAP }
    });
  } else if (width > height) {
    // Landscape: the keys in a strip along the bottom, at most a quarter of the height ...
    const k = Math.min(KEY_MAX, Math.floor((height / 4 - 2 * EDGE - 2 * KEY_GAP) / 3));
    const grid = history.grid(cluster(k));
    const stripWidth = 2 * cluster(k) + column.width + 2 * GROUP_GAP + KEY_GAP + grid.width;
    if (k >= KEY_MIN && stripWidth + 2 * EDGE <= width) {
      const strip = cluster(k) + 2 * EDGE;
      const left = (width - stripWidth) / 2, top = height - EDGE - cluster(k);
      const barLeft = left + 2 * (cluster(k) + GROUP_GAP);
      add('keys-below', { x: 0, y: 0, width, height: height - strip }, k, {
        arrows: { x: left, y: top },
        digits: { x: left + cluster(k) + GROUP_GAP, y: top },
        bar: { x: barLeft, y: top + (cluster(k) - column.height) / 2, column: true },
        history: grid.spot(barLeft + column.width + KEY_GAP, top + (cluster(k) - grid.height) / 2)
      });
    }
    // ... or beside the picture, the arrows left and the digits right (a phone's two thumbs).
    const kb = Math.max(28, Math.min(KEY_MIN, Math.floor((height - 2 * EDGE - GROUP_GAP - column.height - 2 * KEY_GAP) / 3)));
    // The history under the digits where it fits there as a column, else as a block under the
    // picture, between the two sides.
    const tall = history.grid(height - 2 * EDGE - cluster(kb) - GROUP_GAP);
    const beside = tall.width <= column.width;
    const side = Math.max(cluster(kb), column.width) + EDGE + EDGE / 2;
    const leftColumn = cluster(kb) + GROUP_GAP + column.height;
    const rightColumn = cluster(kb) + (beside ? GROUP_GAP + tall.height : 0);
    const under = beside ? 0 : tall.height + EDGE + EDGE / 2;
    add('keys-beside', { x: side, y: 0, width: width - 2 * side, height: height - under }, kb, {
      arrows: { x: (side - cluster(kb)) / 2, y: (height - leftColumn) / 2 },
      bar: { x: (side - column.width) / 2, y: (height - leftColumn) / 2 + cluster(kb) + GROUP_GAP, column: true },
      digits: { x: width - side + (side - cluster(kb)) / 2, y: (height - rightColumn) / 2 },
      history: beside
        ? tall.spot(width - side + (side - tall.width) / 2, (height - rightColumn) / 2 + cluster(kb) + GROUP_GAP)
        : tall.spot((width - tall.width) / 2, height - EDGE - tall.height)
    });
  } else {
    // Portrait: the picture above, the keys and the bar under it.
    const kp = Math.max(32, Math.min(KEY_MAX, Math.floor((width - 2 * EDGE - GROUP_GAP - 4 * KEY_GAP) / 6)));
    const pair = 2 * cluster(kp) + GROUP_GAP;
    const under = history.row;
    const block = cluster(kp) + GROUP_GAP / 2 + under.height;
    const topPad = height - EDGE - block;
    const spots = under.at((width - under.width) / 2, topPad + cluster(kp) + GROUP_GAP / 2);
    spots.arrows = { x: (width - pair) / 2, y: topPad };
    spots.digits = { x: (width - pair) / 2 + cluster(kp) + GROUP_GAP, y: topPad };
    add('keys-below', { x: 0, y: 0, width, height: topPad - EDGE }, kp, spots);
  }
  record.layouts = layouts.map((layout) => ({ name: layout.name, width: layout.device.width, height: layout.device.height }));
  return layouts;
}

// The history buttons beside the bar's, each at least HISTORY_MIN wide: `row`, one line with the
// bar where they fit, else a line of their own under it (a 2 x 2 block on a narrow window);
// `column`, under the bar's column: a column as wide as it where `room` (the height for the
// whole) allows, else a 2 x 2 block; `grid(room)`, the history alone in a place `room` high, as
// such a column or block; `block`, that block. `at(x, y)` gives the bar's and the history's spots for the whole at (x, y).
function historyShapes(width, room, row, column) {
  const tall = column.width >= HISTORY_MIN ? historyGrid(1, column.width) : null;
  const block = historyGrid(2, Math.max(HISTORY_MIN, Math.floor((column.width - KEY_GAP) / 2)));
  const grid = (high) => (tall && tall.height <= high ? tall : block);
  const rest = Math.floor((width - 2 * EDGE - row.width - 4 * KEY_GAP) / 4);
  const oneLine = rest >= HISTORY_MIN;
  const own = Math.min(BUTTON_WIDTH, Math.floor((width - 2 * EDGE - 3 * KEY_GAP) / 4));
  const line = oneLine ? historyGrid(4, Math.min(BUTTON_WIDTH, rest))
    : own >= HISTORY_MIN ? historyGrid(4, own)
      : historyGrid(2, Math.min(BUTTON_WIDTH, Math.floor((width - 2 * EDGE - KEY_GAP) / 2)));
  const lines = {
    width: oneLine ? row.width + KEY_GAP + line.width : Math.max(row.width, line.width),
    height: oneLine ? row.height : row.height + KEY_GAP + line.height,
    at: (x, y) => (oneLine ? { bar: { x, y, column: false }, history: line.spot(x + row.width + KEY_GAP, y) }
      : { bar: { x: x + (lines.width - row.width) / 2, y, column: false },
        history: line.spot(x + (lines.width - line.width) / 2, y + row.height + KEY_GAP) })
  };
  const under = grid(room - column.height - KEY_GAP);
  const stack = {
    width: Math.max(column.width, under.width),
    height: column.height + KEY_GAP + under.height,
    at: (x, y) => ({ bar: { x, y, column: true }, history: under.spot(x, y + column.height + KEY_GAP) })
  };
  return { row: lines, column: stack, grid, block };
}
// The four history buttons, `columns` to a line, each `buttonWidth` wide.
function historyGrid(columns, buttonWidth) {
  const lines = Math.ceil(4 / columns);
  return {
    width: columns * buttonWidth + (columns - 1) * KEY_GAP,
    height: lines * BUTTON_HEIGHT + (lines - 1) * KEY_GAP,
    spot: (x, y) => ({ x, y, columns, buttonWidth })
  };
}

// The whole device pixels inside an area given in CSS px.
function deviceArea(area, ratio) {
  const left = Math.ceil(area.x * ratio - 1e-6), top = Math.ceil(area.y * ratio - 1e-6);
  const right = Math.floor((area.x + area.width) * ratio + 1e-6);
  const bottom = Math.floor((area.y + area.height) * ratio + 1e-6);
  return { x: left, y: top, width: Math.max(0, right - left), height: Math.max(0, bottom - top) };
}

function place(element, x, y, width, height) {
  element.style.left = `${x}px`;
  element.style.top = `${y}px`;
  if (width !== undefined) {
    element.style.width = `${width}px`;
    element.style.height = `${height}px`;
  }
}

// The layout on show and the pixel ratio it was made for.
let chosen = null;
export const layoutShown = () => chosen;

// Arranges the page as `layout`: the controls, and the picture's area.
function showLayout(layout, ratio) {
  const spots = layout.place;
  chosen = { layout, ratio };
  arranging = true;
  place(stage, layout.area.x, layout.area.y, layout.area.width, layout.area.height);
  if (spots.arrows) {
    for (const cluster of clusters) cluster.style.setProperty('--k', `${layout.key}px`);
    place(arrows, spots.arrows.x, spots.arrows.y);
    place(digits, spots.digits.x, spots.digits.y);
  }
  sideButton.hidden = !spots.side;
  if (spots.side) {
    sideLabel();
    place(sideButton, spots.side.x, spots.side.y, spots.side.width, BUTTON_HEIGHT);
  }
  bar.style.setProperty('--bw', `${layout.buttonWidth}px`);
  bar.classList.toggle('column', spots.bar.column);
  place(bar, spots.bar.x, spots.bar.y);
  historyBar.style.setProperty('--hc', String(spots.history.columns));
  historyBar.style.setProperty('--hw', `${spots.history.buttonWidth}px`);
  place(historyBar, spots.history.x, spots.history.y);
  pointersFrom(layout.device.x / ratio, layout.device.y / ratio);
  record.layout = layout.name;
}

// Arranges the page for the window now, in the arrangement that shows the picture largest (the
// first of equals), by the program's scaling rule: `pictureWidth(width, height)`, the device
// pixels wide the picture is shown in an area of that many. Returns the picture's area in
// device pixels and the pixel ratio, for the program's session.
export function arrange(pictureWidth) {
  const ratio = window.devicePixelRatio || 1;
  const layouts = measureLayouts();
  let best = layouts[0], bestWidth = -1;
  for (const layout of layouts) {
    const width = pictureWidth(layout.device.width, layout.device.height);
    if (width > bestWidth) {
      best = layout;
      bestWidth = width;
    }
  }
  showLayout(best, ratio);
  return { width: best.device.width, height: best.device.height, ratio };
}

// An arrangement finished (record.settled): a layout once its picture is on show (arranging
// till then), the bar once it has given way or come back.
let arranging = false;
export function arranged() {
  if (!chosen || arranging) return;
  const { layout } = chosen, made = layout.made;
  record.settled = {
    generation: record.settled ? record.settled.generation + 1 : 1, viewport: made.viewport, full: made.full,
    keys: made.keys, side: layout.place.side ? made.side : '', bar: barCalm() ? 'hidden' : 'shown', layout: layout.name
  };
}
// The picture of the arrangement is on show.
export function pictureOnShow() {
  if (!arranging) return;
  arranging = false;
  arranged();
}

// Refit when the window changes size or turns, goes fullscreen, and when the pixel ratio
// changes (browser zoom, another monitor).
export function refit() { queue([EVENT_FIT]); }
function watchRatio() {
  if (!window.matchMedia) return;
  const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
  if (!query.addEventListener) return;
  query.addEventListener('change', () => { refit(); watchRatio(); }, { once: true });
}
window.addEventListener('resize', refit);
window.addEventListener('orientationchange', refit);
watchRatio();
