// A zone's playlist: shown as a list whose order is the board's, with
// delete and reorder (drag and drop, Alt+arrow keys, the buttons); the
// add form and the notify form.
import { api, zonePath } from './api.js';
import { $, el, fillSelect, problem } from './dom.js';

export class Messages {
  constructor(app) {
    this.app = app;
    this.zone = '';
    this.messages = [];
    this.dragged = -1;
    $('zone').addEventListener('change', () => this.show($('zone').value));
    $('add').addEventListener('submit', (event) => { event.preventDefault(); this.add(); });
    $('notify').addEventListener('submit', (event) => { event.preventDefault(); this.notify(); });
    $('add-part').addEventListener('click', () => this.addPart(true));
    $('insert-field').addEventListener('click', () => this.insertField());
    this.addPart(false);
  }

  // The board's zones and the choices of its message fields.
  setBoard(board, options) {
    const zones = board.zones.map((zone) => [zone.name, zone.name]);
    fillSelect($('zone'), zones);
    $('zone-row').hidden = zones.length < 2;
    fillSelect($('notify-zone'), [['', 'the whole board'], ...zones]);
    const values = this.valueChoices(board.look);
    document.querySelectorAll('select.values').forEach((select) => fillSelect(select, values));
    if (options) {
      const effects = [['', 'as the board does'], ...options.effects.map((name) => [name, name])];
      document.querySelectorAll('select.effects').forEach((select) => fillSelect(select, effects));
      fillSelect($('align'), [['', 'as the board does'], ...options.align.map((name) => [name, name])]);
      for (const [id, names] of [['font', options.fonts], ['icon', options.pictures], ['animation', options.animations]]) {
        fillSelect($(id), [['', 'none'], ...names.map((name) => [name, name])]);
        $(id).parentElement.hidden = names.length === 0;
      }
    }
    if (!this.zone || !zones.some(([name]) => name === this.zone))
      this.show(zones[0][0]);
  }

  // The values with a colour: 1 (the lit colour) and those of the look.
  valueChoices(look) {
    const choices = [['1', 'lit colour (1)']];
    for (const [value, colour] of Object.entries((look && look.values) || {}))
      if (value !== '1')
        choices.push([value, `${colour} (${value})`]);
    return choices;
  }

  async show(zone) {
    this.zone = zone;
    $('zone').value = zone;
    await this.reload();
  }

  async reload() {
    if (!this.zone)
      return;
    try {
      const answer = await api('GET', `/api/zones/${encodeURIComponent(this.zone)}`);
      this.messages = answer.messages;
      if (answer.showing)
        $('showing').textContent = `Showing: ${answer.showing}`;
      this.render();
    } catch (error) {
      problem(`Cannot read the zone: ${error.message}`);
    }
  }

  render() {
    const list = $('playlist');
    const focused = document.activeElement && list.contains(document.activeElement) ? document.activeElement.dataset.focus : null;
    list.replaceChildren(...this.messages.map((message, index) => this.item(message, index)));
    $('empty').hidden = this.messages.length > 0;
    $('reorder-hint').hidden = this.messages.length < 2;
    if (focused) {
      const again = list.querySelector(`[data-focus="${CSS.escape(focused)}"]`);
      if (again)
        again.focus();
    }
  }

  item(message, index) {
    const text = typeof message.text === 'string' ? message.text : message.text.map((span) => span.text).join('');
    const meta = [message.entry, message.exit !== message.entry ? message.exit : null, `${message.pause / 1000} s`,
                  message.repeat > 1 ? `${message.repeat} times` : null, message.font, message.icon, message.animation]
      .filter(Boolean).join(' · ');
    const count = this.messages.length;
    const li = el('li', {
      draggable: 'true', tabindex: '0', 'data-focus': `item-${message.id}`, 'data-id': message.id,
      'aria-label': `${index + 1} of ${count}: ${text}`,
      onkeydown: (event) => {
        if (event.altKey && (event.key === 'ArrowUp' || event.key === 'ArrowDown')) {
          event.preventDefault();
          this.move(index, index + (event.key === 'ArrowUp' ? -1 : 1), `item-${message.id}`);
        } else if (event.key === 'Delete' && event.target === li) {
          event.preventDefault();
          this.remove(message);
        }
      },
      ondragstart: (event) => { this.dragged = index; li.classList.add('dragging'); event.dataTransfer.effectAllowed = 'move'; event.dataTransfer.setData('text/plain', message.id); },
      ondragend: () => { li.classList.remove('dragging'); },
      ondragover: (event) => { event.preventDefault(); li.classList.add('over'); },
      ondragleave: () => li.classList.remove('over'),
      ondrop: (event) => { event.preventDefault(); li.classList.remove('over'); if (this.dragged >= 0) this.move(this.dragged, index); this.dragged = -1; },
    },
    el('span', { class: 'text' }, ...this.spans(message)),
    el('span', { class: 'meta', text: meta }),
    el('span', { class: 'tools' },
      el('button', { type: 'button', 'data-focus': `up-${message.id}`, 'aria-label': `Move “${text}” up`, disabled: index === 0, onclick: () => this.move(index, index - 1, `up-${message.id}`), text: '↑' }),
      el('button', { type: 'button', 'data-focus': `down-${message.id}`, 'aria-label': `Move “${text}” down`, disabled: index === count - 1, onclick: () => this.move(index, index + 1, `down-${message.id}`), text: '↓' }),
      el('button', { type: 'button', class: 'danger', 'aria-label': `Delete “${text}”`, onclick: () => this.remove(message), text: 'Delete' })));
    return li;
  }

  // The text with a swatch of each part's colour.
  spans(message) {
    const parts = typeof message.text === 'string' ? [{ text: message.text, value: message.value }] : message.text;
    const colours = this.app.look.values || {};
    const nodes = [];
    for (const part of parts) {
      const colour = colours[String(part.value)] || this.app.look.spot;
      if (parts.length > 1 || part.value !== 1) {
        const swatch = el('span', { class: 'swatch', 'aria-hidden': 'true' });
        if (colour)
          swatch.style.background = colour;
        nodes.push(swatch);
      }
      nodes.push(el('span', { text: part.text }));
    }
    return nodes;
  }

  async move(from, to, focus) {
    if (to < 0 || to >= this.messages.length || from === to)
      return;
    const order = this.messages.slice();
    const [moved] = order.splice(from, 1);
    order.splice(to, 0, moved);
    try {
      await api('PUT', zonePath(this.zone), order);
      this.messages = order;
      this.render();
      const again = focus && $('playlist').querySelector(`[data-focus="${CSS.escape(focus)}"]`);
      if (again && !again.disabled)
        again.focus();
      else if (moved)
        $('playlist').querySelector(`[data-id="${CSS.escape(moved.id)}"]`)?.focus();
      this.app.say(`Moved to place ${to + 1}.`);
    } catch (error) {
      problem(`Cannot reorder: ${error.message}`);
      this.reload();
    }
  }

  async remove(message) {
    const index = this.messages.indexOf(message);
    try {
      await api('DELETE', `${zonePath(this.zone)}/${encodeURIComponent(message.id)}`);
      this.messages = this.messages.filter((m) => m !== message);
      this.render();
      const next = $('playlist').children[Math.min(index, this.messages.length - 1)];
      (next || $('add-text')).focus();
      this.app.say('Deleted.');
    } catch (error) {
      problem(`Cannot delete: ${error.message}`);
    }
  }

  addPart(extra) {
    const parts = $('parts');
    const n = parts.children.length + 1;
    const id = extra ? `part-${Date.now()}-${n}` : 'add-text';
    const value = el('select', { id: `${id}-value`, class: 'values' });
    fillSelect(value, this.valueChoices(this.app.look));
    const row = el('div', { class: 'part' },
      el('div', { class: 'grow' }, el('label', { for: id, text: extra ? 'Another part' : 'Text' }),
        el('input', { id, type: 'text', maxlength: '1024', required: !extra, autocomplete: 'off', class: 'part-text' })),
      el('div', {}, el('label', { for: `${id}-value`, text: 'Colour' }), value),
      extra ? el('div', {}, el('label', { class: 'switch', for: `${id}-blink` }, el('input', { id: `${id}-blink`, type: 'checkbox', class: 'part-blink' }), ' Blinks')) : null,
      extra ? el('button', { type: 'button', 'aria-label': 'Remove this part', text: 'Remove', onclick: () => { row.remove(); $('add-text').focus(); } }) : null);
    parts.append(row);
    if (extra)
      $(id).focus();
  }

  insertField() {
    const target = document.querySelector('#parts .part-text:focus') || this.lastText || $('add-text');
    const field = $('field').value;
    const at = target.selectionStart ?? target.value.length;
    target.value = target.value.slice(0, at) + field + target.value.slice(target.selectionEnd ?? at);
    target.focus();
  }

  // The form's message as the API takes it; fields left as the board's
  // are left out.
  formMessage() {
    const rows = [...$('parts').children];
    const spans = rows.map((row) => ({
      text: row.querySelector('.part-text').value,
      value: Number(row.querySelector('select').value),
      blink: row.querySelector('.part-blink')?.checked || false,
    })).filter((span, i) => i === 0 || span.text !== '');
    const message = {};
    if (spans.length === 1 && !spans[0].blink) {
      message.text = spans[0].text;
      if (spans[0].value !== 1)
        message.value = spans[0].value;
    } else {
      message.text = spans.map((span) => (span.blink ? span : { text: span.text, value: span.value }));
    }
    for (const id of ['entry', 'exit', 'align', 'font', 'icon', 'animation'])
      if ($(id).value)
        message[id] = $(id).value;
    message.pause = Math.round(Number($('pause').value || 0) * 1000);
    message.repeat = Number($('repeat').value || 1);
    if ($('speed').value)
      message.speed = Number($('speed').value);
    return message;
  }

  async add() {
    try {
      const message = this.formMessage();
      await api('POST', zonePath(this.zone), message);
      $('add-text').value = '';
      [...$('parts').children].slice(1).forEach((row) => row.remove());
      await this.reload();
      this.app.say('Added.');
      problem('');
      $('add-text').focus();
    } catch (error) {
      problem(`Cannot add the message: ${error.message}`);
    }
  }

  async notify() {
    const message = { text: $('notify-text').value, repeat: Number($('notify-repeat').value || 1) };
    if ($('notify-value').value !== '1')
      message.value = Number($('notify-value').value);
    if ($('notify-entry').value)
      message.entry = $('notify-entry').value;
    if ($('notify-zone').value)
      message.zone = $('notify-zone').value;
    try {
      await api('POST', '/api/notify', message);
      this.app.say('Shown.');
      problem('');
    } catch (error) {
      problem(`Cannot show it: ${error.message}`);
    }
  }
}
