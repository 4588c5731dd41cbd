// Stands in for worms2.exe in the Wine test: writes its command line and its
// working folder (UTF-8, one a line) to launched.txt beside itself, then ends.
#include <windows.h>

#include <string>

namespace {

std::string utf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

} // namespace

int main()
{
    wchar_t self[MAX_PATH];
    const DWORD selfLength = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (selfLength == 0 || selfLength >= MAX_PATH) return 2;
    std::wstring folder(self, selfLength);
    folder.resize(folder.find_last_of(L'\\') + 1);

    wchar_t cwd[MAX_PATH];
    if (GetCurrentDirectoryW(MAX_PATH, cwd) == 0) return 3;
    const std::string record = utf8(GetCommandLineW()) + "\n" + utf8(cwd) + "\n";

    // Written whole, then renamed, so the test never reads half a record.
    const std::wstring temporary = folder + L"launched.tmp";
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 4;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    CloseHandle(file);
    if (!ok || written != record.size()) return 5;
    return MoveFileExW(temporary.c_str(), (folder + L"launched.txt").c_str(), MOVEFILE_REPLACE_EXISTING) ? 0
                                                                                                         : 6;
}
