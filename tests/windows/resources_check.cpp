// tvx.exe carries its manifest, long-path aware, and a version resource
// with the project's version: as Windows itself reads them. Usage:
// resources_check TVX.EXE VERSION; prints "ok" or what is wrong.
#include <cstdio>
#include <string>
#include <vector>
#include <windows.h>

// Reads the manifest out of the loaded executable, then asks the version API for the product
// version by path and compares it with the second argument. The first check that fails ends the
// run with 1; wrong usage gives 2.
int wmain(int argc, wchar_t **argv) {
  if (argc != 3) {
    std::puts("usage: resources_check TVX.EXE VERSION");
    return 2;
  }
  // Mapped as data, so none of its code runs.
  HMODULE exe = ::LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!exe) {
    std::printf("cannot load: %lu\n", ::GetLastError());
    return 1;
  }
  HRSRC found = ::FindResourceW(exe, MAKEINTRESOURCEW(1), RT_MANIFEST);
  HGLOBAL loaded = found ? ::LoadResource(exe, found) : nullptr;
  if (!loaded) {
    std::puts("no manifest");
    return 1;
  }
  // Resource data carries no terminating null, so the length must come from its size.
  std::string manifest(static_cast<const char *>(::LockResource(loaded)),
                       ::SizeofResource(exe, found));
  // The open tag is matched without its bracket, leaving room for attributes.
  if (manifest.find("<longPathAware") == std::string::npos ||
      manifest.find(">true</longPathAware>") == std::string::npos ||
      manifest.find("level=\"asInvoker\"") == std::string::npos) {
    std::puts("the manifest lacks long paths or its execution level");
    return 1;
  }
  DWORD ignored = 0;
  DWORD size = ::GetFileVersionInfoSizeW(argv[1], &ignored);
  std::vector<char> info(size);
  wchar_t *version = nullptr;
  UINT length = 0;
  // The order matters: `version` is read only once the query has set it.
  if (size == 0 || !::GetFileVersionInfoW(argv[1], 0, size, info.data()) ||
      !::VerQueryValueW(info.data(),
                        L"\\StringFileInfo\\040904B0\\ProductVersion",
                        reinterpret_cast<void **>(&version), &length) ||
      std::wstring(version) != argv[2]) {
    std::puts("no version resource of that version");
    return 1;
  }
  std::puts("ok");
  return 0;
}
