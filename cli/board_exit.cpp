#include "board_exit.h"

namespace tonquill {

const char* const BoardExitCodesHelp =
    "Exit codes of identify, upload and reboot:\n"
    "  0  success\n"
    "  1  usage error\n"
    "  2  the link cannot be opened (or the named device is not there)\n"
    "  3  no board answered\n"
    "  4  the file or address checks refused, or a question was declined\n"
    "  5  the transfer failed (the status text says why)\n"
    "  6  aborted by the user (Ctrl-C)";

} // namespace tonquill
