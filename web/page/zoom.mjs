// No zoom: the page is the lesson's screen, not a page to enlarge; a browser that zooms all the
// same has the page drawn into the part of it on show.
import { refit } from './layout.mjs';

// Two fingers, a trackpad's pinch (a wheel turned with Ctrl in Chromium and Firefox, gesture
// events in Safari) and a double tap (touch-action in page.css) zoom nothing, wherever they
// start.
const refuse = (event) => event.preventDefault();
document.addEventListener('touchmove', (event) => {
  if (event.touches.length > 1 && event.cancelable) refuse(event);
}, { passive: false });
document.addEventListener('gesturestart', refuse);
window.addEventListener('wheel', (event) => {
  if (event.ctrlKey) refuse(event);
}, { passive: false });

// The browser's own zoom, should it zoom: the page is drawn at its own size into the part on
// show, and pointers are read back through the same shift and scale (pointer.mjs).
export const zoom = { x: 0, y: 0, scale: 1 };
const visual = window.visualViewport;
function followZoom() {
  zoom.x = visual.offsetLeft;
  zoom.y = visual.offsetTop;
  zoom.scale = visual.scale;
  document.body.style.transform = zoom.scale === 1 ? '' :
    `translate(${zoom.x}px, ${zoom.y}px) scale(${1 / zoom.scale})`;
  refit();
}
if (visual) {
  visual.addEventListener('resize', followZoom);
  visual.addEventListener('scroll', followZoom);
}
