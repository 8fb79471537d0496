// SPDX-License-Identifier: MIT
// A flic's frames saved one file each, on worker threads: the caller decodes the frames in
// order (each builds on the one before) and hands each over; a worker encodes a copy and
// saves it through the core's writer. The files are put in place in frame order, so that
// a failed frame leaves every later one unwritten, as one thread leaves them, and only the
// first failure is told.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core_picture.h"
#include "output_format.h"
#include "report.h"

class FrameSaver {
public:
    // One worker saves on the calling thread, in save() itself. frameBytes: the pixel
    // bytes of one frame, which bound the frames in flight.
    FrameSaver(OutputFormat format, unsigned workers, size_t frameBytes, Progress& progress);
    ~FrameSaver();
    FrameSaver(const FrameSaver&) = delete;
    FrameSaver& operator=(const FrameSaver&) = delete;

    // Saves frame k (from 1, one after another) as name; false once a frame has failed,
    // when no more should be handed over. The frame stays the caller's.
    bool save(long k, const pw_image* frame, const std::string& name);
    // Waits for every frame handed over: kExitDone when all are saved, else the first
    // failed frame's status, its reason told.
    int finish();

    // Called by the core while frame k's file is being finished, before it is put in
    // place: waits until every earlier frame is saved or has failed; true when all were saved.
    bool earlierSaved(long k);

private:
    struct Pending {
        long k = 0;
        std::string name;
        CoreImage image;
    };
    void work();
    bool saveOne(Pending& frame, std::string& why);
    void resolve(long k, bool saved, const std::string& name, const std::string& why);
    bool saveHere(long k, const pw_image* frame, const std::string& name);

    OutputFormat format_;
    Progress& progress_;
    size_t window_;  // frames handed over and not yet resolved, at most: bounds the copies held
    std::mutex lock_;
    std::condition_variable work_, room_, turn_;
    std::deque<Pending> queue_;
    std::vector<char> resolved_;  // for each frame handed over, from 1
    long handed_ = 0, resolvedCount_ = 0, resolvedThrough_ = 0;
    long failedAt_ = 0;  // the first failed frame; 0 for none
    std::string failedName_, failedWhy_;
    bool closing_ = false;
    std::vector<std::thread> threads_;
};
