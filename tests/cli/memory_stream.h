#pragma once
// A stdio stream on memory, for the console's writers under test: what it received, as text or
// as lines.

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace tonquill::test {

class MemoryStream {
public:
    MemoryStream() : file(open_memstream(&data, &size)) {}
    ~MemoryStream() {
        std::fclose(file);
        std::free(data);
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    std::FILE* stream() const { return file; }
    std::string text() {
        std::fflush(file);
        return std::string(data, size);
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
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* file;
};

} // namespace tonquill::test
