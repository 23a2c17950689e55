// The page's side of the site's QR code (site.js, on a web server only): the link of the moment
// shown, asked for through window.gaikakuMomentLink.
import { EVENT_LINK } from './protocol.mjs';
import { queue, taking } from './program.mjs';

// Who asked for the link of the moment shown: answered with the program's next link instead of
// the clipboard, or with null where there is no moment (the menu, a program that ended).
let momentAsked = [];
export const momentWanted = () => momentAsked.length > 0;
export function answerMoment(link) {
  const asked = momentAsked;
  momentAsked = [];
  for (const answer of asked) answer(link);
}
window.gaikakuMomentLink = (answer) => {
  if (!taking()) return answer(null);
  momentAsked.push(answer);
  queue([EVENT_LINK]);
};
