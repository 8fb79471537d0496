// SPDX-License-Identifier: MIT
#include "batch_threads.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "core_commands.h"
#include "report.h"

namespace {

// The single form's options for one input of the batch.
Options singleForm(const Options& o, OutputFormat format) {
    Options single = o;
    single.outputDir.clear();
    // The batch's workers are its threads: each file's GIF is coded on its worker alone.
    single.jobs = 1;
    single.format = format;
    return single;
}

// Converts the job through the core, its messages gathered.
void convertThroughCore(const Options& single, OutputFormat format, BatchJob& job) {
    gatherMessages(&job.messages);
    job.status = convertFile(single, job.input, job.output, format);
    gatherMessages(nullptr);
    job.done = true;
}

}  // namespace

// Each thread has its own reader and writer. "-" stays the child's to read: its standard
// input is /dev/null.
void convertOnThreads(const Options& o, OutputFormat format, unsigned workers, std::vector<BatchJob>& jobs) {
    if (o.fit || o.colors) return;
    const Options single = singleForm(o, format);
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t k = next++; k < jobs.size(); k = next++)
            if (!jobs[k].done && jobs[k].input != "-") convertThroughCore(single, format, jobs[k]);
    };
    std::vector<std::thread> threads;
    const size_t count = std::min<size_t>(workers, jobs.size());
    // A thread the system will not start leaves its share to the others.
    try {
        for (size_t t = 1; t < count; ++t) threads.emplace_back(work);
    } catch (const std::system_error&) {
    }
    work();
    for (std::thread& t : threads) t.join();
}
