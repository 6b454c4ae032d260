// What the page's tests and scripts share: the board program started on
// a free loopback port, requests to it, and Debian's Chromium.
import { spawn } from 'node:child_process';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

export const boardProgram = process.env.BOARD_PROGRAM;
export const chromiumProgram = process.env.CHROMIUM_PROGRAM || '/usr/bin/chromium';

// panneau-board with `board` as its board file (and `options`' extra
// arguments), on a port of its own, offscreen; its address once it
// prints it.
export async function startBoard(board, { args = [], token } = {}) {
  if (!boardProgram)
    throw new Error('BOARD_PROGRAM names the panneau-board program');
  const dir = mkdtempSync(join(tmpdir(), 'panneau-page-'));
  writeFileSync(join(dir, 'board.json'), JSON.stringify(board));
  const extra = [...args];
  if (token) {
    writeFileSync(join(dir, 'token'), `${token}\n`);
    extra.push('--token-file', join(dir, 'token'));
  }
  const child = spawn(boardProgram, ['--board', join(dir, 'board.json'), '--state', join(dir, 'state.json'),
                                     '--listen', '127.0.0.1:0', '--max-writes-per-second', '0', ...extra], {
    env: { ...process.env, QT_QPA_PLATFORM: 'offscreen', QT_QUICK_BACKEND: 'software' },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let errors = '';
  child.stderr.on('data', (chunk) => { errors += chunk; });
  const address = await new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error(`the board printed no address: ${errors}`)), 10000);
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const line = out.split('\n');
      if (line.length > 1) {
        clearTimeout(timer);
        resolve(line[0].trim());
      }
    });
    child.on('exit', (code) => reject(new Error(`the board ended (${code}): ${errors}`)));
  });
  return {
    address,
    port: Number(new URL(address).port),
    errors: () => errors,
    async stop() {
      child.kill('SIGTERM');
      await new Promise((resolve) => { if (child.exitCode !== null) resolve(); else child.on('exit', resolve); });
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

export async function call(board, method, path, body, token) {
  const headers = {};
  if (body !== undefined)
    headers['Content-Type'] = 'application/json';
  if (token)
    headers.Authorization = `Bearer ${token}`;
  const response = await fetch(board.address + path, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
  const type = response.headers.get('content-type') || '';
  return { status: response.status, headers: response.headers, body: type.includes('json') ? await response.json() : Buffer.from(await response.arrayBuffer()) };
}

export function launch() {
  return chromium.launch({ executablePath: chromiumProgram, args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [] });
}

// Polls `check` (async, truthy when done) for up to `ms`; its last value.
export async function until(check, ms = 10000, what = 'the condition') {
  const end = Date.now() + ms;
  let last;
  for (;;) {
    last = await check();
    if (last)
      return last;
    if (Date.now() > end)
      throw new Error(`${what} did not hold within ${ms} ms (last: ${JSON.stringify(last)})`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}
