// panneau-board's live preview timed from outside, run by hand:
//   BOARD_PROGRAM=build/board/panneau-board node bench/page/page_bench.mjs
// (the packages of tests/board/page, scripts/install-deps installs them).
// 1. A notify visible in the page's canvas: from before its POST to the
//    first drawn frame that shows it, in the browser, in frame intervals.
// 2. The board's processor time while a text runs, with no frame client
//    and with 10: their ratio.
// 3. A client that asks for frames and never reads: the board's resident
//    memory over 60 s.
import { readFileSync } from 'node:fs';
import { connect } from 'node:net';
import { randomBytes } from 'node:crypto';
import { call, launch, startBoard } from '../../tests/board/page/harness.mjs';

const FrameInterval = 40;
const board = await startBoard({ width: 96, height: 16, spot: { width: 6, height: 6 }, look: { shape: 'round', unlit: '#301800', glow: true } });
const pid = Number(readFileSync(`/proc/self/task/${process.pid}/children`, 'utf8').trim().split(/\s+/).pop());
const cpu = () => { const f = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' '); return Number(f[11]) + Number(f[12]); };
const rss = () => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const browser = await launch();

// 1.
{
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.goto(`${board.address}/`);
  await page.waitForFunction(() => document.getElementById('preview').dataset.frames);
  // A blank board between notifies, each shown at once and gone at once.
  await call(board, 'DELETE', '/api/zones/main/messages');
  await sleep(500);
  const delays = [];
  for (let i = 0; i < 40; ++i) {
    const text = 'WWWWWWWWWWWW';
    const ms = await page.evaluate(async (text) => {
      const canvas = document.getElementById('preview');
      const lit = () => { const d = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data; let n = 0; for (let k = 0; k < d.length; k += 4) n += Math.max(d[k], d[k + 1], d[k + 2]) > 200; return n; };
      const before = lit();
      const frames = Number(canvas.dataset.frames);
      const start = performance.now();
      await fetch('/api/notify', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ text, entry: 'print', exit: 'print', pause: 200 }) });
      while (performance.now() - start < 3000) {
        await new Promise(requestAnimationFrame);
        if (Number(canvas.dataset.frames) !== frames && Math.abs(lit() - before) > 50)
          return performance.now() - start;
      }
      return Infinity;
    }, text);
    delays.push(ms);
    await sleep(500);
  }
  delays.sort((a, b) => a - b);
  const p = (q) => delays[Math.min(delays.length - 1, Math.floor(q * delays.length))];
  console.log(`notify to canvas: median ${p(0.5).toFixed(0)} ms, p95 ${p(0.95).toFixed(0)} ms = ${(p(0.95) / FrameInterval).toFixed(2)} frame intervals`);
  await page.close();
}

// 2.
await call(board, 'PUT', '/api/zones/main/messages', [{ text: 'A TEXT THAT RUNS ACROSS THE WHOLE BOARD, ON AND ON', speed: 60 }]);
const cpuOver = async (ms) => { const a = cpu(); await sleep(ms); return (cpu() - a) * 10 / ms; };
await sleep(1000);
const none = await cpuOver(10000);
const page = await browser.newPage();
await page.goto(`${board.address}/api/board`);
await page.evaluate((n) => {
  window.counts = Array(n).fill(0);
  for (let i = 0; i < n; ++i) {
    const socket = new WebSocket(`ws://${location.host}/api/live`);
    socket.binaryType = 'arraybuffer';
    socket.onopen = () => socket.send('{"frames": true}');
    socket.onmessage = (event) => { if (typeof event.data !== 'string') window.counts[i]++; };
  }
}, 10);
await sleep(1000);
const ten = await cpuOver(10000);
const counts = await page.evaluate(() => window.counts);
console.log(`board processor time: ${(none * 100).toFixed(1)} % with no frame client, ${(ten * 100).toFixed(1)} % with 10 = ${(ten / none).toFixed(2)}x; frames a client got in 11 s: ${Math.min(...counts)} to ${Math.max(...counts)}`);
await page.close();

// 3.
const stuck = connect(board.port, '127.0.0.1');
await new Promise((resolve) => stuck.on('connect', resolve));
stuck.write(`GET /api/live HTTP/1.1\r\nHost: 127.0.0.1:${board.port}\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n`
  + `Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: ${randomBytes(16).toString('base64')}\r\n\r\n`);
const payload = Buffer.from('{"frames": true}');
const mask = randomBytes(4);
stuck.write(Buffer.concat([Buffer.from([0x81, 0x80 | payload.length]), mask, Buffer.from(payload.map((b, i) => b ^ mask[i % 4]))]));
stuck.pause();
await sleep(2000);
const first = rss();
const samples = [];
for (let s = 0; s < 60; s += 10) {
  await sleep(10000);
  samples.push(rss());
}
console.log(`a client that never reads: resident ${first} KiB at the start, ${samples.join(', ')} KiB every 10 s (growth ${samples.at(-1) - first} KiB)`);
stuck.destroy();
await browser.close();
await board.stop();
