// The teacher's tools joined to the thumbnails (teacher.js): 大きく映す (teacher-big.js), くらべる
// (teacher-compare.js), keeping a moment (teacher-keep.js) and the seat plan (teacher-plan.js).
// teacher.js tells this file when its core is loaded, when a seat's tile is made and when a seat
// is drawn; each tool adds its own controls to a tile and its own view over the thumbnails.
import { installBig } from './teacher-big.js';
import { installCompare } from './teacher-compare.js';
import { installKeep } from './teacher-keep.js';
import { installPlan } from './teacher-plan.js';

// What the tools share: the page's record (window.gaikaku), its tiles (seat to tile: `run` is the
// seat's run in the core, `figure` the thumbnail), the thumbnails' core, and the view shown
// (`record.view`: 'grid', or the tool's view over it).
export function startTools(record, tiles) {
  const tileMade = [], seatDrawn = [];
  const tools = {
    record, tiles, core: null,
    // The tools' row of controls under a tile's picture.
    onTile: (take) => tileMade.push(take),
    onDrawn: (take) => seatDrawn.push(take),
    // Bytes the core handed over (a length and the address it wrote at `outAt`), freed.
    takeBytes(length, outAt) {
      if (length < 0) return null;
      const at = tools.core.HEAPU32[outAt >> 2];
      const bytes = tools.core.HEAPU8.slice(at, at + length);
      tools.core._free(at);
      return bytes;
    },
    // Calls fn(run, outAt) with a word of the core's memory for an address it writes.
    withOut(fn) {
      const outAt = tools.core._malloc(4);
      try {
        return fn(outAt);
      } finally {
        tools.core._free(outAt);
      }
    },
    // The seat's run in the core, once the seat has been drawn (0 before).
    seatRun: (seat) => (record.shown[seat] ? tiles.get(seat)?.run ?? 0 : 0),
  };
  record.view = 'grid';
  const header = document.querySelector('header');
  const bar = document.createElement('nav');
  bar.id = 'tools';
  bar.setAttribute('aria-label', '先生の道具');
  header.append(bar);
  tools.bar = bar;
  installBig(tools);
  installCompare(tools);
  installKeep(tools);
  installPlan(tools);
  return {
    coreLoaded(core) { tools.core = core; },
    tileMade(seat, tile) {
      const row = document.createElement('div');
      row.className = 'tools';
      tile.figure.append(row);
      tile.tools = row;
      for (const take of tileMade) take(seat, tile);
    },
    seatDrawn(seat) {
      for (const take of seatDrawn) take(seat);
    },
  };
}
