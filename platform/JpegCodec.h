#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/JpegOptions.h"
#include "platform/PictureExtras.h"
#include "render/Surface.h"

// JPEG pictures through libjpeg. Every failure throws EPlatformError and leaves the target
// unchanged: a decode fills a surface of its own and hands it over only when it is complete.
//
// libjpeg's own failures carry a message that starts "JPEG エラー #<n>: ", n being libjpeg's
// message number, followed by what it means in Japanese (and, from LoadJpegFile, the file's
// name). A file whose picture data is cut short or damaged fails the same way, with the
// number of libjpeg's warning (premature end of the scan data or of a file of several scans,
// bad Huffman or arithmetic code, lost restart marker): libjpeg would paint the lost part
// grey, and a user would take the half-grey picture for the file's content. An
// arithmetic-coded file that ends before its end marker fails too: that decoder makes up
// the missing data without a warning. Flaws that cost no pixels (stray bytes between
// markers, odd JFIF fields, the missing end marker of a Huffman-coded file) are passed over
// silently.
//
// A bad file cannot make the decoder take more memory than its data could fill: the picture
// grows as its rows arrive, and libjpeg's buffers are limited by the file's size.

// Reads a JPEG file. Grayscale, YCbCr, RGB, CMYK and YCCK files open; the surface gets the
// picture at full size, blue, green and red from the file and the fourth byte 0.
void LoadJpegFile(const QString& path, Surface& picture);

// Decodes JPEG data held in memory, as LoadJpegFile does. With extras, the EXIF orientation
// (APP1), the colour profile (APP2) and the kind of pixels go there, for FinishOpenedPicture
// (PictureExtras.h); the pixels are left as stored, but for a CMYK picture with a CMYK
// profile, whose ink is converted through the profile here (extras->InSrgb). A profile in
// APP2 pieces that do not fit together, or a CMYK picture's profile of another colour space,
// is passed over (extras->ProfilePassedOver says why).
// name, when given, is the file's name shown in a message, as LoadJpegFile shows it.
void DecodeJpeg(const uint8_t* data, size_t size, Surface& picture, PictureExtras* extras = nullptr,
                const QString& name = {});

// Encodes the surface as a baseline JFIF 1.01 JPEG of three components: by default quality
// 100 with every quantisation entry 1 and the colour sampled 4:2:0, the standard Huffman
// tables, floating-point DCT, density unit 0 with density 1:1. The options choose another
// quality (clamped to 1..100), 4:4:4 sampling, or the sRGB profile in APP2 markers. The
// fourth byte of the pixels is not written.
std::vector<uint8_t> EncodeJpeg(const Surface& picture, const JpegOptions& options = {});

// Encoded JPEG bytes whose memory is kept from one encoding to the next: a batch encodes
// every picture into one, so no picture's bytes need fresh memory.
class JpegBytes {
 public:
  JpegBytes() = default;
  ~JpegBytes();
  JpegBytes(const JpegBytes&) = delete;
  JpegBytes& operator=(const JpegBytes&) = delete;

  const uint8_t* Data() const { return buffer_; }
  size_t Size() const { return size_; }

 private:
  friend void EncodeJpeg(const Surface& picture, JpegBytes& bytes, const JpegOptions& options);
  uint8_t* buffer_ = nullptr;  // malloc'd; libjpeg's destination grows it by realloc
  size_t capacity_ = 0;
  size_t size_ = 0;
};

// Encodes as EncodeJpeg does, into bytes (their old content is replaced).
void EncodeJpeg(const Surface& picture, JpegBytes& bytes, const JpegOptions& options = {});

// Encodes as EncodeJpeg does, straight into the file's replacement (see FileReplacer in
// support/TextFiles.h: atomic, flushed, no temporary file left on failure).
void SaveJpegFile(const Surface& picture, const QString& path, const JpegOptions& options = {});
