// The stored description of the wizard form: one table of every control of
// the window and its pages, like a designer file. TM builds its form from it.
#pragma once
#include <cstddef>

#include "ui/Controls.h"

namespace wizard {

// The rows of the form description; the first row is the form itself.
const ui::ControlDesc* FormDescription(size_t& count);

} // namespace wizard
