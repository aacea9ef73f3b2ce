#pragma once
// The filter of a file dialog as the loader writes it: pairs of a description and its patterns,
// separated by '|' and ended by "||", the patterns of a pair joined by ';'. Where file names are
// case-sensitive the patterns still match in any letter case, as they do where the files were
// named.

#include <string>
#include <vector>

namespace boardload {

struct FileFilter {
    std::string description;
    std::vector<std::string> patterns;

    bool operator==(const FileFilter&) const = default;
};

// The pairs up to the end mark, or to the end of the text; a last description without its
// patterns is left out. Blanks around a pattern are dropped, and empty patterns with them.
std::vector<FileFilter> parseFileFilter(const std::string& filter);

// A glob pattern that matches what `pattern` matches, in any letter case; "*.*" matches names
// without a dot too.
std::string anyCasePattern(const std::string& pattern);

} // namespace boardload
