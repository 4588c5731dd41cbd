// A Windows program for the Wine test of the registry code: stores today's
// "LastGame" as the program does on Windows, then prints what it reads back
// through the same code: the game's W2Path, and whether a missing value reads as missing.
#include "core/platform/lastgame.h"
#include "core/platform/win32registry.h"

#include <windows.h>

#include <string>

namespace {

void print(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    out += '\n';
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out.data(), static_cast<DWORD>(out.size()), &written, nullptr);
}

} // namespace

int main()
{
    using namespace std::chrono;
    SYSTEMTIME now;
    GetLocalTime(&now);
    if (!LastGame::store(year_month_day(year(now.wYear), month(now.wMonth), day(now.wDay)))) return 2;

    const std::wstring gameKey = L"Software\\Team17SoftwareLTD\\Worms2";
    const auto w2Path = Win32Registry::readString(Win32Registry::Root::CurrentUser, gameKey, L"W2Path");
    const auto missing = Win32Registry::readString(Win32Registry::Root::CurrentUser, gameKey, L"NoSuchValue");
    print(L"W2Path=" + w2Path.value_or(L"(missing)"));
    print(L"NoSuchValue=" + missing.value_or(L"(missing)"));
    return 0;
}
