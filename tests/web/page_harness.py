"""Serves a built page from 127.0.0.1, runs it in headless Chromium, and keeps what the page reports
(frames, notices, its end); reads and writes the PNG files the native runtime makes."""
import http.server
import os
import shutil
import socket
import struct
import subprocess
import tempfile
import threading
import time
import urllib.parse
import zlib


class Reports:
    def __init__(self):
        self.frames = {}      # frame number -> (width, height, rgba bytes)
        self.notices = []     # (kind, text)
        self.samples = None   # the captured sound: float32 stereo bytes
        self.started = None
        self.stopped = None
        self.lock = threading.Condition()


def _handler(site, reports):
    class Handler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=site, **kwargs)

        def log_message(self, *args):
            pass

        def end_headers(self):
            self.send_header('Cache-Control', 'no-store')
            super().end_headers()

        def do_POST(self):
            url = urllib.parse.urlparse(self.path)
            query = urllib.parse.parse_qs(url.query)
            body = self.rfile.read(int(self.headers.get('Content-Length', '0')))
            with reports.lock:
                if url.path == '/report/frame':
                    reports.frames[int(query['n'][0])] = (int(query['w'][0]), int(query['h'][0]), body)
                elif url.path == '/report/notice':
                    reports.notices.append((query.get('kind', [''])[0], body.decode('utf-8', 'replace')))
                elif url.path == '/report/sound':
                    reports.samples = body
                elif url.path == '/report/started':
                    reports.started = time.monotonic()
                elif url.path == '/report/stopped':
                    reports.stopped = body.decode('utf-8', 'replace')
                reports.lock.notify_all()
            self.send_response(204)
            self.end_headers()
    return Handler


def chromium_command(chromium, url, profile):
    command = [chromium, '--headless=new', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
               '--no-first-run', '--no-default-browser-check', '--disable-gpu-sandbox', '--mute-audio',
               '--autoplay-policy=no-user-gesture-required', '--remote-debugging-port=0',
               '--user-data-dir=' + profile, '--window-size=800,700', url]
    # Chromium's sandbox refuses to run as root; a user keeps it.
    if os.geteuid() == 0:
        command.insert(1, '--no-sandbox')
    return command


def run_page(site, chromium, query, timeout_s):
    """Runs index.html?query until the page says it stopped (or timeout_s); returns its Reports."""
    reports = Reports()
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), _handler(site, reports))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = 'http://127.0.0.1:%d/index.html?%s' % (server.server_address[1], query)
    profile = tempfile.mkdtemp(prefix='qv-chromium-')
    browser = subprocess.Popen(chromium_command(chromium, url, profile), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + timeout_s
        with reports.lock:
            while reports.stopped is None and time.monotonic() < deadline and browser.poll() is None:
                reports.lock.wait(0.5)
    finally:
        browser.terminate()
        try:
            browser.wait(10)
        except subprocess.TimeoutExpired:
            browser.kill()
            browser.wait()
        server.shutdown()
        server.server_close()
        shutil.rmtree(profile, ignore_errors=True)
    return reports


def read_png(path):
    """(width, height, RGBA bytes) of an 8-bit RGB or RGBA PNG without interlacing."""
    with open(path, 'rb') as f:
        data = f.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError(path + ' is not a PNG file')
    pos, idat, header = 8, b'', None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', chunk)
        elif kind == b'IDAT':
            idat += chunk
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(path + ': only 8-bit RGB or RGBA without interlacing is read here')
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(bytes(line))
        previous = line
    pixels = b''.join(rows)
    if channels == 3:
        rgba = bytearray(width * height * 4)
        rgba[0::4], rgba[1::4], rgba[2::4] = pixels[0::3], pixels[1::3], pixels[2::3]
        rgba[3::4] = b'\xff' * (width * height)
        pixels = bytes(rgba)
    return width, height, pixels


def write_png(path, width, height, rgba):
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF)
    stride = width * 4
    raw = b''.join(b'\x00' + rgba[y * stride:(y + 1) * stride] for y in range(height))
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(raw, 6)) + chunk(b'IEND', b''))


def differing_share(a, b, tolerance):
    """The share of pixels whose red, green or blue differ by more than `tolerance`."""
    if len(a) != len(b):
        return 1.0
    differing = 0
    for i in range(0, len(a), 4):
        if abs(a[i] - b[i]) > tolerance or abs(a[i + 1] - b[i + 1]) > tolerance or abs(a[i + 2] - b[i + 2]) > tolerance:
            differing += 1
    return differing / (len(a) // 4)


def read_wav_float(path):
    """The samples of a 16-bit PCM WAV as floats (interleaved as stored) and its channel count and rate."""
    with open(path, 'rb') as f:
        data = f.read()
    if data[:4] != b'RIFF' or data[8:12] != b'WAVE':
        raise ValueError(path + ' is not a WAV file')
    pos, fmt, samples = 12, None, b''
    while pos + 8 <= len(data):
        kind, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
        if kind == b'fmt ':
            fmt = struct.unpack('<HHIIHH', data[pos + 8:pos + 24])
        elif kind == b'data':
            samples = data[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)
    if not fmt or fmt[0] != 1 or fmt[5] != 16:
        raise ValueError(path + ': only 16-bit PCM is read here')
    count = len(samples) // 2
    return [v / 32768.0 for v in struct.unpack('<%dh' % count, samples[:count * 2])], fmt[1], fmt[2]


def loudness(samples):
    return (sum(x * x for x in samples) / max(1, len(samples))) ** 0.5


def onsets(samples, channels, rate, window_s=1 / 240.0):
    """Times (s) where the level of a short window jumps above 2.5 times the loudest of the four before it."""
    width = max(1, int(rate * window_s)) * channels
    levels = [loudness(samples[i:i + width]) for i in range(0, len(samples) - width + 1, width)]
    found = []
    for i, level in enumerate(levels):
        before = max(levels[max(0, i - 4):i], default=0.0)
        if level > 0.01 and level > 2.5 * before + 1e-4 and (not found or i - found[-1] > 8):
            found.append(i)
    return [i * width / channels / rate for i in found]
