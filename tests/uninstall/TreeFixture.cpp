/*
 * Linear searches over the rows a removal reported: Contains answers presence, and IndexOf gives
 * the first matching position, or -1.
 */
#include "TreeFixture.h"

#include <algorithm>

namespace fixture {

bool Contains(const std::vector<std::string>& rows, const std::string& row) {
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

int IndexOf(const std::vector<std::string>& rows, const std::string& row) {
    auto it = std::find(rows.begin(), rows.end(), row);
    return it == rows.end() ? -1 : int(it - rows.begin());
}

} // namespace fixture
