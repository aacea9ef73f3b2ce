#pragma once
// What every operation of a link does once its board's ports have gone: the waits end at their
// deadlines with nothing, nothing is read, and Close returns. For the tests of the adapters whose
// devices vanish (whether a send tells is the adapter's own).

#include "boardload/link.h"
#include "boardload/protocol.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace boardload::testing {

inline void expectEveryOperationEndsOnADeadLink(BoardLink& link) {
    BoardIdentity identity;
    EXPECT_FALSE(RequestIdentity(link, identity));
    EXPECT_EQ(identity, BoardIdentity{});
    const BoardIdentity target{0x87, 0x05, 0x07, 0};
    const std::vector<std::uint8_t> words(2 * MaxPacketWords, 0x11);
    SendDataPacket(link, target, 0x8000, words, 0, false);
    link.SetTimeout(100);
    EXPECT_EQ(WaitAnswer(link, target), AnswerTimeout);
    SelectBankProgram(link, 0x8305);
    std::uint8_t byte = 0;
    std::size_t got = 0;
    EXPECT_FALSE(link.ReadBytes(&byte, 1, got));
    link.FreeSysExBuffers();
    link.Close();
    EXPECT_FALSE(link.isOpen());
}

} // namespace boardload::testing
