/*
 * Implements clsHuffman's text, file and bytes-to-file operations, all of which end in
 * TransformBytes. The text forms copy chars into a byte array and back through EncodeByte and
 * DecodeByte. A file operation reads the whole source; TransformBytes then streams the container,
 * or the decoded data, into a staged file beside the destination. It places that file by the
 * chosen Placement: delete an existing destination first, keep it, or replace it. Every failure
 * after the context and empty-input checks goes through Fail, which shows the direction's message.
 */
#include "remedy/cls_huffman.hpp"

#include "platform/staged_file.hpp"
#include "remedy/delete_routine.hpp"
#include "remedy/file_bytes.hpp"

namespace kestro::remedy {

// HuffmanError from the codec is not caught here and reaches the caller.
std::string clsHuffman::EncodeString(const std::string& text) const {
  Bytes bytes(text.begin(), text.end());
  EncodeByte(bytes);
  return std::string(bytes.begin(), bytes.end());
}

std::string clsHuffman::DecodeString(const std::string& text) const {
  Bytes bytes(text.begin(), text.end());
  DecodeByte(bytes);
  return std::string(bytes.begin(), bytes.end());
}

// DeleteExisting removes an existing destination with the delete routine, and only after the new
// content is complete; the outcome is reduced to a bool.
bool clsHuffman::EncodeFile(const std::filesystem::path& source, const std::filesystem::path& destination) const {
  return Transform(Direction::Encode, source, destination, Placement::DeleteExisting).ok();
}

bool clsHuffman::DecodeFile(const std::filesystem::path& source, const std::filesystem::path& destination) const {
  return Transform(Direction::Decode, source, destination, Placement::DeleteExisting).ok();
}

FileOutcome clsHuffman::DecodeFileInto(const std::filesystem::path& source, const std::filesystem::path& destination,
                                       bool replace) const {
  return Transform(Direction::Decode, source, destination,
                   replace ? Placement::ReplaceExisting : Placement::KeepExisting);
}

FileOutcome clsHuffman::EncodeBytesInto(const Bytes& bytes, const std::filesystem::path& destination) const {
  return TransformBytes(Direction::Encode, bytes, destination, Placement::KeepExisting);
}

// The message depends only on the direction, never on the kind of failure; the failure and write
// error go back to the caller unchanged.
FileOutcome clsHuffman::Fail(Direction direction, FileFailure failure, platform::FileError writeError) const {
  context_->messages.ShowMessage(context_->programTitle,
                                 direction == Direction::Encode ? kQuarantineErrorText : kRestoreErrorText,
                                 platform::MessageIcon::Exclamation);
  return FileOutcome{failure, writeError};
}

FileOutcome clsHuffman::Transform(Direction direction, const std::filesystem::path& source,
                                  const std::filesystem::path& destination, Placement placement) const {
  // Without a context there is no file access and no message box, so this answers Source silently.
  if (context_ == nullptr) return {FileFailure::Source};
  if (!context_->files.IsFile(source)) return Fail(direction, FileFailure::Source);
  const auto bytes = ReadWholeFile(source);
  if (!bytes) return Fail(direction, FileFailure::Source);
  return TransformBytes(direction, *bytes, destination, placement);
}

FileOutcome clsHuffman::TransformBytes(Direction direction, const Bytes& bytes,
                                       const std::filesystem::path& destination, Placement placement) const {
  if (context_ == nullptr) return {FileFailure::Source};
  RemedyContext& context = *context_;
  // Empty input answers before any staged file is created, so nothing is written and no message is
  // shown.
  if (bytes.empty()) return {FileFailure::Empty};
  // The result streams into a temporary file beside the destination, so it is
  // never held whole in memory, and a fault (a decoding error shows only at
  // the end, a full disk at any point) leaves no partial file and the existing
  // destination untouched.
  platform::StagedFile staged(context.files, destination);
  if (!staged.ok()) return Fail(direction, FileFailure::Write, staged.error());
  // Each chunk the codec produces is appended as it comes.
  const ChunkSink write = [&staged](std::span<const std::uint8_t> piece) { staged.Append(piece); };
  try {
    if (direction == Direction::Encode) EncodeContainerTo(bytes, write, progress);
    else DecodeContainerTo(bytes, write, progress);
  } catch (const HuffmanError&) {
    return Fail(direction, FileFailure::Data);
  } catch (const std::bad_alloc&) {
    return Fail(direction, FileFailure::Data);
  }
  if (!staged.Finish()) return Fail(direction, FileFailure::Write, staged.error());
  // If the old destination survives the delete routine, the staged file is never placed and the
  // failure is reported as AccessDenied.
  if (placement == Placement::DeleteExisting && context.files.Exists(destination)) {
    DeleteRoutine(context).Delete(destination);
    if (context.files.Exists(destination)) return Fail(direction, FileFailure::Write, platform::FileError::AccessDenied);
  }
  // Only ReplaceExisting lets PlaceAt put the file over an existing one.
  if (!staged.PlaceAt(destination, placement == Placement::ReplaceExisting)) {
    return Fail(direction, FileFailure::Write, staged.error());
  }
  return {};
}

}  // namespace kestro::remedy
