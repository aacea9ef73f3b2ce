#pragma once
// A stdio stream for the console's writers under test, and what it received, as text or as
// lines. A file in a temporary folder of its own: Windows' C library has no streams on memory.

#include "testing/upload_files.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace tonquill::test {

class MemoryStream {
public:
    MemoryStream() : file(std::fopen(folder.pathOf("stream").c_str(), "w+b")) {}
    ~MemoryStream() { std::fclose(file); }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    std::FILE* stream() const { return file; }
    std::string text() {
        std::fflush(file);
        const long size = std::ftell(file);
        std::string received(static_cast<std::size_t>(size), '\0');
        std::rewind(file);
        received.resize(std::fread(received.data(), 1, received.size(), file));
        // The writers go on at the end.
        std::fseek(file, 0, SEEK_END);
        return received;
    }
    std::vector<std::string> lines() {
        std::istringstream in(text());
        std::vector<std::string> result;
        for (std::string line; std::getline(in, line);) {
            result.push_back(line);
        }
        return result;
    }

private:
    boardload::testing::TempFolder folder;
    std::FILE* file;
};

} // namespace tonquill::test
