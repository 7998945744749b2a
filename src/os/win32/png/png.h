// SPDX-License-Identifier: MIT
// The part of libpng's writing interface that the render tool uses, for
// the one kind of picture it writes: 8 or fewer bits a pixel, indexed, not
// interlaced. The chunks (signature, IHDR, PLTE, IDAT, IEND) are written
// here, the pixels deflated and the check sums made by zlib. libpng has no
// Windows build among this system's packages; zlib has.
#pragma once
#include <setjmp.h>
#include <stdio.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#define PNG_LIBPNG_VER_STRING "vurn"
#define PNG_COLOR_TYPE_PALETTE 3
#define PNG_INTERLACE_NONE 0
#define PNG_COMPRESSION_TYPE_DEFAULT 0
#define PNG_FILTER_TYPE_DEFAULT 0

typedef uint32_t png_uint_32;
typedef uint8_t png_byte;
typedef png_byte* png_bytep;
typedef const char* png_const_charp;
struct png_color {
  png_byte red, green, blue;
};
struct png_info_struct {
  int unused;
};
typedef png_info_struct* png_infop;
struct png_struct_def;
typedef png_struct_def* png_structp;
typedef void (*png_error_ptr)(png_structp, png_const_charp);
typedef void (*png_rw_ptr)(png_structp, png_bytep, size_t);
typedef void (*png_flush_ptr)(png_structp);

// Everything one picture needs from creation to destruction. The setters only store values here;
// png_write_info sends them out and starts Deflate, each row then passes through Deflate into
// Chunk, and Chunk leaves as IDAT pieces.
struct png_struct_def {
  // Holds nothing usable until the caller has run setjmp on it through png_jmpbuf, so that must
  // come before the first call that can fail.
  jmp_buf Jump;
  png_error_ptr OnError;
  void* ErrorPtr = nullptr;
  FILE* File = nullptr;
  png_rw_ptr Write = nullptr;  // else File
  void* IoPtr = nullptr;
  png_uint_32 Width = 0, Height = 0, LimitWidth = 0x7fffffff, LimitHeight = 0x7fffffff;
  int Depth = 8, ColourType = 0;
  png_color Palette[256];
  int Colours = 0;
  png_uint_32 Rows = 0;
  // Zeroed, because deflateInit reads the allocator fields; null there selects zlib's own
  // allocation.
  z_stream Deflate{};
  // True once deflateInit has succeeded; tells png_destroy_write_struct whether there is a stream
  // to end.
  bool Deflating = false;
  std::vector<png_byte> Chunk;  // deflated bytes waiting to go out as IDAT
};

#define png_jmpbuf(png) ((png)->Jump)

[[noreturn]] inline void png_longjmp(png_structp png, int value) {
  longjmp(png->Jump, value);
}

// Reports through OnError, which may leave by a jump of its own; if it returns, the jump to the
// caller's setjmp point follows, so no caller carries on after a failure.
inline void VurnPngFail(png_structp png, const char* why) {
  png->OnError(png, why);
  png_longjmp(png, 1);
}

// Gives null when memory runs out. The error handler is called without a null check, so one must
// be given; the version string and the warning handler are ignored.
inline png_structp png_create_write_struct(const char*, void* errorPtr, png_error_ptr onError,
                                           png_error_ptr) {
  png_structp png = new (std::nothrow) png_struct_def;
  if (png) {
    png->OnError = onError;
    png->ErrorPtr = errorPtr;
  }
  return png;
}

inline void* png_get_error_ptr(png_structp png) {
  return png->ErrorPtr;
}

inline void* png_get_io_ptr(png_structp png) {
  return png->IoPtr;
}

// A function set here takes precedence over the file of png_init_io. The flush function is
// ignored.
inline void png_set_write_fn(png_structp png, void* io, png_rw_ptr write, png_flush_ptr) {
  png->IoPtr = io;
  png->Write = write;
}

[[noreturn]] inline void png_error(png_structp png, png_const_charp why) {
  png->OnError(png, why);
  longjmp(png->Jump, 1);
}

// The bytes to the writer's function, else its file.
inline void VurnPngPut(png_structp png, const png_byte* data, size_t size);

inline png_infop png_create_info_struct(png_structp) {
  return new (std::nothrow) png_info_struct{};
}

// Takes the addresses of the caller's pointers and nulls them, so a second call does nothing. It
// serves after a failure at any stage, as each part is released only if it exists.
inline void png_destroy_write_struct(png_structp* png, png_infop* info) {
  if (info && *info) {
    delete *info;
    *info = nullptr;
  }
  if (png && *png) {
    if ((*png)->Deflating) deflateEnd(&(*png)->Deflate);
    delete *png;
    *png = nullptr;
  }
}

inline void png_init_io(png_structp png, FILE* file) {
  png->File = file;
}

// Must come before png_set_IHDR, the one place that compares sizes with the limits. A size equal
// to its limit passes.
inline void png_set_user_limits(png_structp png, png_uint_32 width, png_uint_32 height) {
  png->LimitWidth = width;
  png->LimitHeight = height;
}

inline void png_set_IHDR(png_structp png, png_infop, png_uint_32 width, png_uint_32 height,
                         int depth, int colourType, int, int, int) {
  if (width == 0 || height == 0 || width > png->LimitWidth || height > png->LimitHeight)
    VurnPngFail(png, "Image width or height exceeds user limit in IHDR");
  png->Width = width;
  png->Height = height;
  png->Depth = depth;
  png->ColourType = colourType;
}

inline void png_set_PLTE(png_structp png, png_infop, const png_color* palette, int count) {
  // At most 256 entries are kept, the size of Palette: a count of 300 copies the first 256.
  png->Colours = count < 256 ? count : 256;
  std::memcpy(png->Palette, palette, sizeof(png_color) * static_cast<size_t>(png->Colours));
}

inline void VurnPngPut(png_structp png, const png_byte* data, size_t size) {
  if (png->Write) {
    // The cast only fits the callback's type: the bytes may be a static constant, so the function
    // must not change them.
    png->Write(png, const_cast<png_bytep>(data), size);
  } else if (std::fwrite(data, 1, size, png->File) != size) {
    VurnPngFail(png, "Write Error");
  }
}

// Most significant byte first, as PNG stores its integers: 640 becomes 0, 0, 2, 128.
inline void VurnPngPut32(std::vector<png_byte>& out, png_uint_32 v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<png_byte>(v >> shift));
}

// One chunk: its length, type, data and the CRC of type and data.
inline void VurnPngChunk(png_structp png, const char* type, const png_byte* data, size_t size) {
  // Laid out in one buffer of its final size: length, type, data, CRC.
  std::vector<png_byte> out(12 + size);
  auto put32 = [&out](size_t at, png_uint_32 v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<png_byte>(v >> (24 - 8 * i));
  };
  put32(0, static_cast<png_uint_32>(size));
  std::memcpy(out.data() + 4, type, 4);
  if (size) std::memcpy(out.data() + 8, data, size);
  uLong crc = crc32(0L, Z_NULL, 0);
  // Starts at offset 4 because the CRC covers type and data but not the length.
  crc = crc32(crc, out.data() + 4, static_cast<uInt>(size + 4));
  put32(8 + size, static_cast<png_uint_32>(crc));
  VurnPngPut(png, out.data(), out.size());
}

// Needs the header and palette set beforehand and must run before the first row, since it also
// opens the deflate stream.
inline void png_write_info(png_structp png, png_infop) {
  static const png_byte Signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  VurnPngPut(png, Signature, 8);
  std::vector<png_byte> header;
  VurnPngPut32(header, png->Width);
  VurnPngPut32(header, png->Height);
  header.push_back(static_cast<png_byte>(png->Depth));
  header.push_back(static_cast<png_byte>(png->ColourType));
  header.push_back(0);  // deflate
  header.push_back(0);  // adaptive filtering, every row with filter 0
  header.push_back(0);  // not interlaced
  VurnPngChunk(png, "IHDR", header.data(), header.size());
  std::vector<png_byte> palette;
  for (int i = 0; i < png->Colours; ++i) {
    palette.push_back(png->Palette[i].red);
    palette.push_back(png->Palette[i].green);
    palette.push_back(png->Palette[i].blue);
  }
  VurnPngChunk(png, "PLTE", palette.data(), palette.size());
  if (deflateInit(&png->Deflate, Z_BEST_COMPRESSION) != Z_OK) VurnPngFail(png, "zlib failed");
  // Set only after success, so that a failed start is not followed by deflateEnd.
  png->Deflating = true;
}

// Feeds the bytes to the one stream that runs through the whole picture. Compressed output gathers
// in Chunk and goes out as an IDAT once it reaches 65536 bytes, or at the end whatever its size.
inline void VurnPngDeflate(png_structp png, const png_byte* data, size_t size, int flush) {
  png_byte out[16384];
  png->Deflate.next_in = const_cast<png_byte*>(data);
  png->Deflate.avail_in = static_cast<uInt>(size);
  do {
    png->Deflate.next_out = out;
    png->Deflate.avail_out = sizeof out;
    int result = deflate(&png->Deflate, flush);
    // Z_BUF_ERROR is let through: it only means there was nothing more to do, as when the previous
    // pass filled the buffer exactly.
    if (result == Z_STREAM_ERROR) VurnPngFail(png, "zlib failed");
    png->Chunk.insert(png->Chunk.end(), out, out + (sizeof out - png->Deflate.avail_out));
  } while (png->Deflate.avail_out == 0);
  if (png->Chunk.size() >= (1u << 16) || flush == Z_FINISH) {
    if (!png->Chunk.empty()) VurnPngChunk(png, "IDAT", png->Chunk.data(), png->Chunk.size());
    png->Chunk.clear();
  }
}

inline void png_write_row(png_structp png, const png_byte* row) {
  static const png_byte NoFilter = 0;
  // Rounded up to whole bytes: 5 pixels of 4 bits are 20 bits, hence 3 bytes. The row must hold at
  // least that many.
  size_t bytes = (static_cast<size_t>(png->Width) * static_cast<size_t>(png->Depth) + 7) / 8;
  // Each row in the stream is preceded by its filter type; 0 means the bytes follow unchanged.
  VurnPngDeflate(png, &NoFilter, 1, Z_NO_FLUSH);
  VurnPngDeflate(png, row, bytes, Z_NO_FLUSH);
  ++png->Rows;
}

inline void png_write_end(png_structp png, png_infop) {
  // Checked before the stream is finished, so a wrong number of rows, too many included, never
  // gets an IEND.
  if (png->Rows != png->Height) VurnPngFail(png, "Not enough image data");
  // No new input, only the flush: zlib gives up what it still holds, and the last IDAT goes out
  // ahead of IEND. The stream itself is released later by png_destroy_write_struct.
  VurnPngDeflate(png, nullptr, 0, Z_FINISH);
  VurnPngChunk(png, "IEND", nullptr, 0);
}
