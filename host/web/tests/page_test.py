#!/usr/bin/python3
"""The web page in a real browser, held against the headless front-end on the same keys.

Serves the built page on 127.0.0.1, starts Debian's Chromium through chromium-driver, types
real key events into the page (and taps its on-screen keys on a phone's touch screen), and
compares what the page shows, dumps and mirrors for screen readers with what
`domino-colors --headless` dumps and shows for the same keys. Lighthouse and axe-core (from
AUDIT_DIR/node_modules, installed by `npm ci`) audit it.

    page_test.py SITE_DIR DOMINO_COLORS_EXECUTABLE AUDIT_DIR
"""

import base64
import contextlib
import gzip
import io
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import unittest

from PIL import Image
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

from page_browser import chromium, lighthouse, serve

SITE = EXECUTABLE = AUDIT_DIR = None
# Generous bounds for the page to get somewhere; nothing here measures how fast it does.
PATIENCE_S = 20
# A page whose server has stalled opens from its cache after a wait for each of its files.
STALLED_PATIENCE_S = 45


def headless(script, workdir, options=()):
    """The headless front-end's dump and screenshot after the key script."""
    dump_path = os.path.join(workdir, 'dump.json')
    shot_path = os.path.join(workdir, 'shot.png')
    subprocess.run([EXECUTABLE, '--headless', '--keys', script, '--dump', dump_path,
                    '--screenshot', shot_path] + list(options), check=True, timeout=60)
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


def dump_text(dump):
    """The text that the dump's screen shows, as the page mirrors it for screen readers: the
    rows that hold any, trailing blanks dropped. A graphics cell reads as the printable
    character whose glyph its pixels are in value 3 on 0, else as a blank."""
    def printable(code):
        return chr(code) if 32 <= code <= 126 else ' '
    rows = []
    if dump['pixels'] is None:
        for line in dump['chars']:
            rows.append(''.join(printable(b) for b in bytes.fromhex(line)))
    else:
        glyphs = {}
        for code in range(33, 127):
            glyphs.setdefault(bytes.fromhex(dump['font'][code]), chr(code))
        pixels = dump['pixels']
        for row in range(25):
            line = ''
            for column in range(40):
                cell = [pixels[8 * row + y][8 * column:8 * column + 8] for y in range(8)]
                if any(c not in '03' for part in cell for c in part):
                    line += ' '
                    continue
                glyph = bytes(int(part.replace('3', '1'), 2) for part in cell)
                line += glyphs.get(glyph, ' ')
            rows.append(line)
    return '\n'.join(row.rstrip() for row in rows if row.strip())


def tap(driver, element):
    """A finger's tap on the element, as a touch screen reports it."""
    driver.execute_script('arguments[0].scrollIntoView({block: "center"})', element)
    finger = PointerInput(interaction.POINTER_TOUCH, 'finger')
    actions = ActionBuilder(driver, mouse=finger)
    actions.pointer_action.move_to(element).pointer_down().pointer_up()
    actions.perform()


class PageCase(unittest.TestCase):
    """The page in one browser for the whole class, loaded afresh for each test, and the
    ways to hold it against the headless front-end."""
    WIDTH, HEIGHT = 1000, 800
    PHONE = False          # a phone's screen and touch, no keyboard
    MIN_PICTURE_WIDTH = 600

    @classmethod
    def setUpClass(cls):
        cls.server, cls.url = serve(SITE)
        cls.profile = tempfile.mkdtemp(prefix='domino-web-profile-')
        cls.driver = chromium(cls.profile, cls.WIDTH, cls.HEIGHT)
        cls.driver.set_script_timeout(PATIENCE_S)
        if cls.PHONE:
            # One device pixel a CSS pixel: element screenshots under an emulated scale
            # are cropped off the element.
            cls.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                'width': cls.WIDTH, 'height': cls.HEIGHT, 'deviceScaleFactor': 1,
                'mobile': True})
            cls.driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled',
                                       {'enabled': True, 'maxTouchPoints': 5})
        cls.workdir = tempfile.mkdtemp(prefix='domino-web-test-')

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.shutdown()
        cls.server.server_close()
        shutil.rmtree(cls.profile, ignore_errors=True)
        shutil.rmtree(cls.workdir, ignore_errors=True)

    def setUp(self):
        self.load()

    def load(self, address=''):
        """Opens the page afresh (a new document, also where only the address's fragment
        differs) and waits for its first picture."""
        self.driver.get('about:blank')
        self.driver.get(self.url + address)
        self.driver.execute_async_script('window.dominoColors.ready.then(arguments[0])')

    def element(self, id):
        return self.driver.find_element(By.ID, id)

    def focused(self):
        """The focused element's id, or the name of its radio group."""
        return self.driver.execute_script(
            'const e = document.activeElement; return e.id || e.name || e.tagName')

    def dump(self):
        return self.driver.execute_script('return window.dominoColors.dump()')

    def type(self, *keys):
        ActionChains(self.driver).send_keys(*keys).perform()

    def shift_tab(self):
        ActionChains(self.driver).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(
            Keys.SHIFT).perform()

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

    def assert_page_is(self, script, options=()):
        """The page's dump and picture are the headless front-end's after `script` (with
        its command-line `options`)."""
        expected, picture = headless(script, self.workdir, options)
        page = self.settle_like(expected)
        got, want = without_clock(page), without_clock(expected)
        for field in want:
            self.assertEqual(got[field], want[field], 'dump field %r after %r' % (field, script))
        self.assertEqual(page['end'], expected['end'])
        self.assert_shows(with_typed_line_mark(picture, expected), script)
        self.assert_cursor_shown_at(page)
        # What a screen reader is given: the screen's text.
        mirrored = self.driver.execute_script(
            'return [...document.querySelectorAll("#screen-text div")].map((e) => e.textContent)'
            '  .filter((t) => t !== "").join("\\n")')
        self.assertEqual(mirrored, dump_text(expected), 'the screen\'s text after %r' % script)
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
        self.assertGreater(rect[0], self.MIN_PICTURE_WIDTH, 'the picture fills the page')


class KeysTest(PageCase):
    """Keys typed for real: what the tool shows, sounds and dumps for them, and which reach it."""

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
            'the Ctrl-Break key on the page': lambda: (self.element('keys-toggle').click(),
                                                       self.element('break').click()),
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
        self.assertEqual(status.text, 'The tool has ended.')
        self.assertTrue(self.element('run-again').is_displayed())
        # Keys reach the tool no more, and the browser has them back.
        self.driver.execute_script(
            'window.prevented = [];'
            'window.addEventListener("keydown", (e) => window.prevented.push(e.defaultPrevented));')
        self.type('R1', Keys.ENTER, Keys.ARROW_DOWN)
        self.assertEqual(self.driver.execute_script('return window.prevented'), [False] * 4)
        self.assert_page_is('Q')

    def test_run_again_after_q_starts_afresh(self):
        self.type('R3', Keys.ENTER, Keys.ENTER, Keys.ENTER, 'Q')
        self.assert_page_is('R3{Enter}{Enter}{Enter}Q')
        self.element('run-again').click()
        self.assert_page_is('R3{Enter}1{Enter}3{Enter}')
        self.assertFalse(self.element('run-again').is_displayed())
        self.assertEqual(self.focused(), 'screen')
        self.type('H')
        self.assert_page_is('R3{Enter}1{Enter}3{Enter}H')

    def test_only_the_browsers_own_key_events_reach_the_tool(self):
        # Synthetic events, one with a 5 MB key (which once overran the program's stack),
        # one that would quit: neither reaches the tool, which reads on unharmed.
        self.driver.execute_script(
            'window.seen = [];'
            'window.addEventListener("keydown", (e) => '
            ' window.seen.push([e.isTrusted, e.key.length]), true);'
            'for (const key of ["x".repeat(5 << 20), "Q"]) {'
            '  document.dispatchEvent(new KeyboardEvent("keydown", {key: key, code: "KeyX",'
            '                                                        bubbles: true}));'
            '}')
        self.assertEqual(self.driver.execute_script('return window.seen'),
                         [[False, 5 << 20], [False, 1]])
        self.assert_page_is('')
        # The browser's own input is taken.
        self.driver.execute_cdp_cmd('Input.dispatchKeyEvent', {
            'type': 'rawKeyDown', 'key': 'H', 'code': 'KeyH', 'modifiers': 8})
        self.assert_page_is('H')

    def test_keys_the_tool_reads_do_not_act_in_the_browser(self):
        self.driver.execute_script(
            'window.prevented = [];'
            'window.addEventListener("keydown", (e) => '
            ' window.prevented.push([e.key, e.defaultPrevented]));')
        self.type('R', Keys.ARROW_DOWN, Keys.BACKSPACE, Keys.F1, Keys.SHIFT, '5')
        prevented = dict(self.driver.execute_script('return window.prevented'))
        self.assertEqual(prevented, {'R': True, 'ArrowDown': True, 'Backspace': True,
                                     'F1': True, 'Shift': False, '5': True})


class ControlsTest(PageCase):
    """The page's own controls beside the picture: the sheet's link, the picker, and Tab
    through the controls."""

    def test_the_contact_sheet_is_linked(self):
        link = self.element('sheet-link')
        WebDriverWait(self.driver, PATIENCE_S).until(lambda _: link.is_displayed())
        sheet = self.driver.execute_async_script(
            'fetch(arguments[0]).then((r) => arguments[1](r.headers.get("Content-Type")))',
            link.get_attribute('href'))
        self.assertEqual(sheet, 'image/png')

    def pick(self, background, palette, domino_color):
        for group, value in [('background', background), ('palette', palette),
                             ('domino', domino_color)]:
            choice = self.driver.find_element(
                By.CSS_SELECTOR, 'input[name="%s"][value="%d"]' % (group, value))
            self.driver.execute_script('arguments[0].scrollIntoView({block: "center"})', choice)
            choice.click()

    def test_the_picker_types_a_setting_only_at_the_command_prompt(self):
        # During an entry, on the help page or after the end, its keys would land in a
        # value, end the page or go nowhere: it types nothing and says why.
        cases = [
            ('', 'R9{Enter}1{Enter}3{Enter}', True),
            ('R1', 'R1', False),
            ('H', 'H', False),
            ('Q', 'Q', False),
        ]
        for before, after, typed in cases:
            with self.subTest(before=before):
                self.load()
                self.type(before)
                self.assert_page_is(before)
                self.pick(9, 1, 3)
                self.assert_page_is(after)
                note = self.element('picker-note').text
                self.assertEqual(note.startswith('Not now'), not typed, note)

    def ring(self):
        """The focus ring's style on the picture and round its frame."""
        return self.driver.execute_script(
            'const s = getComputedStyle(document.getElementById("screen"));'
            'const f = getComputedStyle(document.getElementById("frame"));'
            'return [s.outlineStyle, f.outlineStyle, f.outlineWidth, f.outlineOffset];')

    def test_the_pictures_focus_ring_shows_only_after_the_keyboard_outside_the_border(self):
        # Focused by the page at the start, the picture shows no ring.
        self.assertEqual(self.focused(), 'screen')
        self.assertEqual(self.ring()[:2], ['none', 'none'])
        # Back to it by the keyboard: the ring goes round the frame, outside its border band.
        self.type(Keys.TAB)
        self.shift_tab()
        self.assertEqual(self.focused(), 'screen')
        self.assertEqual(self.ring(), ['none', 'solid', '3px', '2px'])
        # A click on the picture takes it away again.
        self.element('picture').click()
        self.assertEqual(self.focused(), 'screen')
        self.assertEqual(self.ring()[:2], ['none', 'none'])

    def test_tab_reaches_the_controls_and_escape_gives_the_keys_back(self):
        self.assertEqual(self.focused(), 'screen')
        order = []
        for _ in range(9):
            self.type(Keys.TAB)
            order.append(self.focused())
        self.assertEqual(order, ['copy-colours', 'copy-format', 'copy-link', 'keys-toggle',
                                 'background', 'palette', 'domino', 'sheet-view', 'sheet-link'])
        self.shift_tab()
        self.shift_tab()
        self.assertEqual(self.focused(), 'domino')
        # A control takes its own keys: the arrows choose a background (applied at once, as
        # its entry), Enter shows the keys; the tool gets none of the keys themselves.
        for _ in range(2):
            self.shift_tab()
        self.assertEqual(self.focused(), 'background')
        self.type(Keys.ARROW_DOWN)
        self.assertEqual(self.driver.execute_script(
            'return document.getElementById("picker").elements.background.value'), '9')
        entry = 'R9{Enter}1{Enter}3{Enter}'
        self.assert_page_is(entry)
        self.shift_tab()
        self.type(Keys.ENTER)
        self.assertEqual(self.element('keys-toggle').get_attribute('aria-expanded'), 'true')
        self.type(Keys.TAB, Keys.SPACE)  # the on-screen R, pressed from the keyboard
        self.assert_page_is(entry + 'R')
        self.type(Keys.ESCAPE)
        self.assertEqual(self.focused(), 'screen')
        self.type('5')
        self.assert_page_is(entry + 'R5')
        # A click on the picture gives the keys back too.
        self.element('copy-link').click()
        self.element('screen').click()
        self.type(Keys.ENTER)
        self.assert_page_is(entry + 'R5{Enter}')


class MonitorTest(PageCase):
    """The monitor control and its knobs' sliders, against the headless front-end's picture
    on the same monitor and knobs."""

    def test_the_monitor_control_shows_the_picture_as_the_headless_one(self):
        from selenium.webdriver.support.ui import Select
        board = 'R1{Enter}0{Enter}3{Enter}'
        # From the address: the monitor and its card, the picture decoded dot by dot.
        self.load('#setting=1,0,3&monitor=composite&card=old')
        self.assert_page_is(board, ['--monitor', 'composite', '--card', 'old'])
        self.assertEqual(self.element('notes').text, '')
        self.assertEqual(self.element('monitor').get_attribute('value'), 'composite')
        self.assertEqual(self.element('card').get_attribute('value'), 'old')
        # From the control: the same screen on another monitor at once, in the address.
        for monitor, card, more, hash in [
                ('green', 'old', ['--monitor', 'green', '--card', 'old'],
                 '#setting=1,0,3&monitor=green&card=old'),
                ('green', 'new', ['--monitor', 'green', '--card', 'new'],
                 '#setting=1,0,3&monitor=green&card=new'),
                ('5153', None, ['--monitor', '5153'], '#setting=1,0,3&monitor=5153'),
                ('rgbi', None, [], '#setting=1,0,3')]:
            with self.subTest(monitor=monitor, card=card):
                Select(self.element('monitor')).select_by_value(monitor)
                if card:
                    Select(self.element('card')).select_by_value(card)
                self.assertEqual(self.element('card').get_attribute('disabled') is None,
                                 card is not None)
                self.assert_page_is(board, more)
                self.assertEqual(self.driver.execute_script('return location.hash'), hash)
                # The colours shown are the monitor's for solid areas.
                background = {'green': {'old': '#115711', 'new': '#0B350B'},
                              '5153': {None: '#0000C4'}, 'rgbi': {None: '#0000AA'}}
                self.assertIn('Background 1 blue ' + background[monitor][card],
                              self.element('colours').text)
        # The monitor stays for the keys typed after it, and on the help page's 80 columns.
        Select(self.element('monitor')).select_by_value('composite')
        self.element('screen').click()
        self.type('H')
        self.assert_page_is(board + 'H', ['--monitor', 'composite', '--card', 'new'])

    def test_every_monitor_and_card_the_control_offers_is_one_the_program_names(self):
        # The page takes the names from the program; the control's choices must be among
        # them, each accepted in the address without a note.
        self.load('')
        offered = self.driver.execute_script(
            "return ['monitor', 'card'].map((id) => "
            "Array.from(document.getElementById(id).options, (o) => o.value));")
        self.assertEqual([len(offered[0]), len(offered[1])], [7, 2])
        cases = ([('#monitor=' + monitor, 'monitor', monitor) for monitor in offered[0]] +
                 [('#monitor=composite&card=' + card, 'card', card) for card in offered[1]])
        for address, control, value in cases:
            with self.subTest(address=address):
                self.load(address)
                self.assertEqual(self.element('notes').text, '')
                self.assertEqual(self.element(control).get_attribute('value'), value)

    def test_the_verdict_under_the_picture_follows_the_setting_and_the_monitor(self):
        from selenium.webdriver.support.ui import Select
        verdict = self.element('verdict')
        # A polite live region, under the picture.
        self.assertEqual(verdict.get_attribute('role'), 'status')

        def says(text):
            try:
                WebDriverWait(self.driver, PATIENCE_S).until(lambda _: verdict.text == text)
            except Exception:
                pass
            self.assertEqual(verdict.text, text)
        says('8,1,3 on RGBI: readable (text 7.5 Lc 91, dominoes 7.5 Lc 91)')
        # An entry.
        self.element('screen').click()
        self.type('R1', Keys.ENTER, '0', Keys.ENTER, '3', Keys.ENTER)
        says('1,0,3 on RGBI: poor (text 2.5 Lc 19, dominoes 2.5 Lc 19)')
        # A monitor and its card.
        Select(self.element('monitor')).select_by_value('composite')
        Select(self.element('card')).select_by_value('old')
        says('1,0,3 on composite, old card: illegible (text 1.1 Lc 0, dominoes 1.1 Lc 0); '
             'lines lost: text 44%, dominoes 74%')
        # V: the values the tool holds, though the board keeps its colours.
        self.element('screen').click()
        self.type('V')
        says('1,1,3 on composite, old card: poor (text 3.4 Lc 28, dominoes 3.4 Lc 28); '
             'lines lost: dominoes 15%')

    def test_the_runs_the_verdict_leaves_keep_no_memory(self):
        # Each grade runs the tool on a machine of its own and leaves that run where it
        # waits for a key, by the jump that ends every run on the page, which runs no
        # destructor: nothing may be left behind on the program's heap. The top of the heap
        # is where a block larger than any hole goes.
        tops = self.driver.execute_script(
            'const top = () => { const p = Module._malloc(4 << 20); Module._free(p);'
            '                    return p; };'
            'const grades = () => { for (let i = 0; i < 960; i++)'
            '  Module._domino_web_grade(i % 16, (i >> 4) & 1, 1 + i % 3); };'
            'grades(); const before = top(); grades(); grades(); return [before, top()];')
        self.assertEqual(tops[1], tops[0])

    def test_the_knobs_sliders_show_the_picture_as_the_headless_one(self):
        from selenium.webdriver.support.ui import Select
        board = 'R1{Enter}0{Enter}3{Enter}'
        # From the address: the knobs beside the monitor.
        self.load('#setting=1,0,3&monitor=composite&card=old&hue=30&contrast=80')
        self.assert_page_is(board, ['--monitor', 'composite', '--card', 'old', '--hue', '30',
                                    '--contrast', '80'])
        self.assertEqual(self.element('notes').text, '')
        self.assertEqual(self.element('hue').get_attribute('value'), '30')
        self.assertEqual(self.element('hue-value').text, '30°')

        def slide(knob, value):
            """Moves a slider as a drag does: its value, then its input event."""
            self.driver.execute_script(
                'const s = document.getElementById(arguments[0]); s.value = arguments[1];'
                's.dispatchEvent(new Event("input"));', knob, value)

        # The sliders redraw at once and write the address; a knob back at its default
        # leaves it.
        for moves, more, hash in [
                ([('hue', -90), ('saturation', 0)],
                 ['--hue', '-90', '--saturation', '0', '--contrast', '80'],
                 '#setting=1,0,3&monitor=composite&card=old&hue=-90&saturation=0&contrast=80'),
                ([('saturation', 100), ('contrast', 100), ('brightness', -20)],
                 ['--hue', '-90', '--brightness', '-20'],
                 '#setting=1,0,3&monitor=composite&card=old&hue=-90&brightness=-20')]:
            with self.subTest(hash=hash):
                for knob, value in moves:
                    slide(knob, value)
                self.assert_page_is(board, ['--monitor', 'composite', '--card', 'old'] + more)
                WebDriverWait(self.driver, PATIENCE_S).until(
                    lambda d: d.execute_script('return location.hash') == hash)
        # A monitor without the hue: its slider is off and the hue leaves the address, the
        # brightness stays; back on the composite one the hue is as it was.
        Select(self.element('monitor')).select_by_value('amber')
        self.assert_page_is(board, ['--monitor', 'amber', '--card', 'old', '--brightness', '-20'])
        self.assertIsNotNone(self.element('hue').get_attribute('disabled'))
        self.assertIsNone(self.element('brightness').get_attribute('disabled'))
        self.assertEqual(self.driver.execute_script('return location.hash'),
                         '#setting=1,0,3&monitor=amber&card=old&brightness=-20')
        Select(self.element('monitor')).select_by_value('composite')
        self.assert_page_is(board, ['--monitor', 'composite', '--card', 'old', '--hue', '-90',
                                    '--brightness', '-20'])
        # A knob out of range, or on a monitor without it, is ignored with a note.
        for address, named in [('#setting=1,0,3&monitor=composite&hue=181', '"hue=181"'),
                               ('#setting=1,0,3&monitor=5153&saturation=50', '"saturation"'),
                               ('#setting=1,0,3&contrast=x', '"contrast=x"')]:
            with self.subTest(address=address):
                self.load(address)
                self.assertIn(named, self.element('notes').text)
                self.assertIn('ignored', self.element('notes').text)


class AddressTest(PageCase):
    """The page's address: the setting it opens at, and the page opened as a file."""

    def test_the_address_starts_the_tool_at_its_setting_and_follows_each_entry(self):
        self.load('#setting=9,1,3')
        self.assert_page_is('R9{Enter}1{Enter}3{Enter}')
        self.assert_page_is('', ['--setting', '9,1,3'])
        self.assertEqual(self.element('notes').text, '')
        colours = self.element('colours').text
        for words in ['Background 9 light blue #5555FF', 'Palette 1 (bright)',
                      'Domino colour 3: 15 high intensity white #FFFFFF']:
            self.assertIn(words, colours)
        self.driver.execute_script('window.sameDocument = true')
        self.type('R12', Keys.ENTER, '0', Keys.ENTER, '2', Keys.ENTER)
        self.assert_page_is('R9{Enter}1{Enter}3{Enter}R12{Enter}0{Enter}2{Enter}')
        self.assertTrue(self.driver.execute_script('return window.sameDocument'))
        self.assertEqual(self.driver.execute_script('return location.hash'), '#setting=12,0,2')
        self.assertIn('Background 12 light red #FF5555', self.element('colours').text)
        # A new address typed over the page's, at the command prompt: the page starts
        # afresh at its setting.
        self.change_address('#setting=5,0,1')
        self.assert_page_is('R5{Enter}0{Enter}1{Enter}')
        self.assertEqual(self.driver.execute_script('return location.hash'), '#setting=5,0,1')
        self.change_address('#setting=12,0,2')
        self.assertIn('background 12 light red',
                      self.element('picture').get_attribute('aria-label'))

        # The copy controls put the colours and the address on the clipboard.
        self.driver.execute_cdp_cmd('Browser.grantPermissions', {
            'origin': self.url.rstrip('/'),
            'permissions': ['clipboardReadWrite', 'clipboardSanitizedWrite']})
        for control, wanted in [('copy-colours', 'Background 12 light red #FF5555; palette 0'),
                                ('copy-link', self.url + '#setting=12,0,2')]:
            self.element(control).click()
            WebDriverWait(self.driver, PATIENCE_S).until(
                lambda _: 'copied' in self.element('copied').text)
            text = self.driver.execute_async_script(
                'navigator.clipboard.readText().then(arguments[0], () => arguments[0](null))')
            self.assertTrue(text and text.startswith(wanted), text)
        # And as the program's palette files: CSS, JSON, a GIMP palette, each holding the
        # dump's colours.
        colors = self.dump()['colors']
        wanted = [colors['background']] + colors['palette']
        dominoes = wanted[colors['setting']['domino_color']]
        for format in ['css', 'json', 'gpl']:
            with self.subTest(format=format):
                self.driver.execute_script('document.getElementById("copied").textContent = ""')
                Select(self.element('copy-format')).select_by_value(format)
                self.element('copy-colours').click()
                WebDriverWait(self.driver, PATIENCE_S).until(
                    lambda _: 'copied' in self.element('copied').text)
                text = self.driver.execute_async_script(
                    'navigator.clipboard.readText().then(arguments[0], () => arguments[0](null))')
                if format == 'css':
                    values = dict(re.findall(r'--(domino-[a-z0-9-]+): (#[0-9A-F]{6});', text))
                    self.assertEqual(values, {
                        'domino-background': wanted[0], 'domino-color-1': wanted[1],
                        'domino-color-2': wanted[2], 'domino-color-3': wanted[3],
                        'domino-dominoes': dominoes})
                elif format == 'json':
                    palette = json.loads(text)
                    self.assertEqual(palette['setting'], colors['setting'])
                    self.assertEqual([palette['background']] + palette['palette'], wanted)
                    self.assertEqual(palette['monitor'], 'rgbi')
                else:
                    lines = text.splitlines()
                    self.assertEqual(lines[0], 'GIMP Palette')
                    rows = [line.split('\t')[0].split() for line in lines
                            if line and line[0] in ' 0123456789']
                    self.assertEqual(['#%02X%02X%02X' % tuple(int(v) for v in row)
                                      for row in rows], wanted)

    def change_address(self, hash):
        """Puts `hash` in the open page's address, as a person typing it or following a link
        in the same tab does, and waits for the page that it starts."""
        self.driver.execute_script('window.before = true; location.hash = arguments[0]', hash)
        WebDriverWait(self.driver, PATIENCE_S).until(lambda d: d.execute_script(
            'return !window.before && !!window.dominoColors'))
        self.driver.execute_async_script('window.dominoColors.ready.then(arguments[0])')

    def test_a_new_address_starts_afresh_wherever_the_tool_is(self):
        """Away from the command prompt (the help page, a typed line) a new address is not
        lost: the page starts afresh at its setting, monitor and card."""
        for keys, address, options in [
                ('H', '#setting=9,1,3&monitor=amber', ['--monitor', 'amber']),
                ('R1', '#setting=2,0,1&monitor=composite&card=old',
                 ['--monitor', 'composite', '--card', 'old'])]:
            with self.subTest(keys=keys):
                self.load('#setting=4,1,2')
                self.type(keys)
                self.assertEqual(self.driver.execute_script('return location.hash'),
                                 '#setting=4,1,2')
                self.change_address(address)
                setting = address.split('&')[0].split('=')[1].split(',')
                self.assert_page_is('R%s{Enter}%s{Enter}%s{Enter}' % tuple(setting), options)
                # Kept as given, the card the page names beside a composite-fed monitor.
                shown = self.driver.execute_script('return location.hash')
                self.assertTrue(shown.startswith(address), shown)
                self.assertEqual(self.element('notes').text, '')

    def test_a_bad_address_is_ignored_with_a_note(self):
        addresses = ['#setting=16,1,3', '#setting=9,1', '#setting=9,1,0', '#setting=x',
                     '#monitor=tv', '#monitor=tv&card=1982', '#setting=%E0%A4%A',
                     '#setting=' + '9' * 5000]
        for address in addresses:
            with self.subTest(address=address[:40]):
                self.load(address)
                self.assert_page_is('')
                self.assertIn('ignored', self.element('notes').text)
        # A known part is taken beside an unknown one.
        self.load('#card=old&setting=1,0,2')
        self.assert_page_is('R1{Enter}0{Enter}2{Enter}')
        self.assertIn('"card"', self.element('notes').text)
        severe = [e for e in self.driver.get_log('browser') if e['level'] == 'SEVERE']
        self.assertEqual(severe, [])

    def test_opened_as_a_file_it_says_how_to_serve_it(self):
        self.driver.get('file://' + os.path.abspath(SITE) + '/index.html')
        note = self.element('served-note')
        self.assertTrue(note.is_displayed())
        self.assertIn('python3 -m http.server', note.text)


def site_version(site):
    """The name of the cache that the site's service worker keeps its version in (the
    worker is shortened: its one string of that form)."""
    with open(os.path.join(site, 'service-worker.js')) as f:
        names = set(re.findall(r'["\'](domino-colors-[0-9a-f]{16})["\']', f.read()))
    assert len(names) == 1, names
    return names.pop()


def sheet_grades(options=()):
    """Each setting's grade as the program's sheet data gives it, by "B,P,D"."""
    with tempfile.TemporaryDirectory() as workdir:
        path = os.path.join(workdir, 'sheet.json')
        subprocess.run([EXECUTABLE, '--contact-sheet-data', path] + list(options), check=True,
                       timeout=60)
        with open(path) as f:
            records = json.load(f)
    return {'%d,%d,%d' % (r['background'], r['palette'], r['domino_color']): r['grade']
            for r in records}


class SheetViewTest(PageCase):
    """The view of all the settings at #sheet: its tiles' grades against the program's sheet
    data on the same monitor, the filter, and a tile that opens its setting in the tool."""

    def tiles(self):
        """The tiles shown: their links' text and address."""
        return self.driver.execute_script(
            'return [...document.querySelectorAll("#sheet-tiles li:not([hidden]) a")]'
            '  .map((a) => [a.textContent, a.getAttribute("href")])')

    def assert_sheet(self, options, rest):
        grades = sheet_grades(options)
        tiles = self.tiles()
        self.assertEqual(len(tiles), 96)
        self.assertEqual(self.element('notes').text, '')
        for text, href in tiles:
            setting, words = text.split(' ', 1)
            self.assertEqual(words.split(':')[0], grades[setting], text)
            self.assertRegex(words, r'^[a-z]+: text \d+\.\d, dominoes \d+\.\d$')
            self.assertEqual(href, '#setting=' + setting + rest)
        self.assertEqual(sorted(t[0].split(' ')[0] for t in tiles), sorted(grades))
        return grades

    def test_the_tiles_grades_the_filter_and_enter_on_a_tile(self):
        options = ['--monitor', 'green', '--card', 'old']
        self.load('#sheet&monitor=green&card=old')
        grades = self.assert_sheet(options, '&monitor=green&card=old')
        self.assertIn('green', self.element('sheet-heading').text.lower())
        self.assertFalse(self.element('picture').is_displayed())
        # The filter keeps the readable ones, and says how many.
        self.element('sheet-readable').click()
        readable = [s for s, g in grades.items() if g == 'readable']
        shown = [t[0].split(' ')[0] for t in self.tiles()]
        self.assertTrue(readable)
        self.assertEqual(sorted(shown), sorted(readable))
        self.assertEqual(self.element('sheet-count').text,
                         '%d of 96 settings shown.' % len(readable))
        # Tab from the filter reaches the first tile shown, and Enter opens its setting in
        # the tool on the same monitor and card.
        self.type(Keys.TAB)
        focused = self.driver.execute_script('return document.activeElement.textContent')
        self.assertEqual(focused.split(' ')[0], shown[0])
        b, p, d = shown[0].split(',')
        self.driver.execute_script('window.before = true')
        self.type(Keys.ENTER)
        WebDriverWait(self.driver, PATIENCE_S).until(lambda dr: dr.execute_script(
            'return !window.before && !!window.dominoColors'))
        self.driver.execute_async_script('window.dominoColors.ready.then(arguments[0])')
        self.assertEqual(self.driver.execute_script('return location.hash'),
                         '#setting=%s&monitor=green&card=old' % shown[0])
        self.assert_page_is('R%s{Enter}%s{Enter}%s{Enter}' % (b, p, d), options)

    def test_the_tool_opens_the_sheet_on_its_monitor(self):
        self.load('#setting=1,0,3&monitor=amber')
        self.driver.execute_script('window.before = true')
        self.element('sheet-view').click()
        WebDriverWait(self.driver, PATIENCE_S).until(lambda dr: dr.execute_script(
            'return !window.before && !!window.dominoColors'))
        self.driver.execute_async_script('window.dominoColors.ready.then(arguments[0])')
        self.assertEqual(self.driver.execute_script('return location.hash'),
                         '#sheet&monitor=amber&card=new')
        self.assert_sheet(['--monitor', 'amber', '--card', 'new'], '&monitor=amber&card=new')
        # The default monitor, and a knob turned on the composite one.
        for address, options, rest in [
                ('#sheet', [], ''),
                ('#sheet&monitor=composite&card=new&hue=90',
                 ['--monitor', 'composite', '--card', 'new', '--hue', '90'],
                 '&monitor=composite&card=new&hue=90')]:
            with self.subTest(address):
                self.load(address)
                self.assert_sheet(options, rest)


class LayoutTest(PageCase):
    """The page laid out at several sizes, its code's size and axe-core's rules."""
    # Defines inView(element): the element's rectangle lies whole in the viewport.
    IN_VIEW = ('const inView = (e) => { const p = e.getBoundingClientRect();'
               '  return p.top >= -0.5 && p.left >= -0.5 && p.bottom <= innerHeight + 0.5 &&'
               '    p.right <= document.documentElement.clientWidth + 0.5; };')

    def test_no_element_lies_outside_the_viewport(self):
        sizes = [(320, 568), (390, 844), (400, 300), (1280, 800)]
        try:
            for width, height in sizes:
                with self.subTest(size=(width, height)):
                    self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                        'width': width, 'height': height, 'deviceScaleFactor': 1,
                        'mobile': False})
                    self.load()
                    self.element('keys-toggle').click()
                    outside = self.driver.execute_script(
                        'const w = document.documentElement.clientWidth; const out = [];'
                        'if (document.documentElement.scrollWidth > w) out.push("scrolls");'
                        'for (const e of document.body.querySelectorAll("*")) {'
                        '  if (e.closest(".visually-hidden")) continue;'
                        '  for (const r of e.getClientRects()) {'
                        '    if (r.left < -0.5 || r.right > w + 0.5)'
                        '      out.push(e.id || e.tagName + " " + e.textContent.slice(0, 20));'
                        '  }'
                        '}'
                        'return out;')
                    self.assertEqual(outside, [])
                    frame = self.driver.execute_script(
                        'const f = document.getElementById("frame").getBoundingClientRect();'
                        'return [f.width, f.height, innerHeight];')
                    self.assertAlmostEqual(frame[0] / frame[1], 352 / 264, delta=0.01)
                    self.assertLessEqual(frame[1], frame[2], 'the picture fits the height')
                    self.assertGreaterEqual(frame[1], 0.7 * min(frame[2], width * 264 / 352),
                                            'the picture as large as fits')
                    # The picture is shown whole, smoothed where it is smaller than the
                    # display's pixels.
                    self.assertEqual(self.dump()['end'], 'waiting')
        finally:
            self.driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})

    def test_the_picture_stays_in_view_while_a_swatch_is_picked_and_after(self):
        """Each choice applies at once, typed as its entry; at a desktop's, a tablet's and
        two phones' sizes, the swatches beside the picture or under it, while they are
        scrolled to and picked, and once the board shows the choice, the picture lies whole
        in the viewport."""
        sizes = [(1280, 800), (768, 1024), (390, 844), (320, 568)]
        in_view = self.IN_VIEW + 'return inView(document.getElementById("picture"));'
        try:
            for width, height in sizes:
                with self.subTest(size=(width, height)):
                    self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                        'width': width, 'height': height, 'deviceScaleFactor': 1,
                        'mobile': False})
                    self.load()
                    entries = ''
                    for group, value, entry in [('background', 14, (14, 1, 3)),
                                                ('palette', 0, (14, 0, 3)),
                                                ('domino', 2, (14, 0, 2))]:
                        choice = self.driver.find_element(
                            By.CSS_SELECTOR, 'input[name="%s"][value="%d"]' % (group, value))
                        self.driver.execute_script(
                            'arguments[0].scrollIntoView({block: "nearest"})', choice)
                        self.assertTrue(self.driver.execute_script(in_view), 'before ' + group)
                        choice.click()
                        self.assertTrue(self.driver.execute_script(in_view), 'as ' + group)
                        entries += 'R%d{Enter}%d{Enter}%d{Enter}' % entry
                        expected, _ = headless(entries, self.workdir)
                        self.assertEqual(without_clock(self.settle_like(expected)),
                                         without_clock(expected))
                        self.assertTrue(self.driver.execute_script(in_view), 'after ' + group)
        finally:
            self.driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})

    def test_on_the_smallest_phone_each_on_screen_key_shows_with_the_prompt(self):
        """At 320 x 568, each on-screen key scrolled to lies whole in the viewport, not
        covered, with the whole picture and its prompt above it."""
        self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': 320, 'height': 568, 'deviceScaleFactor': 1, 'mobile': True})
        try:
            self.load()
            self.element('keys-toggle').click()
            keys = self.driver.find_elements(By.CSS_SELECTOR, '#keys button')
            self.assertEqual(len(keys), len(PhoneTest.KEY_NAMES))
            # From the last key back up to the first, so that the page scrolls both ways.
            for key in keys[::-1] + keys:
                with self.subTest(key=key.text):
                    shown = self.driver.execute_script(
                        self.IN_VIEW + 'const k = arguments[0];'
                        'k.scrollIntoView({block: "nearest"});'
                        'const r = k.getBoundingClientRect();'
                        'const hit = document.elementFromPoint((r.left + r.right) / 2,'
                        '                                      (r.top + r.bottom) / 2);'
                        'return [inView(document.getElementById("picture")), inView(k),'
                        '        hit === k || k.contains(hit)];', key)
                    self.assertEqual(shown, [True, True, True])
        finally:
            self.driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})

    def test_the_pages_code_stays_small(self):
        zipped = 0
        for name in ['index.html', 'domino-colors.js', 'domino-colors.wasm',
                     'service-worker.js', 'manifest.webmanifest']:
            with open(os.path.join(SITE, name), 'rb') as f:
                zipped += len(gzip.compress(f.read(), 9))
        # At most 72 KB: 70.1 KB when last measured (the developer's guide lists what made
        # it so).
        self.assertLessEqual(zipped, 72000)
        # The view of all the settings, fetched only when it is opened: 0.8 KiB when last
        # measured.
        with open(os.path.join(SITE, 'sheet-view.js'), 'rb') as f:
            self.assertLessEqual(len(gzip.compress(f.read(), 9)), 1536)

    def test_axe_finds_no_violation(self):
        with open(os.path.join(AUDIT_DIR, 'node_modules', 'axe-core', 'axe.min.js')) as f:
            axe = f.read()
        states = {
            'start, keys shown': lambda: self.element('keys-toggle').click(),
            'an entry, the picker unavailable': lambda: self.type('R1'),
            'the help page': lambda: self.type('H'),
            'the end, Run again': lambda: self.type('Q'),
            'the view of all the settings': lambda: self.load('#sheet'),
        }
        for state, reach in states.items():
            with self.subTest(state):
                self.load('#setting=9,1,3')
                reach()
                self.driver.execute_script(axe)
                violations = self.driver.execute_async_script(
                    'const done = arguments[0];'
                    'const rules = axe.getRules().map((r) => r.ruleId);'
                    'axe.run(document, {runOnly: {type: "rule", values: rules}})'
                    '  .then((r) => done(r.violations.map((v) => '
                    '    [v.id, v.nodes.map((n) => n.target.join(" "))])));')
                self.assertEqual(violations, [])


class OfflineTest(PageCase):
    """The page without its server: from its service worker's cache."""

    @contextlib.contextmanager
    def offline(self):
        """The browser with no network for the time of the block."""
        def network(offline):
            self.driver.execute_cdp_cmd('Network.emulateNetworkConditions', {
                'offline': offline, 'latency': 0, 'downloadThroughput': -1,
                'uploadThroughput': -1})
        self.driver.execute_cdp_cmd('Network.enable', {})
        network(True)
        try:
            yield
        finally:
            network(False)
            self.driver.execute_cdp_cmd('Network.disable', {})

    def test_after_one_visit_the_page_opens_offline(self):
        server, url = serve(SITE)
        try:
            self.driver.get(url)
            self.driver.execute_async_script(CONTROLLED)
        finally:
            server.shutdown()
            server.server_close()
        with self.offline():
            self.driver.get(url + '#setting=2,0,1')
            self.driver.execute_async_script('window.dominoColors.ready.then(arguments[0])')
            self.assert_page_is('R2{Enter}0{Enter}1{Enter}')
            # The contact sheet that the page links opens too, never fetched before.
            sheet = self.driver.execute_async_script(
                'fetch("sheet/contact-sheet.png").then((r) => arguments[0]('
                '  r.ok ? r.headers.get("Content-Type") : r.status), () => arguments[0](null))')
            self.assertEqual(sheet, 'image/png')
            # The cache is the build's own, named by its version.
            caches = self.driver.execute_async_script('caches.keys().then(arguments[0])')
            self.assertEqual(caches, [site_version(SITE)])
            # And the browser could install it as an app.
            errors = self.driver.execute_cdp_cmd('Page.getInstallabilityErrors', {})
            self.assertEqual(errors['installabilityErrors'], [])

    def test_the_view_of_all_the_settings_opens_offline(self):
        server, url = serve(SITE)
        try:
            self.driver.get(url)
            self.driver.execute_async_script(CONTROLLED)
        finally:
            server.shutdown()
            server.server_close()
        with self.offline():
            # Its script never fetched by the page before: kept by the worker.
            self.driver.get(url + '#sheet&monitor=5153')
            self.driver.execute_async_script('window.dominoColors.ready.then(arguments[0])')
            tiles = self.driver.execute_script(
                'return document.querySelectorAll("#sheet-tiles a").length')
            self.assertEqual(tiles, 96)

    def test_a_stalled_network_gives_way_to_the_kept_copies(self):
        server, url = serve(SITE)
        port = server.server_port
        try:
            self.driver.get(url)
            self.driver.execute_async_script(CONTROLLED)
            # Visits with query strings, each of which must not keep another copy.
            for visit in range(3):
                self.driver.get(url + '?visit=%d' % visit)
                self.driver.execute_async_script('window.dominoColors.ready.then(arguments[0])')
        finally:
            server.shutdown()
            server.server_close()
        # A server on the same address that takes connections and never answers.
        stalled = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        stalled.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        stalled.bind(('127.0.0.1', port))
        stalled.listen(64)
        try:
            # Bounded well below how long a stalled request is waited for without the cache.
            self.driver.set_page_load_timeout(STALLED_PATIENCE_S)
            self.driver.set_script_timeout(STALLED_PATIENCE_S)
            self.driver.get(url + '?visit=3#setting=2,0,1')
            self.driver.execute_async_script('window.dominoColors.ready.then(arguments[0])')
            self.assert_page_is('R2{Enter}0{Enter}1{Enter}')
            kept = self.driver.execute_async_script(
                'const done = arguments[0];'
                'caches.keys().then((names) => caches.open(names[0]))'
                '    .then((cache) => cache.keys()).then((keys) => done(keys.map((k) => k.url)));')
            self.assertEqual([k for k in kept if '?' in k], [])
            self.assertEqual(len(kept), len(set(kept)))
            self.assertIn(url, kept)
        finally:
            self.driver.set_page_load_timeout(300)
            self.driver.set_script_timeout(PATIENCE_S)
            stalled.close()


class PhoneTest(PageCase):
    """A phone held upright: a touch screen and no keyboard."""
    WIDTH, HEIGHT = 390, 844
    PHONE = True
    MIN_PICTURE_WIDTH = 300
    KEY_NAMES = ['R', 'V', 'H', 'Q'] + [str(d) for d in range(1, 10)] + ['0', 'Backspace',
                                                                        'Enter', 'Any key',
                                                                        'Ctrl-Break']

    def key(self, name):
        return self.driver.find_element(
            By.XPATH, '//div[@id="keys"]/button[normalize-space()="%s"]' % name)

    def tap_keys(self, *names):
        for name in names:
            tap(self.driver, self.key(name))

    def test_the_on_screen_keys_show_and_are_large_enough_to_hit(self):
        self.assertTrue(self.element('keys').is_displayed())
        buttons = self.driver.execute_script(
            'return [...document.querySelectorAll("#keys button")].map((b) => {'
            '  const r = b.getBoundingClientRect(); return [b.textContent, r.width, r.height];'
            '})')
        self.assertEqual([b[0] for b in buttons], self.KEY_NAMES)
        for name, width, height in buttons:
            self.assertGreaterEqual(min(width, height), 44, name)
        for name in self.KEY_NAMES:
            self.assertEqual(self.key(name).accessible_name, name)

    def test_a_whole_session_typed_with_the_on_screen_keys(self):
        steps = [
            (['R', '1', '2', 'Enter', '0', 'Enter', '2', 'Enter'],
             'R12{Enter}0{Enter}2{Enter}'),
            (['R', '9', '9', 'Backspace', 'Enter', 'Enter', 'Enter'], 'R99{Backspace}{Enter}{Enter}{Enter}'),
            (['V'], 'V'),
            (['H'], 'H'),
            (['Any key'], ' '),
            (['Q'], 'Q'),
        ]
        script = ''
        for keys, typed in steps:
            self.tap_keys(*keys)
            script += typed
            self.assert_page_is(script)
        # Run again starts at the setting that the board showed last, as the address has it.
        self.assertEqual(self.driver.execute_script('return location.hash'), '#setting=9,1,3')
        tap(self.driver, self.element('run-again'))
        self.assert_page_is('R9{Enter}1{Enter}3{Enter}')
        self.tap_keys('Ctrl-Break')
        self.assert_page_is('R9{Enter}1{Enter}3{Enter}{Break}')


ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))))
# The page's files, as the service worker keeps them.
KEPT = ['/', '/index.html', '/domino-colors.js', '/domino-colors.wasm', '/manifest.webmanifest',
        '/help.html', '/sheet-view.js', '/icons/icon-32.png', '/icons/icon-192.png',
        '/icons/icon-512.png']
# The contact sheet that the page links, kept too for offline use (and asked of the network
# first).
SHEET = ['/sheet/contact-sheet.png', '/sheet/contact-sheet.json']
# Resolves once the page has drawn its first picture and a service worker controls it
# (which it does only once it has kept every file of its version).
CONTROLLED = (
    'const done = arguments[0];'
    'window.dominoColors.ready.then(() => navigator.serviceWorker.ready).then(() => {'
    '  if (navigator.serviceWorker.controller) return done();'
    '  navigator.serviceWorker.addEventListener("controllerchange", () => done());'
    '});')
# What the page runs: its own title, a mark that a changed script leaves, and the start-up
# screen's last line of commands, which the program writes.
RUNNING = ('return [document.title, window.siteMark || null,'
           ' document.getElementById("screen-text").textContent.includes("Q to stop")]')


def changed_copy(site, into):
    """A copy of `site` with its page, script and program changed, as the next build of the
    site would be, its service worker made for those files by the build's own step."""
    shutil.copytree(site, into)

    def change(name, old, new):
        path = os.path.join(into, name)
        with open(path, 'rb') as f:
            data = f.read()
        assert data.count(old) >= 1, (name, old)
        with open(path, 'wb') as f:
            f.write(data.replace(old, new) if old else data + new)
    change('index.html', b'<title>domino-colors:', b'<title>domino-colors, changed:')
    change('domino-colors.js', b'', b'\nwindow.siteMark = "changed";\n')
    change('domino-colors.wasm', b'Q to quit', b'Q to stop')
    subprocess.run(['cmake', '-DSITE=' + into,
                    '-DTEMPLATE=' + os.path.join(ROOT, 'host', 'web', 'service-worker.js.in'),
                    '-P', os.path.join(ROOT, 'app', 'web', 'service_worker.cmake')], check=True)


class VisitTest(unittest.TestCase):
    """Whole visits in a browser of their own, with a fresh profile: what a first visit
    fetches, and a new version of the site reaching a visitor who has the old one."""

    def setUp(self):
        self.workdir = tempfile.mkdtemp(prefix='domino-web-visit-')
        self.addCleanup(shutil.rmtree, self.workdir, ignore_errors=True)
        # The site is served from a link that the test can point at another copy.
        self.served = os.path.join(self.workdir, 'served')
        os.symlink(os.path.abspath(SITE), self.served)
        self.server, self.url = serve(self.served)
        self.addCleanup(self.server.server_close)
        self.addCleanup(self.server.shutdown)
        self.driver = chromium(os.path.join(self.workdir, 'profile'))
        self.addCleanup(self.driver.quit)
        self.driver.set_script_timeout(PATIENCE_S)

    def fetched(self):
        return [(method, path) for method, path, _ in self.server.log]

    def test_a_first_visit_fetches_each_file_once(self):
        self.driver.get(self.url)
        self.driver.execute_async_script(CONTROLLED)
        gets = [path for method, path in self.fetched() if method == 'GET']
        self.assertEqual(len(gets), len(set(gets)), 'fetched more than once: %s' % gets)
        # The page's address and its index.html are one file, fetched as the address.
        for path in KEPT:
            if path != '/index.html':
                self.assertIn(path, gets)
        self.assertNotIn('/index.html', gets)
        kept = self.driver.execute_async_script(
            'caches.keys().then((names) => caches.open(names[0])).then((c) => c.keys())'
            '.then((keys) => arguments[0](keys.map((r) => new URL(r.url).pathname)))')
        self.assertEqual(sorted(kept), sorted(KEPT + SHEET))
        # Opened again, the page's files come from the worker's cache, whatever the query.
        del self.server.log[:]
        self.driver.get(self.url + '?from=elsewhere#setting=2,0,1')
        self.driver.execute_async_script('window.dominoColors.ready.then(arguments[0])')
        self.assertEqual([p for m, p in self.fetched() if p in KEPT], [])

    def test_a_new_version_reaches_a_visitor_with_the_old_one_whole(self):
        self.driver.get(self.url)
        self.driver.execute_async_script(CONTROLLED)
        old = self.driver.execute_script(RUNNING)
        self.assertEqual(old[1:], [None, False])
        changed = os.path.join(self.workdir, 'changed')
        changed_copy(os.path.abspath(SITE), changed)
        os.symlink(changed, self.served + '.new')
        os.replace(self.served + '.new', self.served)
        # The next visit runs the old version whole, and says that the new one is ready
        # once its worker has kept it; a reload of the open page is still the old one whole.
        self.driver.get('about:blank')
        self.driver.get(self.url)
        for visit in range(2):
            if visit:
                self.driver.refresh()
            self.driver.execute_async_script('window.dominoColors.ready.then(arguments[0])')
            self.assertEqual(self.driver.execute_script(RUNNING), old)
            WebDriverWait(self.driver, PATIENCE_S).until(
                lambda d: d.find_element(By.ID, 'update').is_displayed())
        # Taken up, the page reloads into the new version, every file of it.
        self.driver.find_element(By.ID, 'update-reload').click()
        WebDriverWait(self.driver, PATIENCE_S).until(
            lambda d: d.execute_script('return window.siteMark || null') == 'changed')
        self.driver.execute_async_script('window.dominoColors.ready.then(arguments[0])')
        WebDriverWait(self.driver, PATIENCE_S).until(
            lambda d: d.execute_script(RUNNING)[2])
        self.assertEqual(self.driver.execute_script(RUNNING),
                         ['domino-colors, changed:' + old[0].split(':', 1)[1], 'changed', True])
        self.assertFalse(self.element_displayed('update'))
        # Its cache alone remains, named by its version.
        caches = self.driver.execute_async_script('caches.keys().then(arguments[0])')
        self.assertEqual(caches, [site_version(changed)])

    def element_displayed(self, id):
        return self.driver.find_element(By.ID, id).is_displayed()


class LighthouseAudit:
    """Lighthouse's accessibility, best-practices and SEO scores on one of its profiles, in
    Debian's Chromium. Its performance score comes from the page's trace as this machine ran
    it, and so measures the machine's load as much as the page: scripts/bench-web reports it
    beside the page's own figures."""
    PROFILE = None
    CATEGORIES = ['accessibility', 'best-practices', 'seo']

    def test_lighthouse_scores_at_least_95_in_every_category(self):
        server, url = serve(SITE)
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        workdir = tempfile.mkdtemp(prefix='domino-web-audit-')
        self.addCleanup(shutil.rmtree, workdir, ignore_errors=True)
        categories = lighthouse(AUDIT_DIR, url, self.PROFILE, self.CATEGORIES,
                                os.path.join(workdir, 'report.json'))
        self.assertEqual(sorted(categories), sorted(self.CATEGORIES))
        for name, score in categories.items():
            self.assertGreaterEqual(score, 0.95, '%s on %s' % (name, self.PROFILE))


class MobileAuditTest(LighthouseAudit, unittest.TestCase):
    PROFILE = 'mobile'


class DesktopAuditTest(LighthouseAudit, unittest.TestCase):
    PROFILE = 'desktop'


if __name__ == '__main__':
    SITE, EXECUTABLE, AUDIT_DIR = sys.argv[1], sys.argv[2], sys.argv[3]
    unittest.main(argv=[sys.argv[0], '-v'] + sys.argv[4:])
