/*
 * Reads string and binary values from the Windows registry and writes binary values, calling the
 * Win32 API directly. Each call opens its own key under the current-user or local-machine root,
 * with machine keys in the 32-bit view. An OpenKey guard closes that key on every return. Reads
 * first ask for the value's type and size, then read into a buffer of that size, and try again up
 * to three times when the value has grown in between. Writes create the key when it is missing.
 */
#include "core/platform/win32registry.h"

#include <windows.h>

#include <vector>

namespace Win32Registry {
namespace {

HKEY rootKey(Root root)
{
    // Any root other than CurrentUser maps to HKEY_LOCAL_MACHINE.
    return root == Root::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

REGSAM view(Root root)
{
    // Only machine keys get KEY_WOW64_32KEY in their access mask; user keys get no view flag at
    // all.
    return root == Root::LocalMachine ? KEY_WOW64_32KEY : 0;
}

// Closes the key on every way out.
class OpenKey
{
public:
    OpenKey() = default;
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    ~OpenKey()
    {
        if (handle) RegCloseKey(handle);
    }
    HKEY handle = nullptr;
};

} // namespace

std::optional<std::wstring> readString(Root root, const std::wstring& keyPath, const std::wstring& name)
{
    OpenKey key;
    if (RegOpenKeyExW(rootKey(root), keyPath.c_str(), 0, KEY_QUERY_VALUE | view(root), &key.handle) !=
        ERROR_SUCCESS)
        return std::nullopt;
    // The value may change between asking its size and reading it; a few tries settle it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD type = 0;
        DWORD size = 0;
        if (RegQueryValueExW(key.handle, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            return std::nullopt;
        if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
        // The extra element is withheld from the call through got, so a zero always follows the
        // text. For example, a reported size of 10 bytes gives 6 characters, of which 5 (10 bytes)
        // are offered to RegQueryValueExW.
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
        DWORD got = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
        const LONG status = RegQueryValueExW(key.handle, name.c_str(), nullptr, &type,
                                             reinterpret_cast<BYTE*>(buffer.data()), &got);
        // ERROR_MORE_DATA means the value grew after the size query, so the loop asks for its size
        // again; after three such tries the read gives nullopt.
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
        // The stored text need not end in a zero; it ends at the first one or at its size.
        std::wstring text(buffer.data(), got / sizeof(wchar_t));
        // For example, a stored "abc\0" of 8 bytes gives 4 characters, cut here to 3.
        if (const auto zero = text.find(L'\0'); zero != std::wstring::npos) text.resize(zero);
        return text;
    }
    return std::nullopt;
}

std::optional<std::string> readBinary(Root root, const std::wstring& keyPath, const std::wstring& name)
{
    OpenKey key;
    if (RegOpenKeyExW(rootKey(root), keyPath.c_str(), 0, KEY_QUERY_VALUE | view(root), &key.handle) !=
        ERROR_SUCCESS)
        return std::nullopt;
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD type = 0;
        DWORD size = 0;
        if (RegQueryValueExW(key.handle, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
            type != REG_BINARY)
            return std::nullopt;
        // size is both the buffer length going in and the count of bytes actually written coming
        // out.
        std::string bytes(size, '\0');
        const LONG status = RegQueryValueExW(key.handle, name.c_str(), nullptr, &type,
                                             reinterpret_cast<BYTE*>(bytes.data()), &size);
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS || type != REG_BINARY) return std::nullopt;
        // Trims the buffer when the value shrank between the two queries.
        bytes.resize(size);
        return bytes;
    }
    return std::nullopt;
}

bool writeBinary(Root root, const std::wstring& keyPath, const std::wstring& name, const unsigned char* data,
                 std::size_t size)
{
    OpenKey key;
    // RegCreateKeyExW opens the key when it exists and creates it otherwise; only the right to set
    // values is asked for.
    if (RegCreateKeyExW(rootKey(root), keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE | view(root), nullptr, &key.handle, nullptr) != ERROR_SUCCESS)
        return false;
    return RegSetValueExW(key.handle, name.c_str(), 0, REG_BINARY, data, static_cast<DWORD>(size)) ==
           ERROR_SUCCESS;
}

} // namespace Win32Registry
