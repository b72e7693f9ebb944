/*
 * Implements the registry interface over the Win32 registry calls, turning each UTF-8 path and
 * name into wide text and each root enum into its predefined key. Each operation opens its key
 * through OpenedKey with just the access right it needs; a failed open's status is returned as the
 * operation's own result, and the key is closed when the operation ends. Value reads and value
 * listings retry with larger buffers when the registry answers ERROR_MORE_DATA. NativeRegistry
 * hands out one shared instance.
 */
#include <windows.h>

#include <algorithm>

#include "platform/registry.hpp"
#include "platform/utf16_text.hpp"
#include "platform/win32/owned_handles.hpp"

namespace kestro::platform {
namespace {

// A value outside the enum falls through the switch to HKEY_CLASSES_ROOT.
HKEY RootKey(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::ClassesRoot:
      return HKEY_CLASSES_ROOT;
    case RegistryRoot::CurrentUser:
      return HKEY_CURRENT_USER;
    case RegistryRoot::LocalMachine:
      return HKEY_LOCAL_MACHINE;
    case RegistryRoot::Users:
      return HKEY_USERS;
  }
  return HKEY_CLASSES_ROOT;
}

// Each UTF-16 unit is copied into a 16-bit Windows wchar_t, so the converted text reaches the wide
// API unchanged.
std::wstring Wide(const std::string& text) {
  const std::u16string units = Utf8ToUtf16(text);
  return std::wstring(units.begin(), units.end());
}

// `length` counts UTF-16 units, not bytes, and the text need not end in a null.
std::string Narrow(const wchar_t* text, std::size_t length) { return Utf16ToUtf8(std::u16string(text, text + length)); }

// The unnamed value is asked for with a null name.
const wchar_t* ValueName(const std::wstring& name) { return name.empty() ? nullptr : name.c_str(); }

// A key opened with the status of the open; closed when it leaves scope.
class OpenedKey {
 public:
  // On a failed open the key stays empty and status() holds the Win32 error, which callers return
  // as it is.
  OpenedKey(RegistryRoot root, const std::string& path, REGSAM access) {
    HKEY key = nullptr;
    status_ = RegOpenKeyExW(RootKey(root), Wide(path).c_str(), 0, access, &key);
    if (status_ == ERROR_SUCCESS) key_.Reset(key);
  }
  HKEY get() const { return key_.get(); }
  long status() const { return status_; }

 private:
  OwnedKey key_;
  long status_ = 0;
};

class Win32Registry final : public RegistryAccess {
 public:
  long CreateKey(RegistryRoot root, const std::string& path) override {
    HKEY created = nullptr;
    const long status = RegCreateKeyExW(RootKey(root), Wide(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        KEY_WRITE, nullptr, &created, nullptr);
    // The created handle is wrapped only so that it is closed at once; callers get the status, not
    // the key, and success also covers a key that already existed.
    const OwnedKey key(status == ERROR_SUCCESS ? created : nullptr);
    return status;
  }

  long OpenKey(RegistryRoot root, const std::string& path) override {
    return OpenedKey(root, path, KEY_READ).status();
  }

  long SetValue(RegistryRoot root, const std::string& path, const std::string& name, std::uint32_t type,
                std::span<const std::uint8_t> data) override {
    OpenedKey key(root, path, KEY_SET_VALUE);
    if (key.get() == nullptr) return key.status();
    return RegSetValueExW(key.get(), ValueName(Wide(name)), 0, type, data.data(),
                          static_cast<DWORD>(data.size()));
  }

  long ReadValue(RegistryRoot root, const std::string& path, const std::string& name,
                 RegistryValue& value) override {
    OpenedKey key(root, path, KEY_QUERY_VALUE);
    if (key.get() == nullptr) return key.status();
    const std::wstring wideName = Wide(name);
    // ReadValue starts with 256 bytes; on ERROR_MORE_DATA `size` holds the bytes needed, so the
    // buffer grows to that, or doubles when the reported size is not larger (256 with 1000
    // reported becomes 1000).
    std::vector<std::uint8_t> data(256);
    for (;;) {  // the value may grow between the calls: ask again with its new size
      DWORD type = 0;
      auto size = static_cast<DWORD>(data.size());
      const long status = RegQueryValueExW(key.get(), ValueName(wideName), nullptr, &type, data.data(), &size);
      if (status == ERROR_MORE_DATA) {
        data.resize(size > data.size() ? size : data.size() * 2);
        continue;
      }
      if (status != ERROR_SUCCESS) return status;
      // On success `size` is the byte count actually written, so the buffer is trimmed to it; the
      // stored name is the caller's UTF-8 name.
      data.resize(size);
      value = RegistryValue{name, type, std::move(data)};
      return kRegOk;
    }
  }

  long DeleteValue(RegistryRoot root, const std::string& path, const std::string& name) override {
    OpenedKey key(root, path, KEY_SET_VALUE);
    if (key.get() == nullptr) return key.status();
    return RegDeleteValueW(key.get(), ValueName(Wide(name)));
  }

  long DeleteKey(RegistryRoot root, const std::string& path) override {
    // RegDeleteKeyW removes only a key without subkeys; DeleteTree is the call for a whole
    // subtree.
    return RegDeleteKeyW(RootKey(root), Wide(path).c_str());
  }

  long DeleteTree(RegistryRoot root, const std::string& path) override {
    // An empty path or one of only backslashes, such as "" or "\\", would name the root key
    // itself.
    if (path.find_first_not_of('\\') == std::string::npos) return ERROR_ACCESS_DENIED;  // never a whole root
    // Opening first makes a missing or unreadable key answer with the open's own status before
    // anything is deleted.
    if (const long status = OpenKey(root, path); status != ERROR_SUCCESS) return status;
    return RegDeleteTreeW(RootKey(root), Wide(path).c_str());
  }

  long ListSubkeys(RegistryRoot root, const std::string& path, std::vector<std::string>& names) override {
    OpenedKey key(root, path, KEY_ENUMERATE_SUB_KEYS);
    if (key.get() == nullptr) return key.status();
    names.clear();
    // `length` goes in as the buffer size in characters, null included, and comes back as the
    // name's length without it.
    wchar_t name[256];  // key names are at most 255 characters
    for (DWORD index = 0;; ++index) {
      DWORD length = 256;
      const long status = RegEnumKeyExW(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
      if (status == ERROR_NO_MORE_ITEMS) return kRegOk;
      if (status != ERROR_SUCCESS) return status;
      names.push_back(Narrow(name, length));
    }
  }

  long ListValues(RegistryRoot root, const std::string& path, std::vector<RegistryValue>& values) override {
    OpenedKey key(root, path, KEY_QUERY_VALUE);
    if (key.get() == nullptr) return key.status();
    values.clear();
    std::vector<wchar_t> name(256);
    std::vector<std::uint8_t> data(256);
    // `index` advances only after a value is stored, so a retry after ERROR_MORE_DATA reads the
    // same value again.
    for (DWORD index = 0;;) {
      auto nameLength = static_cast<DWORD>(name.size());
      auto size = static_cast<DWORD>(data.size());
      DWORD type = 0;
      const long status = RegEnumValueW(key.get(), index, name.data(), &nameLength, nullptr, &type, data.data(), &size);
      if (status == ERROR_NO_MORE_ITEMS) return kRegOk;
      if (status == ERROR_MORE_DATA) {  // grow whichever buffer was short and ask for the same value again
        DWORD longestName = 0;
        DWORD longestData = 0;
        // The longest value name is reported without its null, hence the +1; doubling makes each
        // retry grow the buffers even when the reported sizes are no larger.
        RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longestName,
                         &longestData, nullptr, nullptr);
        name.resize(std::max<std::size_t>(name.size() * 2, longestName + 1));
        data.resize(std::max<std::size_t>(data.size() * 2, longestData));
        continue;
      }
      if (status != ERROR_SUCCESS) return status;
      // Only the first `size` bytes are copied, since the data buffer is reused for the next
      // value.
      values.push_back(RegistryValue{Narrow(name.data(), nameLength), type, {data.begin(), data.begin() + static_cast<std::ptrdiff_t>(size)}});
      ++index;
    }
  }
};

}  // namespace

// A function-local static: one instance, built on first use with thread-safe initialization, lives
// for the rest of the process.
RegistryAccess& NativeRegistry() {
  static Win32Registry registry;
  return registry;
}

}  // namespace kestro::platform
