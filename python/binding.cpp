// SPDX-License-Identifier: MIT
// pixelwren._core: the compiled half of the Python module, a thin layer over the core's C
// interface. It decodes with the interpreter's lock released (taken back only to call a
// file object's read and seek), hands each frame's pixels out as a numpy array over the
// pw_image itself (a capsule frees the image with the last array), and raises
// PixelwrenError with the core's own reason.
#include <pixelwren/pixelwren.h>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace py = pybind11;

namespace {

PyObject* g_error_type = nullptr;  // set once at import, like every pybind11 exception type

[[noreturn]] void raise_core_error(pw_result code, const std::string& reason) {
    std::string text = reason.empty() ? pw_strerror(code) : reason;
    py::object error = py::reinterpret_borrow<py::object>(g_error_type)(text);
    error.attr("code") = static_cast<int>(code);
    error.attr("reason") = pw_strerror(code);
    PyErr_SetObject(g_error_type, error.ptr());
    throw py::error_already_set();
}

struct ReaderFree {
    void operator()(pw_reader* reader) const { pw_reader_free(reader); }
};
struct WriterFree {
    void operator()(pw_writer* writer) const { pw_writer_free(writer); }
};
using ReaderPtr = std::unique_ptr<pw_reader, ReaderFree>;
using WriterPtr = std::unique_ptr<pw_writer, WriterFree>;

// A Python file object as the core's read callbacks. The core may run on this thread
// with the lock released, so each call takes the lock back; the first Python error is
// kept, every later call fails at once, and the error is raised once the core returns.
class FileSource {
public:
    explicit FileSource(py::object file) : file_(std::move(file)) {
        if (py::hasattr(file_, "seekable") && file_.attr("seekable")().cast<bool>())
            start_ = file_.attr("tell")().cast<uint64_t>();
    }
    pw_read_callbacks callbacks() const {
        return {&FileSource::read_thunk, start_ ? &FileSource::seek_thunk : nullptr};
    }
    void raise_if_failed(pw_result code, const std::string& reason) {
        if (!failure_) return;
        py::object cause_value = failure_->value();
        failure_.reset();
        try {
            raise_core_error(code, reason + " (the file object failed: " +
                                       py::str(cause_value).cast<std::string>() + ")");
        } catch (py::error_already_set& error) {
            PyException_SetCause(error.value().ptr(), cause_value.release().ptr());
            throw;
        }
    }

private:
    static int64_t read_thunk(void* user, void* buffer, size_t size) {
        return static_cast<FileSource*>(user)->read(static_cast<uint8_t*>(buffer), size);
    }
    static int seek_thunk(void* user, uint64_t offset) {
        return static_cast<FileSource*>(user)->seek(offset);
    }
    // Short reads are gathered until size bytes or the end: the core asks for what it needs.
    int64_t read(uint8_t* buffer, size_t size) {
        py::gil_scoped_acquire lock;
        if (failure_) return -1;
        size_t filled = 0;
        try {
            while (filled < size) {
                py::object chunk = file_.attr("read")(size - filled);
                if (chunk.is_none()) throw py::value_error("read() gave None: a non-blocking file is not readable here");
                if (!PyBytes_Check(chunk.ptr())) throw py::type_error("read() must give bytes");
                Py_ssize_t got = PyBytes_GET_SIZE(chunk.ptr());
                if (got == 0) break;
                if (static_cast<size_t>(got) > size - filled) throw py::value_error("read() gave more bytes than asked for");
                std::memcpy(buffer + filled, PyBytes_AS_STRING(chunk.ptr()), static_cast<size_t>(got));
                filled += static_cast<size_t>(got);
            }
        } catch (...) {
            keep_failure();
            return -1;
        }
        return static_cast<int64_t>(filled);
    }
    int seek(uint64_t offset) {
        py::gil_scoped_acquire lock;
        if (failure_) return -1;
        try {
            file_.attr("seek")(*start_ + offset);
        } catch (...) {
            keep_failure();
            return -1;
        }
        return 0;
    }

    // Called inside a catch: nothing may leave a callback into the core's C code, so the
    // error, Python's or one of ours, is kept as a Python exception.
    void keep_failure() {
        try {
            throw;
        } catch (py::error_already_set& error) {
            failure_ = error;
        } catch (py::builtin_exception& error) {
            error.set_error();
            failure_ = py::error_already_set();
        } catch (std::exception& error) {
            PyErr_SetString(PyExc_RuntimeError, error.what());
            failure_ = py::error_already_set();
        }
    }

    py::object file_;
    std::optional<uint64_t> start_;
    std::optional<py::error_already_set> failure_;
};

struct DecodedFrame {
    pw_image* image;
    uint32_t delay_ms;
    pw_result result;
    std::string reason;
};

struct Decoded {
    pw_info info{};
    std::vector<DecodedFrame> frames;
    pw_result result = PW_OK;
    std::string reason;
};

bool is_flic(pw_format format) { return format == PW_FORMAT_FLI || format == PW_FORMAT_FLC; }

// The core bounds what one reader holds; the frames handed out here are all kept at
// once, so their sum is held to the same memory limit (checked on each frame decoded,
// which the core's limits bound by themselves).
bool over_memory(const pw_info& info, bool rgb, size_t kept, uint64_t max_memory, Decoded& out) {
    uint64_t frame = uint64_t{info.width} * info.height * (rgb || info.pixels == PW_PIXELS_RGB ? 3 : 1);
    if ((kept + 1) * frame <= max_memory) return false;
    out.result = PW_ERROR_LIMIT;
    out.reason = std::string(pw_format_name(info.format)) + ": frame " + std::to_string(kept + 1) +
                 " would take the frames kept past " + std::to_string(max_memory) + " bytes (limits: max_memory)";
    return true;
}

struct DecodeOptions {
    bool strict;
    bool rgb;  // every frame as colours, indexed ones too, made so by the core
    uint64_t max_memory;
};

// The frame the reader fills: a new image of the file's own kind, or one of colours.
pw_image* frame_image(const pw_info& info, bool rgb) {
    pw_image* image = nullptr;
    if (rgb) pw_image_create(&image, PW_PIXELS_RGB, info.width, info.height);
    return image;
}

// Every frame, with the lock released by the caller. A failed frame that holds a picture
// is kept with its reason; only a flic goes on past one (its next frame is drawn over it).
void decode_frames(pw_reader* reader, const DecodeOptions& options, Decoded& out) {
    out.result = pw_reader_info(reader, &out.info);
    if (out.result != PW_OK) {
        out.reason = pw_reader_error(reader);
        return;
    }
    for (;;) {
        pw_image* image = frame_image(out.info, options.rgb);
        if (options.rgb && !image) {
            out.result = PW_ERROR_MEMORY;
            return;
        }
        uint32_t delay = 0;
        pw_result result = pw_reader_next(reader, &image, &delay);
        if (result == PW_END) {
            pw_image_free(image);
            return;
        }
        bool partial = result == PW_ERROR_TRUNCATED || result == PW_ERROR_CORRUPT || result == PW_ERROR_CANCELLED;
        if (result != PW_OK && !partial && image) {
            pw_image_free(image);  // ours, given in and never drawn into
            image = nullptr;
        }
        if (image && over_memory(out.info, options.rgb, out.frames.size(), options.max_memory, out)) {
            pw_image_free(image);
            return;
        }
        if (image) out.frames.push_back({image, delay, result, result == PW_OK ? "" : pw_reader_error(reader)});
        if (result == PW_OK) continue;
        out.result = result;
        out.reason = pw_reader_error(reader);
        bool goes_on = !options.strict && image && is_flic(out.info.format) && result == PW_ERROR_CORRUPT &&
                       out.frames.size() < out.info.frames;
        if (!goes_on) return;
    }
}

uint64_t apply_limits(pw_reader* reader, const py::dict& limits) {
    pw_limits values{};
    for (auto item : limits) {
        std::string key = item.first.cast<std::string>();
        uint64_t value = item.second.cast<uint64_t>();
        if (key == "max_width") values.max_width = static_cast<uint32_t>(value);
        else if (key == "max_height") values.max_height = static_cast<uint32_t>(value);
        else if (key == "max_pixels") values.max_pixels = value;
        else if (key == "max_frames") values.max_frames = static_cast<uint32_t>(value);
        else if (key == "max_memory") values.max_memory = value;
        else throw py::key_error("unknown limit: " + key);
    }
    pw_reader_set_limits(reader, &values);
    return values.max_memory ? values.max_memory : PW_DEFAULT_MAX_MEMORY;
}

py::array pixels_over_image(pw_image* image) {
    py::capsule owner(image, [](void* p) { pw_image_free(static_cast<pw_image*>(p)); });
    auto height = static_cast<py::ssize_t>(pw_image_height(image));
    auto width = static_cast<py::ssize_t>(pw_image_width(image));
    auto stride = static_cast<py::ssize_t>(pw_image_stride(image));
    if (pw_image_kind(image) == PW_PIXELS_RGB)
        return py::array(py::dtype::of<uint8_t>(), {height, width, py::ssize_t{3}}, {stride, py::ssize_t{3}, py::ssize_t{1}},
                         pw_image_pixels(image), owner);
    return py::array(py::dtype::of<uint8_t>(), {height, width}, {stride, py::ssize_t{1}}, pw_image_pixels(image), owner);
}

py::object palette_of(const pw_image* image) {
    if (pw_image_kind(image) != PW_PIXELS_INDEXED) return py::none();
    uint32_t count = 0;
    const pw_color* colors = pw_image_palette(image, &count);
    py::array_t<uint8_t> palette({static_cast<py::ssize_t>(count), py::ssize_t{3}});
    uint8_t* out = palette.mutable_data();
    for (uint32_t i = 0; i < count; ++i) {
        out[3 * i] = colors[i].red;
        out[3 * i + 1] = colors[i].green;
        out[3 * i + 2] = colors[i].blue;
    }
    return palette;
}

py::dict info_dict(const pw_info& info) {
    py::dict d;
    d["format"] = pw_format_name(info.format);
    d["width"] = info.width;
    d["height"] = info.height;
    d["bits_per_pixel"] = info.bits_per_pixel;
    d["rgb"] = info.pixels == PW_PIXELS_RGB;
    d["colors"] = info.colors;
    d["frames"] = info.frames;
    d["delay_ms"] = info.delay_ms;
    return d;
}

// The frames go to Python as (pixels, palette, delay, reason or None); the arrays own
// their images from here on.
py::tuple to_python(Decoded& decoded) {
    py::list frames;
    for (DecodedFrame& frame : decoded.frames) {
        pw_image* image = std::exchange(frame.image, nullptr);
        py::object palette = palette_of(image);
        py::object reason = frame.result == PW_OK ? py::object(py::none()) : py::object(py::str(frame.reason));
        frames.append(py::make_tuple(pixels_over_image(image), palette, frame.delay_ms, reason));
    }
    return py::make_tuple(info_dict(decoded.info), frames);
}

void free_left(Decoded& decoded) {
    for (DecodedFrame& frame : decoded.frames) pw_image_free(frame.image);
}

template <typename SetInput>
py::tuple decode_with(SetInput set_input, bool strict, bool rgb, const py::dict& limits, FileSource* file) {
    pw_reader* raw = nullptr;
    if (pw_reader_create(&raw) != PW_OK) raise_core_error(PW_ERROR_MEMORY, "");
    ReaderPtr reader(raw);
    DecodeOptions options{strict, rgb, apply_limits(reader.get(), limits)};
    pw_result result = set_input(reader.get());
    if (result != PW_OK) raise_core_error(result, pw_reader_error(reader.get()));
    Decoded decoded;
    {
        py::gil_scoped_release unlocked;
        decode_frames(reader.get(), options, decoded);
    }
    if (file && decoded.result != PW_OK) {
        free_left(decoded);
        file->raise_if_failed(decoded.result, decoded.reason);
    }
    bool refused = decoded.result != PW_OK && (strict || decoded.frames.empty());
    if (refused) {
        free_left(decoded);
        raise_core_error(decoded.result, decoded.reason);
    }
    return to_python(decoded);
}

py::tuple decode_path(const py::bytes& path, bool strict, bool rgb, const py::dict& limits) {
    std::string name = path;
    return decode_with([&](pw_reader* r) { return pw_reader_set_path(r, name.c_str()); }, strict, rgb, limits, nullptr);
}

py::tuple decode_memory(const py::buffer& data, bool strict, bool rgb, const py::dict& limits) {
    // The view is held (a bytearray cannot be resized) until the reader is freed.
    py::buffer_info view = data.request();
    if (view.ndim > 1 || (view.ndim == 1 && view.strides[0] != view.itemsize))
        throw py::value_error("the bytes must be one contiguous block");
    auto size = static_cast<size_t>(view.size * view.itemsize);
    return decode_with([&](pw_reader* r) { return pw_reader_set_memory(r, view.ptr, size); }, strict, rgb, limits, nullptr);
}

py::tuple decode_file(const py::object& file, bool strict, bool rgb, const py::dict& limits) {
    FileSource source(file);
    pw_read_callbacks callbacks = source.callbacks();
    return decode_with([&](pw_reader* r) { return pw_reader_set_callbacks(r, &callbacks, &source); }, strict, rgb,
                       limits, &source);
}

// One frame from Python, wrapped in place: pixels of (height, width) indices with an
// (n, 3) palette, or (height, width, 3) colours.
struct FrameIn {
    py::array_t<uint8_t, py::array::c_style | py::array::forcecast> pixels;
    std::vector<pw_color> palette;
    uint32_t delay_ms = 0;
};

FrameIn frame_from(const py::tuple& item) {
    FrameIn frame;
    frame.pixels = item[0].cast<py::array_t<uint8_t, py::array::c_style | py::array::forcecast>>();
    bool rgb = frame.pixels.ndim() == 3 && frame.pixels.shape(2) == 3;
    if (!rgb && frame.pixels.ndim() != 2)
        throw py::value_error("a frame's pixels must be (height, width) indices or (height, width, 3) colours");
    if (!rgb) {
        auto palette = item[1].cast<py::array_t<uint8_t, py::array::c_style | py::array::forcecast>>();
        if (palette.ndim() != 2 || palette.shape(1) != 3 || palette.shape(0) > 256)
            throw py::value_error("a palette must be at most 256 (red, green, blue) entries");
        for (py::ssize_t i = 0; i < palette.shape(0); ++i)
            frame.palette.push_back({palette.at(i, 0), palette.at(i, 1), palette.at(i, 2)});
    }
    frame.delay_ms = item[2].cast<uint32_t>();
    return frame;
}

pw_result add_frames(pw_writer* writer, const std::vector<FrameIn>& frames) {
    for (const FrameIn& frame : frames) {
        bool rgb = frame.pixels.ndim() == 3;
        auto height = static_cast<uint32_t>(frame.pixels.shape(0));
        auto width = static_cast<uint32_t>(frame.pixels.shape(1));
        pw_image* image = nullptr;
        auto* pixels = const_cast<uint8_t*>(frame.pixels.data());
        size_t stride = static_cast<size_t>(width) * (rgb ? 3 : 1);
        pw_result result = pw_image_wrap(&image, rgb ? PW_PIXELS_RGB : PW_PIXELS_INDEXED, width, height, pixels, stride);
        if (result == PW_OK && !rgb)
            result = pw_image_set_palette(image, frame.palette.data(), static_cast<uint32_t>(frame.palette.size()));
        if (result == PW_OK) result = pw_writer_add(writer, image, frame.delay_ms);
        pw_image_free(image);
        if (result != PW_OK) return result;
    }
    return pw_writer_finish(writer);
}

// Writes the frames as format to path (bytes) or, with path None, to memory, which it
// gives back as bytes.
py::object encode(int format, const py::list& items, const py::object& path, uint32_t loops, bool round_colors) {
    std::vector<FrameIn> frames;
    for (auto item : items) frames.push_back(frame_from(item.cast<py::tuple>()));
    pw_writer* raw = nullptr;
    pw_result result = pw_writer_create(&raw, static_cast<pw_format>(format));
    if (result != PW_OK) raise_core_error(result, "");
    WriterPtr writer(raw);
    pw_write_options options{loops, round_colors ? 1 : 0};
    pw_writer_set_options(writer.get(), &options);
    std::string name = path.is_none() ? std::string() : path.cast<std::string>();
    result = path.is_none() ? pw_writer_set_memory(writer.get()) : pw_writer_set_path(writer.get(), name.c_str());
    if (result == PW_OK) {
        py::gil_scoped_release unlocked;
        result = add_frames(writer.get(), frames);
    }
    if (result != PW_OK) raise_core_error(result, pw_writer_error(writer.get()));
    if (!path.is_none()) return py::none();
    const void* data = nullptr;
    size_t size = 0;
    pw_writer_memory(writer.get(), &data, &size);
    return py::bytes(static_cast<const char*>(data), size);
}

// Fits (height, width, 3) colours into at most colors entries with the core's quantizer:
// gives (indices, palette).
py::tuple quantize(const py::array_t<uint8_t, py::array::c_style | py::array::forcecast>& rgb, uint32_t colors,
                   bool dither) {
    if (rgb.ndim() != 3 || rgb.shape(2) != 3) throw py::value_error("quantize() takes (height, width, 3) colours");
    pw_image* source = nullptr;
    auto height = static_cast<uint32_t>(rgb.shape(0));
    auto width = static_cast<uint32_t>(rgb.shape(1));
    pw_result result = pw_image_wrap(&source, PW_PIXELS_RGB, width, height, const_cast<uint8_t*>(rgb.data()),
                                     size_t{width} * 3);
    pw_image* fitted = nullptr;
    if (result == PW_OK) {
        pw_quantize_options options{colors, dither ? 1 : 0};
        py::gil_scoped_release unlocked;
        result = pw_quantize(source, &options, &fitted);
    }
    pw_image_free(source);
    if (result != PW_OK) raise_core_error(result, "");
    py::object palette = palette_of(fitted);
    return py::make_tuple(pixels_over_image(fitted), palette);
}

}  // namespace

PYBIND11_MODULE(_core, m) {
    m.doc() = "The compiled half of pixelwren; use the pixelwren package itself.";
    py::object os_error = py::reinterpret_borrow<py::object>(PyExc_OSError);
    g_error_type = PyErr_NewExceptionWithDoc("pixelwren.PixelwrenError",
                                             "What the core refused, with its reason as the message. "
                                             "code is the pw_result, reason the result in words.",
                                             os_error.ptr(), nullptr);
    m.attr("PixelwrenError") = py::reinterpret_borrow<py::object>(g_error_type);
    m.def("decode_path", &decode_path, py::arg("path"), py::arg("strict"), py::arg("rgb"), py::arg("limits"));
    m.def("decode_memory", &decode_memory, py::arg("data"), py::arg("strict"), py::arg("rgb"), py::arg("limits"));
    m.def("decode_file", &decode_file, py::arg("file"), py::arg("strict"), py::arg("rgb"), py::arg("limits"));
    m.def("encode", &encode, py::arg("format"), py::arg("frames"), py::arg("path"), py::arg("loops"),
          py::arg("round_colors"));
    m.def("quantize", &quantize, py::arg("rgb"), py::arg("colors"), py::arg("dither"));
    m.def("format_from_extension", [](const std::string& ext) { return static_cast<int>(pw_format_from_extension(ext.c_str())); });
    m.def("format_name", [](int format) { return std::string(pw_format_name(static_cast<pw_format>(format))); });
    m.attr("core_version") = pw_version();
}
