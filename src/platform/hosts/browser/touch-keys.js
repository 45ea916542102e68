// SPDX-License-Identifier: GPL-3.0-or-later
// The page's on-screen keyboard, for playing by touch alone: the letters A to
// Z and Esc as real buttons outside the picture. Where the picture and each
// key go comes from the program's module (touch_keys.h, the same layout the
// window uses), in CSS pixels; a key pressed types exactly what its physical
// key types, through the program's own type-ahead buffer.
//
// It shows when the first input is a finger or a pen (the start tap, on a
// tablet or a phone) and hides again at the first key of a real keyboard, so
// a laptop looks as it did; ?keyboard=on or ?keyboard=off forces it either
// way. While the program has the mouse (Easy Draw) only Esc shows, so the
// drawing area is as large as it can be. window.happyOwl.keyboard tells which:
// 'hidden', 'shown' or 'esc-only'.
'use strict';
(function () {
  const MIN_KEY = 48;  // CSS pixels, both ways
  const FLASH_MS = 150;  // a tap shows at least this long
  const GHOST_MS = 800;  // a click this soon after a key went down or up is that press's own
  const forced = new URLSearchParams(location.search).get('keyboard');  // 'on', 'off' or none

  const style = document.createElement('style');
  style.textContent = `
    html, body { touch-action: none; }
    #keys { position: absolute; z-index: 2; touch-action: none; user-select: none;
            -webkit-user-select: none; -webkit-touch-callout: none; pointer-events: none; }
    #keys .pad { position: absolute; pointer-events: auto; }
    #keys button { position: absolute; margin: 0; padding: 0; box-sizing: border-box;
                   border: 2px solid #7f93cf; border-radius: 10%; background: #23315e;
                   color: #fff; font-family: sans-serif; font-weight: bold; cursor: pointer;
                   touch-action: none; -webkit-tap-highlight-color: transparent; pointer-events: auto; }
    #keys button.esc { border-color: #cf7f7f; background: #5e2323; }
    #keys button.pressed, #keys button:active { background: #f2c230; border-color: #fff; color: #000; }
    /* Above the pads of the keys (it may stand in a block's empty cells). */
    #bar { z-index: 3; }
    /* Narrow, on two lines, so it fits the bars beside the picture. */
    #bar button { font-size: 14px; line-height: 1.2; padding: 4px 8px; width: 5em; }
  `;
  document.head.appendChild(style);

  const box = document.createElement('div');
  box.id = 'keys';
  box.setAttribute('role', 'group');
  box.setAttribute('aria-label', 'Keyboard');
  document.body.appendChild(box);
  // A finger between the keys lands on nothing: neither a key nor a stroke.
  box.addEventListener('pointerdown', (e) => { e.preventDefault(); e.stopPropagation(); });
  // A key tapped may change what is under the finger (Esc leaving Easy Draw
  // brings the letters back; Y may end the program): the browser's click at
  // the end of the tap must not land on whatever is there now, a letter, the
  // Full screen button or Play again.
  let pressedAt = -Infinity;  // when a key last went down or up
  const ghost = () => performance.now() - pressedAt < GHOST_MS;
  box.addEventListener('touchend', (e) => { if (e.cancelable) e.preventDefault(); });
  window.addEventListener('click', (e) => {
    if (ghost()) { e.preventDefault(); e.stopPropagation(); }
  }, true);

  let getProgram = () => null;  // the running program's module
  let relayout = () => {};      // the page's layout()
  let layoutModule = null;      // any module loaded: the layout is plain code
  let touched = forced === 'on';
  let placed = '';              // the mode the page was last laid out for
  let keys = [];                // { el, label, ascii, scan, held, downAt }
  let retry = 0;
  let placedByModule = false;   // the last layout came from the module

  function mouseWanted() {
    const p = getProgram();
    return !!(p && p._owl_mouse_wanted && p._owl_mouse_wanted());
  }

  function mode() {
    if (forced === 'off' || !touched) return 'hidden';
    return mouseWanted() ? 'esc-only' : 'shown';
  }

  function send(key) {
    const p = getProgram();
    if (p && p._owl_touch_key && window.happyOwl && window.happyOwl.state === 'running')
      p._owl_touch_key(key.ascii, key.scan);
  }

  function release(key) {
    const left = FLASH_MS - (performance.now() - key.downAt);
    setTimeout(() => { if (!key.held) key.el.classList.remove('pressed'); }, Math.max(0, left));
  }

  function makeKey(label, ascii, scan) {
    const el = document.createElement('button');
    el.type = 'button';
    el.tabIndex = -1;  // never takes the focus, so a real key never clicks it
    el.textContent = label;
    if (ascii === 27) el.className = 'esc';
    const key = { el, label, ascii, scan, held: false, downAt: 0 };
    el.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      e.stopPropagation();
      // The key keeps the finger, so its lifting is seen wherever it is.
      try { el.setPointerCapture(e.pointerId); } catch { /* gone already */ }
      key.held = true;
      key.downAt = pressedAt = performance.now();
      el.classList.add('pressed');
      send(key);
    });
    const up = () => {
      if (!key.held) return;
      key.held = false;
      pressedAt = performance.now();  // the click that follows, however long the key was held
      release(key);
    };
    el.addEventListener('pointerup', up);
    el.addEventListener('pointercancel', up);
    el.addEventListener('lostpointercapture', up);
    // A click without a pointer press: a screen reader, switch access.
    el.addEventListener('click', (e) => {
      e.preventDefault();
      key.downAt = performance.now();
      el.classList.add('pressed');
      send(key);
      release(key);
    });
    return key;
  }

  // Lays out a view of vw x vh CSS pixels: the keys and the Full screen
  // button placed, and the picture's rectangle returned for the canvas.
  function place(vw, vh) {
    const p = getProgram();
    if (p && p._owl_touch_layout) layoutModule = p;
    const m = layoutModule;
    const now = mode();
    placed = now;
    if (window.happyOwl) window.happyOwl.keyboard = now;
    const bar = document.getElementById('bar');
    placedByModule = !!m;
    if (!m) {
      // Until the module is there: the picture alone, in the middle (looked
      // at again shortly while the files load).
      box.style.display = 'none';
      const loading = !window.happyOwl || window.happyOwl.state === 'loading';
      if (!retry && loading) retry = setTimeout(() => { retry = 0; relayout(); }, 50);
      let w = vw, h = Math.floor((vw * 3) / 4);
      if (h > vh) { h = vh; w = Math.floor((vh * 4) / 3); }
      return { x: Math.floor((vw - w) / 2), y: Math.floor((vh - h) / 2), w, h };
    }
    const spareW = bar ? bar.offsetWidth : 0, spareH = bar ? bar.offsetHeight : 0;
    const shown = now === 'shown' ? 1 : now === 'esc-only' ? 2 : 0;
    const n = m._owl_touch_layout(vw, vh, MIN_KEY, shown, spareW, spareH);
    const rect = (item) => ({ x: m._owl_touch_value(item, 0), y: m._owl_touch_value(item, 1),
                              w: m._owl_touch_value(item, 2), h: m._owl_touch_value(item, 3) });
    const picture = rect(-1);
    if (bar && spareW > 0) {
      const spare = rect(-2);
      Object.assign(bar.style, { left: spare.x + 'px', top: spare.y + 'px', right: 'auto' });
    }
    const want = [];
    for (let i = 0; i < n; i++) {
      let label = '';
      for (let f = 6, c; (c = m._owl_touch_value(i, f)); f++) label += String.fromCharCode(c);
      want.push({ label, ascii: m._owl_touch_value(i, 4), scan: m._owl_touch_value(i, 5), rect: rect(i) });
    }
    if (want.map((k) => k.label).join() !== keys.map((k) => k.label).join()) {
      box.replaceChildren();
      keys = want.map((k) => makeKey(k.label, k.ascii, k.scan));
      for (const k of keys) box.appendChild(k.el);
    }
    if (!n) {
      box.style.display = 'none';
      return picture;
    }
    Object.assign(box.style, { display: 'block', left: '0px', top: '0px', width: vw + 'px', height: vh + 'px' });
    placePads(want.map((k) => k.rect), picture);
    want.forEach((k, i) => {
      Object.assign(keys[i].el.style, {
        left: k.rect.x + 'px', top: k.rect.y + 'px', width: k.rect.w + 'px',
        height: k.rect.h + 'px', fontSize: Math.round(Math.min(k.rect.w / k.label.length * 0.9,
                                                               k.rect.h * 0.45)) + 'px',
      });
    });
    return picture;
  }

  // The keys stand in one band below the picture or in two blocks beside
  // it: each block gets a pad under its keys that takes a finger landing
  // between them, while the rest of the view (the picture) stays free.
  function placePads(rects, picture) {
    const groups = [[], [], []];  // left of the picture, right of it, below or above it
    for (const r of rects) {
      groups[r.x + r.w <= picture.x ? 0 : r.x >= picture.x + picture.w ? 1 : 2].push(r);
    }
    box.querySelectorAll('.pad').forEach((pad) => pad.remove());
    for (const group of groups.filter((g) => g.length)) {
      const left = Math.min(...group.map((r) => r.x)), top = Math.min(...group.map((r) => r.y));
      const right = Math.max(...group.map((r) => r.x + r.w));
      const bottom = Math.max(...group.map((r) => r.y + r.h));
      const pad = document.createElement('div');
      pad.className = 'pad';
      Object.assign(pad.style, { left: left + 'px', top: top + 'px', width: right - left + 'px',
                                 height: bottom - top + 'px' });
      box.prepend(pad);
    }
  }

  // A first input by a finger or a pen shows the keys (a first click or key
  // does not); a key of a real keyboard hides them for good.
  let decided = !!forced;
  window.addEventListener('pointerdown', (e) => {
    if (decided) return;
    decided = true;
    if (e.pointerType !== 'mouse') { touched = true; relayout(); }
  }, true);
  window.addEventListener('keydown', (e) => {
    if (!e.isTrusted) return;
    decided = true;
    if (touched && forced !== 'on') { touched = false; relayout(); }
  }, true);

  window.touchKeys = {
    // The page gives its running program, its layout function, and the
    // first input that came before this script did ('mouse', 'touch',
    // 'pen', 'key' or null).
    init(program, layout, first) {
      getProgram = program;
      relayout = layout;
      if (!decided && first) {
        decided = true;
        touched = first === 'touch' || first === 'pen';
      }
    },
    place,
    // Whether the keys to show changed since the last layout (the program
    // took or let go of the mouse), or the layout can now come from the module.
    stale() {
      const p = getProgram();
      return mode() !== placed || (!placedByModule && !!(p && p._owl_touch_layout));
    },
  };
})();
