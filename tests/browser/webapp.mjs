// SPDX-License-Identifier: GPL-3.0-or-later
// The page as a web app, and its failures shown on the page: the manifest
// and the service worker as the browser sees them, play with the network
// off after one visit, a new build taking over whole, the loading screen
// (a key while loading, a file that does not come), the program's own
// messages (a bad option, text without a line end), and the keys that
// must not reach the browser or start the program again.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

// A tab in a fresh context (its own service workers and caches) on the
// page, watched for errors as openPage watches; waits for `state`.
async function openTab(h, query = '', state = 'start', context = null) {
  context = context || await h.browser.newContext({ viewport: { width: 1024, height: 768 }, hasTouch: true });
  const page = await context.newPage();
  page.problems = [];
  page.on('console', (m) => { if (m.type() === 'error') page.problems.push(`console: ${m.text()}`); });
  page.on('pageerror', (e) => page.problems.push(`page error: ${e.message}`));
  await page.goto(`${h.origin}/${query}`);
  await page.waitForFunction((s) => window.happyOwl && window.happyOwl.state === s, state);
  return page;
}

// Waits until the site's service worker is active and every file is in its cache.
async function workerReady(page) {
  return page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    const names = await caches.keys();
    const cached = names.length === 1 ? (await (await caches.open(names[0])).keys()).map((r) => r.url) : [];
    return { names, cached: cached.map((url) => url.slice(url.lastIndexOf('/') + 1)).sort() };
  });
}

// The server answers through `hook` for the length of `body`.
async function withHook(h, hook, body) {
  h.serving.hook = hook;
  try {
    return await body();
  } finally {
    h.serving.hook = null;
  }
}

// The site's file `name` with the bytes from `from` to `to` of the data
// package file `inside` (as happyowl.js places it) passed through `change`.
function changedData(h, inside, change) {
  const js = fs.readFileSync(path.join(h.site, 'happyowl.js'), 'utf8');
  const at = new RegExp(`"filename":"/data/${inside.replace('.', '\\.')}","start":(\\d+),"end":(\\d+)`).exec(js);
  if (!at) throw new Error(`no ${inside} in the data package`);
  const bytes = Buffer.from(fs.readFileSync(path.join(h.site, 'happyowl.data')));
  change(bytes.subarray(+at[1], +at[2]));
  return bytes;
}

const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

// A hook that serves `files` (site path -> bytes or text) in place of the site's.
function serveFiles(files) {
  return (name, req, res) => {
    const file = name === '/' ? '/index.html' : name;
    if (!(file in files)) return false;
    res.writeHead(200, { 'Content-Type': file.endsWith('.html') ? 'text/html' : 'application/octet-stream' });
    res.end(files[file]);
    return true;
  };
}

const kSiteFiles = ['apple-touch-icon.png', 'happyowl.data', 'happyowl.js', 'happyowl.wasm', 'happyowl.webmanifest',
                    'icon-192.png', 'icon-512.png', 'icon-maskable-512.png', 'index.html', 'speaker-worklet.js'];

async function visible(page, selector) {
  return page.evaluate((s) => {
    const e = document.querySelector(s);
    return !!e && getComputedStyle(e).display !== 'none' && e.getBoundingClientRect().width > 0 ? e.innerText : null;
  }, selector);
}

export const webappTests = [
  {
    name: 'web app: installable, and after one visit plays with the network off',
    async run(h) {
      const page = await openTab(h, '?seed=5');
      const cdp = await page.context().newCDPSession(page);
      const manifest = await cdp.send('Page.getAppManifest');
      if (manifest.errors.length) throw new Error(`manifest: ${JSON.stringify(manifest.errors)}`);
      const data = JSON.parse(manifest.data);
      if (data.name !== 'Happy Owl' || data.display !== 'fullscreen') throw new Error(`manifest: ${manifest.data}`);
      const purposes = data.icons.map((i) => `${i.sizes} ${i.purpose}`).sort().join(', ');
      if (purposes !== '192x192 any, 512x512 any, 512x512 maskable') throw new Error(`icons: ${purposes}`);
      // Every icon named is there, a PNG of its size.
      for (const icon of data.icons.concat([{ src: 'apple-touch-icon.png', sizes: '180x180' }])) {
        const size = await page.evaluate((src) => new Promise((resolve) => {
          const img = new Image();
          img.onload = () => resolve(`${img.naturalWidth}x${img.naturalHeight}`);
          img.onerror = () => resolve('no picture');
          img.src = src;
        }), icon.src);
        if (size !== icon.sizes) throw new Error(`${icon.src}: ${size}, not ${icon.sizes}`);
      }
      const { names, cached } = await workerReady(page);
      // Every error Chromium finds is listed; the tests' contexts are
      // incognito ones, which no browser installs from.
      const installabilityErrors = (await cdp.send('Page.getInstallabilityErrors')).installabilityErrors
        .filter((e) => e.errorId !== 'in-incognito');
      if (installabilityErrors.length) throw new Error(`not installable: ${JSON.stringify(installabilityErrors)}`);
      // One cache, of this build's version, with every file of the site.
      const missed = kSiteFiles.filter((f) => !cached.includes(f));
      if (names.length !== 1 || !/^happyowl-[0-9a-f]{16}$/.test(names[0]) || missed.length)
        throw new Error(`caches ${names.join(', ')}; not cached: ${missed.join(', ')}`);

      // The network off: the page comes from the worker, and plays.
      const asked = [];
      await withHook(h, (name, req) => { asked.push(name); req.socket.destroy(); return true; }, async () => {
        await page.reload();
        await page.waitForFunction(() => window.happyOwl.state === 'start');
        if (!await page.evaluate(() => !!navigator.serviceWorker.controller)) throw new Error('no worker controls the page');
        await h.startProgram(page);
        await h.expectSamePicture(page, { name: 'offline-menu', keys: [], seed: 5 });
        // The welcome heard: the audio worklet came from the cache too.
        await page.waitForFunction(() => window.happyOwl.audio.played > 16572 && window.happyOwl.audio.peak > 0.05,
                                   null, { timeout: 10000 });
      });
      // Only the browser's look for a newer worker went to the network.
      const other = asked.filter((name) => name !== '/sw.js');
      if (other.length) throw new Error(`asked the network for ${other.join(', ')}`);
      h.expectNoProblems(page);
      await page.context().close();
    },
  },
  {
    name: 'web app: a new build takes over whole, once no tab shows the old one',
    async run(h) {
      const first = await openTab(h);
      const context = first.context();
      const old = await workerReady(first);
      // The server now has a new build: another page and another worker
      // version, which has the new page's sum.
      const newPage = (text) => text.replace('<title>Happy Owl</title>', '<title>Happy Owl 2</title>');
      const page = fs.readFileSync(path.join(h.site, 'index.html'), 'utf8');
      const changed = {
        '/index.html': newPage,
        '/sw.js': (text) => text.replace(/const VERSION = '[0-9a-f]+'/, "const VERSION = '2222222222222222'")
          .replace(sha256(page), sha256(newPage(page))),
      };
      const hook = (name, req, res) => {
        const file = name === '/' ? '/index.html' : name;
        if (!changed[file]) return false;
        const text = changed[file](fs.readFileSync(path.join(h.site, file), 'utf8'));
        res.writeHead(200, { 'Content-Type': file.endsWith('.js') ? 'text/javascript' : 'text/html' });
        res.end(text);
        return true;
      };
      await withHook(h, hook, async () => {
        // The tab still shows the old build whole; the new one waits.
        await first.reload();
        await first.waitForFunction(() => window.happyOwl.state === 'start');
        // (The browser looks for a new worker a moment after the page came.)
        for (let i = 0; await first.evaluate(async () => {
          const r = await navigator.serviceWorker.getRegistration();
          return !r.waiting || r.waiting.state !== 'installed';
        }); i++) {
          if (i === 100) throw new Error('no new worker installed');
          await first.waitForTimeout(200);
        }
        if (await first.title() !== 'Happy Owl') throw new Error('the old worker served the new page');
        await first.close();
        // No tab shows it any more: the next one is the new build, from the new cache alone.
        // (The browser lets the old worker go a moment after its last tab
        // closed; a tab that it still served keeps it, so it is closed too.)
        let next = await openTab(h, '', 'start', context);
        for (let i = 0; i < 10 && await next.title() !== 'Happy Owl 2'; i++) {
          await next.close();
          await new Promise((resolve) => setTimeout(resolve, 300));
          next = await openTab(h, '', 'start', context);
        }
        if (await next.title() !== 'Happy Owl 2') throw new Error('the new build did not take over');
        const now = await workerReady(next);
        if (now.names.join() !== 'happyowl-2222222222222222' || now.cached.join() !== old.cached.join())
          throw new Error(`caches after the update: ${now.names.join(', ')} holding ${now.cached.join(', ')}`);
        h.expectNoProblems(next);
      });
      await context.close();
    },
  },
  {
    // A file damaged on its way to the worker (after the page had it
    // whole) must not be kept for every later visit.
    name: 'web app: the worker keeps no file that came damaged',
    async run(h) {
      const data = fs.readFileSync(path.join(h.site, 'happyowl.data'));
      let asked = 0;
      const hook = (name, req, res) => {
        if (name !== '/happyowl.data' || asked++ === 0) return false;
        res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
        res.end(data.subarray(0, data.length >> 1));
        return true;
      };
      await withHook(h, hook, async () => {
        const page = await openTab(h);
        // The install ends: the worker active, or its registration gone.
        const kept = await page.evaluate(async () => {
          for (let i = 0; i < 100; i++) {
            const r = await navigator.serviceWorker.getRegistration();
            if (i > 5 && (!r || r.active)) return { active: !!(r && r.active), caches: await caches.keys() };
            await new Promise((resolve) => setTimeout(resolve, 100));
          }
          return 'the install did not end';
        });
        if (asked < 2 || kept.active || kept.caches.length)
          throw new Error(`data asked ${asked} times; then ${JSON.stringify(kept)}`);
        await page.context().close();
      });
    },
  },
  {
    name: 'loading: a key while the files come starts the program once they are there',
    async run(h) {
      let release;
      const held = new Promise((resolve) => { release = resolve; });
      const hook = (name, req, res) => {
        if (name !== '/happyowl.data') return false;
        // Half the file at once, the rest when the test lets it go.
        const bytes = fs.readFileSync(path.join(h.site, 'happyowl.data'));
        const half = Math.floor(bytes.length / 2);
        res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': bytes.length });
        res.write(bytes.subarray(0, half));
        held.then(() => res.end(bytes.subarray(half)));
        return true;
      };
      await withHook(h, hook, async () => {
        const page = await openTab(h, '?seed=8', 'loading');
        await page.waitForFunction(() => window.happyOwl.loaded > 300000, null, { timeout: 20000 });
        await page.keyboard.press('Enter');
        await page.waitForTimeout(300);
        const shown = await page.evaluate(() => [window.happyOwl.state, window.happyOwl.frames]);
        if (shown.join() !== 'loading,0') throw new Error(`before the files came: ${shown}`);
        if (process.env.OWL_BROWSER_SHOTS) await page.screenshot({ path: `${process.env.OWL_BROWSER_SHOTS}/loading.png` });
        release();
        await page.waitForFunction(() => window.happyOwl.state === 'running');
        await h.waitPrompt(page);
        await h.expectSamePicture(page, { name: 'menu-after-loading', keys: [], seed: 8 });
        h.expectNoProblems(page);
        await page.context().close();
      });
    },
  },
  {
    name: 'loading: a file that does not come, or comes damaged, is named, and Try again loads it',
    async run(h) {
      // The page sums its files in plain script where the browser gives no
      // digest: the same sums as the browser's own, across the block edges.
      const first = await openTab(h);
      const sums = await first.evaluate(async () => {
        const wrong = [];
        for (const n of [0, 3, 55, 56, 63, 64, 65, 1000, 140645]) {
          const bytes = new Uint8Array(n).map((_, i) => (i * 7 + n) & 255);
          const hex = (b) => Array.from(new Uint8Array(b), (x) => x.toString(16).padStart(2, '0')).join('');
          if (hex(sha256Plain(bytes)) !== hex(await crypto.subtle.digest('SHA-256', bytes))) wrong.push(n);
        }
        return wrong;
      });
      await first.context().close();
      if (sums.length) throw new Error(`plain SHA-256 wrong for ${sums.join(', ')} bytes`);
      const data = fs.readFileSync(path.join(h.site, 'happyowl.data'));
      const cases = [['happyowl.data', 404, 'happyowl.data did not come: the site answered 404'],
                     ['happyowl.wasm', 404, 'happyowl.wasm did not come: the site answered 404'],
                     ['happyowl.js', 404, 'happyowl.js did not come: the site answered 404'],
                     ['touch-keys.js', 404, 'touch-keys.js did not come: the site answered 404'],
                     ['speaker-worklet.js', 404, 'speaker-worklet.js did not come: the site answered 404'],
                     ['happyowl.wasm', 200, 'happyowl.wasm came damaged', 'not a program'],
                     ['happyowl.data', 200, 'happyowl.data came damaged', data.subarray(0, data.length >> 1)],
                     ['touch-keys.js', 200, 'touch-keys.js came damaged', '// nothing']];
      for (const [file, status, said, body] of cases) {
        let missing = true;
        const hook = (name, req, res) => {
          if (!missing || name !== `/${file}`) return false;
          res.writeHead(status);
          res.end(status === 200 ? body : '');
          return true;
        };
        await withHook(h, hook, async () => {
          const page = await openTab(h, '?seed=2', 'failed');
          const text = await visible(page, '#trouble');
          if (!text || !text.includes(said) || !text.includes('Try again'))
            throw new Error(`${file} ${status}: the page shows ${JSON.stringify(text)}`);
          if (process.env.OWL_BROWSER_SHOTS) await page.screenshot({ path: `${process.env.OWL_BROWSER_SHOTS}/${file}-${status}.png` });
          // A key does nothing here; the button does, once the file is back.
          await page.keyboard.press('Enter');
          missing = false;
          await page.click('text=Try again');
          await page.waitForFunction(() => window.happyOwl.state === 'start');
          if (await visible(page, '#trouble')) throw new Error('the trouble stays on the page');
          await h.startProgram(page);
          await h.expectSamePicture(page, { name: `menu-after-${file}`, keys: [], seed: 2 });
          await page.context().close();
        });
      }
    },
  },
  {
    // A build whose data package holds a sound library that does not read
    // (its sums match: nothing else finds it before the program does).
    name: 'loading: a bad sound library inside the data is told in words a browser user can act on, after Play again too',
    async run(h) {
      const data = changedData(h, 'alphabet.slb', (slb) => slb.fill(0x5a, 0, 64));
      const page = fs.readFileSync(path.join(h.site, 'index.html'), 'utf8')
        .replace(sha256(fs.readFileSync(path.join(h.site, 'happyowl.data'))), sha256(data));
      await withHook(h, serveFiles({ '/index.html': page, '/happyowl.data': data }), async () => {
        const tab = await openTab(h, '?seed=2');
        for (let run = 0; run < 2; run++) {
          if (run) await tab.click('text=Play again');
          else await tab.keyboard.press('Enter');
          await tab.waitForFunction(() => window.happyOwl.state === 'goodbye');
          const text = await visible(tab, '#goodbye');
          if (!text || /slbtool|\/data/.test(text) || !text.includes("clear this site's data") || !text.includes('Reload the page'))
            throw new Error(`run ${run + 1}: the page shows ${JSON.stringify(text)}`);
        }
        await tab.context().close();
      });
    },
  },
  {
    // The first visit meets a missing data package; the site is then
    // updated; Try again must not run the old page and program with the
    // new data.
    name: 'loading: Try again across an update of the site runs the new build whole',
    async run(h) {
      const oldPage = fs.readFileSync(path.join(h.site, 'index.html'), 'utf8');
      const oldData = fs.readFileSync(path.join(h.site, 'happyowl.data'));
      const data = changedData(h, 'HERSHEY-FONTS.txt', (text) => { text[text.length - 1] ^= 1; });
      const version = /version: '([0-9a-f]+)'/.exec(oldPage)[1];
      const newPage = oldPage.replace('<title>Happy Owl</title>', '<title>Happy Owl 2</title>')
        .replace(sha256(oldData), sha256(data)).replace(`version: '${version}'`, "version: '2222222222222222'");
      let updated = false;
      const hook = (name, req, res) => {
        if (!updated && name === '/happyowl.data') { res.writeHead(404); res.end(); return true; }
        return updated && serveFiles({ '/index.html': newPage, '/happyowl.data': data })(name, req, res);
      };
      await withHook(h, hook, async () => {
        const tab = await openTab(h, '?seed=2', 'failed');
        updated = true;
        await tab.click('text=Try again');
        await tab.waitForFunction(() => window.happyOwl && window.happyOwl.state === 'start');
        const shown = [await tab.title(), await tab.evaluate(() => build.version)].join();
        if (shown !== 'Happy Owl 2,2222222222222222') throw new Error(`after Try again the tab runs ${shown}`);
        await h.startProgram(tab);
        await h.expectSamePicture(tab, { name: 'menu-after-update', keys: [], seed: 2 });
        await tab.context().close();
      });
    },
  },
  {
    name: 'the program\'s messages: a bad address option, text without a line end',
    async run(h) {
      for (const [query, said] of [['?display=xyz', 'display'], ['?speed=abc', 'speed']]) {
        const page = await openTab(h, query);
        await page.keyboard.press('Enter');
        await page.waitForFunction(() => window.happyOwl.state === 'goodbye');
        const text = await visible(page, '#goodbye');
        if (await page.evaluate(() => window.happyOwl.status) !== 2 || !text || !text.includes('usage: happyowl') ||
            !text.split('\n').some((line) => line.startsWith('happyowl: ') && line.includes(said)))
          throw new Error(`${query}: the page shows ${JSON.stringify(text)}`);
        if (process.env.OWL_BROWSER_SHOTS) await page.screenshot({ path: `${process.env.OWL_BROWSER_SHOTS}/usage${query}.png` });
        await page.context().close();
      }
      // Easy Draw without a mouse ends with a message that has no line end.
      const page = await openTab(h, '?seed=6&speed=0&no-mouse');
      await h.startProgram(page);
      await h.typeAtPrompts(page, ['h', 'Escape']);
      await page.keyboard.press('y');
      await page.waitForFunction(() => window.happyOwl.state === 'goodbye');
      const text = await visible(page, '#goodbye-messages');
      if (!text || !text.includes('No mouse detected. Program ended.'))
        throw new Error(`no-mouse: the page shows ${JSON.stringify(text)}`);
      h.expectNoProblems(page);
      await page.context().close();
    },
  },
  {
    name: 'keys: the menu key and Alt kept from the browser; Space or Enter on the goodbye screen start nothing',
    async run(h) {
      const page = await openTab(h, '?seed=9');
      await h.startProgram(page);
      if (await page.evaluate(() => window.happyOwl.wakeLock) !== 'held') throw new Error('the screen may go dark');
      await page.evaluate(() => {
        window.kept = [];
        window.addEventListener('keydown', (e) => window.kept.push(`${e.key} ${e.defaultPrevented}`));
        window.addEventListener('contextmenu', (e) => window.kept.push(`menu ${e.defaultPrevented}`));
      });
      await page.keyboard.press('ContextMenu');
      await page.keyboard.press('Alt');
      const kept = await page.evaluate(() => window.kept.filter((k) => !k.startsWith('menu')).join(', '));
      if (kept !== 'ContextMenu true, Alt true') throw new Error(`keys left to the browser: ${kept}`);
      await h.typeAtPrompts(page, ['Escape']);
      await page.keyboard.press('y');
      await page.waitForFunction(() => window.happyOwl.state === 'goodbye');
      // Banged keys, and whatever Tab gives the focus to: still goodbye,
      // and the page not put in full screen by a button behind it.
      await page.evaluate(() => document.addEventListener('fullscreenchange', () => { window.fullScreened = true; }));
      for (const key of ['Tab', 'Enter', ' ', 'Enter', 'Tab', ' ', 'Enter', 'Tab', 'Enter', ' ']) await page.keyboard.press(key);
      await page.waitForTimeout(500);
      if (await page.evaluate(() => window.happyOwl.state) !== 'goodbye') throw new Error('a key played again');
      if (await page.evaluate(() => !!(window.fullScreened || document.fullscreenElement)))
        throw new Error('a key on the goodbye screen changed full screen');
      await page.waitForFunction(() => window.happyOwl.wakeLock === 'released');
      await page.click('text=Play again');
      await page.waitForFunction(() => window.happyOwl.state === 'running');
      await h.waitPrompt(page);
      await page.waitForFunction(() => window.happyOwl.wakeLock === 'held');
      if (await page.evaluate(() => document.getElementById('fullscreen').inert)) throw new Error('Full screen stays inert');
      h.expectNoProblems(page);
      await page.context().close();
    },
  },
  {
    // The browser leaves full screen on a held Esc: the repeats of the hold
    // are not presses for the program; a press after it is.
    name: 'keys: Esc held in full screen is one press, a fresh press another',
    async run(h) {
      const seed = 4;
      const page = await openTab(h, `?seed=${seed}&speed=0`);
      await h.startProgram(page);
      await h.typeAtPrompts(page, ['c']);
      await page.click('#fullscreen');
      await page.waitForFunction(() => !!document.fullscreenElement);
      let prompts = await page.evaluate(() => window.happyOwl.prompts);
      for (let i = 0; i < 8; i++) await page.keyboard.down('Escape');  // one press, then its repeats
      await page.keyboard.up('Escape');
      await page.waitForFunction((n) => window.happyOwl.prompts > n && window.happyOwl.keyWait, prompts);
      await page.waitForTimeout(500);
      await h.expectSamePicture(page, { name: 'esc-held', keys: ['c', 'Escape'], seed, sameEvents: true });
      await h.typeAtPrompts(page, ['Escape']);
      await page.waitForTimeout(300);
      await h.expectSamePicture(page, { name: 'esc-again', keys: ['c', 'Escape', 'Escape'], seed, sameEvents: true });
      await page.context().close();
    },
  },
];
