// くらべる (the teacher's page): the chosen pupils' pictures over the whole window, in the rows
// and columns that show them largest, each by the program's one scaling rule in its share of the
// window (a whole multiple, or sharp: nearest neighbour to a whole multiple and then reduced, by
// the core), redrawn as each seat is, with seat numbers only.

// The columns for `count` pictures of `picture` ({ width, height }) in a box of `width` x `height`
// CSS pixels, `gap` between cells, each under a caption `caption` high: those that give each
// picture the largest scale; of equal ones, more columns, so that the seats read from left to right.
export function compareColumns(count, width, height, caption, picture, gap = 0) {
  let best = 1, bestScale = -Infinity;
  for (let columns = 1; columns <= count; columns++) {
    const rows = Math.ceil(count / columns);
    const across = (width - gap * (columns - 1)) / columns, down = (height - gap * (rows - 1)) / rows - caption;
    const scale = Math.min(across / picture.width, down / picture.height);
    if (scale >= bestScale) {
      best = columns;
      bestScale = scale;
    }
  }
  return best;
}

export function installCompare(tools) {
  const { record, tiles } = tools;
  const chosen = new Set();
  record.chosen = [];
  // While shown: the seats, the columns they are in, and for each the fit drawn ({ width,
  // height, kind: 0 whole, 1 sharp, 2 smooth, scale }) and the length of the script it shows.
  record.compare = null;

  const view = document.createElement('section');
  view.id = 'compare';
  view.className = 'tool-view';
  view.hidden = true;
  view.innerHTML = '<div class="tool-bar"><button type="button" id="compare-back">一覧へもどる</button></div><div id="compare-seats"></div>';
  document.body.append(view);
  const row = view.querySelector('#compare-seats');
  const columns = new Map();  // seat -> { canvas, context }

  const open = document.createElement('button');
  open.type = 'button';
  open.id = 'compare-open';
  const sayChosen = () => {
    open.textContent = `くらべる (${chosen.size})`;
    open.disabled = chosen.size < 2;
  };
  sayChosen();
  tools.bar.append(open);

  function draw(seat) {
    const column = columns.get(seat), run = tools.seatRun(seat);
    if (!column || !run) return;
    const core = tools.core, ratio = window.devicePixelRatio || 1;
    const box = column.canvas.parentElement.getBoundingClientRect();
    const caption = column.caption.getBoundingClientRect().height;
    const width = Math.floor(box.width * ratio), height = Math.floor((box.height - caption) * ratio);
    if (width <= 0 || height <= 0) return;
    const outAt = core._malloc(width * height * 4), fitAt = core._malloc(16);
    try {
      if (core._gaikaku_thumb_seat_fit(run, width, height, outAt, fitAt) !== 0) return;
      const [w, h, kind, scale] = core.HEAP32.subarray(fitAt >> 2, (fitAt >> 2) + 4);
      const image = new ImageData(new Uint8ClampedArray(core.HEAPU8.slice(outAt, outAt + w * h * 4).buffer), w, h);
      const { canvas, context } = column;
      if (canvas.width !== w || canvas.height !== h) {
        canvas.width = w;
        canvas.height = h;
      }
      canvas.style.width = `${w / ratio}px`;
      canvas.style.height = `${h / ratio}px`;
      context.putImageData(image, 0, 0);
      record.compare.fits[seat] = { width: w, height: h, kind, scale };
      record.compare.lengths[seat] = record.shown[seat].length;
    } finally {
      core._free(outAt);
      core._free(fitAt);
    }
  }
  // Sets the rows and columns for the seats shown, then draws each in its cell.
  function drawAll() {
    const [seat, first] = columns.entries().next().value ?? [];
    if (!first) return;
    const box = row.getBoundingClientRect(), picture = tiles.get(seat).canvas;
    const gap = parseFloat(getComputedStyle(row).columnGap) || 0;
    const across = compareColumns(columns.size, box.width, box.height, first.caption.getBoundingClientRect().height, picture, gap);
    record.compare.columns = across;
    row.style.gridTemplateColumns = `repeat(${across}, minmax(0, 1fr))`;
    row.style.gridTemplateRows = `repeat(${Math.ceil(columns.size / across)}, minmax(0, 1fr))`;
    for (const shown of columns.keys()) draw(shown);
  }

  function show() {
    if (chosen.size < 2) return;
    const seats = [...chosen].sort((a, b) => a - b);
    row.replaceChildren();
    columns.clear();
    for (const seat of seats) {
      const figure = document.createElement('figure');
      const caption = document.createElement('figcaption');
      caption.className = 'seat-number';
      caption.textContent = `出席番号 ${seat}`;
      const canvas = document.createElement('canvas');
      canvas.width = 1;
      canvas.height = 1;
      figure.append(caption, canvas);
      row.append(figure);
      columns.set(seat, { canvas, caption, context: canvas.getContext('2d', { alpha: false }) });
    }
    record.compare = { seats, columns: 0, fits: {}, lengths: {} };
    record.view = 'compare';
    view.hidden = false;
    drawAll();
  }
  function back() {
    view.hidden = true;
    row.replaceChildren();
    columns.clear();
    record.compare = null;
    record.view = 'grid';
  }
  open.addEventListener('click', show);
  view.querySelector('#compare-back').addEventListener('click', back);
  window.addEventListener('resize', () => { if (!view.hidden) drawAll(); });

  tools.onTile((seat, tile) => {
    const label = document.createElement('label');
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.dataset.tool = 'choose';
    box.addEventListener('change', () => {
      if (box.checked) chosen.add(seat);
      else chosen.delete(seat);
      record.chosen = [...chosen].sort((a, b) => a - b);
      sayChosen();
    });
    label.append(box, 'くらべる');
    tile.tools.append(label);
  });
  tools.onDrawn((seat) => { if (!view.hidden) draw(seat); });
}
