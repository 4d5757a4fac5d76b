// The disk images that one file holds: the file itself, the content of a
// gzip file, or each image member of a zip or tar archive, in its order.
#pragma once

#include "archive/inflate.h"
#include "archive/tar.h"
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
    /// The archive member's name as the archive stores it; none for a file
    /// that is an image itself or a gzip file's content.
    std::optional<std::string> member;
  };

  /// The next image, read, decoded or inflated as far as it takes to find
  /// it; none once there are no more. Members that are no image (folders,
  /// encrypted ones, other methods, nested containers, texts and programs,
  /// contents past the bounds) are passed over. One run inflates at most
  /// RunInflateLimit bytes, and reads of a zip's members no more bytes in
  /// all than the file holds: a member that would take it past is passed
  /// over, and so is every one after it. Throws RunFailure when the file
  /// cannot be read.
  std::optional<Image> next();

  /// Closes the file once, throwing RunFailure when that fails.
  void close();

private:
  std::optional<Image> first();
  std::optional<Image> nextMember();
  std::optional<Image> nextZipMember();
  std::optional<Image> nextTarMember();

  std::unique_ptr<ByteSource> file_;
  std::unique_ptr<Inflater> inflater_; // made where something is inflated
  InflateBudget budget_;
  std::uint64_t readLeft_ = 0; // of a zip's members, in all
  std::optional<ZipDirectory> zip_;
  // The zip's members read through blocks of the file: tiny members cost
  // one read a block.
  std::optional<BlockCachedSource> members_;
  // A tar archive's members, read from the file or from a gzip content.
  std::unique_ptr<ByteSource> tarContent_;
  ByteSource *tarSource_ = nullptr;
  std::optional<TarReader> tar_;
  bool started_ = false;
  bool closed_ = false;
};

} // namespace tvx
