// The housekeeping tick and the system information read at start-up. The
// panels and the launcher row live in their own files.
#include "systools/win32/tools_panels.hpp"

#include <psapi.h>
#include <wbemidl.h>

#include "systools/system_information.hpp"
#include "winui/handles.hpp"

namespace kestro::systools {
namespace {

// A COM interface pointer released when it goes.
template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  // Out hands the slot to a creating call and expects the pointer still to be null, since a
  // pointer it already holds would be overwritten without Release.
  Interface** Out() { return &pointer_; }
  Interface* operator->() const { return pointer_; }
  Interface* get() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

 private:
  Interface* pointer_ = nullptr;
};

class ComScope {
 public:
  // CoUninitialize is called only when CoInitializeEx succeeded, which includes COM already being
  // set up on this thread, so the calls stay paired.
  ComScope() : initialized_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComScope() {
    if (initialized_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool initialized_;
};

std::wstring StringProperty(IWbemClassObject* object, const wchar_t* name) {
  VARIANT value;
  VariantInit(&value);
  std::wstring text;
  // Only a non-null string value is copied; any other type or a failed Get gives an empty string,
  // and VariantClear frees the value either way.
  if (SUCCEEDED(object->Get(name, 0, &value, nullptr, nullptr)) && value.vt == VT_BSTR &&
      value.bstrVal != nullptr) {
    text.assign(value.bstrVal, SysStringLen(value.bstrVal));
  }
  VariantClear(&value);
  return text;
}

// Calls `each` for the instances of a class in root\cimv2 until it answers false.
template <typename Each>
bool ForEachInstance(IWbemServices* services, const wchar_t* className, Each each) {
  ComPtr<IEnumWbemClassObject> instances;
  BSTR name = SysAllocString(className);
  const HRESULT hr = services->CreateInstanceEnum(name, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                                                  nullptr, instances.Out());
  SysFreeString(name);
  // A failed enumeration returns false, the same as finding no instances.
  if (FAILED(hr) || !instances) return false;
  bool any = false;
  for (;;) {
    ComPtr<IWbemClassObject> instance;
    ULONG returned = 0;
    // Instances are fetched one at a time with no time limit; any result other than
    // WBEM_S_NO_ERROR ends the walk.
    if (instances->Next(-1 /* WBEM_INFINITE */, 1, instance.Out(), &returned) != WBEM_S_NO_ERROR ||
        returned == 0)
      break;
    any = true;
    if (!each(instance.get())) break;
  }
  // True when at least one instance was seen, even if `each` stopped the walk early.
  return any;
}

}  // namespace

void HousekeepingTick() {
  // Only the rights that trimming the own working set needs.
  const winui::OwnedHandle self(
      OpenProcess(PROCESS_SET_QUOTA | PROCESS_QUERY_INFORMATION, FALSE, GetCurrentProcessId()));
  // EmptyWorkingSet asks Windows to trim this process's working set; a failed open skips it.
  if (self) EmptyWorkingSet(self.get());
}

SystemInformation QuerySystemInformation() {
  SystemInformation information;
  // Declared before the COM pointers, so those are destroyed first and released before
  // CoUninitialize runs.
  ComScope com;
  ComPtr<IWbemLocator> locator;
  if (FAILED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                              reinterpret_cast<void**>(locator.Out())))) {
    return information;
  }
  ComPtr<IWbemServices> services;
  BSTR root = SysAllocString(L"ROOT\\CIMV2");
  const HRESULT connected =
      locator->ConnectServer(root, nullptr, nullptr, nullptr, 0, nullptr, nullptr, services.Out());
  SysFreeString(root);
  if (FAILED(connected) || !services) return information;
  // Sets impersonation on the proxy so that WMI queries run with the caller's identity; its result
  // is not checked.
  CoSetProxyBlanket(services.get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                    RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);

  // Operating system: every instance writes the lines (there is one).
  information.ok = ForEachInstance(services.get(), L"Win32_OperatingSystem", [&](IWbemClassObject* os) {
    const std::wstring caption = StringProperty(os, L"Caption");
    information.osCaption = OperatingSystemLine(caption, StringProperty(os, L"CSDVersion"));
    information.osBuildLine = InformationLine(StringProperty(os, L"BuildNumber"));
    information.osVersionLine = InformationLine(StringProperty(os, L"Version"));
    information.isWindowsXP = IsWindowsXPFromCaption(caption);
    return true;
  });
  // Processor: the first instance only.
  ForEachInstance(services.get(), L"Win32_Processor", [&](IWbemClassObject* processor) {
    information.processorLine = InformationLine(StringProperty(processor, L"Name"));
    information.processorManufacturerLine = InformationLine(StringProperty(processor, L"Manufacturer"));
    information.processorDescriptionLine = InformationLine(StringProperty(processor, L"Description"));
    // Returning false stops the walk after the first processor instance.
    return false;
  });
  // information.ok is true only when the operating system class returned an instance; the
  // processor lines do not affect it.
  return information;
}

}  // namespace kestro::systools
