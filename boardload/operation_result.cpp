/*
 * Turns the version numbers an identification left into a comparable value and names the change
 * between two of them.
 */
#include "boardload/operation_result.h"

namespace boardload {

std::optional<FirmwareVersion> firmwareOf(const BoardState& board) {
    // -1 is what DetectBoard sets before each identification.
    if (board.boardFwMajor == -1 || board.boardFwMinor == -1) {
        return std::nullopt;
    }
    return FirmwareVersion{board.boardFwMajor, board.boardFwMinor};
}

Outcome firmwareChange(const std::optional<FirmwareVersion>& before, FirmwareVersion after) {
    if (before && after < *before) {
        return Outcome::FirmwareDowngraded;
    }
    // With no version known before, the change counts as an upgrade.
    return before && after == *before ? Outcome::FirmwareUnchanged : Outcome::FirmwareUpgraded;
}

} // namespace boardload
