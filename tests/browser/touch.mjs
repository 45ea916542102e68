// SPDX-License-Identifier: GPL-3.0-or-later
// Playing by touch alone: the page's on-screen keyboard (touch-keys.js) on
// a tablet and a phone, started by a tap, every key typed by tapping its
// button (found by its accessible name, as a screen reader or switch access
// finds it), judged against the headless host given the same keys. And when
// the keyboard shows: after a touch, not after a real key, and as
// ?keyboard=on|off forces it.

const tablet = { viewport: { width: 1024, height: 768 }, hasTouch: true, isMobile: true };
const phone = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 3 };
const laptop = { viewport: { width: 1280, height: 800 }, hasTouch: false };
const sideways = { viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true, deviceScaleFactor: 3 };
const sidewaysSmall = { viewport: { width: 740, height: 360 }, hasTouch: true, isMobile: true, deviceScaleFactor: 3 };

const kLetters = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ'.split('');

const keyButton = (page, label) => page.getByRole('button', { name: label, exact: true });
// The key a label stands for, as Playwright names the physical key.
const physical = (label) => (label === 'Esc' ? 'Escape' : label.toLowerCase());

async function tapToStart(page) {
  const { width, height } = page.viewportSize();
  await page.touchscreen.tap(width / 2, height / 4);
  await page.waitForFunction(() => window.happyOwl.state === 'running');
}

// Taps keys one at a time, each at the program's next key prompt, as
// typeAtPrompts types them.
async function tapAtPrompts(h, page, labels) {
  for (const label of labels) {
    await h.waitPrompt(page);
    const prompts = await page.evaluate(() => window.happyOwl.prompts);
    await keyButton(page, label).tap();
    await page.waitForFunction((n) => window.happyOwl.prompts > n && window.happyOwl.keyWait, prompts,
                               { timeout: 60000, polling: 10 });
  }
}

async function box(page, selector) {
  const b = await page.locator(selector).boundingBox();
  if (!b) throw new Error(`${selector} is not shown`);
  return b;
}

const overlap = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

// The keys that show are these labels, each at least 48 CSS pixels both
// ways, inside the view and off the picture; the Full screen button is off
// the picture too, and a finger on the picture lands on it, not on the keys.
async function expectKeys(page, labels, where) {
  const canvas = await box(page, '#screen');
  const fullScreen = await box(page, '#fullscreen');
  const view = { x: 0, y: 0, ...page.viewportSize() };
  const inside = (b) => b.x >= view.x && b.y >= view.y && b.x + b.width <= view.width && b.y + b.height <= view.height;
  if (overlap(fullScreen, canvas)) throw new Error(`${where}: the Full screen button is over the picture`);
  const onPicture = await page.evaluate(([x, y]) => document.elementFromPoint(x, y).id,
                                        [canvas.x + canvas.width / 2, canvas.y + canvas.height / 2]);
  if (onPicture !== 'screen') throw new Error(`${where}: the picture's middle is under #${onPicture}`);
  const shown = await page.locator('#keys button:visible').allTextContents();
  if (shown.join(' ') !== labels.join(' ')) throw new Error(`${where}: keys ${shown.join(' ')}`);
  for (const label of labels) {
    const b = await keyButton(page, label).boundingBox();
    if (!b || b.width < 48 || b.height < 48 || !inside(b)) throw new Error(`${where}: key ${label} is ${JSON.stringify(b)}`);
    if (overlap(b, canvas)) throw new Error(`${where}: key ${label} ${JSON.stringify(b)} is over the picture`);
    if (overlap(b, fullScreen)) throw new Error(`${where}: key ${label} is under the Full screen button`);
  }
  return canvas;
}

const keyboardIs = async (page, state, where) => {
  const now = await page.evaluate(() => window.happyOwl.keyboard);
  if (now !== state) throw new Error(`${where}: the keyboard is ${now}, not ${state}`);
};

// The page point of framebuffer pixel (x, y)'s centre.
async function pagePoint(page, x, y) {
  return page.evaluate(([x, y]) => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { x: r.left + ((x + 0.5) * r.width) / picture.width, y: r.top + ((y + 0.5) * r.height) / picture.height };
  }, [x, y]);
}

// One finger's stroke through page points, each a report the program
// handles before the next.
async function stroke(page, points) {
  const cdp = await page.context().newCDPSession(page);
  const reports = () => page.evaluate(() => window.happyOwl.events.filter((e) => e.ev === 'mouse').length);
  const settle = async (before) => page.waitForFunction(
    (n) => window.happyOwl.keyWait && window.happyOwl.events.filter((e) => e.ev === 'mouse').length > n,
    before, { polling: 10, timeout: 10000 });
  for (let i = 0; i < points.length; i++) {
    const before = await reports();
    await cdp.send('Input.dispatchTouchEvent', { type: i ? 'touchMove' : 'touchStart',
                                                 touchPoints: [{ ...points[i], id: 1 }] });
    await settle(before);
  }
  const before = await reports();
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await settle(before);
  await cdp.detach();
}

// Taps the picture at framebuffer pixel (x, y) at the program's key
// prompt, and waits for its next one.
async function tapPictureAtPrompt(h, page, x, y) {
  await h.waitPrompt(page);
  const prompts = await page.evaluate(() => window.happyOwl.prompts);
  const p = await pagePoint(page, x, y);
  await page.touchscreen.tap(p.x, p.y);
  await page.waitForFunction((n) => window.happyOwl.prompts > n && window.happyOwl.keyWait, prompts,
                             { timeout: 60000, polling: 10 });
}

const keysRead = (events) => events.filter((e) => e.ev === 'key').map((e) => e.code);

// The first finger down at points[0], a move to points[1], a second
// finger's tap at `second` (down and up), then the first finger's moves
// through the rest and its lift; each step handled before the next.
async function twoFingers(page, points, second) {
  const cdp = await page.context().newCDPSession(page);
  const reports = () => page.evaluate(() => window.happyOwl.events.filter((e) => e.ev === 'mouse').length);
  const send = async (type, touchPoints, wanted) => {
    const before = await reports();
    await cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
    if (wanted) {
      await page.waitForFunction((n) => window.happyOwl.keyWait &&
                                   window.happyOwl.events.filter((e) => e.ev === 'mouse').length > n,
                                 before, { polling: 10, timeout: 10000 });
    }
  };
  await send('touchStart', [{ ...points[0], id: 1 }], true);
  await send('touchMove', [{ ...points[1], id: 1 }], true);
  await send('touchStart', [{ ...points[1], id: 1 }, { ...second, id: 2 }], true);
  await send('touchEnd', [{ ...second, id: 2 }], false);  // a right release is not asked for
  for (const p of points.slice(2)) await send('touchMove', [{ ...p, id: 1 }], true);
  await send('touchEnd', [], true);
  await cdp.detach();
}

function touchRound(name, device) {
  return {
    name: `touch: ${name} plays Say the alphabet by taps, then says goodbye`,
    run: async (h) => {
      const seed = 5;
      const page = await h.openPage(`?seed=${seed}&speed=0`, device);
      await tapToStart(page);
      await h.waitPrompt(page);
      await keyboardIs(page, 'shown', 'after the start tap');
      await expectKeys(page, [...kLetters, 'Esc'], 'the menu');
      const labels = [];
      const tapped = async (more, label) => {
        labels.push(...more);
        await tapAtPrompts(h, page, more);
        return h.expectSamePicture(page, { name: `touch-${name}-${label}`, keys: labels.map(physical), seed,
                                           sameEvents: true });
      };
      await tapped(['C'], 'A');
      // Two letters answered, then Esc to the question and Y back to the menu.
      const answered = await tapped(['X', 'Q'], 'C');
      const keys = answered.events.filter((e) => e.ev === 'key').map((e) => e.code);
      if (keys.join() !== [99, 120, 113].join()) throw new Error(`keys read ${keys.join()}`);
      await tapped(['Esc'], 'exit-question');
      await tapped(['Y'], 'menu');
      // Esc and Y at the menu end the program: the goodbye screen.
      await tapAtPrompts(h, page, ['Esc']);
      await keyButton(page, 'Y').tap();
      await page.waitForFunction(() => window.happyOwl.state === 'goodbye');
      if (await page.evaluate(() => window.happyOwl.status) !== 0) throw new Error('exit status not 0');
      h.expectNoProblems(page);
      await page.context().close();
    },
  };
}

export const touchRounds = [
  touchRound('a tablet in landscape', tablet),
  touchRound('a phone held upright', phone),
  touchRound('a phone held sideways', sideways),
  {
    // Held sideways the keys stand beside the picture, A to M on its left
    // and N to Z and Esc on its right, so the picture keeps its height.
    name: 'touch: phones held sideways show the picture at 85 % of their height or more',
    run: async (h) => {
      for (const device of [sideways, sidewaysSmall]) {
        const where = `${device.viewport.width}x${device.viewport.height}`;
        const page = await h.openPage('?seed=3', device);
        await tapToStart(page);
        await h.waitPrompt(page);
        const picture = await expectKeys(page, [...kLetters, 'Esc'], where);
        if (picture.height < device.viewport.height * 0.85) throw new Error(`${where}: the picture is ${JSON.stringify(picture)}`);
        const a = await keyButton(page, 'A').boundingBox(), m = await keyButton(page, 'M').boundingBox();
        const n = await keyButton(page, 'N').boundingBox(), esc = await keyButton(page, 'Esc').boundingBox();
        if (m.x + m.width > picture.x || n.x < picture.x + picture.width || esc.x < picture.x + picture.width ||
            a.y > m.y)
          throw new Error(`${where}: A ${JSON.stringify(a)}, M ${JSON.stringify(m)}, N ${JSON.stringify(n)}`);
        h.expectNoProblems(page);
        await page.context().close();
      }
    },
  },
  {
    name: 'touch: G, a word spelled by taps on a phone',
    run: async (h) => {
      const seed = 17;
      const page = await h.openPage(`?seed=${seed}&speed=0`, phone);
      await tapToStart(page);
      await tapAtPrompts(h, page, ['G', 'H', 'I']);
      const stored = await h.expectSamePicture(page, { name: 'touch-spell', keys: ['g', 'h', 'i'], seed,
                                                       sameEvents: true });
      const right = stored.events.filter((e) => e.ev === 'right').length;
      if (right !== 2) throw new Error(`${right} letters right, not the 2 of HI`);
      await tapAtPrompts(h, page, ['Esc']);
      await h.expectSamePicture(page, { name: 'touch-spell-menu', keys: ['g', 'h', 'i', 'Escape'], seed,
                                        sameEvents: true });
      h.expectNoProblems(page);
      await page.context().close();
    },
  },
  {
    // Easy Draw has the mouse: Esc alone shows, the picture grows, a finger
    // draws on it, and a finger that goes down below the picture draws from
    // its bottom edge.
    name: 'touch: H, Easy Draw by a finger on a phone, left by Esc',
    run: async (h) => {
      const page = await h.openPage('?seed=19&speed=0', phone);
      await tapToStart(page);
      await h.waitPrompt(page);
      const withKeys = await expectKeys(page, [...kLetters, 'Esc'], 'the menu');
      await tapAtPrompts(h, page, ['H']);
      await keyboardIs(page, 'esc-only', 'Easy Draw');
      const drawing = await expectKeys(page, ['Esc'], 'Easy Draw');
      if (drawing.width < withKeys.width || drawing.height < withKeys.height)
        throw new Error(`the picture shrank for Easy Draw: ${JSON.stringify(drawing)}`);
      const before = await h.canvasPicture(page);
      await stroke(page, [await pagePoint(page, 100, 100), await pagePoint(page, 300, 200),
                          await pagePoint(page, 500, 120)]);
      const after = await h.canvasPicture(page);
      const changed = after.colours.filter((c, i) => c !== before.colours[i]).length;
      if (changed < 200) throw new Error(`the stroke changed ${changed} pixels`);
      // Below the picture, on nothing: the stroke starts at the bottom edge.
      const esc = await keyButton(page, 'Esc').boundingBox();
      const below = { x: drawing.x + drawing.width / 4, y: Math.min(drawing.y + drawing.height + 60, esc.y + esc.height + 40) };
      if (below.y <= drawing.y + drawing.height) throw new Error('no room below the picture');
      await stroke(page, [below, await pagePoint(page, 200, 300)]);
      // The headless host's mouse at the framebuffer's bottom row says where
      // the program keeps the pointer there.
      const edge = h.headlessRun({ seed: 19, script: ['key h', 'wait 5000', 'mouse move 160 349', 'wait 50',
                                                      'mouse down left', 'wait 50'] });
      const bottom = edge.events.filter((e) => e.ev === 'mouse').pop();
      const mice = (await h.browserEvents(page)).filter((e) => e.ev === 'mouse');
      const pressed = mice.filter((e) => e.event & 2);
      if (pressed.length !== 2 || pressed[1].x !== 160 || pressed[1].y !== bottom.y)
        throw new Error(`presses ${JSON.stringify(pressed)}: the second not at the bottom edge (${bottom.y})`);
      // A second finger taps while the first draws: one colour step, and the
      // first finger's moves go on reaching the program after it lifts.
      const mouseReports = async () => (await h.browserEvents(page)).filter((e) => e.ev === 'mouse');
      const before2 = (await mouseReports()).length;
      await twoFingers(page, [await pagePoint(page, 120, 60), await pagePoint(page, 220, 80),
                              await pagePoint(page, 320, 100), await pagePoint(page, 420, 120)],
                       await pagePoint(page, 560, 250));
      const reports = (await mouseReports()).slice(before2).map((e) => `${e.event}@${e.x},${e.y}`).join(' ');
      if (reports !== '1@120,60 2@120,60 1@220,80 8@220,80 1@320,100 1@420,120 4@420,120')
        throw new Error(`two fingers: mouse reports ${reports}`);
      await tapAtPrompts(h, page, ['Esc']);
      await keyboardIs(page, 'shown', 'back at the menu');
      await expectKeys(page, [...kLetters, 'Esc'], 'back at the menu');
      h.expectNoProblems(page);
      await page.context().close();
    },
  },
  {
    // Taps on the picture: a menu line types its letter (a tap on a panel
    // nothing), "PRESS ANY KEY" goes on at a tap, with the letter the seeded
    // generator gives, as the headless host's scripted taps show.
    name: 'touch: taps on the picture choose from the menu and go on at PRESS ANY KEY',
    run: async (h) => {
      const seed = 31;
      const page = await h.openPage(`?seed=${seed}&speed=0`, tablet);
      await tapToStart(page);
      await h.waitPrompt(page);
      const panel = await pagePoint(page, 520, 80);
      await page.touchscreen.tap(panel.x, panel.y);
      await tapPictureAtPrompt(h, page, 200, 48 + 28 * 2 + 9);  // C's line
      const script = ['tap 520 80', 'tap 200 113', 'wait 20000'];
      const said = await h.expectSamePicture(page, { name: 'tap-menu-C', script, seed, sameEvents: true });
      if (keysRead(said.events).join() !== '99') throw new Error(`keys read ${keysRead(said.events)}`);
      await tapPictureAtPrompt(h, page, 320, 100);
      const next = await h.expectSamePicture(page, { name: 'tap-any-key', seed, sameEvents: true,
                                                     script: [...script, 'tap 320 100', 'wait 20000'] });
      const keys = keysRead(next.events);
      if (keys.length !== 2 || keys[1] < 97 || keys[1] > 122) throw new Error(`keys read ${keys}`);
      if (!next.events.some((e) => e.ev === 'clip' && e.name === 'B')) throw new Error('B was not said');
      h.expectNoProblems(page);
      await page.context().close();
    },
  },
  {
    // The banger by taps alone: its menu line, then a tap on its picture is
    // a letter key that ends the pattern; Esc and Y on the keys leave it.
    name: 'touch: the keyboard banger takes a tap on its picture as a key',
    run: async (h) => {
      // At the period pace, so that the pattern lasts: the tap comes once its
      // second point has begun, past the window that swallows a key.
      const page = await h.openPage('?seed=37', phone);
      await tapToStart(page);
      await h.waitPrompt(page);
      const a = await pagePoint(page, 200, 48 + 9);
      await page.touchscreen.tap(a.x, a.y);
      await page.waitForFunction(() => window.happyOwl.events.filter((e) => e.ev === 'point').length >= 2, null,
                                 { polling: 10, timeout: 30000 });
      const p = await pagePoint(page, 320, 300);
      await page.touchscreen.tap(p.x, p.y);
      await page.waitForFunction(() => window.happyOwl.events.some((e) => e.ev === 'pattern'), null,
                                 { polling: 10, timeout: 60000 });
      const events = await h.browserEvents(page);
      const keys = keysRead(events);
      if (keys.length !== 2 || keys[0] !== 97 || keys[1] < 97 || keys[1] > 122)
        throw new Error(`keys read ${keys}: the tap was no letter key`);
      const pattern = events.find((e) => e.ev === 'pattern');
      if (!pattern.aborted) throw new Error(`the tap did not end the pattern: ${JSON.stringify(pattern)}`);
      await keyButton(page, 'Esc').tap();
      await h.waitPrompt(page);
      await tapAtPrompts(h, page, ['Y']);
      h.expectNoProblems(page);
      await page.context().close();
    },
  },
  {
    name: 'touch: the keyboard shows after a touch, hides after a real key, and ?keyboard=on|off',
    run: async (h) => {
      // A laptop started by a key: no keys, the picture as large as before.
      let page = await h.openPage('?seed=1', laptop);
      await page.keyboard.press('Enter');
      await h.waitPrompt(page);
      await keyboardIs(page, 'hidden', 'a laptop');
      if (await page.locator('#keys button:visible').count()) throw new Error('keys on a laptop');
      const full = await box(page, '#screen');
      if (full.height !== 800) throw new Error(`a laptop's picture is ${JSON.stringify(full)}`);
      if (overlap(await box(page, '#fullscreen'), full)) throw new Error('Full screen over the picture');
      await page.context().close();
      // A tablet: shown after the start tap, hidden by a key of a real keyboard.
      page = await h.openPage('?seed=1', tablet);
      await tapToStart(page);
      await h.waitPrompt(page);
      await keyboardIs(page, 'shown', 'a tablet');
      const withKeys = await box(page, '#screen');
      await h.typeAtPrompts(page, ['i']);
      await keyboardIs(page, 'hidden', 'after a real key');
      if (await page.locator('#keys button:visible').count()) throw new Error('keys after a real key');
      const without = await box(page, '#screen');
      if (without.height < withKeys.height + 80) throw new Error(`the picture did not grow back: ${without.height}`);
      if (overlap(await box(page, '#fullscreen'), without)) throw new Error('Full screen over the picture');
      await page.context().close();
      // Forced: on after a key start and a real key; off after a tap.
      page = await h.openPage('?seed=1&keyboard=on', laptop);
      await page.keyboard.press('Enter');
      await h.typeAtPrompts(page, ['i']);
      await keyboardIs(page, 'shown', '?keyboard=on');
      await expectKeys(page, [...kLetters, 'Esc'], '?keyboard=on');
      // A key held a while by the mouse types once (its click comes late).
      const x = await keyButton(page, 'X').boundingBox();
      const prompts = await page.evaluate(() => window.happyOwl.prompts);
      await page.mouse.move(x.x + x.width / 2, x.y + x.height / 2);
      await page.mouse.down();
      await page.waitForTimeout(1200);
      await page.mouse.up();
      await page.waitForFunction((n) => window.happyOwl.prompts > n && window.happyOwl.keyWait, prompts);
      await page.waitForTimeout(500);
      const read = (await h.browserEvents(page)).filter((e) => e.ev === 'key').map((e) => e.code);
      if (read.join() !== '105,120') throw new Error(`keys read ${read.join()}, not i and x once`);
      await page.context().close();
      page = await h.openPage('?seed=1&keyboard=off', tablet);
      await tapToStart(page);
      await h.waitPrompt(page);
      await keyboardIs(page, 'hidden', '?keyboard=off');
      if (await page.locator('#keys button:visible').count()) throw new Error('keys with ?keyboard=off');
      h.expectNoProblems(page);
      await page.context().close();
    },
  },
];
