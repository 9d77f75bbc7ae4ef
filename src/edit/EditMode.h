#pragma once

#include <cstdint>

// What an edit in progress does.
enum EditMode : std::int16_t { editNone = 0, editModify = 1, editModifyRDN = 2, editNew = 3 };
