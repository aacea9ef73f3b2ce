#pragma once
// What the console tool may do with its standard streams: ask questions on a terminal, and draw
// the live progress line (a carriage return and "erase the line") where the terminal takes those
// control sequences. Any terminal does on Linux; on Windows a console does once its virtual
// terminal processing is on, which consoles since Windows 10 have. Elsewhere the status lines
// alone tell the progress.

#include <cstdio>

namespace tonquill {

bool isTerminal(std::FILE* stream);
// Turns the console's control sequences on where it needs that; false where there are none.
bool takesControlSequences(std::FILE* stream);

} // namespace tonquill
