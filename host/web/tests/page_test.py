#!/usr/bin/python3
"""The web page in a real browser, held against the headless front-end on the same keys.

Serves the built page on 127.0.0.1, starts Debian's Chromium through chromium-driver, types
real key events into the page, and compares what the page shows and dumps with what
`domino-colors --headless` dumps and shows for the same keys.

    page_test.py SITE_DIR DOMINO_COLORS_EXECUTABLE
"""

import base64
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from PIL import Image
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

from page_browser import chromium, serve

SITE = EXECUTABLE = None
# Generous bounds for the page to get somewhere; nothing here measures how fast it does.
PATIENCE_S = 20


def headless(script, workdir):
    """The headless front-end's dump and screenshot after the key script."""
    dump_path = os.path.join(workdir, 'dump.json')
    shot_path = os.path.join(workdir, 'shot.png')
    subprocess.run([EXECUTABLE, '--headless', '--keys', script, '--dump', dump_path,
                    '--screenshot', shot_path], check=True, timeout=60)
    with open(dump_path) as f:
        dump = json.load(f)
    return dump, Image.open(shot_path).convert('RGB')


def without_clock(dump):
    """The dump less what depends on real time: the clock and when the tones played."""
    dump = dict(dump)
    del dump['time_ms']
    dump['tones'] = [(t['hz'], t['units']) for t in dump['tones']]
    return dump


# Notes the page's calls on Web Audio in window.audioLog: [what, call, value, time].
AUDIO_LOG = """
window.audioLog = [];
const schedule = AudioParam.prototype;
for (const call of ['setValueAtTime', 'linearRampToValueAtTime']) {
  const original = schedule[call];
  schedule[call] = function(value, time) {
    window.audioLog.push([this.domino_role || '?', call, value, time]);
    return original.call(this, value, time);
  };
}
const cancel = schedule.cancelScheduledValues;
schedule.cancelScheduledValues = function(time) {
  window.audioLog.push([this.domino_role || '?', 'cancelScheduledValues', null, time]);
  return cancel.call(this, time);
};
for (const [make, role] of [['createOscillator', 'frequency'], ['createGain', 'gain']]) {
  const original = BaseAudioContext.prototype[make];
  BaseAudioContext.prototype[make] = function() {
    const node = original.call(this);
    node[role].domino_role = role;
    if (role === 'frequency') {
      const typed = Object.getOwnPropertyDescriptor(OscillatorNode.prototype, 'type');
      Object.defineProperty(node, 'type', {
        set(value) { window.audioLog.push(['type', value]); typed.set.call(this, value); },
        get() { return typed.get.call(this); }});
    }
    return node;
  };
}
"""


def scheduled(calls):
    """The events of an AudioParam's schedule that stand after its calls: a cancel drops
    the events from its time on."""
    events = []
    for call in calls:
        if call[1] == 'cancelScheduledValues':
            events = [e for e in events if e[3] < call[3]]
        else:
            events.append(call)
    return events


def with_typed_line_mark(picture, dump):
    """The picture with the block that a typed line shows at its cursor in graphics mode
    while it waits (every pixel value of the cell XOR 3), which a stopped headless run has
    taken away and a page that waits still shows."""
    if dump['end'] != 'waiting' or dump['pixels'] is None or not dump['cursor_visible']:
        return picture
    shade = {}
    for y, row in enumerate(dump['pixels']):
        for x, value in enumerate(row):
            shade.setdefault(int(value), picture.getpixel((x, y)))
    marked = picture.copy()
    row, column = dump['cursor']
    for y in range(8 * (row - 1), 8 * row):
        for x in range(8 * (column - 1), 8 * column):
            marked.putpixel((x, y), shade[int(dump['pixels'][y][x]) ^ 3])
    return marked


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server, cls.url = serve(SITE)
        cls.profile = tempfile.mkdtemp(prefix='domino-web-profile-')
        cls.driver = chromium(cls.profile)
        cls.driver.set_script_timeout(PATIENCE_S)
        cls.workdir = tempfile.mkdtemp(prefix='domino-web-test-')

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.shutdown()
        cls.server.server_close()
        shutil.rmtree(cls.profile, ignore_errors=True)
        shutil.rmtree(cls.workdir, ignore_errors=True)

    def setUp(self):
        self.driver.get(self.url)
        self.driver.execute_async_script('window.dominoColors.ready.then(arguments[0])')

    def dump(self):
        return self.driver.execute_script('return window.dominoColors.dump()')

    def type(self, *keys):
        ActionChains(self.driver).send_keys(*keys).perform()

    def settle_like(self, expected):
        """Waits until the page's run has come as far as the headless one (its screen and
        tones where they are at the end of the script), and returns the page's dump."""
        want = without_clock(expected)
        last = {}

        def arrived(_):
            last['dump'] = self.dump()
            return without_clock(last['dump']) == want and all(
                t['end_ms'] <= last['dump']['time_ms'] for t in last['dump']['tones'])
        try:
            WebDriverWait(self.driver, PATIENCE_S, poll_frequency=0.05).until(arrived)
        except Exception:
            pass
        return last['dump']

    def assert_page_is(self, script):
        """The page's dump and picture are the headless front-end's after `script`."""
        expected, picture = headless(script, self.workdir)
        page = self.settle_like(expected)
        got, want = without_clock(page), without_clock(expected)
        for field in want:
            self.assertEqual(got[field], want[field], 'dump field %r after %r' % (field, script))
        self.assertEqual(page['end'], expected['end'])
        self.assert_shows(with_typed_line_mark(picture, expected), script)
        self.assert_cursor_shown_at(page)
        return page

    def assert_cursor_shown_at(self, dump):
        """The display's own cursor of the text modes stands at the dump's cursor."""
        cursor = self.driver.find_element(By.ID, 'cursor')
        text_mode = dump['pixels'] is None
        self.assertEqual(cursor.get_attribute('hidden') is None,
                         text_mode and dump['cursor_visible'])
        if not (text_mode and dump['cursor_visible']):
            return
        place = self.driver.execute_script(
            'const c = document.getElementById("cursor").getBoundingClientRect();'
            'const p = document.getElementById("picture").getBoundingClientRect();'
            'return [(c.left - p.left) / p.width, (c.top - p.top) / p.height];')
        row, column = dump['cursor']
        self.assertAlmostEqual(place[0], (column - 1) / dump['text_width'], delta=0.001)
        # Within the cursor's cell, at the scan lines of its shape.
        self.assertTrue((row - 1) / 25 <= place[1] < row / 25, place)

    def assert_shows(self, picture, script):
        """The canvas holds the headless screenshot enlarged by whole factors; as the
        browser shows it, sampled back to one sample a display pixel, it is the screenshot
        wherever a display pixel is at least two device pixels wide (narrower ones are
        blended where they meet, as in the window); around it lies the border band, at 4:3."""
        canvas = self.driver.find_element(By.ID, 'picture')
        held = self.driver.execute_script(
            'return document.getElementById("picture").toDataURL("image/png")')
        held = Image.open(io.BytesIO(base64.b64decode(held.split(',', 1)[1]))).convert('RGB')
        self.assertEqual((held.width % picture.width, held.height % picture.height), (0, 0))
        fx, fy = held.width // picture.width, held.height // picture.height
        blocks = held.resize(picture.size, Image.BOX)
        self.assertEqual(blocks.tobytes(), picture.tobytes(),
                         'the canvas after %r holds %d x %d blocks' % (script, fx, fy))

        # The blinking text cursor is an element over the canvas, not in the picture.
        self.driver.execute_script('document.getElementById("cursor").style.visibility = "hidden"')
        shown = Image.open(io.BytesIO(canvas.screenshot_as_png)).convert('RGB')
        self.driver.execute_script('document.getElementById("cursor").style.visibility = ""')
        width, height = shown.size
        if width >= 2 * picture.width and height >= 2 * picture.height:
            mismatches = 0
            for y in range(picture.height):
                sy = int((y + 0.5) * height / picture.height)
                for x in range(picture.width):
                    sx = int((x + 0.5) * width / picture.width)
                    if shown.getpixel((sx, sy)) != picture.getpixel((x, y)):
                        mismatches += 1
            self.assertEqual(mismatches, 0, 'pixels shown that differ after %r' % script)
        rect = self.driver.execute_script(
            'const p = document.getElementById("picture").getBoundingClientRect();'
            'const f = document.getElementById("frame").getBoundingClientRect();'
            'return [p.width, p.height, f.width, f.height];')
        self.assertAlmostEqual(rect[0] / rect[1], 4 / 3, delta=0.01)
        self.assertAlmostEqual(rect[2] / rect[3], 352 / 264, delta=0.01)
        self.assertGreater(rect[0], 600, 'the picture fills the page')

    def test_start_up_picture(self):
        self.assert_page_is('')

    def test_entry_of_new_colours(self):
        self.type('R12', Keys.ENTER, '0', Keys.ENTER, '2', Keys.ENTER)
        page = self.assert_page_is('R12{Enter}0{Enter}2{Enter}')
        self.assertEqual((page['screen_background'], page['screen_palette']), (12, 0))

    def test_help_page_and_back(self):
        self.type('H')
        page = self.assert_page_is('H')
        self.assertEqual(page['display_mode'], 'text80')
        self.type(Keys.SPACE)
        self.assert_page_is('H ')

    def test_refused_value_and_key_sound_their_tones(self):
        # A value out of range is answered with a beep; a key that the line editor does
        # not know, with the refusal sound's two tones.
        self.type('R99', Keys.ENTER, Keys.F1)
        page = self.assert_page_is('R99{Enter}{F1}')
        self.assertEqual(len(page['tones']), 3)
        # Each tone lasts exactly its units on the machine's clock, and the refusal sound's
        # second tone starts the moment its first one ends.
        unit_ms = 2048000 / 1193180
        for tone in page['tones']:
            self.assertAlmostEqual(tone['end_ms'] - tone['start_ms'], tone['units'] * unit_ms,
                                   places=6)
        self.assertAlmostEqual(page['tones'][2]['start_ms'], page['tones'][1]['end_ms'], places=6)

    def test_tones_sound_at_the_timers_pitch_and_join(self):
        # What the page asks of Web Audio, noted as it asks: the pitch of the square wave
        # and the loudness envelope, on the audio clock.
        added = self.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument',
                                            {'source': AUDIO_LOG})
        try:
            self.setUp()
        finally:
            self.driver.execute_cdp_cmd('Page.removeScriptToEvaluateOnNewDocument', added)
        self.type('R99', Keys.ENTER, Keys.F1)
        page = self.assert_page_is('R99{Enter}{F1}')
        log = self.driver.execute_script('return window.audioLog')
        self.assertIn(['type', 'square'], log)
        pitches = [entry for entry in log if entry[0] == 'frequency']
        # The timer sounds 1,193,180 Hz divided by a whole divisor.
        self.assertEqual([entry[2] for entry in pitches],
                         [1193180 / (1193180 // t['hz']) for t in page['tones']])
        unit_s = 2048 / 1193180
        refusal_first, refusal_second = pitches[1][3], pitches[2][3]
        self.assertAlmostEqual(refusal_second - refusal_first, 32 * unit_s, places=6)
        # Joined: the loudness does not dip where the second tone of the refusal begins,
        # and falls to silence exactly where it ends.
        gains = scheduled([entry for entry in log if entry[0] == 'gain'])
        dips = [g for g in gains if g[2] == 0 and refusal_first < g[3] <= refusal_second + 1e-6]
        self.assertEqual(dips, [])
        self.assertEqual(gains[-1][1:3], ['linearRampToValueAtTime', 0])
        self.assertAlmostEqual(gains[-1][3], refusal_second + 32 * unit_s, places=6)

    def test_ctrl_break_at_a_typed_line(self):
        ways = {
            'Ctrl+Pause': lambda: ActionChains(self.driver).key_down(Keys.CONTROL)
            .send_keys(Keys.PAUSE).key_up(Keys.CONTROL).perform(),
            'the Ctrl-Break button': lambda: self.driver.find_element(By.ID, 'break').click(),
        }
        for way, press in ways.items():
            with self.subTest(way):
                self.setUp()
                self.type('R1')
                press()
                page = self.assert_page_is('R1{Break}')
                self.assertEqual(page['end'], 'break')
                self.assertIn('ended', self.driver.find_element(By.ID, 'status').text)

    def test_q_leaves_the_end_screen_with_a_line_that_says_so(self):
        self.type('Q')
        page = self.assert_page_is('Q')
        self.assertEqual(page['end'], 'normal')
        status = self.driver.find_element(By.ID, 'status')
        self.assertTrue(status.is_displayed())
        self.assertEqual(status.text, 'the tool has ended; reload to start again')
        # Keys reach the tool no more, and the browser has them back.
        self.driver.execute_script(
            'window.prevented = [];'
            'window.addEventListener("keydown", (e) => window.prevented.push(e.defaultPrevented));')
        self.type('R1', Keys.ENTER, Keys.ARROW_DOWN)
        self.assertEqual(self.driver.execute_script('return window.prevented'), [False] * 4)
        self.assert_page_is('Q')

    def test_a_setting_of_the_contact_sheet_opens_in_the_tool(self):
        link = self.driver.find_element(By.ID, 'sheet-link')
        WebDriverWait(self.driver, PATIENCE_S).until(lambda _: link.is_displayed())
        sheet = self.driver.execute_async_script(
            'fetch(arguments[0]).then((r) => arguments[1](r.headers.get("Content-Type")))',
            link.get_attribute('href'))
        self.assertEqual(sheet, 'image/png')
        Select(self.driver.find_element(By.ID, 'setting')).select_by_value('9,1,3')
        self.assert_page_is('R9{Enter}1{Enter}3{Enter}')

    def test_keys_the_tool_reads_do_not_act_in_the_browser(self):
        self.driver.execute_script(
            'window.prevented = [];'
            'window.addEventListener("keydown", (e) => '
            ' window.prevented.push([e.key, e.defaultPrevented]));')
        self.type('R', Keys.ARROW_DOWN, Keys.BACKSPACE, Keys.F1, Keys.SHIFT, '5')
        prevented = dict(self.driver.execute_script('return window.prevented'))
        self.assertEqual(prevented, {'R': True, 'ArrowDown': True, 'Backspace': True,
                                     'F1': True, 'Shift': False, '5': True})


if __name__ == '__main__':
    SITE, EXECUTABLE = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], '-v'] + sys.argv[3:])
