// main() for GoogleTest executables whose tests yield to node's event loop (ASYNCIFY): main()
// returns to node at the first wait, and the code it returns after the last test is lost, so
// it leaves by exit().
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::exit(RUN_ALL_TESTS());
}
