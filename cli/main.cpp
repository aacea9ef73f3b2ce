/*
 * Hands the arguments to runTonquill and returns its exit code.
 */
#include "cli/tonquill_app.h"

int main(int argc, char** argv) {
    return tonquill::runTonquill(argc, argv);
}
