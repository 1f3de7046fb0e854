// The page around the engine: its options from the address, the content package, the menu bar, the
// file choosers and drops into the in-memory file system, the notices, and the test's capture hooks.
(function () {
  'use strict';
  const query = new URLSearchParams(location.search);
  // Options of the runtime's command line that the address may carry (?fixed-step=16.667&verbose).
  const valued = ['fixed-step', 'frames', 'movie', 'start-frame', 'volume', 'web-page', 'capture', 'passes-per-frame', 'capture-sound'];
  const flags = ['verbose', 'mute', 'stencil-shadows', 'no-stencil-shadows', 'toon', 'no-toon', 'effects', 'no-bloom'];
  const args = ['--data', '/content'];
  for (const name of valued) if (query.has(name)) args.push('--' + name, query.get(name));
  for (const name of flags) if (query.has(name)) args.push('--' + name);

  // ?data=URL: a packed folder (quorvane-tool web-pack) from this site; else the demo.
  const dataUrl = query.get('data') || 'data.pack';
  // ?report: frames, notices and the end are posted back to the server the page came from (the tests').
  const report = query.has('report');
  // ?clicks=FRAME:COMMAND: the menu item of that command clicked after that frame.
  const clicks = (query.get('clicks') || '').split(',').filter(Boolean).map((c) => {
    const [frame, id] = c.split(':');
    return { frame: Number(frame), id };
  });
  // ?drop=URL:FRAME: the files of that pack dropped on the page after that frame, as a folder would be.
  let [dropUrl, dropFrame] = (query.get('drop') || '').split(':');
  // ?keys=FRAME:CODE:down,FRAME:CODE:up: keys pressed on the page as the user would, at those frames.
  const keys = (query.get('keys') || '').split(',').filter(Boolean).map((k) => {
    const [frame, code, way] = k.split(':');
    return { frame: Number(frame), code, down: way !== 'up' };
  });

  const timing = { first: 0, last: 0, frames: 0 };
  const canvas = document.getElementById('canvas');
  const progress = document.getElementById('progress');
  const statusLine = document.getElementById('status');
  const notices = document.getElementById('notices');

  function post(path, body) {
    if (report) fetch(path, { method: 'POST', body }).catch(() => {});
  }
  function notice(kind, text) {
    const item = document.createElement('li');
    item.className = kind;
    item.textContent = text;
    notices.appendChild(item);
    while (notices.children.length > 200) notices.removeChild(notices.firstChild);
    post('/report/notice?kind=' + encodeURIComponent(kind), text);
  }

  const Module = {
    arguments: args,
    canvas,
    preRun: [() => { unpackInto('/content'); if (soundFont) writeFile('/soundfont/TimGM6mb.sf2', soundFont); soundFont = null; }],
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
      if (m) progress.value = Number(m[1]) / Math.max(1, Number(m[2]));
      if (!text) progress.classList.add('done');
      statusLine.textContent = text || '';
    },
    qvShow: notice,
    qvAsk: (text) => (query.has('yes') ? true : window.confirm(text)),
    qvFrame: (number, width, height, rgba) => {
      post('/report/frame?n=' + number + '&w=' + width + '&h=' + height, rgba);
    },
    qvSound: (samples) => post('/report/sound', samples),
    qvFrameDone: (frame) => {
      // ?timing: the mean time of a pass from frame 2 on, said when the engine stops.
      if (query.has('timing')) {
        if (frame === 2) timing.first = performance.now();
        if (frame > 2) { timing.last = performance.now(); timing.frames = frame - 2; }
      }
      for (const k of keys) {
        if (k.frame !== frame) continue;
        window.dispatchEvent(new KeyboardEvent(k.down ? 'keydown' : 'keyup', { code: k.code, key: k.code, bubbles: true }));
      }
      if (dropUrl && Number(dropFrame) === frame) {
        const url = dropUrl;
        dropUrl = '';  // once: the folder's own frames count from 1 again
        fetch(url).then((r) => r.arrayBuffer()).then((buffer) => {
          const files = filesOfPack(new Uint8Array(buffer), url) || [];
          openFolder(files.map((f) => ({ path: 'Dropped/' + f.name, file: new Blob([f.bytes]) })));
        });
      }
      for (const c of clicks) {
        if (c.frame !== frame) continue;
        const item = document.querySelector('[data-command="' + c.id + '"]');
        if (item) item.click();
      }
    },
    qvStopped: (text) => {
      if (timing.frames) notice('timing', (timing.last - timing.first) / timing.frames + ' ms a pass');
      statusLine.textContent = text;
      notice('notice', text);
      document.body.classList.add('stopped');
      post('/report/stopped', text);
    },
    onRuntimeInitialized: () => {
      progress.classList.add('done');
      statusLine.textContent = '';
      post('/report/started', String(performance.now()));
    },
  };
  window.Module = Module;

  function load(src, then) {
    const script = document.createElement('script');
    script.src = src;
    script.onload = then;
    script.onerror = () => notice('message', src + ' could not be loaded');
    document.body.appendChild(script);
  }
  // The content pack: "QVPK", version 1, the file count, each file's name and size, then their bytes.
  let pack = null, soundFont = null;
  // The files of a pack, or null (with a message) when it is none.
  function filesOfPack(bytes, from) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const magic = String.fromCharCode(bytes[0], bytes[1], bytes[2], bytes[3]);
    if (bytes.length < 12 || magic !== 'QVPK' || view.getUint32(4, true) !== 1) {
      notice('message', from + ' is not a content pack');
      return null;
    }
    const count = view.getUint32(8, true);
    const names = [], sizes = [], files = [];
    let at = 12;
    const decoder = new TextDecoder();
    for (let i = 0; i < count && at + 8 <= bytes.length; ++i) {
      const length = view.getUint32(at, true);
      names.push(decoder.decode(bytes.subarray(at + 4, at + 4 + length)));
      sizes.push(view.getUint32(at + 4 + length, true));
      at += 8 + length;
    }
    for (let i = 0; i < names.length; ++i) {
      if (at + sizes[i] > bytes.length || names[i].split('/').includes('..')) break;
      files.push({ name: names[i], bytes: bytes.subarray(at, at + sizes[i]) });
      at += sizes[i];
    }
    return files;
  }
  function unpackInto(root) {
    const FS = Module.FS;
    try { FS.mkdir(root); } catch (e) { /* there already */ }
    const files = pack && filesOfPack(pack, dataUrl);
    for (const f of files || []) writeFile(root + '/' + f.name, f.bytes);
    pack = null;
  }
  async function fetchPack() {
    const response = await fetch(dataUrl);
    if (!response.ok) throw new Error(dataUrl + ': ' + response.status);
    const total = Number(response.headers.get('Content-Length')) || 0;
    const reader = response.body.getReader();
    const parts = [];
    let received = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      received += value.length;
      if (total) progress.value = received / total;
      statusLine.textContent = 'Loading the content… ' + Math.round(received / 1024) + ' KB';
    }
    const bytes = new Uint8Array(received);
    let at = 0;
    for (const part of parts) { bytes.set(part, at); at += part.length; }
    return bytes;
  }

  // The overlay's face (the engine measures it when it starts) and the content, then the engine.
  const face = new FontFace('QuorvaneOverlay', 'url(overlay-font.ttf)');
  Promise.all([
    face.load().then((loaded) => document.fonts.add(loaded))
      .catch(() => notice('notice', 'the overlay font could not be loaded: texts are not drawn')),
    fetchPack().then((bytes) => { pack = bytes; })
      .catch((e) => notice('message', 'the content could not be loaded: ' + e.message)),
    fetch('soundfont.sf2').then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(String(r.status)))))
      .then((bytes) => { soundFont = new Uint8Array(bytes); })
      .catch(() => notice('notice', 'the General MIDI SoundFont could not be loaded: music is silent')),
  ]).finally(() => load('quorvane.js'));

  // Ctrl+F12 opens the inspector in the native window; the page has none.
  window.addEventListener('keydown', (e) => {
    if (e.ctrlKey && e.code === 'F12') notice('notice', 'the inspector (Ctrl+F12) is not part of the page: the native runtime has it');
  });

  // The menu bar: a click opens a menu; the commands go to the engine's window procedure.
  const menus = Array.from(document.querySelectorAll('#menubar .menu'));
  for (const menu of menus) {
    menu.querySelector('.title').addEventListener('click', () => {
      const open = !menu.classList.contains('open');
      for (const m of menus) m.classList.remove('open');
      if (open && menu.querySelector('.items')) menu.classList.add('open');
    });
  }
  function command(id, path) {
    if (!Module.qvApp || !Module.ccall) return;
    Module.ccall('qv_command', null, ['number', 'number', 'string'], [Module.qvApp, id, path || '']);
    canvas.focus();
  }
  const pickFile = document.getElementById('pick-file');
  const pickFolder = document.getElementById('pick-folder');
  let pendingCommand = 0;
  for (const item of document.querySelectorAll('[data-command]')) {
    item.addEventListener('click', () => {
      for (const m of menus) m.classList.remove('open');
      const id = Number(item.dataset.command);
      if (item.dataset.pick) {
        // The open-file dialog: its file goes into the file system first, then the command reads it.
        pendingCommand = id;
        pickFile.accept = '.' + item.dataset.pick.toLowerCase() + ',.' + item.dataset.pick;
        pickFile.value = '';
        pickFile.click();
      } else {
        command(id, '');
      }
    });
  }

  function writeFile(path, bytes) {
    const FS = Module.FS;
    const parts = path.split('/').filter(Boolean);
    let dir = '';
    for (const part of parts.slice(0, -1)) {
      dir += '/' + part;
      try { FS.mkdir(dir); } catch (e) { /* there already */ }
    }
    FS.writeFile('/' + parts.join('/'), bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes));
  }
  let uploads = 0;
  pickFile.addEventListener('change', async () => {
    const file = pickFile.files[0];
    if (!file || !Module.FS) return;
    const path = '/chosen/' + (++uploads) + '/' + file.name;
    writeFile(path, await file.arrayBuffer());
    command(pendingCommand, path);
  });

  // A folder of content, chosen or dropped, plays in place of the current one.
  async function openFolder(entries) {
    if (!Module.FS || !entries.length) return;
    const root = '/user/' + (++uploads);
    for (const { path, file } of entries) writeFile(root + '/' + path, await file.arrayBuffer());
    // A chosen folder's files name it first ("MyContent/Movie.ZKV"): play from inside it.
    const first = entries[0].path.split('/');
    const inner = first.length > 1 && entries.every((e) => e.path.startsWith(first[0] + '/')) ? '/' + first[0] : '';
    Module.ccall('qv_open_folder', null, ['number', 'string'], [Module.qvApp, root + inner]);
    notice('notice', 'playing the folder ' + (inner ? first[0] : 'dropped on the page'));
  }
  document.getElementById('open-folder').addEventListener('click', () => { pickFolder.value = ''; pickFolder.click(); });
  pickFolder.addEventListener('change', () => {
    openFolder(Array.from(pickFolder.files).map((file) => ({ path: file.webkitRelativePath || file.name, file })));
  });

  function readEntry(entry, prefix, out) {
    return new Promise((resolve) => {
      if (entry.isFile) {
        entry.file((file) => { out.push({ path: prefix + entry.name, file }); resolve(); }, resolve);
      } else if (entry.isDirectory) {
        const reader = entry.createReader();
        const all = [];
        const more = () => reader.readEntries(async (batch) => {
          if (!batch.length) {
            for (const e of all) await readEntry(e, prefix + entry.name + '/', out);
            resolve();
          } else { all.push(...batch); more(); }
        }, resolve);
        more();
      } else resolve();
    });
  }
  const frame = document.getElementById('window');
  document.addEventListener('dragover', (e) => { e.preventDefault(); frame.classList.add('dragging'); });
  document.addEventListener('dragleave', () => frame.classList.remove('dragging'));
  document.addEventListener('drop', async (e) => {
    e.preventDefault();
    frame.classList.remove('dragging');
    const out = [];
    for (const item of Array.from(e.dataTransfer.items)) {
      const entry = item.webkitGetAsEntry && item.webkitGetAsEntry();
      if (entry) await readEntry(entry, '', out);
    }
    // A single movie or MIDI file dropped plays as the File menu would play it.
    if (out.length === 1 && /\.(zkv|mid|rmi)$/i.test(out[0].path)) {
      const path = '/chosen/' + (++uploads) + '/' + out[0].path;
      writeFile(path, await out[0].file.arrayBuffer());
      command(/\.zkv$/i.test(path) ? 40012 : 40013, path);
    } else {
      openFolder(out);
    }
  });
})();
