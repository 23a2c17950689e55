// The seat plan (the teacher's page): the thumbnails ordered as the desks stand, rows by columns,
// each desk a seat number or empty, kept on the teacher's device (localStorage); a seat on no
// desk comes after the plan's rows, in seat order. Without a plan the thumbnails stay in seat
// order.
export const PLAN_KEY = 'gaikaku-teacher-seat-plan';
export const ROWS_MOST = 10, COLUMNS_MOST = 10, SEAT_MOST = 99;

// The plan `value` describes ({ rows, columns, desks: row by row, a seat number or 0 for an
// empty desk }), as a new object, or null where it is not one: rows and columns whole numbers
// from 1 to their most, one desk each, seats from 1 to 99 and none twice.
export function checkPlan(value) {
  if (!value || typeof value !== 'object') return null;
  const { rows, columns, desks } = value;
  const whole = (n, most) => Number.isInteger(n) && n >= 1 && n <= most;
  if (!whole(rows, ROWS_MOST) || !whole(columns, COLUMNS_MOST)) return null;
  if (!Array.isArray(desks) || desks.length !== rows * columns) return null;
  const seen = new Set();
  for (const seat of desks) {
    if (seat === 0) continue;
    if (!whole(seat, SEAT_MOST) || seen.has(seat)) return null;
    seen.add(seat);
  }
  return { rows, columns, desks: [...desks] };
}

function storedPlan() {
  try {
    return checkPlan(JSON.parse(localStorage.getItem(PLAN_KEY) ?? 'null'));
  } catch {
    return null;
  }
}

export function installPlan(tools) {
  const { record, tiles } = tools;
  const grid = document.getElementById('seats');
  record.plan = storedPlan();

  // Places every tile by the plan, and an empty box on each desk without one.
  function place() {
    const plan = record.plan;
    for (const box of grid.querySelectorAll('.desk')) box.remove();
    grid.classList.toggle('planned', !!plan);
    grid.style.gridTemplateColumns = plan ? `repeat(${plan.columns}, minmax(0, 1fr))` : '';
    const at = (element, index) => {
      element.style.gridRow = plan ? String(Math.floor(index / plan.columns) + 1) : '';
      element.style.gridColumn = plan ? String((index % plan.columns) + 1) : '';
    };
    const seats = [...tiles.keys()].sort((a, b) => a - b);
    let after = plan ? plan.rows * plan.columns : 0;
    for (const seat of seats) {
      const desk = plan ? plan.desks.indexOf(seat) : -1;
      at(tiles.get(seat).figure, desk >= 0 ? desk : after++);
    }
    if (!plan) return;
    plan.desks.forEach((seat, index) => {
      if (seat && tiles.has(seat)) return;
      const box = document.createElement('div');
      box.className = 'desk';
      box.textContent = seat ? `${seat}番` : '';
      at(box, index);
      grid.append(box);
    });
  }
  tools.onTile(() => place());

  // The editor: rows, columns, and a seat number (or nothing) for each desk.
  const box = document.createElement('section');
  box.id = 'plan-box';
  box.className = 'dialog';
  box.hidden = true;
  box.innerHTML = '<div><p>座席表 (教室の前から見て、1 行目が前の列です。空いている席は空欄に)</p>'
    + `<p><label>行 <input id="plan-rows" type="number" min="1" max="${ROWS_MOST}"></label> `
    + `<label>列 <input id="plan-columns" type="number" min="1" max="${COLUMNS_MOST}"></label></p>`
    + '<div id="plan-desks"></div><p id="plan-said"></p>'
    + '<p><button type="button" id="plan-save">決める</button> <button type="button" id="plan-clear">座席表をやめる</button> '
    + '<button type="button" id="plan-close">閉じる</button></p></div>';
  document.body.append(box);
  const rowsField = box.querySelector('#plan-rows'), columnsField = box.querySelector('#plan-columns');
  const desks = box.querySelector('#plan-desks'), said = box.querySelector('#plan-said');

  // The desks' fields for the rows and columns asked for, keeping what was typed where it stays.
  function layDesks(values) {
    const rows = Math.min(ROWS_MOST, Math.max(1, Number(rowsField.value) || 1));
    const columns = Math.min(COLUMNS_MOST, Math.max(1, Number(columnsField.value) || 1));
    desks.style.gridTemplateColumns = `repeat(${columns}, 3.5em)`;
    desks.replaceChildren();
    for (let i = 0; i < rows * columns; i++) {
      const field = document.createElement('input');
      field.type = 'number';
      field.min = '1';
      field.max = String(SEAT_MOST);
      const row = Math.floor(i / columns), column = i % columns;
      field.dataset.desk = `${row},${column}`;
      const value = values.get(`${row},${column}`);
      field.value = value === undefined ? String(i + 1) : value;
      desks.append(field);
    }
  }
  const typed = () => new Map([...desks.children].map((field) => [field.dataset.desk, field.value]));
  for (const field of [rowsField, columnsField]) field.addEventListener('input', () => layDesks(typed()));

  const open = document.createElement('button');
  open.type = 'button';
  open.id = 'plan-open';
  open.textContent = '座席表';
  tools.bar.append(open);
  open.addEventListener('click', () => {
    const plan = record.plan ?? { rows: 5, columns: 6, desks: [] };
    rowsField.value = String(plan.rows);
    columnsField.value = String(plan.columns);
    const values = new Map(plan.desks.map((seat, i) => [`${Math.floor(i / plan.columns)},${i % plan.columns}`, seat ? String(seat) : '']));
    layDesks(values);
    said.textContent = '';
    box.hidden = false;
  });
  box.querySelector('#plan-save').addEventListener('click', () => {
    const plan = checkPlan({
      rows: Number(rowsField.value), columns: Number(columnsField.value),
      desks: [...desks.children].map((field) => (field.value.trim() === '' ? 0 : Number(field.value))),
    });
    if (!plan) {
      said.textContent = `行と列は 1 から ${ROWS_MOST} まで、出席番号は 1 から ${SEAT_MOST} まで、同じ番号は一度だけにしてください。`;
      return;
    }
    localStorage.setItem(PLAN_KEY, JSON.stringify(plan));
    record.plan = plan;
    box.hidden = true;
    place();
  });
  box.querySelector('#plan-clear').addEventListener('click', () => {
    localStorage.removeItem(PLAN_KEY);
    record.plan = null;
    box.hidden = true;
    place();
  });
  box.querySelector('#plan-close').addEventListener('click', () => { box.hidden = true; });
  place();
}
