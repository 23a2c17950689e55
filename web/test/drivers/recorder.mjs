// A script put into the page before the page's own scripts, the same in every engine: it records
// errors, what the page loads or tries to load, and the files it offers for download.

// Runs in the page. Its record is window.__testRecord.
export function recorder() {
  const record = { problems: [], loads: [], blocked: [], downloads: [], reading: [] };
  Object.defineProperty(window, '__testRecord', { value: record });
  const text = (value) => {
    try {
      return value instanceof Error ? `${value.name}: ${value.message}` : String(value);
    } catch {
      return '(unprintable)';
    }
  };

  // Errors: console errors and warnings, uncaught errors, failed loads, rejected promises.
  for (const level of ['error', 'warn']) {
    const original = console[level];
    console[level] = function (...args) {
      record.problems.push(`console ${level}: ${args.map(text).join(' ')}`);
      return original.apply(this, args);
    };
  }
  window.addEventListener('error', (event) => {
    if (event.target && event.target !== window) {
      record.problems.push(`failed to load: ${event.target.src || event.target.href || event.target.tagName}`);
    } else {
      record.problems.push(`page error: ${event.message}`);
    }
  }, true);
  window.addEventListener('unhandledrejection', (event) => {
    record.problems.push(`unhandled rejection: ${text(event.reason)}`);
  });

  // Loads: every resource the page fetched (resource timing: scripts, images, styles, fonts,
  // frames, fetch and XMLHttpRequest) and every load its content security policy refused
  // (those never reach resource timing; this also covers WebSockets and beacons).
  if (window.PerformanceObserver) {
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) record.loads.push(entry.name);
    }).observe({ type: 'resource', buffered: true });
  }
  document.addEventListener('securitypolicyviolation', (event) => {
    record.blocked.push(`${event.effectiveDirective}: ${event.blockedURI}`);
  });

  // Downloads: an anchor with a download attribute that is clicked (in the document or not) is
  // read instead of followed, from the Blob behind its blob: URL or from its data: URL.
  const blobs = new Map();
  const createObjectURL = URL.createObjectURL;
  URL.createObjectURL = function (object) {
    const url = createObjectURL.call(URL, object);
    if (object instanceof Blob) blobs.set(url, object);
    return url;
  };
  const toBase64 = (bytes) => {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  };
  const take = (anchor) => {
    if (!anchor.hasAttribute('download')) return false;
    const href = anchor.href;
    const download = { name: anchor.getAttribute('download'), href, type: '', base64: null };
    record.downloads.push(download);
    const blob = blobs.get(href);
    if (blob) {
      download.type = blob.type;
      record.reading.push(blob.arrayBuffer().then((buffer) => {
        download.base64 = toBase64(new Uint8Array(buffer));
      }));
    } else {
      const data = /^data:([^,;]*)(;base64)?,(.*)$/s.exec(href);
      if (data) {
        download.type = data[1];
        download.base64 = data[2] ? data[3] : btoa(unescape(data[3]));
      }
    }
    return true;
  };
  const click = HTMLAnchorElement.prototype.click;
  HTMLAnchorElement.prototype.click = function () {
    if (!take(this)) click.call(this);
  };
  window.addEventListener('click', (event) => {
    const anchor = event.target instanceof Element ? event.target.closest('a[download]') : null;
    if (anchor && take(anchor)) event.preventDefault();
  }, true);
}

// The recorder and the test's own scripts as one script text, for engines that take source.
export function initSource(scripts) {
  return [recorder, ...scripts].map((script) => `(${script})();`).join('\n');
}
