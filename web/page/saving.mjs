// Saving the picture: 「画像を保存」's choice of the two renderings, and the download of what the
// program saved.
import { COLOURS_PAPER, COLOURS_SCREEN, EVENT_SAVE } from './protocol.mjs';
import { record } from './record.mjs';
import { queue } from './program.mjs';

const saveButton = document.getElementById('save');
const saveBox = document.getElementById('save-box');

// 「画像を保存」 offers the two renderings of the picture: the screen's colours, or a white
// ground for worksheets (Ctrl+S and Ctrl+Shift+S save them straight away). A key, a tap beside
// the choices or 「やめる」 closes them without saving.
export function showSaveChoice(shown) { saveBox.hidden = !shown; }
saveButton.addEventListener('click', () => {
  saveButton.blur();
  showSaveChoice(true);
});
for (const [id, colours] of [['save-screen', COLOURS_SCREEN], ['save-paper', COLOURS_PAPER], ['save-cancel', -1]]) {
  document.getElementById(id).addEventListener('click', () => {
    showSaveChoice(false);
    if (colours >= 0) queue([EVENT_SAVE, colours]);
  });
}
saveBox.addEventListener('click', (event) => {
  if (event.target === saveBox) showSaveChoice(false);
});

// A saved picture (PNG bytes from the program), downloaded under the name the session chose.
export function download(name, bytes) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
  record.saved += 1;
}
