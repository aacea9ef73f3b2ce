#pragma once
// Where a link tells the user of a failure of its own, such as a buffer it could not allocate.
// The dialog host of the window in front is one; a link without any writes the failure to
// stderr.

#include <string>

namespace boardload {

class LinkNotices {
public:
    virtual ~LinkNotices() = default;
    virtual void showLinkFailure(const std::string& text) = 0;
};

} // namespace boardload
