// Opening images on Windows: the file system ignores case by itself, and
// both "\" and "/" separate path components.
#include "driver/image_file.h"

#include "base/run_failure.h"
#include "base/windows/utf16.h"
#include "driver/long_path.h"
#include "driver/run_options.h"

namespace tvx {
namespace {

/// An open file read with positioned reads; it owns the handle.
class FileByteSource final : public ByteSource {
public:
  explicit FileByteSource(HANDLE file) : file_(file) {}
  ~FileByteSource() override {
    if (file_ != INVALID_HANDLE_VALUE)
      ::CloseHandle(file_);
  }
  FileByteSource(const FileByteSource &) = delete;
  FileByteSource &operator=(const FileByteSource &) = delete;

  std::size_t readAt(std::uint64_t offset,
                     std::span<std::uint8_t> out) override {
    // An offset no file reaches gives no bytes, never a failure.
    out = out.first(withinAnyFile(offset, out.size()));
    std::size_t done = 0;
    while (done < out.size()) {
      OVERLAPPED at{};
      std::uint64_t position = offset + done;
      at.Offset = static_cast<DWORD>(position);
      at.OffsetHigh = static_cast<DWORD>(position >> 32);
      DWORD got = 0;
      if (!::ReadFile(file_, out.data() + done,
                      static_cast<DWORD>(out.size() - done), &got, &at)) {
        if (::GetLastError() == ERROR_HANDLE_EOF)
          break; // the caller fills with zeros
        throw RunFailure("read from the image failed");
      }
      if (got == 0)
        break;
      done += got;
    }
    return done;
  }

  std::uint64_t size() override {
    LARGE_INTEGER bytes{};
    if (!::GetFileSizeEx(file_, &bytes))
      throw RunFailure("the image's size is unknown");
    return static_cast<std::uint64_t>(bytes.QuadPart);
  }

  void close() override {
    HANDLE file = file_;
    file_ = INVALID_HANDLE_VALUE;
    if (!::CloseHandle(file))
      throw RunFailure("closing the image failed");
  }

private:
  HANDLE file_;
};

/// The path made absolute, and in its extended form where it is longer
/// than the old limit, so that it opens whatever the machine's long-path
/// setting says.
std::wstring fullPathOf(const std::wstring &path) {
  DWORD length = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0)
    return path;
  std::wstring full(length, L'\0');
  length = ::GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
  if (length == 0 || length >= full.size())
    return path;
  full.resize(length);
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  std::u16string extended = extendedLengthPath(std::u16string_view(
      reinterpret_cast<const char16_t *>(full.data()), full.size()));
  return std::wstring(reinterpret_cast<const wchar_t *>(extended.data()),
                      extended.size());
}

} // namespace

struct ImageFileFinder::Cache {};

ImageFileFinder::ImageFileFinder() = default;
ImageFileFinder::~ImageFileFinder() = default;

// The file system looks names up itself.
std::size_t ImageFileFinder::lookups() const { return 0; }

std::string ImageFileFinder::resolve(std::string_view rulesName,
                                     std::string_view typedName) {
  return std::string(typedName.size() == rulesName.size() ? typedName
                                                          : rulesName);
}

// Each name is left to the file system to find.
FolderView ImageFileFinder::folder(std::string_view, std::string_view) {
  return {};
}

// No folder is listed here (see `folder`), so no entry is opened from one.
std::unique_ptr<ByteSource> ImageFileFinder::openIn(const FolderView &,
                                                    std::string_view,
                                                    std::string_view) {
  return nullptr;
}

std::unique_ptr<ByteSource> ImageFileFinder::open(std::string_view rulesName,
                                                  std::string_view typedName) {
  if (rulesName.size() > MaxNameLength)
    return nullptr;
  std::wstring path = fullPathOf(toUtf16(resolve(rulesName, typedName)));
  // Others may go on reading, writing or even deleting it: tvx reads a
  // snapshot of whatever is there, as on other systems.
  HANDLE file =
      ::CreateFileW(path.c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return nullptr;
  auto source = std::make_unique<FileByteSource>(file);
  // A directory does not open at all; a device or a pipe opens, and is no
  // image file.
  if (::GetFileType(file) != FILE_TYPE_DISK)
    return nullptr;
  return source;
}

} // namespace tvx
