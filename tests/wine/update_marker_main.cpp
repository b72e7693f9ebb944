// Stands in for a program update in the setup's end-to-end test: once started,
// it writes C:\kestro-update-started.txt with its own path, so the test sees
// that the update page started the verified file from its Updates folder.
#include <windows.h>

// A window-subsystem program, so no console host is started along with it.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t self[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  HANDLE file = CreateFileW(L"C:\\kestro-update-started.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  char text[MAX_PATH * 3] = {};
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, self, static_cast<int>(length), text, sizeof text, nullptr, nullptr);
  DWORD written = 0;
  const BOOL ok = WriteFile(file, text, static_cast<DWORD>(bytes), &written, nullptr);
  CloseHandle(file);
  return ok && written == static_cast<DWORD>(bytes) ? 0 : 1;
}
