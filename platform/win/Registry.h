#pragma once
// The registry as a small file-backed store. It keeps what a Windows build kept in the registry:
// COM registration (classes root), the main program's profile (recent files, tab bar size) and the
// font list. The store is one file, "registry.ini", in UserConfigFolder(); every call reads the
// current file and every change rewrites it atomically under a lock, so that several processes
// can share it.
//
// Key paths use backslashes as on Windows ("CLSID\\{...}\\InprocServer32") and compare
// case-insensitively (ASCII letters); empty parts between backslashes are ignored. Key and value
// names keep the spelling of their first creation. The empty value name is the key's default value.
// A value holds either a string or a DWORD: reading it as the other type gives std::nullopt.
//
// A RegistryTransaction gathers many changes (a component library's registration writes hundreds
// of keys) into one replacement of the file.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine };

// Creates the key and its parents when missing. Returns false when the store cannot be written.
bool RegCreateKey(RegistryRoot root, std::string_view keyPath);
bool RegKeyExists(RegistryRoot root, std::string_view keyPath);

// Setting a value creates the key (and its parents) when missing.
bool RegSetString(RegistryRoot root, std::string_view keyPath, std::string_view valueName, std::string_view value);
bool RegSetDword(RegistryRoot root, std::string_view keyPath, std::string_view valueName, uint32_t value);

std::optional<std::string> RegGetString(RegistryRoot root, std::string_view keyPath, std::string_view valueName);
std::optional<uint32_t> RegGetDword(RegistryRoot root, std::string_view keyPath, std::string_view valueName);

// False when there was no such value.
bool RegDeleteValue(RegistryRoot root, std::string_view keyPath, std::string_view valueName);
// Removes the key with all its subkeys and values; true also when it did not exist.
bool RegDeleteTree(RegistryRoot root, std::string_view keyPath);

// Direct children of a key and the value names of a key, in the order they were created.
std::vector<std::string> RegEnumSubkeys(RegistryRoot root, std::string_view keyPath);
std::vector<std::string> RegEnumValueNames(RegistryRoot root, std::string_view keyPath);

// While a transaction lives, the changes and reads of the thread that opened it go to a copy of
// the store held under the store's lock, and Commit() writes the copy back in one atomic
// replacement: a process killed before that leaves the store as it was, never a part of the
// changes. Other threads and processes wait for the lock to change the store. A transaction that
// ends without Commit() drops its changes. Transactions do not nest: opening one in a thread that
// has one open gives a transaction that is not open.
class RegistryTransaction {
public:
    RegistryTransaction();
    ~RegistryTransaction();
    RegistryTransaction(const RegistryTransaction&) = delete;
    RegistryTransaction& operator=(const RegistryTransaction&) = delete;

    // False when the store could not be locked or read: the calls then act on the store directly.
    bool IsOpen() const { return open_ != nullptr; }
    // Writes the changes, if there are any, and ends the transaction. False when the store could
    // not be written (it is then unchanged) or when the transaction was not open.
    bool Commit();

    struct Open;

private:
    std::unique_ptr<Open> open_;
};

// Why the last write of the store that a change of this thread could not make failed, in words a
// user can act on (the file and the disk's reason), and forgets it; empty when none failed since.
std::string TakeRegistryWriteFailure();

}  // namespace win
