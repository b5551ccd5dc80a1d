// The page's side of the web front-end (web_frontend.cpp): what the program calls. The
// page itself (its script, host/web/page/) does the work; these only pass the arguments on.
mergeInto(LibraryManager.library, {
  domino_web_now_ms: function() {
    return performance.now();
  },

  // The program's wait: its stack is put aside until the page wakes it (a key, the
  // Ctrl-Break button, or the timeout).
  domino_web_wait: function(timeout_ms) {
    return Asyncify.handleSleep(function(wake_up) {
      Module.page.sleep(timeout_ms, wake_up);
    });
  },

  domino_web_show: function(rgba, width, height, border_rgb, cursor_shown, cursor_row,
                            cursor_column, cursor_columns, cursor_lines, cursor_rgb) {
    Module.page.show(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height,
                     border_rgb, cursor_shown ? {
                       row: cursor_row, column: cursor_column, columns: cursor_columns,
                       lines: cursor_lines, rgb: cursor_rgb
                     } : null);
  },

  domino_web_tone: function(start_ms, end_ms, frequency_hz) {
    Module.page.tone(start_ms, end_ms, frequency_hz);
  },

  domino_web_cut: function(at_ms) {
    Module.page.cut(at_ms);
  },

  domino_web_state: function(state) {
    Module.page.state(UTF8ToString(state));
  },

  domino_web_ended: function(end, report) {
    Module.page.ended(UTF8ToString(end), UTF8ToString(report));
  },
});
