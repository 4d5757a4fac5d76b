// The images that one file holds: the file itself, the content of a gzip
// file, or each image member of a zip archive, in the order of its central
// directory.
#pragma once

#include "archive/inflate.h"
#include "archive/zip.h"
#include "image/image_reader.h"

#include <memory>
#include <optional>
#include <string>

namespace tvx {

class ImageSet {
public:
  explicit ImageSet(std::unique_ptr<ByteSource> file);
  ImageSet(ImageSet &&) = default;

  struct Image {
    std::unique_ptr<ImageReader> reader;
    /// The zip member's name as the directory stores it; none for a file
    /// that is an image itself or a gzip file's content.
    std::optional<std::string> member;
  };

  /// The next image, read, decoded or inflated as far as it takes to find
  /// it; none once there are no more. Members that are no image (folders,
  /// encrypted ones, other methods, nested containers, texts and programs,
  /// contents past the bounds) are passed over. Throws RunFailure when the
  /// file cannot be read.
  std::optional<Image> next();

  /// Closes the file once, throwing RunFailure when that fails.
  void close();

private:
  std::optional<Image> first();
  std::optional<Image> nextMember();

  std::unique_ptr<ByteSource> file_;
  InflateBudget budget_;
  std::optional<ZipDirectory> zip_;
  bool started_ = false;
  bool closed_ = false;
};

} // namespace tvx
