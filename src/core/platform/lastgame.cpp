/*
 * Encodes a day as the eight bytes of LastGame and, on Windows only, writes them under the current
 * user.
 */
#include "core/platform/lastgame.h"

#include <bit>
#include <cstdint>

#ifdef _WIN32
#include "core/platform/win32registry.h"
#endif

namespace LastGame {

Value valueFor(std::chrono::year_month_day date)
{
    using namespace std::chrono;
    // Whole days, so there is no fraction: 1 January 1900 gives 2.
    const auto days = (sys_days(date) - sys_days(year(1899) / December / 30)).count();
    const auto bits = std::bit_cast<std::uint64_t>(static_cast<double>(days));
    Value value{};
    for (std::size_t i = 0; i < value.size(); ++i)
        value[i] = static_cast<unsigned char>(bits >> (8 * i)); // little-endian whatever the host
    return value;
}

#ifdef _WIN32
bool store(std::chrono::year_month_day date, const wchar_t* keyPath)
{
    const Value value = valueFor(date);
    return Win32Registry::writeBinary(Win32Registry::Root::CurrentUser, keyPath, L"LastGame", value.data(),
                                      value.size());
}
#endif

} // namespace LastGame
