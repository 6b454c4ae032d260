// The board as a whole: power, brightness, look, presets, the schedule
// (read-only) and its status.
import { api } from './api.js';
import { $, el, fillSelect, problem } from './dom.js';

const Days = { mon: 'Mon', tue: 'Tue', wed: 'Wed', thu: 'Thu', fri: 'Fri', sat: 'Sat', sun: 'Sun' };

export class Board {
  constructor(app) {
    this.app = app;
    $('power').addEventListener('change', () => this.write('PUT', '/api/power', { on: $('power').checked }, 'Cannot switch the board'));
    $('brightness').addEventListener('input', () => { $('brightness-value').value = `${$('brightness').value} %`; });
    $('brightness').addEventListener('change', () => this.write('PUT', '/api/look', { brightness: Number($('brightness').value) }, 'Cannot set the brightness'));
    $('look').addEventListener('submit', (event) => event.preventDefault());
    $('look').addEventListener('change', (event) => this.changeLook(event.target));
    $('presets').addEventListener('submit', (event) => {
      event.preventDefault();
      this.write('PUT', '/api/preset', { preset: $('preset').value }, 'Cannot switch to the preset');
    });
  }

  async write(method, path, body, failure) {
    try {
      await api(method, path, body);
      problem('');
      await this.app.reloadBoard();
    } catch (error) {
      problem(`${failure}: ${error.message}`);
      await this.app.reloadBoard();
    }
  }

  changeLook(target) {
    const key = { 'look-shape': 'shape', 'look-spot': 'spot', 'look-unlit': 'unlit', 'look-background': 'background', 'look-grid': 'grid', 'look-glow': 'glow' }[target.id];
    if (!key)
      return;
    const value = target.type === 'checkbox' ? target.checked : target.value;
    this.write('PUT', '/api/look', { [key]: value }, 'Cannot change the look');
  }

  render(board, frame) {
    $('power').checked = board.on;
    const brightness = board.look.brightness ?? 100;
    if (document.activeElement !== $('brightness'))
      $('brightness').value = String(board.on ? board.brightness : brightness);
    $('brightness-value').value = `${$('brightness').value} %`;
    $('scheduled').hidden = !board.on || board.brightness === brightness;
    const look = board.look;
    $('look-shape').value = look.shape || (frame && frame.shape) || 'square';
    $('look-glow').checked = Boolean(look.glow);
    const fallback = { spot: '#ffa000', unlit: '#000000', background: frame ? hex(frame.background) : '#000000', grid: frame ? hex(frame.grid) : '#000000' };
    for (const key of ['spot', 'unlit', 'background', 'grid'])
      $(`look-${key}`).value = look[key] || fallback[key];

    $('no-presets').hidden = board.presets.length > 0;
    $('preset-row').hidden = board.presets.length === 0;
    fillSelect($('preset'), board.presets.map((name) => [name, name]));
    $('preset-now').textContent = board.preset ? `Now: ${board.preset}` : '';

    const periods = board.schedule || [];
    $('no-schedule').hidden = periods.length > 0;
    $('schedule').hidden = periods.length === 0;
    $('schedule').tBodies[0].replaceChildren(...periods.map((period) => el('tr', {},
      el('td', { text: period.from }), el('td', { text: period.to }),
      el('td', { text: [...(period.days || []).map((day) => Days[day] || day), ...(period.dates || [])].join(', ') || 'every day' }),
      el('td', { text: does(period) }))));

    const status = [['Board', `${board.width} × ${board.height} spots, ${board.on ? 'on' : 'off'}`]];
    if (board.mqtt)
      status.push(['MQTT', `${board.mqtt.broker}: ${board.mqtt.connected ? 'connected' : 'not connected'}`]);
    else
      status.push(['MQTT', 'none']);
    status.push(['State file', board.state.file]);
    if (board.state.brokenCopy)
      status.push(['Broken state kept as', board.state.brokenCopy]);
    $('status').replaceChildren(...status.flatMap(([term, value]) => [el('dt', { text: term }), el('dd', { text: value })]));

    const outputs = board.outputs || [];
    $('outputs').hidden = outputs.length === 0;
    $('outputs').tBodies[0].replaceChildren(...outputs.map((output) => el('tr', {},
      el('td', { text: output.name }), el('td', { text: `${output.protocol} ${output.host}` }), el('td', { text: output.enabled ? 'yes' : 'no' }),
      el('td', { text: output.framesSent }), el('td', { text: output.framesSkipped }), el('td', { text: output.framesLate }))));
    const inputs = board.inputs || [];
    $('inputs').hidden = inputs.length === 0;
    $('inputs').tBodies[0].replaceChildren(...inputs.map((input) => el('tr', {},
      el('td', { text: input.name ?? '' }),
      el('td', { text: Object.entries(input).filter(([key]) => key !== 'name').map(([key, value]) => `${key}: ${typeof value === 'object' ? JSON.stringify(value) : value}`).join(', ') }))));
  }
}

function does(period) {
  const what = [];
  if (period.off)
    what.push('off');
  if (period.brightness !== undefined)
    what.push(`brightness ${period.brightness} %`);
  if (period.preset)
    what.push(`preset ${period.preset}`);
  if (period.look)
    what.push('a look');
  return what.join(', ');
}

function hex(rgb) {
  const parts = rgb.match(/\d+/g) || [0, 0, 0];
  return `#${parts.slice(0, 3).map((part) => Number(part).toString(16).padStart(2, '0')).join('')}`;
}
