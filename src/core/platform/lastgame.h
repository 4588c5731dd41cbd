#pragma once

#include <array>
#include <chrono>

// The registry value "LastGame": the day of the last start, as the program's
// installer and tools read it. Plain C++, so the Windows test program builds it too.
namespace LastGame {

using Value = std::array<unsigned char, 8>;

/** The value for date: days since 30 December 1899 as a little-endian IEEE 754 double, no fraction. */
Value valueFor(std::chrono::year_month_day date);

#ifdef _WIN32
/** The program's own key under HKEY_CURRENT_USER. */
inline constexpr const wchar_t* Key = L"Software\\Quelvanti\\vorn";

/** Writes "LastGame" (REG_BINARY) under HKEY_CURRENT_USER\keyPath; false when refused. */
bool store(std::chrono::year_month_day date, const wchar_t* keyPath = Key);
#endif

} // namespace LastGame
