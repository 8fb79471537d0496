// SPDX-License-Identifier: MIT
// The writer half of the C interface: output, options, frames, finish.
#include <memory>
#include <new>

#include "codec/codecs.h"

using namespace pwcore;

// Backs each C call on a writer with one object that ties an output sink, a format's encoder and a
// failure record together. The caller picks an output, adds or repeats frames, then finishes;
// options, threads and effort are fixed once the first add reaches the encoder. Frames go through
// the encoder into the sink, and finish either commits that sink or abandons it. The three flags
// enforce this order, and calls that break it get PW_ERROR_STATE.
struct pw_writer {
    pw_format format = PW_FORMAT_UNKNOWN;
    Sink out;
    Failure failure;
    Progress progress;
    pw_write_options options{};
    unsigned threads = 0;  // 0: one a core online
    int effort = 0;
    std::unique_ptr<Encoder> encoder;
    bool started = false;   // a frame was added: the output is fixed
    bool finished = false;  // finish ran, well or not
    bool committed = false;  // finish wrote the whole file: a memory output's bytes stay
};

namespace {

// Built anew for each encoder call, so a progress callback changed between frames is seen by the
// next one.
EncodeContext contextOf(pw_writer& w) {
    return EncodeContext{w.out, w.failure, w.progress, w.options, w.threads, w.effort};
}

// Runs call on a non-null writer and turns std::bad_alloc into a result code, so that running out
// of memory does not unwind into a C caller.
template <typename Call>
pw_result guarded(pw_writer* w, Call call) {
    if (!w) return PW_ERROR_ARGUMENT;
    try {
        return call(*w);
    } catch (const std::bad_alloc&) {
        w->out.abandon();
        // The output is gone by now, so marking the writer finished makes later adds, repeats and
        // finishes fail with PW_ERROR_STATE.
        w->finished = true;
        return w->failure.set(PW_ERROR_MEMORY, "not enough memory");
    }
}

pw_result outputSettable(pw_writer& w) {
    if (w.out.hasOutput() || w.started || w.finished)
        return w.failure.set(PW_ERROR_STATE, "the writer has its output already");
    return PW_OK;
}

}  // namespace

extern "C" {

PW_API pw_result pw_writer_create(pw_writer** writer, pw_format format) {
    // The range test relies on the enum's order: BMP is the lowest format accepted, FLC the
    // highest.
    if (!writer || format < PW_FORMAT_BMP || format > PW_FORMAT_FLC) return PW_ERROR_ARGUMENT;
    auto* made = new (std::nothrow) pw_writer;
    if (!made) return PW_ERROR_MEMORY;
    made->format = format;
    made->encoder = makeEncoder(format);
    if (!made->encoder) {
        delete made;
        return PW_ERROR_MEMORY;
    }
    *writer = made;
    // The caller's pointer is written only on success; after a failure it keeps its old value.
    return PW_OK;
}

PW_API void pw_writer_free(pw_writer* writer) { delete writer; }

PW_API pw_result pw_writer_set_options(pw_writer* writer, const pw_write_options* options) {
    if (!writer || !options) return PW_ERROR_ARGUMENT;
    if (writer->started) return writer->failure.set(PW_ERROR_STATE, "options are set before the first frame");
    // The structure is copied, so changing the caller's own afterwards needs another call to take
    // effect.
    writer->options = *options;
    return PW_OK;
}

PW_API pw_result pw_writer_set_threads(pw_writer* writer, unsigned threads) {
    if (!writer) return PW_ERROR_ARGUMENT;
    if (writer->started) return writer->failure.set(PW_ERROR_STATE, "threads are set before the first frame");
    writer->threads = threads;
    return PW_OK;
}

PW_API pw_result pw_writer_set_effort(pw_writer* writer, int effort) {
    if (!writer) return PW_ERROR_ARGUMENT;
    // A value such as 2 is refused without touching the stored effort or the failure record.
    if (effort < 0 || effort > 1) return PW_ERROR_ARGUMENT;
    if (writer->started) return writer->failure.set(PW_ERROR_STATE, "the effort is set before the first frame");
    writer->effort = effort;
    return PW_OK;
}

PW_API pw_result pw_writer_set_progress(pw_writer* writer, pw_progress_fn progress, void* user) {
    if (!writer) return PW_ERROR_ARGUMENT;
    // Unlike options, this may be replaced after frames were added.
    writer->progress = Progress(progress, user);
    return PW_OK;
}

PW_API pw_result pw_writer_set_path(pw_writer* writer, const char* path) {
    if (!path) return PW_ERROR_ARGUMENT;
    return guarded(writer, [path](pw_writer& w) {
        const pw_result result = outputSettable(w);
        return result != PW_OK ? result : w.out.toPath(path, w.failure);
    });
}

PW_API pw_result pw_writer_set_memory(pw_writer* writer) {
    return guarded(writer, [](pw_writer& w) {
        const pw_result result = outputSettable(w);
        if (result == PW_OK) w.out.toMemory();
        return result;
    });
}

PW_API pw_result pw_writer_set_callback(pw_writer* writer, pw_write_fn write, void* user) {
    if (!write) return PW_ERROR_ARGUMENT;
    return guarded(writer, [&](pw_writer& w) {
        const pw_result result = outputSettable(w);
        if (result == PW_OK) w.out.toCallback(write, user);
        return result;
    });
}

PW_API pw_result pw_writer_add(pw_writer* writer, const pw_image* image, uint32_t delay_ms) {
    if (!image) return PW_ERROR_ARGUMENT;
    return guarded(writer, [&](pw_writer& w) {
        if (!w.out.hasOutput()) return w.failure.set(PW_ERROR_STATE, "the writer has no output");
        if (w.finished) return w.failure.set(PW_ERROR_STATE, "the writer is finished");
        if (w.failure.failed()) return w.failure.code();
        // Set before the encoder runs, so even an add that fails there fixes the output and
        // options.
        w.started = true;
        EncodeContext ctx = contextOf(w);
        return w.encoder->add(ctx, *image, delay_ms);
    });
}

PW_API pw_result pw_writer_repeat(pw_writer* writer, uint32_t delay_ms) {
    return guarded(writer, [&](pw_writer& w) {
        if (w.finished) return w.failure.set(PW_ERROR_STATE, "the writer is finished");
        // A started writer has an output, since add checks for one first; no separate check is
        // needed here.
        if (!w.started) return w.failure.set(PW_ERROR_STATE, "no frame was added to show again");
        if (w.failure.failed()) return w.failure.code();
        EncodeContext ctx = contextOf(w);
        return w.encoder->repeat(ctx, delay_ms);
    });
}

PW_API pw_result pw_writer_finish(pw_writer* writer) {
    return guarded(writer, [](pw_writer& w) {
        if (!w.out.hasOutput()) return w.failure.set(PW_ERROR_STATE, "the writer has no output");
        if (w.finished) return w.failure.set(PW_ERROR_STATE, "the writer is finished");
        // Set before any work, so a second finish is refused whatever the outcome of this one.
        w.finished = true;
        if (w.failure.failed()) {
            w.out.abandon();
            return w.failure.code();
        }
        EncodeContext ctx = contextOf(w);
        pw_result result = w.encoder->finish(ctx);
        // Catches a sink failure that the encoder did not report itself, so that a partial file is
        // not committed.
        if (result == PW_OK && w.out.failed()) result = PW_ERROR_WRITE;
        if (result != PW_OK) {
            if (result == PW_ERROR_WRITE)
                w.failure.keep(PW_ERROR_WRITE, "%s: writing failed", pw_format_name(w.format));
            w.out.abandon();
            return result;
        }
        result = w.out.commit(w.failure);
        // Stays false if the commit fails, which keeps pw_writer_memory from handing out the
        // bytes.
        w.committed = result == PW_OK;
        return result;
    });
}

// Lends the writer's own buffer without copying: the pointer must not be used after
// pw_writer_free. On failure, data and size are left as they were.
PW_API pw_result pw_writer_memory(const pw_writer* writer, const void** data, size_t* size) {
    if (!writer || !data || !size) return PW_ERROR_ARGUMENT;
    // A later refused call (an add after finishing) leaves the finished bytes as they were.
    if (!writer->committed || !writer->out.isMemory()) return PW_ERROR_STATE;
    *data = writer->out.memory().data();
    *size = writer->out.memory().size();
    return PW_OK;
}

// When pw_writer_create fails there is no writer to ask, so the result code is the only reason
// given.
PW_API const char* pw_writer_error(const pw_writer* writer) { return writer ? writer->failure.text() : ""; }

}  // extern "C"
