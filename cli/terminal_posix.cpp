/*
 * Both answers come from isatty on the stream's descriptor; nothing is switched on.
 */
#include "cli/terminal.h"

#include <unistd.h>

namespace tonquill {

bool isTerminal(std::FILE* stream) {
    return isatty(fileno(stream)) == 1;
}

bool takesControlSequences(std::FILE* stream) {
    return isTerminal(stream);
}

} // namespace tonquill
