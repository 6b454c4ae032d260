// The page's pictures for docs/board.md and the README: a board with two
// zones and a few messages, at 1280 x 800 and on a 360 x 740 phone.
//   BOARD_PROGRAM=build/board/panneau-board node tests/board/page/screenshots.mjs docs
import { join } from 'node:path';
import { call, launch, startBoard, until } from './harness.mjs';

const out = process.argv[2] || 'docs';
const board = await startBoard({
  width: 64, height: 16, spot: { width: 5, height: 5 },
  look: { shape: 'round', spot: '#ffa000', unlit: '#2a1600', background: '#0b0b0b', grid: '#0b0b0b', glow: true, values: { 2: '#30ff60', 3: '#ff3030' } },
  zones: [{ name: 'top', height: 8 }, { name: 'bottom', y: 8 }],
  presets: { night: { look: { brightness: 30 } }, weekend: { playlists: { top: [{ text: 'OPEN 10-18' }] } } },
  schedule: [{ from: '22:00', to: '06:00', brightness: 30 }, { from: '10:00', to: '18:00', days: ['sat', 'sun'], preset: 'weekend' }],
  playlists: {
    top: [{ text: [{ text: 'PLATFORM ' }, { text: '2', value: 2 }], entry: 'print', pause: 600000, align: 'center' }],
    bottom: [{ text: '{time:HH:mm}', entry: 'print', pause: 600000 }, { text: 'NO SMOKING', value: 3 }, { text: 'THE 12:04 TO PARIS', speed: 30 }],
  },
});
const browser = await launch();
try {
  for (const [name, viewport] of [['board-page.png', { width: 1280, height: 800 }], ['board-page-phone.png', { width: 360, height: 740 }]]) {
    const page = await browser.newPage({ viewport });
    await page.goto(`${board.address}/`);
    await until(() => page.getAttribute('#preview', 'data-frames'), 5000, 'a frame');
    await until(async () => (await page.locator('#playlist li').count()) === 1, 5000, 'the list');
    await page.waitForTimeout(300);
    await page.screenshot({ path: join(out, name) });
    await page.close();
  }
} finally {
  await browser.close();
  await board.stop();
}
