// The board's HTTP API, with its token: asked for on the first 401, kept
// for the browser session, sent as "Authorization: Bearer".
import { $ } from './dom.js';

const TokenKey = 'panneau-board.token';
let asking = null;
const tokenListeners = [];

export class ApiError extends Error {
  constructor(status, message, field) {
    super(field ? `${message} (${field})` : message);
    this.status = status;
    this.field = field;
  }
}

export function token() {
  return sessionStorage.getItem(TokenKey) || '';
}

export function onToken(listener) {
  tokenListeners.push(listener);
}

// Asks for the token once, however many requests met a 401 meanwhile;
// whether one was given.
export function askToken() {
  if (asking)
    return asking;
  const dialog = $('token-dialog');
  const input = $('token');
  asking = new Promise((resolve) => {
    const done = (given) => {
      dialog.removeEventListener('close', onClose);
      $('token-cancel').removeEventListener('click', onCancel);
      asking = null;
      if (given) {
        sessionStorage.setItem(TokenKey, input.value);
        tokenListeners.forEach((listener) => listener());
      }
      input.value = '';
      resolve(given);
    };
    const onClose = () => done(dialog.returnValue === 'ok' && input.value !== '');
    const onCancel = () => dialog.close('cancel');
    dialog.addEventListener('close', onClose);
    $('token-cancel').addEventListener('click', onCancel);
    dialog.returnValue = '';
    dialog.showModal();
    input.focus();
  });
  return asking;
}

export async function api(method, path, body) {
  for (;;) {
    const headers = {};
    const given = token();
    if (given)
      headers.Authorization = `Bearer ${given}`;
    if (body !== undefined)
      headers['Content-Type'] = 'application/json';
    const response = await fetch(path, {
      method, headers, cache: 'no-store', body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (response.status === 401) {
      await response.text();
      if (await askToken())
        continue;
      throw new ApiError(401, 'the board needs its token for this');
    }
    const type = response.headers.get('Content-Type') || '';
    // The body is read whole even when empty: one left unread is
    // cancelled, which the browser tells as a failed request.
    const json = type.startsWith('application/json') ? await response.json() : (await response.text(), null);
    if (!response.ok)
      throw new ApiError(response.status, (json && json.error) || response.statusText, json && json.field);
    return json;
  }
}

export const zonePath = (zone) => `/api/zones/${encodeURIComponent(zone)}/messages`;
