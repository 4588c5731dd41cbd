#pragma once

// The Windows registry through plain Win32, without Qt: the game's keys are
// read and "LastGame" is written as the exact REG_BINARY bytes the value is
// made of (QSettings would store a byte array as text). Windows only.

#include <cstddef>
#include <optional>
#include <string>

namespace Win32Registry {

enum class Root { CurrentUser, LocalMachine };

/**
 * A string value (REG_SZ or REG_EXPAND_SZ, not expanded); nullopt when the key
 * or value is missing or of another type. Machine keys are read in the 32-bit
 * view, where a 32-bit installer such as the game's writes them.
 */
std::optional<std::wstring> readString(Root root, const std::wstring& keyPath, const std::wstring& name);

/** A REG_BINARY value's bytes; nullopt when the key or value is missing or of another type. */
std::optional<std::string> readBinary(Root root, const std::wstring& keyPath, const std::wstring& name);

/** Writes a REG_BINARY value, creating the key when missing; false when the registry refuses. */
bool writeBinary(Root root, const std::wstring& keyPath, const std::wstring& name, const unsigned char* data,
                 std::size_t size);

} // namespace Win32Registry
