#pragma once
// The registry, as a store of our own. Each root (HKEY_CURRENT_USER, HKEY_CLASSES_ROOT,
// HKEY_LOCAL_MACHINE) is a folder under $XDG_CONFIG_HOME/kestrun/registry/. A key and its
// subkeys are kept in one text file named after the key: the key directly under the
// root, or the first two levels under "Software" ("Software\DravelinTessaly"), so that
// each program's settings are one small file. Inside, each key is a section holding
// its values in the regedit notation:
//
//   [Software\DravelinTessaly\Login Info]
//   "fntsize"="9"
//   @="the default value"
//   "EditFlags"=hex:00,00,01,00
//   "Count"=dword:0000000a
//
// Key and value names are matched without regard to ASCII case, as the registry does.
//
// Durability: every change reads the file under an exclusive lock, applies the change,
// writes a temporary file in the same folder, fsyncs it, renames it over the file and
// fsyncs the folder, so a crash leaves either the old or the new file whole; leftover
// temporary files are ignored (and removed once their writer is gone). A file that is
// corrupt or cut short is read as far as it makes sense, line by line; it never crashes.
// A file that cannot be read at all (no permission, larger than 4 MiB), or not even looked
// at (a folder that cannot be entered, a loop of links), reads as empty, and changing it
// raises ERegistryException rather than replacing what was unseen. Only a file whose name
// leads nowhere (ENOENT, ENOTDIR) is missing.
// A TRegistryBatch coalesces the writes made while it lives into one write per file.
//
// Writing under HKEY_CLASSES_ROOT also exports file-type associations the freedesktop
// way (see FileAssociation.h).

#include "platform/core/Exceptions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TStrings;

using HKEY = uint32_t;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

// Access masks are accepted for compatibility; only writing matters (OpenKeyReadOnly).
inline constexpr uint32_t KEY_READ = 0x20019;
inline constexpr uint32_t KEY_WRITE = 0x20006;
inline constexpr uint32_t KEY_ALL_ACCESS = 0xF003F;

KESTRUN_DECLARE_EXCEPTION(ERegistryException, Exception);

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// One value of a registry key: its type and data.
struct TRegValue {
    TRegDataType Type = rdUnknown;
    std::string Data;     // the text of rdString/rdExpandString, the bytes of rdBinary
    int32_t Integer = 0;  // the value of rdInteger

    bool operator==(const TRegValue&) const = default;
};

// Direct access to the store. Key paths use '\' between names; leading, trailing and
// doubled separators are ignored. The root key itself ("") always exists.
namespace RegistryStore {

// The folder holding a root's files.
std::string RootFolder(HKEY root);

bool KeyExists(HKEY root, const std::string& key);
// Creates the key and its missing parents; raises ERegistryException when it cannot.
void CreateKey(HKEY root, const std::string& key);
// Removes the key with all its subkeys and values; false when it did not exist. Raises
// ERegistryException when it cannot (a file it must change, or a root folder it must
// list, cannot be read whole).
bool DeleteKey(HKEY root, const std::string& key);
std::optional<TRegValue> ReadValue(HKEY root, const std::string& key, const std::string& name);
// Writes a value, creating the key when missing; raises ERegistryException on failure.
void WriteValue(HKEY root, const std::string& key, const std::string& name, const TRegValue& value);
// False when the value did not exist; raises ERegistryException when the key's file
// cannot be read.
bool DeleteValue(HKEY root, const std::string& key, const std::string& name);
std::vector<std::string> ValueNames(HKEY root, const std::string& key);
std::vector<std::string> SubKeyNames(HKEY root, const std::string& key);

// When the file holding key has lines that cannot be read (or cannot be read at all),
// copies it beside itself with a timestamp suffix ("<file>.damaged-20261212T172745")
// before anything rewrites it, and answers the copy's path; "" when the file is sound
// or missing. Raises ERegistryException when the copy cannot be made.
std::string SetAsideIfDamaged(HKEY root, const std::string& key);

}  // namespace RegistryStore

// While one lives (they nest), writes wait in memory and reads see them; the outermost
// one's destruction (or Commit) writes each touched file once. Not thread-safe across
// threads that write at the same time; the program writes settings from one thread.
class TRegistryBatch {
public:
    TRegistryBatch();
    ~TRegistryBatch();
    TRegistryBatch(const TRegistryBatch&) = delete;
    TRegistryBatch& operator=(const TRegistryBatch&) = delete;
    // Writes what is pending now; raises ERegistryException on failure.
    void Commit();
};

// The class library's registry object: a root, an open key, values of that key.
class TRegistry {
public:
    TRegistry() = default;
    explicit TRegistry(uint32_t access) : access_(access) { }
    ~TRegistry() { CloseKey(); }
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return root_; }
    // Changing the root closes the open key.
    void SetRootKey(HKEY root);
    uint32_t Access() const { return access_; }
    void SetAccess(uint32_t access) { access_ = access; }

    // Opens a key: a path starting with '\' from the root, otherwise below the open key.
    // A missing key is created when canCreate, else the answer is false.
    bool OpenKey(const std::string& key, bool canCreate);
    bool OpenKeyReadOnly(const std::string& key);
    void CloseKey();
    // The open key's path from the root, without leading separator ("" for the root).
    const std::string& CurrentPath() const { return path_; }

    bool CreateKey(const std::string& key);
    bool DeleteKey(const std::string& key);
    bool KeyExists(const std::string& key) const;
    bool HasSubKeys() const;
    void GetKeyNames(TStrings& strings) const;
    void GetValueNames(TStrings& strings) const;

    bool ValueExists(const std::string& name) const;
    TRegDataType GetDataType(const std::string& name) const;
    // Bytes the value takes (text length plus its terminator, 4, or the binary size);
    // -1 when missing.
    int GetDataSize(const std::string& name) const;
    bool DeleteValue(const std::string& name);

    // A missing value reads as ""; a value of another type raises ERegistryException.
    std::string ReadString(const std::string& name) const;
    // Missing or of another type: ERegistryException.
    int32_t ReadInteger(const std::string& name) const;
    bool ReadBool(const std::string& name) const { return ReadInteger(name) != 0; }
    std::vector<uint8_t> ReadBinaryData(const std::string& name) const;
    // Copies at most size bytes; returns the value's size; a value larger than the
    // buffer raises ERegistryException, as nothing partial is handed out.
    int ReadBinaryData(const std::string& name, void* buffer, int size) const;

    void WriteString(const std::string& name, const std::string& value);
    void WriteExpandString(const std::string& name, const std::string& value);
    void WriteInteger(const std::string& name, int32_t value);
    void WriteBool(const std::string& name, bool value) { WriteInteger(name, value ? 1 : 0); }
    void WriteBinaryData(const std::string& name, const void* buffer, int size);

private:
    std::string Resolve(const std::string& key) const;
    void PutValue(const std::string& name, const TRegValue& value);

    HKEY root_ = HKEY_CURRENT_USER;
    uint32_t access_ = KEY_ALL_ACCESS;
    std::string path_;
    bool open_ = false;
    bool readOnly_ = false;
};

// The class library's ini-style registry wrapper: the key named by fileName under
// HKEY_CURRENT_USER (created when missing), whose subkeys are the sections and their
// values the idents. Integers and booleans are stored as text ("9", "1", "0"); reading
// accepts text or a 32-bit integer and answers the default for anything else.
class TRegIniFile {
public:
    explicit TRegIniFile(const std::string& fileName, HKEY root = HKEY_CURRENT_USER);

    const std::string& FileName() const { return fileName_; }

    std::string ReadString(const std::string& section, const std::string& ident,
        const std::string& defaultValue) const;
    int32_t ReadInteger(
        const std::string& section, const std::string& ident, int32_t defaultValue) const;
    bool ReadBool(const std::string& section, const std::string& ident, bool defaultValue) const;
    void WriteString(
        const std::string& section, const std::string& ident, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& ident, int32_t value);
    void WriteBool(const std::string& section, const std::string& ident, bool value);

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& ident) const;
    // The idents of a section; the sections; a section's "ident=value" lines.
    void ReadSection(const std::string& section, TStrings& strings) const;
    void ReadSections(TStrings& strings) const;
    void ReadSectionValues(const std::string& section, TStrings& strings) const;
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& ident);

private:
    std::string SectionPath(const std::string& section) const;

    std::string fileName_;
    HKEY root_;
};
