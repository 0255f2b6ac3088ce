#pragma once

// The window's four tabs, in the order of their buttons.
namespace TabIndex {
enum : int { Players = 0, Admin = 1, Maps = 2, Options = 3, Count = 4 };
} // namespace TabIndex
