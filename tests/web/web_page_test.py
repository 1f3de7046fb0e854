"""The page in headless Chromium against the native runtime: the same frames of the demo, the same
sound, and keys pressed on the page reaching the script. Usage:
  web_page_test.py SITE_DIR NATIVE_BIN_DIR CHROMIUM [OUT_DIR]"""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_harness  # noqa: E402

SITE, BIN, CHROMIUM = sys.argv[1:4]
OUT = sys.argv[4] if len(sys.argv) > 4 else tempfile.mkdtemp(prefix='qv-web-')
os.makedirs(OUT, exist_ok=True)
if not os.path.exists(os.path.join(SITE, 'quorvane.wasm')):
    sys.exit('web_page_test: no page in %s: build it with make web' % SITE)
STEP = '16.667'
# Tolerance of a channel: the browser's GL rounds its interpolated colours and depth a little differently.
TOLERANCE = 12
# Generous for a loaded machine: the page's passes wait for nothing but the browser's animation frames.
PAGE_TIMEOUT_S = 240


def native_frame(data, frames, name, extra=()):
    path = os.path.join(OUT, name)
    subprocess.run([os.path.join(BIN, 'quorvane'), '--data', os.path.join(BIN, data), '--headless',
                    '--fixed-step', STEP, '--frames', str(frames), '--screenshot', path, *extra],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
    return page_harness.read_png(path)


def page_frames(query, wanted):
    reports = page_harness.run_page(SITE, CHROMIUM, query, PAGE_TIMEOUT_S)
    missing = [n for n in wanted if n not in reports.frames]
    if missing:
        raise AssertionError('the page reported no frame %s; it said %s (stopped: %r)' %
                             (missing, reports.notices[-5:], reports.stopped))
    return reports


class PagePlaysAsNative(unittest.TestCase):
    def test_demo_frames_match_the_native_frames(self):
        wanted = [100, 300, 600]
        reports = page_frames('fixed-step=%s&capture=100,300,600&frames=600&passes-per-frame=4&report' % STEP, wanted)
        for n in wanted:
            width, height, page = reports.frames[n]
            page_harness.write_png(os.path.join(OUT, 'page_%d.png' % n), width, height, page)
            native_width, native_height, native = native_frame('Data', n, 'native_%d.png' % n)
            self.assertEqual((width, height), (native_width, native_height))
            share = page_harness.differing_share(page, native, TOLERANCE)
            self.assertLess(share, 0.01, 'frame %d: %.2f%% of the pixels differ from the native frame' % (n, share * 100))

    def test_the_first_ten_seconds_sound_as_the_native_capture(self):
        # The page's mix (sound effects through the mixer, music through its SoundFont synthesiser) against
        # the native --audio-out capture of the same fixed-step run: the same onsets within a 60th of a
        # second, and a loudness within 3 dB (the synthesisers and their fonts differ, the timing does not).
        reports = page_harness.run_page(SITE, CHROMIUM, 'fixed-step=%s&capture-sound=10&frames=620&passes-per-frame=4'
                                        '&report' % STEP, PAGE_TIMEOUT_S)
        self.assertIsNotNone(reports.samples, 'the page handed over no sound; it said %s' % reports.notices[-5:])
        page = list(struct.unpack('<%df' % (len(reports.samples) // 4), reports.samples))
        capture = os.path.join(OUT, 'native.wav')
        subprocess.run([os.path.join(BIN, 'quorvane'), '--data', os.path.join(BIN, 'Data'), '--headless', '--fixed-step',
                        STEP, '--frames', '620', '--audio-out', capture], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=600)
        native, channels, rate = page_harness.read_wav_float(capture)
        self.assertEqual((channels, rate), (2, 44100))
        native = native[:len(page)]
        self.assertEqual(len(native), len(page), 'the native capture is shorter than 10 s')
        ratio = page_harness.loudness(page) / max(page_harness.loudness(native), 1e-9)
        self.assertTrue(0.7 < ratio < 1.42, 'the page is %.2f times as loud as the native capture' % ratio)
        native_onsets = page_harness.onsets(native, 2, rate)
        page_onsets = page_harness.onsets(page, 2, rate)
        self.assertTrue(native_onsets, 'the native capture has no onset to compare')
        for mine, theirs, who in ((native_onsets, page_onsets, 'page'), (page_onsets, native_onsets, 'native run')):
            for t in mine:
                self.assertTrue(any(abs(t - u) <= 1 / 60 for u in theirs),
                                'an onset at %.3f s has none in the %s within 1/60 s (%s)' % (t, who, theirs))

    def test_keys_pressed_on_the_page_walk_the_script_figure(self):
        # The figure walks while the space bar is held: frame 90 with the key held from frame 30 to 80
        # differs from frame 90 without it, and matches the native run given the same key at the same
        # passes (a message takes a pass of its own: after frame 30 comes pass 31, after frame 80 pass 82).
        base = 'data=scriptdemo.pack&fixed-step=%s&capture=90&frames=90&passes-per-frame=2&report' % STEP
        still = page_frames(base, [90]).frames[90][2]
        width, height, walked = page_frames(base + '&keys=30:Space:down,80:Space:up', [90]).frames[90]
        page_harness.write_png(os.path.join(OUT, 'page_walked.png'), width, height, walked)
        self.assertGreater(page_harness.differing_share(still, walked, TOLERANCE), 0.002,
                           'the space bar held on the page did not make the figure walk')
        recording = os.path.join(OUT, 'space.txt')
        with open(recording, 'w') as f:
            f.write('31 key-down 32 0 0\n82 key-up 32 0 0\n')
        _, _, native = native_frame('ScriptDemo', 90, 'native_walked.png', ('--replay-input', recording))
        share = page_harness.differing_share(walked, native, TOLERANCE)
        self.assertLess(share, 0.01, 'the walk differs from the native one in %.2f%% of the pixels' % (share * 100))
    def test_the_menus_exit_stops_the_engine_and_the_page_says_so(self):
        # "終了" clicked in the page's menu bar after frame 40 asks (the page answers yes) and stops the
        # engine at once, long before its 600 frames; the page says so.
        reports = page_harness.run_page(SITE, CHROMIUM, 'fixed-step=%s&frames=600&clicks=40:40007&yes&report' % STEP,
                                        PAGE_TIMEOUT_S)
        self.assertIsNotNone(reports.stopped, 'the page did not say the engine stopped')
        self.assertTrue(reports.stopped.startswith('終了しました。'), reports.stopped)
        self.assertIn('(40 frames)', reports.stopped)

    def test_a_folder_dropped_on_the_page_plays_in_place_of_the_demo(self):
        # A folder dropped on the page (the StartData folder's files, by the page's own drop path) plays
        # from its start in place of the demo: its frame 100 is the native frame 100 of StartData.
        reports = page_harness.run_page(SITE, CHROMIUM, 'fixed-step=%s&drop=startdata.pack:10&capture=100&frames=100'
                                        '&report' % STEP, PAGE_TIMEOUT_S)
        self.assertIn(100, reports.frames, 'no frame from the dropped folder; the page said %s' % reports.notices[-5:])
        self.assertIn(('notice', 'playing the folder Dropped'), reports.notices)
        _, _, native = native_frame('StartData', 100, 'native_start_dropped.png')
        share = page_harness.differing_share(reports.frames[100][2], native, TOLERANCE)
        self.assertLess(share, 0.01, 'the dropped folder plays differently in %.2f%% of the pixels' % (share * 100))

    def test_an_exported_folder_plays_its_content(self):
        # web-export writes a folder that plays the content it is given (here the 2D character's) from
        # any static server: served alone, its frame 100 is the native frame 100 of that folder.
        exported = os.path.join(OUT, 'exported')
        subprocess.run([os.path.join(BIN, 'quorvane-tool'), 'web-export', os.path.join(BIN, 'StartData'), exported,
                        '--page', SITE], check=True, stdout=subprocess.DEVNULL, timeout=300)
        reports = page_harness.run_page(exported, CHROMIUM, 'fixed-step=%s&capture=100&frames=100&report' % STEP,
                                        PAGE_TIMEOUT_S)
        self.assertIn(100, reports.frames, 'the exported page reported no frame; it said %s' % reports.notices[-5:])
        _, _, page = reports.frames[100]
        _, _, native = native_frame('StartData', 100, 'native_start.png')
        share = page_harness.differing_share(page, native, TOLERANCE)
        self.assertLess(share, 0.01, 'the exported page differs from the native frame in %.2f%%' % (share * 100))


if __name__ == '__main__':
    unittest.main(argv=[sys.argv[0]], verbosity=2)
