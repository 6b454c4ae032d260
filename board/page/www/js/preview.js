// The board's picture from the live WebSocket's binary frames (the
// format is board/page/liveframe.h's), drawn as the board draws it: the
// background, the grid lines, each spot in its shape and colour.
import { token } from './api.js';

const HeaderSize = 18;
const Shapes = ['square', 'round', 'rounded-square'];

export function decodeFrame(buffer) {
  const bytes = new Uint8Array(buffer);
  const view = new DataView(buffer);
  if (bytes.length < HeaderSize || bytes[0] !== 0x50 || bytes[1] !== 1)
    return null;
  const cols = view.getUint16(2, true);
  const rows = view.getUint16(4, true);
  const colours = view.getUint16(10, true);
  const valuesAt = HeaderSize + 3 * colours;
  if (bytes.length !== valuesAt + cols * rows)
    return null;
  const rgb = (at) => `rgb(${bytes[at]} ${bytes[at + 1]} ${bytes[at + 2]})`;
  const palette = [];
  for (let value = 0; value < colours; ++value)
    palette.push(rgb(HeaderSize + 3 * value));
  return {
    cols, rows, spotWidth: bytes[6], spotHeight: bytes[7], shape: Shapes[bytes[8]] || 'square', glow: (bytes[9] & 1) !== 0,
    background: rgb(12), grid: rgb(15), palette, values: bytes.subarray(valuesAt),
  };
}

function shapePath(context, shape, x, y, w, h) {
  context.beginPath();
  if (shape === 'round')
    context.ellipse(x + w / 2, y + h / 2, w / 2, h / 2, 0, 0, 2 * Math.PI);
  else if (shape === 'rounded-square')
    context.roundRect(x, y, w, h, Math.min(w, h) * 0.3);
  else
    context.rect(x, y, w, h);
}

// One spot's picture in a colour, drawn once and copied to every spot of
// that colour, as the board does.
function stamp(frame, colour, lit, w, h) {
  const canvas = document.createElement('canvas');
  canvas.width = w;
  canvas.height = h;
  const context = canvas.getContext('2d');
  context.fillStyle = frame.background;
  context.fillRect(0, 0, w, h);
  if (frame.shape === 'square' && !(lit && frame.glow)) {
    context.fillStyle = colour;
    context.fillRect(0, 0, w, h);
    return canvas;
  }
  if (lit && frame.glow) {
    const inset = Math.min(w, h) * 0.2;
    const halo = context.createRadialGradient(w / 2, h / 2, 0, w / 2, h / 2, Math.max(w, h) * 0.5 * 1.15);
    context.globalAlpha = 1;
    halo.addColorStop(0, colour.replace(')', ' / 0.75)'));
    halo.addColorStop(0.55, colour.replace(')', ' / 0.75)'));
    halo.addColorStop(1, colour.replace(')', ' / 0)'));
    context.fillStyle = halo;
    shapePath(context, frame.shape, 0, 0, w, h);
    context.fill();
    context.fillStyle = colour;
    shapePath(context, frame.shape === 'square' ? 'square' : 'round', inset, inset, w - 2 * inset, h - 2 * inset);
    context.fill();
  } else {
    context.fillStyle = colour;
    shapePath(context, frame.shape, 0, 0, w, h);
    context.fill();
  }
  return canvas;
}

export function drawFrame(canvas, frame) {
  const panelWidth = frame.cols * (frame.spotWidth + 1) + 1;
  const panelHeight = frame.rows * (frame.spotHeight + 1) + 1;
  // Whole device pixels a panel pixel, as many as the element's width
  // takes, so that lines and spots keep their sizes.
  const shown = canvas.getBoundingClientRect().width * (window.devicePixelRatio || 1);
  const scale = Math.max(1, Math.min(16, Math.floor(shown / panelWidth) || 1));
  // A board wider than the screen is shrunk smoothly, not by dropping lines.
  canvas.classList.toggle('shrunk', shown < panelWidth);
  if (canvas.width !== panelWidth * scale || canvas.height !== panelHeight * scale) {
    canvas.width = panelWidth * scale;
    canvas.height = panelHeight * scale;
  }
  const context = canvas.getContext('2d');
  context.imageSmoothingEnabled = false;
  context.fillStyle = frame.background;
  context.fillRect(0, 0, canvas.width, canvas.height);
  context.fillStyle = frame.grid;
  for (let k = 0; k <= frame.rows; ++k)
    context.fillRect(0, k * (frame.spotHeight + 1) * scale, canvas.width, scale);
  for (let k = 0; k <= frame.cols; ++k)
    context.fillRect(k * (frame.spotWidth + 1) * scale, 0, scale, canvas.height);
  const w = frame.spotWidth * scale;
  const h = frame.spotHeight * scale;
  const stamps = new Map();
  const pick = (value) => {
    let found = stamps.get(value);
    if (!found) {
      found = stamp(frame, frame.palette[value], value !== 0, w, h);
      stamps.set(value, found);
    }
    return found;
  };
  for (let r = 0; r < frame.rows; ++r) {
    const top = (r * (frame.spotHeight + 1) + 1) * scale;
    for (let c = 0; c < frame.cols; ++c)
      context.drawImage(pick(frame.values[r * frame.cols + c]), (c * (frame.spotWidth + 1) + 1) * scale, top);
  }
}

// The live WebSocket: the events for the page, the frames for the canvas.
// With reduced motion the canvas shows a still picture, taken again once
// a second.
export class Live {
  constructor(canvas, handlers) {
    this.canvas = canvas;
    this.handlers = handlers;
    this.latest = null;
    this.drawn = null;
    this.motion = window.matchMedia('(prefers-reduced-motion: reduce)');
    this.stillTimer = null;
    this.retry = 1000;
    this.motion.addEventListener('change', () => this.schedule());
    new ResizeObserver(() => { this.drawn = null; this.schedule(); }).observe(canvas);
  }

  connect() {
    if (this.socket)
      this.socket.close();
    const socket = new WebSocket(`${location.protocol === 'https:' ? 'wss:' : 'ws:'}//${location.host}/api/live`);
    socket.binaryType = 'arraybuffer';
    this.socket = socket;
    let joined = false;
    socket.addEventListener('open', () => {
      const given = token();
      // The first message is the token on a board that has one: a board
      // without takes it too. Without a token, asking for frames first
      // tells a board with one at once that this client has none.
      socket.send(JSON.stringify(given ? { token: given, frames: true } : { frames: true }));
    });
    socket.addEventListener('message', (event) => {
      if (typeof event.data !== 'string') {
        const frame = decodeFrame(event.data);
        if (frame) {
          this.latest = frame;
          this.schedule();
        }
        return;
      }
      const message = JSON.parse(event.data);
      if (message.event === 'hello') {
        joined = true;
        this.retry = 1000;
      }
      this.handlers.event(message);
    });
    socket.addEventListener('close', (event) => {
      if (this.socket !== socket)
        return;
      this.socket = null;
      this.handlers.closed(event.code === 1008 && !joined);
    });
  }

  reconnectLater() {
    setTimeout(() => this.connect(), this.retry);
    this.retry = Math.min(this.retry * 2, 15000);
  }

  schedule() {
    if (this.motion.matches) {
      if (!this.stillTimer)
        this.stillTimer = setInterval(() => this.draw(), 1000);
      if (!this.drawn)
        this.draw();
      return;
    }
    if (this.stillTimer) {
      clearInterval(this.stillTimer);
      this.stillTimer = null;
    }
    if (!this.pending) {
      this.pending = true;
      requestAnimationFrame(() => { this.pending = false; this.draw(); });
    }
  }

  draw() {
    if (!this.latest || this.latest === this.drawn)
      return;
    drawFrame(this.canvas, this.latest);
    this.drawn = this.latest;
    this.canvas.dataset.frames = String(Number(this.canvas.dataset.frames || 0) + 1);
  }
}
