// The board's page: its parts, the live connection that keeps them
// current, and the token.
import { api, askToken, onToken } from './api.js';
import { Board } from './board.js';
import { $, problem } from './dom.js';
import { Messages } from './messages.js';
import { Live } from './preview.js';

class App {
  constructor() {
    this.look = {};
    this.board = null;
    this.options = null;
    this.messages = new Messages(this);
    this.panel = new Board(this);
    this.live = new Live($('preview'), { event: (event) => this.onEvent(event), closed: (refused) => this.onClosed(refused) });
    onToken(() => { this.live.connect(); this.reloadBoard(); });
  }

  async start() {
    try {
      [this.board, this.options] = await Promise.all([api('GET', '/api/board'), api('GET', '/api/options')]);
      this.setBoard(this.board);
    } catch (error) {
      problem(`Cannot read the board: ${error.message}`);
    }
    this.live.connect();
  }

  setBoard(board) {
    this.board = board;
    this.look = board.look || {};
    this.messages.setBoard(board, this.options);
    this.panel.render(board, this.live.latest);
    if (!this.options)
      api('GET', '/api/options').then((options) => { this.options = options; this.messages.setBoard(this.board, options); }).catch(() => {});
  }

  async reloadBoard() {
    try {
      this.setBoard(await api('GET', '/api/board'));
    } catch (error) {
      problem(`Cannot read the board: ${error.message}`);
    }
  }

  say(text) {
    $('connection').textContent = text;
  }

  onEvent(event) {
    switch (event.event) {
    case 'hello':
      this.say('Live');
      this.setBoard(event.board);
      break;
    case 'shown':
      $('showing').textContent = `Showing: ${event.text}`;
      $('preview').setAttribute('aria-label', `The board shows ${event.text}`);
      break;
    case 'playlist':
      if (event.zone === this.messages.zone)
        this.messages.reload();
      break;
    case 'look':
    case 'power':
    case 'preset':
      this.reloadBoard();
      break;
    case 'lagged':
      this.reloadBoard();
      this.messages.reload();
      break;
    default:
      break;
    }
  }

  async onClosed(refused) {
    if (refused) {
      this.say('The live view needs the token');
      if (await askToken())
        return; // the new token reconnects
    } else {
      this.say('Connection lost; trying again…');
    }
    this.live.reconnectLater();
  }
}

new App().start();
