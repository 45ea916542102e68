// SPDX-License-Identifier: GPL-3.0-or-later
// A scripted round of each menu activity, played by keys (and the pointer
// for Easy Draw) in the browser and judged against the headless host at the
// same key prompts: the same pixels, and the same events logged (the clips
// said, the keys read, the letters, words and mouse reports) in the same
// order. Each round also checks that it reached the screens it meant to, by
// the clips that the program said on the way.

const clipsOf = (events) => events.filter((e) => e.ev === 'clip').map((e) => e.name);

function expectClips(events, expected, where) {
  const said = clipsOf(events).join(' ');
  if (said !== expected.join(' ')) throw new Error(`${where}: the clips said were ${said}, not ${expected.join(' ')}`);
}

const kPraise = ['GOOD', 'GREAT', 'WAYTOGO', 'THATIT', 'YOUGOTIT', 'EXCELLENT', 'SUPER', 'CORRECT', 'PERFECT',
                 'ALRIGHT'];
const kMiss = ['TRYAGAIN', 'ALMOST', 'OOPS', 'NEXTTIME'];

// A round played by keys alone: the page on a seed, started, and a way to
// type keys at the program's prompts and judge the screen at the prompt the
// last key leads to, against the headless host given all the keys so far.
async function keyRound(h, name, seed, gap) {
  const page = await h.openPage(`?seed=${seed}&speed=0`);
  await h.startProgram(page);
  const keys = [];
  let step = 0;
  return {
    page,
    // Types the keys and compares; returns the headless host's events.
    async play(more, label = `${++step}`) {
      keys.push(...more);
      await h.typeAtPrompts(page, more);
      const stored = await h.expectSamePicture(page, { name: `${name}-${label}`, keys: [...keys], seed, gap,
                                                       sameEvents: true });
      return stored.events;
    },
    async done() {
      h.expectNoProblems(page);
      await page.context().close();
    },
  };
}

// --- Easy Draw: the pointer in framebuffer pixels ------------------------------------

// The pointer's box (the arrow drawn over the picture, not in it) at (x, y).
const pointerBox = (x, y) => ({ x, y, w: 10, h: 17 });

// The page point that the page turns into framebuffer pixel (x, y): it
// takes the fraction across the canvas and the host floors fraction * size.
// `whole`: in whole CSS pixels, well inside the framebuffer pixel (for the
// mouse, which needs a picture scaled by 1.5 or more); otherwise the pixel's
// centre (touch points are fractional).
async function pagePoint(page, x, y, whole) {
  const p = await page.evaluate(([x, y, whole]) => {
    const r = document.getElementById('screen').getBoundingClientRect();
    const w = picture.width, hgt = picture.height;
    const at = (start, size, n, i) => (whole ? Math.ceil(start + (i * size) / n + 0.25) : start + ((i + 0.5) * size) / n);
    const cx = at(r.left, r.width, w, x), cy = at(r.top, r.height, hgt, y);
    return { cx, cy, fx: Math.floor(((cx - r.left) / r.width) * w), fy: Math.floor(((cy - r.top) / r.height) * hgt) };
  }, [x, y, whole]);
  if (p.fx !== x || p.fy !== y) throw new Error(`page point (${p.cx}, ${p.cy}) maps to (${p.fx}, ${p.fy}), not (${x}, ${y})`);
  return { x: p.cx, y: p.cy };
}

const mouseReports = (page) =>
  page.evaluate(() => window.happyOwl.events.filter((e) => e.ev === 'mouse').length);

// Does a pointer action and waits until the program has had its `reports`
// mouse reports and waits again (the page drops keyWait at once when input
// wakes the program, so a stale keyWait is never taken for the new one).
async function pointerAction(page, reports, action) {
  const before = await mouseReports(page);
  await action();
  await page.waitForFunction(
    (n) => window.happyOwl.keyWait && window.happyOwl.events.filter((e) => e.ev === 'mouse').length >= n,
    before + reports, { polling: 10, timeout: 10000 });
}

// The headless script of an Easy Draw round: h at the menu, then each step's
// script lines half a second apart (longer than the colour step's 200 ms
// wait, so each report is handled on its own as in the browser).
function drawScript(steps) {
  const lines = ['key h', 'wait 5000'];
  for (const s of steps) lines.push(...s.script, 'wait 500');
  return lines;
}

async function easyDrawRound(h, { name, seed, steps, last, viewport }) {
  const page = await h.openPage(`?seed=${seed}&speed=0`);
  if (viewport) await page.setViewportSize(viewport);
  await h.startProgram(page);
  await h.typeAtPrompts(page, ['h']);
  // The page, with the pointer where the driver's reset put it (the middle).
  await h.expectSamePicture(page, { name: `${name}-page`, keys: ['h'], seed, sameEvents: true,
                                    ignore: pointerBox(320, 175) });
  for (const s of steps) await pointerAction(page, s.reports, () => s.browser(page));
  const script = drawScript(steps);
  await h.expectSamePicture(page, { name: `${name}-drawn`, script, seed, sameEvents: true,
                                    ignore: pointerBox(last.x, last.y) });
  // Other keys are read and ignored; Esc goes back to the menu.
  await h.typeAtPrompts(page, ['x', 'Escape']);
  await h.expectSamePicture(page, { name: `${name}-menu`, seed, sameEvents: true,
                                    script: [...script, 'key x', 'wait 2000', 'key esc'] });
  const reports = (await h.browserEvents(page)).filter((e) => e.ev === 'mouse');
  h.expectNoProblems(page);
  await page.context().close();
  return reports;
}

// Mouse steps: the page's own mouse (real input events through the page).
const mouse = {
  move: (x, y) => ({
    reports: 1,
    script: [`mouse move ${x} ${y}`],
    browser: async (page) => { const p = await pagePoint(page, x, y, true); await page.mouse.move(p.x, p.y); },
  }),
  down: (button) => ({ reports: 1, script: [`mouse down ${button}`],
                       browser: (page) => page.mouse.down({ button }) }),
  // A right release is not among the reports Easy Draw asks for.
  up: (button) => ({ reports: button === 'left' ? 1 : 0, script: [`mouse up ${button}`],
                     browser: (page) => page.mouse.up({ button }) }),
};

// Touch steps through the browser's touch input (CDP), fingers by id: a
// start or a move gives every finger on the screen, an end the fingers that
// lift.
function touchSteps() {
  const on = new Map();  // finger id -> page point
  let cdp = null;
  const send = async (page, type, ids = [...on.keys()]) => {
    if (!cdp) cdp = await page.context().newCDPSession(page);
    const touchPoints = ids.map((id) => ({ x: on.get(id).x, y: on.get(id).y, id }));
    await cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
    if (type === 'touchEnd') for (const id of ids) on.delete(id);
  };
  return {
    // The first finger down is the pen: it moves there and presses left.
    penDown: (x, y) => ({
      reports: 2, script: [`mouse move ${x} ${y}`, `mouse down left`],
      browser: async (page) => { on.set(1, await pagePoint(page, x, y, false)); await send(page, 'touchStart'); },
    }),
    penMove: (x, y) => ({
      reports: 1, script: [`mouse move ${x} ${y}`],
      browser: async (page) => { on.set(1, await pagePoint(page, x, y, false)); await send(page, 'touchMove'); },
    }),
    // A second finger holds the right button while it is on the screen.
    secondDown: (x, y) => ({
      reports: 1, script: ['mouse down right'],
      browser: async (page) => { on.set(2, await pagePoint(page, x, y, false)); await send(page, 'touchStart'); },
    }),
    secondUp: () => ({
      reports: 0, script: ['mouse up right'],
      browser: (page) => send(page, 'touchEnd', [2]),
    }),
    penUp: () => ({
      reports: 1, script: ['mouse up left'],
      browser: (page) => send(page, 'touchEnd'),
    }),
  };
}

function expectReports(reports, expected, where) {
  const got = reports.map((r) => `${r.event}@${r.x},${r.y}`).join(' ');
  if (got !== expected.join(' ')) throw new Error(`${where}: mouse reports ${got}, not ${expected.join(' ')}`);
}

// --- the rounds -----------------------------------------------------------------

export const activityRounds = [
  {
    // The banger never waits for a key: its only prompt is the exit question.
    // Esc is typed while the first turn's word is said (after its pattern,
    // before the closing figure reads keys), which the headless host is given
    // at the same point of its virtual clock.
    name: 'A: keyboard banger',
    run: async (h) => {
      const seed = 11;
      const probe = h.headlessRun({ seed, script: ['key a'], maxMs: 30000 });
      const keyAt = probe.events.find((e) => e.ev === 'key').t;
      const word = probe.events.find((e) => e.ev === 'clip' && e.name === 'HI');
      const closing = probe.events.find((e) => e.ev === 'closing');
      if (!word || !closing) throw new Error('the headless banger said no HI in its first turn');
      const escAt = Math.round((word.t + closing.t) / 2 - keyAt);
      const page = await h.openPage(`?seed=${seed}&speed=0`);
      await h.startProgram(page);
      await page.keyboard.press('a');
      await page.waitForFunction(() => window.happyOwl.events.some((e) => e.ev === 'clip' && e.name === 'HI'),
                                 null, { polling: 10, timeout: 30000 });
      await page.keyboard.press('Escape');
      await h.waitPrompt(page);
      const script = ['key a', `wait ${escAt}`, 'key esc'];
      const asked = await h.expectSamePicture(page, { name: 'banger-exit-question', script, seed, sameEvents: true });
      const turns = asked.events.filter((e) => e.ev === 'turn');
      if (turns.length !== 1 || turns[0].figure !== 1) throw new Error(`turns: ${JSON.stringify(turns)}`);
      expectClips(asked.events, ['TTWELCOME', 'THANKYOU', 'HI'], 'banger');
      await h.typeAtPrompts(page, ['y']);
      await h.expectSamePicture(page, { name: 'banger-menu', script: [...script, 'wait 20000', 'key y'], seed,
                                        sameEvents: true });
      h.expectNoProblems(page);
      await page.context().close();
    },
  },
  {
    // The song plays whole (about half a minute), then any key leaves.
    name: 'B: ABC song',
    run: async (h) => {
      const r = await keyRound(h, 'abc-song', 2, 45000);
      expectClips(await r.play(['b'], 'balloons'), ['TTWELCOME', 'THANKYOU', 'ABCSONG'], 'ABC song');
      await r.play(['x'], 'menu');
      await r.done();
    },
  },
  {
    name: 'C: say the alphabet',
    run: async (h) => {
      const r = await keyRound(h, 'say-the-alphabet', 5);
      expectClips(await r.play(['c'], 'A'), ['TTWELCOME', 'THANKYOU', 'A'], 'A');
      // A said again, zoomed out, its kaleidoscope, then B.
      expectClips(await r.play(['x'], 'B'), ['TTWELCOME', 'THANKYOU', 'A', 'A', 'B'], 'B');
      // Esc at the prompt: no second saying, straight to the question.
      expectClips(await r.play(['Escape'], 'exit-question'), ['TTWELCOME', 'THANKYOU', 'A', 'A', 'B'], 'Esc');
      await r.play(['y'], 'menu');
      await r.done();
    },
  },
  {
    name: 'D: press the letter',
    run: async (h) => {
      const r = await keyRound(h, 'press-the-letter', 11);
      await r.play(['d'], 'start');
      // K shown and said; the key at its prompt (Q) becomes the next letter.
      const q = await r.play(['k', 'q'], 'Q');
      expectClips(q, ['TTWELCOME', 'THANKYOU', 'TOUCH', 'K', 'TOUCH', 'Q'], 'Q');
      // A digit becomes '*', with "THAT WAS NOT A LETTER " and its clips.
      const star = await r.play(['5'], 'not-a-letter');
      expectClips(star, ['TTWELCOME', 'THANKYOU', 'TOUCH', 'K', 'TOUCH', 'Q', 'OOPS', 'TRYAGAIN'], 'digit');
      await r.play(['Escape'], 'exit-question');
      await r.play(['y'], 'menu');
      await r.done();
    },
  },
  {
    // A right answer (the letter the program chose), a wrong one, then Esc.
    name: 'E: find the letter',
    run: async (h) => {
      const r = await keyRound(h, 'find-the-letter', 11);
      const letter = (events) => String.fromCharCode(events.filter((e) => e.ev === 'letter').pop().code);
      const first = await r.play(['e'], 'first');
      expectClips(first, ['TTWELCOME', 'THANKYOU', 'FIND', letter(first)], 'first letter');
      const target = letter(first);
      const second = await r.play([target.toLowerCase()], 'found');
      const afterRight = clipsOf(second).slice(4);
      if (!kPraise.includes(afterRight[0]) || afterRight.slice(1).join(' ') !== `FIND ${letter(second)}`)
        throw new Error(`after the right answer ${target}: ${afterRight.join(' ')}`);
      const wrong = letter(second) === 'Z' ? 'y' : 'z';
      const third = await r.play([wrong], 'missed');
      const afterWrong = clipsOf(third).slice(4 + afterRight.length);
      if (!kMiss.includes(afterWrong[0]) || afterWrong.slice(1).join(' ') !== letter(third))
        throw new Error(`after the wrong answer ${wrong}: ${afterWrong.join(' ')}`);
      // Esc is a miss without a word, and ends the game at once.
      const menu = await r.play(['Escape'], 'menu');
      if (clipsOf(menu).length !== clipsOf(third).length) throw new Error('a clip was said after Esc');
      await r.done();
    },
  },
  {
    name: 'F: see and say the word',
    run: async (h) => {
      const r = await keyRound(h, 'see-and-say', 13);
      // The first word is HI: said, spelled, said again.
      expectClips(await r.play(['f'], 'HI'), ['TTWELCOME', 'THANKYOU', 'HI', 'H', 'I', 'HI'], 'HI');
      // It shrinks away, its kaleidoscope runs, and the second word comes.
      const second = await r.play(['x'], 'second');
      const word = second.filter((e) => e.ev === 'word').pop();
      if (word.index !== 2) throw new Error(`second word: ${JSON.stringify(word)}`);
      const spelled = clipsOf(second).slice(6).join(' ');
      const expected = [word.text, ...word.text.split(''), word.text].join(' ');
      if (spelled !== expected) throw new Error(`second word ${word.text}: ${spelled}`);
      // Esc at the prompt ends the activity after the turn.
      await r.play(['Escape'], 'menu');
      await r.done();
    },
  },
  {
    name: 'G: spell the word',
    run: async (h) => {
      const r = await keyRound(h, 'spell-the-word', 17);
      const asked = await r.play(['g'], 'asked');
      expectClips(asked, ['TTWELCOME', 'THANKYOU', 'PLEASE', 'SPELL', 'HI', 'HI'], 'asking HI');
      // H right (it stays), X a miss (said, answered and erased).
      const missed = await r.play(['h', 'x'], 'missed');
      const typed = clipsOf(missed).slice(6);
      if (typed[0] !== 'H' || typed[1] !== 'X' || !kMiss.includes(typed[2]) || typed.length !== 3)
        throw new Error(`typing H then X: ${typed.join(' ')}`);
      // I finishes the word: a praise word, the shapes, then the next word.
      const next = await r.play(['i'], 'next-word');
      const after = clipsOf(next).slice(9);
      if (after[0] !== 'I' || !kPraise.includes(after[1]))
        throw new Error(`finishing HI: ${after.join(' ')}`);
      if (!next.some((e) => e.ev === 'shape')) throw new Error('no shapes kaleidoscope after the word');
      await r.play(['Escape'], 'menu');
      await r.done();
    },
  },
  {
    // The mouse: a press plots, the first move with the button held places
    // the pen, later moves draw; a right click steps the colour.
    name: 'H: Easy Draw by mouse',
    run: async (h) => {
      const { move, down, up } = mouse;
      const steps = [move(100, 80), down('left'), move(180, 120), move(260, 200), move(300, 150), up('left'),
                     down('right'), up('right'), move(330, 220), down('left'), move(340, 230), move(420, 260),
                     up('left')];
      const reports = await easyDrawRound(h, { name: 'easy-draw-mouse', seed: 19, steps, last: { x: 420, y: 260 } });
      expectReports(reports, ['1@100,80', '2@100,80', '1@180,120', '1@260,200', '1@300,150', '4@300,150',
                              '8@300,150', '1@330,220', '2@330,220', '1@340,230', '1@420,260', '4@420,260'],
                    'mouse');
    },
  },
  {
    // Touch: one finger draws; a second finger, while the first stays down,
    // steps the colour, and the first finger draws on in the new colour.
    name: 'H: Easy Draw by touch',
    run: async (h) => {
      const t = touchSteps();
      const steps = [t.penDown(120, 100), t.penMove(200, 140), t.penMove(280, 220), t.secondDown(500, 100),
                     t.secondUp(), t.penMove(360, 160), t.penMove(430, 240), t.penUp()];
      // A screen of another shape: the picture letterboxed at the sides and
      // scaled by a fraction (933 x 700 page pixels for 640 x 350).
      const reports = await easyDrawRound(h, { name: 'easy-draw-touch', seed: 23, steps, last: { x: 430, y: 240 },
                                               viewport: { width: 1000, height: 700 } });
      expectReports(reports, ['1@120,100', '2@120,100', '1@200,140', '1@280,220', '8@280,220', '1@360,160',
                              '1@430,240', '4@430,240'], 'touch');
    },
  },
  {
    // The voice off and on again, and the letter style, which D then shows.
    name: 'I: adult control and help',
    run: async (h) => {
      const r = await keyRound(h, 'adult-control', 29);
      await r.play(['i'], 'help');
      const off = await r.play(['s'], 'voice-off');
      if (clipsOf(off).pop() !== 'OFF') throw new Error('"off" was not said');
      // With the voice off the menu says no thank-you; the screen still says "on".
      const on = await r.play(['x', 'i', 's'], 'voice-on');
      expectClips(on, ['TTWELCOME', 'THANKYOU', 'OFF', 'ON'], 'voice off and on');
      await r.play(['x', 'i', 'f'], 'fancy');
      const fancy = await r.play(['x', 'd', 'k'], 'fancy-K');
      if (!fancy.some((e) => e.ev === 'style' && e.name === 'FANCY')) throw new Error('no FANCY style');
      await r.play(['Escape', 'y'], 'menu');
      await r.done();
    },
  },
];
