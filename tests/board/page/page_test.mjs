// panneau-board's own page in Debian's Chromium, driven by playwright-core,
// against the real program: what a sign owner does from a phone, what
// the page shows, and what it must never do.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { createServer, request as httpRequest } from 'node:http';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { call, launch, startBoard, until } from './harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const pageDir = join(here, '..', '..', '..', 'board', 'page', 'www');
const axePath = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

const boardFile = {
  width: 40, height: 8, spot: { width: 6, height: 6 },
  look: { shape: 'round', spot: '#ffa000', unlit: '#301800', background: '#000000', grid: '#202020', values: { 2: '#00ff00' } },
  presets: { night: { look: { brightness: 20 } } },
  schedule: [{ from: '00:00', to: '00:00', dates: ['2001-01-01'], preset: 'night' }],
};

// A page that watches for what must not happen: console errors, failed
// requests, answers over 399 (but those `allowed`), dialogs of alert().
async function watchedPage(browser, options = {}, allowed = []) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, ...options });
  const page = await context.newPage();
  const faults = [];
  page.on('console', (message) => {
    // Chromium tells each refused answer on the console too.
    const refused = allowed.some((status) => message.text().includes(`status of ${status}`));
    if (message.type() === 'error' && !refused)
      faults.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => faults.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) => faults.push(`failed: ${request.url()} ${request.failure()?.errorText}`));
  page.on('response', (response) => {
    if (response.status() >= 400 && !allowed.includes(response.status()))
      faults.push(`answer ${response.status()}: ${response.url()}`);
  });
  page.on('dialog', (dialog) => { faults.push(`dialog: ${dialog.message()}`); dialog.dismiss(); });
  return { context, page, faults };
}

const zone = async (board, name = 'main', token) => (await call(board, 'GET', `/api/zones/${name}`, undefined, token)).body;
const texts = async (board, token) => (await zone(board, 'main', token)).messages.map((m) => m.text);

// The preview canvas against /api/screen.png, at each spot's centre: the
// largest difference of a channel, and how many centres are lit.
function compareWithScreen(page) {
  return page.evaluate(async () => {
    const board = await (await fetch('/api/board', { cache: 'no-store' })).json();
    const png = await createImageBitmap(await (await fetch('/api/screen.png', { cache: 'no-store' })).blob());
    const copy = document.createElement('canvas');
    copy.width = png.width;
    copy.height = png.height;
    const context = copy.getContext('2d');
    context.drawImage(png, 0, 0);
    const screen = context.getImageData(0, 0, png.width, png.height).data;
    const preview = document.getElementById('preview');
    const scale = preview.width / png.width;
    const shown = preview.getContext('2d').getImageData(0, 0, preview.width, preview.height).data;
    const sw = board.spot.width;
    const sh = board.spot.height;
    let worst = 0;
    let lit = 0;
    for (let r = 0; r < board.height; ++r) {
      for (let c = 0; c < board.width; ++c) {
        const x = c * (sw + 1) + 1 + Math.floor(sw / 2);
        const y = r * (sh + 1) + 1 + Math.floor(sh / 2);
        const a = (y * png.width + x) * 4;
        const b = (Math.floor((y + 0.5) * scale) * preview.width + Math.floor((x + 0.5) * scale)) * 4;
        for (let k = 0; k < 3; ++k)
          worst = Math.max(worst, Math.abs(screen[a + k] - shown[b + k]));
        if (screen[a] > 128)
          ++lit;
      }
    }
    return { worst, lit, scale, sameSize: png.width * scale === preview.width && png.height * scale === preview.height };
  });
}

describe('the page on a board without a token', () => {
  let board;
  let browser;
  before(async () => {
    board = await startBoard(boardFile);
    browser = await launch();
  });
  after(async () => {
    await browser?.close();
    await board?.stop();
  });

  test('is served whole from the program, under its policy, small', async () => {
    const page = await call(board, 'GET', '/');
    assert.equal(page.status, 200);
    const csp = page.headers.get('content-security-policy');
    assert.match(csp, /default-src 'self'/);
    assert.match(csp, /frame-ancestors 'none'/);
    assert.equal(page.headers.get('x-content-type-options'), 'nosniff');
    const html = page.body.toString();
    assert.doesNotMatch(html, /<script(?![^>]*\bsrc=)[^>]*>/, 'no inline script');
    assert.doesNotMatch(html, /\son[a-z]+=/i, 'no inline handler');
    assert.doesNotMatch(html, /https?:\/\//, 'nothing from elsewhere');
    const icon = await call(board, 'GET', '/favicon.ico');
    assert.equal(icon.status, 200);
    assert.equal(icon.headers.get('content-type'), 'image/x-icon');
    let total = 0;
    const walk = (dir) => readdirSync(dir).forEach((name) => {
      const path = join(dir, name);
      if (statSync(path).isDirectory())
        walk(path);
      else
        total += statSync(path).size;
    });
    walk(pageDir);
    assert.ok(total <= 150 * 1024, `the page is ${total} bytes`);
    for (const path of ['/page/../board.json', '/page/nothing.js', '/page/js/../../x'])
      assert.equal((await call(board, 'GET', path)).status, 404, path);
    assert.equal((await call(board, 'POST', '/', {})).status, 405);
  });

  test('loads without a fault, and a message typed and entered shows on the board and in the preview', async () => {
    const { context, page, faults } = await watchedPage(browser);
    await page.goto(`${board.address}/`);
    await until(() => page.getAttribute('#preview', 'data-frames'), 5000, 'a first frame');
    await page.selectOption('#entry', 'print');
    await page.fill('#pause', '3600');
    await page.fill('#add-text', 'HELLO');
    await page.press('#add-text', 'Enter');
    await until(async () => (await zone(board)).showing === 'HELLO', 5000, 'the board showing HELLO');
    await until(() => page.locator('#playlist li').count(), 5000, 'the list');
    let last;
    const compared = await until(async () => {
      const result = await compareWithScreen(page);
      last = result;
      return result.worst <= 8 && result.lit > 10 && result;
    }, 5000, 'the preview matching /api/screen.png').catch((error) => { throw new Error(`${error.message}: ${JSON.stringify(last)}`); });
    assert.ok(compared.sameSize);
    assert.deepEqual(faults, []);
    await context.close();
  });

  test('deletes and reorders by drag and drop, and the board follows', async () => {
    await call(board, 'PUT', '/api/zones/main/messages', [{ text: 'ONE' }, { text: 'TWO' }, { text: 'THREE' }]);
    const { context, page, faults } = await watchedPage(browser);
    await page.goto(`${board.address}/`);
    const items = page.locator('#playlist li');
    await until(async () => (await items.count()) === 3, 5000, 'three messages listed');
    await items.nth(2).dragTo(items.nth(0));
    await until(async () => (await texts(board)).join() === 'THREE,ONE,TWO', 5000, 'the dragged order');
    await page.getByRole('button', { name: 'Delete “ONE”' }).click();
    await until(async () => (await texts(board)).join() === 'THREE,TWO', 5000, 'ONE deleted');
    await until(async () => (await items.count()) === 2, 5000, 'two listed');
    assert.deepEqual(faults, []);
    await context.close();
  });

  test('keyboard only: adds, reorders and deletes a message', async () => {
    await call(board, 'PUT', '/api/zones/main/messages', [{ text: 'FIRST' }, { text: 'SECOND' }]);
    const { context, page, faults } = await watchedPage(browser);
    await page.goto(`${board.address}/`);
    await until(async () => (await page.locator('#playlist li').count()) === 2, 5000, 'two listed');
    const focused = () => page.evaluate(() => {
      const node = document.activeElement;
      return node ? (node.id || node.dataset.id || node.getAttribute('aria-label') || node.tagName) : '';
    });
    const tabTo = async (wanted, key = 'Tab') => {
      for (let i = 0; i < 80; ++i) {
        if ((await focused()) === wanted)
          return;
        await page.keyboard.press(key);
      }
      throw new Error(`Tab never reached ${wanted}`);
    };
    await tabTo('add-text');
    await page.keyboard.type('THIRD');
    await page.keyboard.press('Enter');
    await until(async () => (await texts(board)).join() === 'FIRST,SECOND,THIRD', 5000, 'THIRD added');
    const third = (await zone(board)).messages[2].id;
    await until(async () => (await page.locator('#playlist li').count()) === 3, 5000, 'three listed');
    await tabTo(third, 'Shift+Tab');
    await page.keyboard.press('Alt+ArrowUp');
    await until(async () => (await texts(board)).join() === 'FIRST,THIRD,SECOND', 5000, 'THIRD moved up');
    assert.equal(await focused(), third, 'the moved message keeps the focus');
    await tabTo('Delete “FIRST”', 'Shift+Tab');
    await page.keyboard.press('Enter');
    await until(async () => (await texts(board)).join() === 'THIRD,SECOND', 5000, 'FIRST deleted');
    assert.deepEqual(faults, []);
    await context.close();
  });

  test('the brightness slider, on and off, presets and the schedule', async () => {
    const { context, page, faults } = await watchedPage(browser);
    await page.goto(`${board.address}/`);
    await until(() => page.textContent('#connection').then((t) => t === 'Live'), 5000, 'live');
    await page.fill('#brightness', '40');
    await until(async () => (await call(board, 'GET', '/api/board')).body.brightness === 40, 5000, 'brightness 40');
    await page.click('#power');
    await until(async () => (await call(board, 'GET', '/api/board')).body.on === false, 5000, 'off');
    await page.click('#power');
    await until(async () => (await call(board, 'GET', '/api/board')).body.on === true, 5000, 'on again');
    await page.selectOption('#preset', 'night');
    await page.click('#presets button[type=submit]');
    await until(async () => (await call(board, 'GET', '/api/board')).body.preset === 'night', 5000, 'the preset');
    assert.equal(await page.locator('#schedule tbody tr').count(), 1);
    assert.match(await page.textContent('#schedule tbody'), /2001-01-01/);
    assert.deepEqual(faults, []);
    await call(board, 'PUT', '/api/look', { brightness: 100 });
    await context.close();
  });

  test('a text with markup shows as text', async () => {
    const markup = '<img src=x onerror=alert(1)><b>bold</b>';
    await call(board, 'PUT', '/api/zones/main/messages', [{ text: markup }, { text: [{ text: '<i>a</i>' }, { text: '<svg onload=alert(2)>', value: 2 }] }]);
    const { context, page, faults } = await watchedPage(browser);
    await page.goto(`${board.address}/`);
    await until(async () => (await page.locator('#playlist li').count()) === 2, 5000, 'two listed');
    assert.equal(await page.locator('#playlist li .text').first().textContent(), markup);
    assert.equal(await page.locator('#playlist img, #playlist b, #playlist i, #playlist svg').count(), 0);
    await until(() => page.textContent('#showing').then((t) => t.includes('<')), 5000, 'the shown text');
    assert.equal(await page.locator('#showing *').count(), 0);
    assert.deepEqual(faults, []);
    await context.close();
  });

  test('axe finds no violation, in light and dark, at 360 px and at 200 % zoom; nothing overflows', async () => {
    await call(board, 'PUT', '/api/zones/main/messages', [{ text: 'AXE' }, { text: [{ text: 'TWO ' }, { text: 'PARTS', value: 2 }] }]);
    for (const [scheme, viewport] of [['light', { width: 1280, height: 800 }], ['dark', { width: 360, height: 740 }], ['light', { width: 640, height: 400 }]]) {
      const { context, page, faults } = await watchedPage(browser, { viewport, colorScheme: scheme });
      // The page's policy refuses a script tag, and bypassing it would
      // switch off what is under test: axe comes in before the page.
      await context.addInitScript({ path: axePath });
      await page.goto(`${board.address}/`);
      await until(async () => (await page.locator('#playlist li').count()) === 2, 5000, 'listed');
      const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
      const violations = result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
      assert.deepEqual(violations, [], `${scheme} ${viewport.width}px`);
      assert.ok(result.passes.length > 10, 'axe checked the page');
      const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
      assert.ok(overflow <= 0, `${viewport.width}px: ${overflow}px too wide`);
      assert.deepEqual(faults, []);
      await context.close();
    }
  });

  test('with reduced motion the preview is a still picture taken once a second', async () => {
    await call(board, 'PUT', '/api/zones/main/messages', [{ text: 'RUNNING ACROSS THE WHOLE BOARD', speed: 40 }]);
    const { context, page } = await watchedPage(browser, { reducedMotion: 'reduce' });
    await page.goto(`${board.address}/`);
    await until(() => page.getAttribute('#preview', 'data-frames'), 5000, 'a first picture');
    const first = Number(await page.getAttribute('#preview', 'data-frames'));
    await page.waitForTimeout(3000);
    const drawn = Number(await page.getAttribute('#preview', 'data-frames')) - first;
    assert.ok(drawn >= 1 && drawn <= 4, `${drawn} pictures in 3 s`);
    await context.close();
  });

  test('a page of another local origin cannot write, and a foreign Host is refused', async () => {
    const before = await texts(board);
    const foreign = createServer((req, res) => {
      res.writeHead(200, { 'Content-Type': 'text/html' });
      res.end('<!DOCTYPE html><title>elsewhere</title><p>elsewhere</p>');
    });
    await new Promise((resolve) => foreign.listen(0, '127.0.0.1', resolve));
    const { context, page } = await watchedPage(browser);
    await page.goto(`http://127.0.0.1:${foreign.address().port}/`);
    const outcome = await page.evaluate(async (base) => {
      const tried = [];
      for (const attempt of [
        () => fetch(`${base}/api/zones/main/messages`, { method: 'POST', mode: 'no-cors', body: '{"text":"FROM ELSEWHERE"}' }),
        () => fetch(`${base}/api/zones/main/messages`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{"text":"FROM ELSEWHERE"}' }),
        () => fetch(`${base}/api/notify`, { method: 'POST', mode: 'no-cors', headers: { 'Content-Type': 'text/plain' }, body: '{"text":"FROM ELSEWHERE"}' }),
      ]) {
        try { tried.push((await attempt()).status); } catch (error) { tried.push('blocked'); }
      }
      return tried;
    }, board.address);
    assert.equal(outcome[1], 'blocked');
    await page.waitForTimeout(300);
    assert.deepEqual(await texts(board), before);
    await context.close();
    foreign.close();
    const status = await new Promise((resolve, reject) => {
      const req = httpRequest({ host: '127.0.0.1', port: board.port, path: '/', headers: { Host: `evil.example:${board.port}` } }, (res) => { res.resume(); resolve(res.statusCode); });
      req.on('error', reject);
      req.end();
    });
    assert.equal(status, 421);
  });
});

describe('the page on a board with a token', () => {
  const token = 'page-test-token';
  let board;
  let browser;
  before(async () => {
    board = await startBoard({ width: 24, height: 8 }, { token });
    browser = await launch();
  });
  after(async () => {
    await browser?.close();
    await board?.stop();
  });

  test('asks for the token on the first 401, then writes and shows the preview', async () => {
    const { context, page, faults } = await watchedPage(browser, {}, [401]);
    await page.goto(`${board.address}/`);
    // The preview is refused without the token, and the page asks for it.
    await page.locator('#token-dialog').waitFor({ state: 'visible', timeout: 8000 });
    assert.equal(await page.getAttribute('#preview', 'data-frames'), null, 'no frame before the token');
    await page.fill('#token', 'wrong');
    await page.press('#token', 'Enter');
    await page.locator('#token-dialog').waitFor({ state: 'visible', timeout: 8000 });
    assert.equal(await page.getAttribute('#preview', 'data-frames'), null, 'no frame for a wrong token');
    await page.fill('#token', token);
    await page.press('#token', 'Enter');
    await until(() => page.getAttribute('#preview', 'data-frames'), 8000, 'frames with the token');
    await page.fill('#add-text', 'WITH TOKEN');
    await page.press('#add-text', 'Enter');
    await until(async () => (await texts(board, token)).includes('WITH TOKEN'), 5000, 'the write');
    assert.equal(await page.evaluate(() => sessionStorage.getItem('panneau-board.token')), token);
    assert.deepEqual(faults, []);
    await context.close();
  });

  test('a write without the token asks for it and goes through once given', async () => {
    const { context, page, faults } = await watchedPage(browser, {}, [401]);
    // Only the HTTP side: the live view is given its token beforehand.
    await page.addInitScript((given) => sessionStorage.setItem('panneau-board.token', given), 'stale');
    await page.goto(`${board.address}/`);
    await page.locator('#token-dialog').waitFor({ state: 'visible', timeout: 8000 });
    await page.fill('#token', token);
    await page.press('#token', 'Enter');
    await until(() => page.textContent('#connection').then((t) => t === 'Live'), 8000, 'live');
    await page.evaluate(() => sessionStorage.setItem('panneau-board.token', 'stale again'));
    await page.fill('#notify-text', 'NOTIFIED');
    await page.press('#notify-text', 'Enter');
    await page.locator('#token-dialog').waitFor({ state: 'visible', timeout: 8000 });
    await page.fill('#token', token);
    await page.press('#token', 'Enter');
    await until(async () => (await zone(board, 'main', token)).showing === 'NOTIFIED', 8000, 'the notify shown');
    assert.deepEqual(faults, []);
    await context.close();
  });
});
