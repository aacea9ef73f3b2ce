#pragma once
// The board behind a pseudo-terminal: the loader opens slavePath() as its serial port. The
// board reads the loader's bytes at the speed the loader configured on its side, so the serial
// speed change has to be done for real. The line holds the slave side open itself, so that the
// loader may close and reopen it without the line hanging up.

#include "sim/board.h"

#include <memory>
#include <string>

namespace sim {

class PtyLine final : public BoardOutput {
public:
    // Null, with the reason, when no pseudo-terminal can be had.
    static std::unique_ptr<PtyLine> open(SimBoard& board, std::string& error);
    ~PtyLine() override;
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;

    const std::string& slavePath() const { return path; }
    // The descriptor to watch; call onReadable() when it is readable.
    int descriptor() const { return master; }
    void onReadable();

    void send(std::vector<std::uint8_t> message) override;

private:
    PtyLine(SimBoard& board, int masterFd, int slaveFd, std::string slavePath);
    boardload::SerialSpeed loaderSpeed() const;

    SimBoard& board;
    BoardConnection connection;
    int master;
    int slave;
    std::string path;
};

} // namespace sim
