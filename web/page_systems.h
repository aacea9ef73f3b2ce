#pragma once
// The page's devices, as the loader's window and tools reach them: the browser's Web MIDI
// devices (none without MIDI access) and after them the "Simulated board" entry, the simulated
// board that runs in the page in real time; in the serial list the ports this page may use,
// then the simulated board again. With the page's `?sim` the page asks the browser for no
// devices (devices.js), so the lists hold the simulated board alone and the automatic choice
// takes it. The waits sleep on the page's clock, which also runs the simulated board.

#include "boardload/link.h"
#include "sim/board_words.h"
#include "sim/fault_plan.h"
#include "sim/in_process_board.h"

namespace web {

constexpr const char* SimulatedBoardName = "Simulated board";

// The simulated board unless the page's board words say otherwise: the default board, a USB
// board (its messages take their latency alone).
sim::BoardKind defaultSimulatedBoard();
// What the simulated board is and how it misbehaves (the page's board and fault words); taken
// when the board starts, at the first call of pageSystems() or simulatedBoard(), and ignored
// after it.
void setSimulatedBoard(const sim::BoardKind& kind, const sim::FaultPlan& faults);
// Made at the first call; they live as long as the page.
boardload::LinkSystems pageSystems(boardload::LinkNotices* notices = nullptr);
// The board behind the "Simulated board" entries.
sim::InProcessBoard& simulatedBoard();

} // namespace web
