#pragma once

#include <string>
#include <string_view>

namespace host {

// What the user wrote (an option, a value, a path, a key-script token) as an error message
// shows it: in single quotes, on one line and safe to print to a terminal. Control bytes are
// escaped (\e, \a, \n, \x01 ...), as are bytes that are not UTF-8 and a backslash (\\), and
// the characters that reorder the text around them or break its line (\u202E, \u2028 ...);
// text longer than a few dozen characters is cut there and ends in "...".
std::string quoted(std::string_view text);

// Text from elsewhere that may hold what the user wrote (a library's message naming a value
// from the environment), made safe to print: escaped as quoted() escapes it, whole and
// without quotes.
std::string escaped(std::string_view text);

}  // namespace host
