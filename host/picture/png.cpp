#include "host/picture/png.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <numeric>
#include <span>
#include <stdexcept>
#include <string_view>

#include "host/output_file.hpp"
#include "host/parallel.hpp"

namespace host {
namespace {

// zlib's default level, as libpng uses it: level 4 compresses the sheet a quarter faster but
// 5 % larger, level 9 makes it 3 % smaller in ten times as long.
constexpr int kLevel = 6;
constexpr std::size_t kWindow = 32768;  // what deflate may look back on
// A band's rows come to about this many bytes: small enough to stay in a core's cache
// between drawing and compressing, and to give every core a share of a large picture.
constexpr std::size_t kBandBytes = 256 * 1024;

void put_u32(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value >> 24);
  at[1] = static_cast<std::uint8_t>(value >> 16);
  at[2] = static_cast<std::uint8_t>(value >> 8);
  at[3] = static_cast<std::uint8_t>(value);
}

void append(std::vector<std::uint8_t>& png, const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return;
  const std::size_t at = png.size();
  png.resize(at + size);
  std::memcpy(png.data() + at, bytes, size);
}

// A chunk from parts of its data: length, type, the data, the CRC of type and data.
void append_chunk(std::vector<std::uint8_t>& png, const char (&type)[5],
                  std::initializer_list<std::span<const std::uint8_t>> parts) {
  std::size_t length = 0;
  for (const auto& part : parts)
    length += part.size();
  std::uint8_t head[8];
  put_u32(head, static_cast<std::uint32_t>(length));
  std::memcpy(head + 4, type, 4);
  append(png, head, sizeof head);
  uLong crc = crc32(crc32(0, nullptr, 0), head + 4, 4);
  for (const auto& part : parts) {
    append(png, part.data(), part.size());
    crc = crc32(crc, part.data(), static_cast<uInt>(part.size()));
  }
  std::uint8_t tail[4];
  put_u32(tail, static_cast<std::uint32_t>(crc));
  append(png, tail, sizeof tail);
}

// A pHYs chunk's data: pixels a unit across and down, the unit not stated (a shape, not a
// size). A pixel of shape w:h is 1/x wide and 1/y high, so x:y is h:w.
std::array<std::uint8_t, 9> phys_data(PixelShape shape) {
  std::array<std::uint8_t, 9> data{};
  const std::uint32_t common = std::gcd(shape.width, shape.height);
  put_u32(&data[0], shape.height / common);
  put_u32(&data[4], shape.width / common);
  data[8] = 0;
  return data;
}

// Rows of the picture as the PNG holds them: each row its filter byte and its bytes, less
// the row above's (the Up filter, 2): rows repeated, and runs of one colour across rows, come
// out as zeros, which compress far better. A buffer kept from band to band, never cleared,
// as drawing writes all of it.
class Rows {
 public:
  // Rows first to first + rows - 1 drawn and filtered; the first of them is filtered only
  // where it is the picture's top row (against a row of zeros), else kept as it is drawn,
  // for the filter of the one below.
  std::uint8_t* draw(const BandedPicture& picture, int first, int rows, std::size_t stride) {
    const std::size_t size = static_cast<std::size_t>(rows) * stride;
    if (size > capacity_) {
      bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(size);
      capacity_ = size;
    }
    std::uint8_t* const bytes = bytes_.get();
    for (int r = 0; r < rows; ++r)
      bytes[static_cast<std::size_t>(r) * stride] = 2;
    picture.draw(first, rows, bytes + 1, stride);
    // From the bottom up, so that each row is taken from the one above as drawn.
    for (std::size_t at = size - stride; at >= stride; at -= stride) {
      std::uint8_t* const row = bytes + at;
      const std::uint8_t* const above = row - stride;
      for (std::size_t i = 1; i < stride; ++i)
        row[i] = static_cast<std::uint8_t>(row[i] - above[i]);
    }
    return bytes;
  }

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t capacity_ = 0;
};

// One band compressed as raw deflate data: ended by a flush to a byte boundary, so that the
// next band's data follows it, or as the end of the stream for the last band.
struct Band {
  std::vector<std::uint8_t> deflated;
  uLong adler = 0;  // of the band's rows
  std::size_t size = 0;
};

class Deflater {
 public:
  Deflater() {
    if (deflateInit2(&stream_, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::bad_alloc();
    }
  }
  ~Deflater() { deflateEnd(&stream_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // Ready for a new band, which follows `window` bytes of what comes before it.
  void start(const std::uint8_t* window, std::size_t size) {
    deflateReset(&stream_);
    if (size > 0) deflateSetDictionary(&stream_, window, static_cast<uInt>(size));
  }

  // The band's data, compressed into the room of the largest it could come to (kept for
  // the next band), then copied out at its size.
  std::vector<std::uint8_t> deflate_all(const std::uint8_t* bytes, std::size_t size, bool last) {
    std::vector<std::uint8_t>& out = room_;
    out.resize(
        std::max<std::size_t>(out.size(), deflateBound(&stream_, static_cast<uLong>(size)) + 16));
    stream_.next_in = const_cast<Bytef*>(bytes);
    stream_.avail_in = static_cast<uInt>(size);
    std::size_t produced = 0;
    for (;;) {
      stream_.next_out = out.data() + produced;
      stream_.avail_out = static_cast<uInt>(out.size() - produced);
      const int result = deflate(&stream_, last ? Z_FINISH : Z_SYNC_FLUSH);
      produced = out.size() - stream_.avail_out;
      if (result == Z_STREAM_ERROR) throw std::runtime_error("cannot compress the picture");
      const bool done =
          last ? result == Z_STREAM_END : stream_.avail_in == 0 && stream_.avail_out != 0;
      if (done) break;
      out.resize(out.size() * 2);
    }
    return std::vector<std::uint8_t>(out.begin(),
                                     out.begin() + static_cast<std::ptrdiff_t>(produced));
  }

 private:
  z_stream stream_{};
  std::vector<std::uint8_t> room_;
};

// What a thread keeps from one band to the next: its compressor and its buffer, so that
// their memory is found and mapped once.
struct Worker {
  std::unique_ptr<Deflater> deflater;
  Rows rows;
};

Band compress_band(Worker& worker, const BandedPicture& picture, int first, int rows,
                   std::size_t stride, bool last) {
  if (!worker.deflater) worker.deflater = std::make_unique<Deflater>();
  // Drawn with the band: the rows before it that deflate may look back on, as compressing
  // the picture whole would have them, and one more above them for their filter.
  const int window_rows = static_cast<int>((kWindow + stride - 1) / stride);
  const int context = std::min(first, window_rows + 1);
  std::uint8_t* const drawn = worker.rows.draw(picture, first - context, context + rows, stride);
  std::uint8_t* const band = drawn + static_cast<std::size_t>(context) * stride;
  // Where the rows before the band start at the picture's top, its first row is filtered.
  const std::size_t before =
      static_cast<std::size_t>(context - (first == context ? 0 : 1)) * stride;
  const std::size_t window = std::min(kWindow, before);
  worker.deflater->start(band - window, window);
  Band result;
  result.size = static_cast<std::size_t>(rows) * stride;
  result.deflated = worker.deflater->deflate_all(band, result.size, last);
  result.adler = adler32(adler32(0, nullptr, 0), band, static_cast<uInt>(result.size));
  return result;
}

// The image's colours as a colour map and one index a pixel, when it has at most 256
// colours (every screen of the machine has far fewer): a third of the bytes to compress,
// and a smaller file.
struct Indexed {
  std::vector<pc::Rgb> colormap;
  std::vector<std::uint8_t> indices;
};

std::optional<Indexed> indexed(const pc::Image& image) {
  Indexed result;
  result.indices.resize(image.pixels.size());
  // Neighbouring pixels are mostly the same colour: the last one found is looked at first.
  std::uint8_t last = 0;
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    const pc::Rgb c = image.pixels[i];
    if (result.colormap.empty() || !(result.colormap[last] == c)) {
      const auto found = std::find(result.colormap.begin(), result.colormap.end(), c);
      if (found == result.colormap.end()) {
        if (result.colormap.size() == 256) return std::nullopt;
        result.colormap.push_back(c);
        last = static_cast<std::uint8_t>(result.colormap.size() - 1);
      } else {
        last = static_cast<std::uint8_t>(found - result.colormap.begin());
      }
    }
    result.indices[i] = last;
  }
  return result;
}

using Bytes = std::span<const std::uint8_t>;

}  // namespace

PixelShape display_pixel_shape(const pc::Image& picture) {
  // 4/width across and 3/height down of the tube's face.
  const std::uint32_t across = 4 * static_cast<std::uint32_t>(std::max(picture.height, 1));
  const std::uint32_t down = 3 * static_cast<std::uint32_t>(std::max(picture.width, 1));
  const std::uint32_t common = std::gcd(across, down);
  return {across / common, down / common};
}

std::vector<std::uint8_t> encode_png(const BandedPicture& picture,
                                     std::optional<PixelShape> shape) {
  if (picture.width <= 0 || picture.height <= 0 || picture.colormap.size() > 256) {
    throw std::invalid_argument("a PNG needs at least one pixel and at most 256 colours a map");
  }
  const bool mapped = !picture.colormap.empty();
  const std::size_t stride = 1 + static_cast<std::size_t>(picture.width) * (mapped ? 1 : 3);
  const int band_rows = static_cast<int>(std::max<std::size_t>(1, kBandBytes / stride));
  const int bands = (picture.height + band_rows - 1) / band_rows;
  std::vector<Band> compressed(static_cast<std::size_t>(bands));
  std::vector<Worker> workers(thread_count(compressed.size()));
  for_each_index_on(compressed.size(), workers.size(), [&](std::size_t i, std::size_t worker) {
    const int first = static_cast<int>(i) * band_rows;
    const int rows = std::min(band_rows, picture.height - first);
    compressed[i] =
        compress_band(workers[worker], picture, first, rows, stride, i + 1 == compressed.size());
  });

  std::size_t total = 8 + 25 + 21 + 12 + 3 * picture.colormap.size() + 12 + 6;
  for (const Band& band : compressed)
    total += 12 + band.deflated.size();
  std::vector<std::uint8_t> png;
  png.reserve(total);
  const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  append(png, signature, sizeof signature);
  std::uint8_t header[13];
  put_u32(header, static_cast<std::uint32_t>(picture.width));
  put_u32(header + 4, static_cast<std::uint32_t>(picture.height));
  header[8] = 8;                             // bits a channel or an index
  header[9] = mapped ? 3 : 2;                // colour-mapped, or RGB
  header[10] = header[11] = header[12] = 0;  // deflate, the five filters, not interlaced
  append_chunk(png, "IHDR", {Bytes(header, sizeof header)});
  if (shape) {
    const auto phys = phys_data(*shape);
    append_chunk(png, "pHYs", {Bytes(phys.data(), phys.size())});
  }
  if (mapped) {
    append_chunk(png, "PLTE",
                 {Bytes(reinterpret_cast<const std::uint8_t*>(picture.colormap.data()),
                        3 * picture.colormap.size())});
  }
  // The zlib stream: its header (deflate, a 32 KiB window, the default level), the bands'
  // data one after another, and the Adler-32 of all the rows.
  const std::uint8_t zlib_header[] = {0x78, 0x9C};
  uLong adler = adler32(0, nullptr, 0);
  for (std::size_t i = 0; i < compressed.size(); ++i) {
    const Band& band = compressed[i];
    adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.size));
    std::uint8_t trailer[4];
    put_u32(trailer, static_cast<std::uint32_t>(adler));
    const bool first = i == 0, last = i + 1 == compressed.size();
    append_chunk(png, "IDAT",
                 {Bytes(zlib_header, first ? sizeof zlib_header : 0),
                  Bytes(band.deflated.data(), band.deflated.size()),
                  Bytes(trailer, last ? sizeof trailer : 0)});
  }
  append_chunk(png, "IEND", {});
  return png;
}

std::vector<std::uint8_t> encode_png(const pc::Image& image, std::optional<PixelShape> shape) {
  const std::optional<Indexed> mapped = indexed(image);
  BandedPicture picture;
  picture.width = image.width;
  picture.height = image.height;
  const auto width = static_cast<std::size_t>(image.width);
  if (mapped) {
    picture.colormap = mapped->colormap;
    picture.draw = [&](int first, int rows, std::uint8_t* out, std::size_t stride) {
      for (int r = 0; r < rows; ++r) {
        std::memcpy(out + static_cast<std::size_t>(r) * stride,
                    &mapped->indices[static_cast<std::size_t>(first + r) * width], width);
      }
    };
  } else {
    // Rgb is three bytes, laid out as a PNG's RGB pixels are.
    picture.draw = [&](int first, int rows, std::uint8_t* out, std::size_t stride) {
      for (int r = 0; r < rows; ++r) {
        std::memcpy(out + static_cast<std::size_t>(r) * stride,
                    &image.pixels[static_cast<std::size_t>(first + r) * width], 3 * width);
      }
    };
  }
  return encode_png(picture, shape);
}

bool write_png(const pc::Image& image, const std::string& path, std::string& error,
               std::optional<PixelShape> shape) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = encode_png(image, shape);
  } catch (const std::bad_alloc&) {
    error = "cannot encode the picture as PNG: out of memory";
    return false;
  } catch (const std::exception& encoding) {
    error = std::string("cannot encode the picture as PNG: ") + encoding.what();
    return false;
  }
  const auto failure = write_output_file(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (failure) {
    error = *failure;
    return false;
  }
  return true;
}

}  // namespace host
