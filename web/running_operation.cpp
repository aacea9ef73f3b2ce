#include "web/running_operation.h"

#include <emscripten/emscripten.h>

namespace web {

namespace {
boardload::Wakeup* running = nullptr;
} // namespace

RunningOperation::RunningOperation(boardload::Wakeup& wakeup) {
    running = &wakeup;
}

RunningOperation::~RunningOperation() {
    running = nullptr;
}

bool RunningOperation::busy() {
    return running != nullptr;
}

void RunningOperation::requestCancel() {
    if (running != nullptr) {
        running->requestCancel();
    }
}

} // namespace web

// The page's Cancel: called directly (Module._tq_cancel), even while an operation waits.
extern "C" EMSCRIPTEN_KEEPALIVE void tq_cancel() {
    web::RunningOperation::requestCancel();
}
