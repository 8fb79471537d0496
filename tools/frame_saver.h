// SPDX-License-Identifier: MIT
// A flic's frames saved one file each, on worker threads: the caller decodes the frames in
// order (each builds on the one before) and hands each over; a worker encodes a copy into
// a core writer of its own, and the caller finishes the writers, which puts the files in
// place, in frame order. So a failed frame leaves every later one unwritten (its writer
// is freed unfinished), as one thread leaves them, and only the first failure is told.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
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

private:
    struct Slot {
        long k = 0;
        std::string name;
        CoreImage image;  // the frame's copy, until it is encoded
        std::unique_ptr<CoreWriter> writer;
        int replaced = -1;  // the file that stood at name, held open
        bool encoded = false, ok = false;
        std::string why;
    };
    void work();
    void encode(Slot& slot) const;
    bool finishOldest(bool wait);
    void failAt(long k, const std::string& name, const std::string& why);
    bool saveHere(long k, const pw_image* frame, const std::string& name);

    OutputFormat format_;
    Progress& progress_;
    size_t window_;  // frames handed over and not yet finished, at most: bounds the copies held
    std::mutex lock_;
    std::condition_variable work_, encoded_;
    std::deque<Slot> inFlight_;  // in frame order; only the calling thread adds and removes
    std::deque<Slot*> queue_;    // those no worker has taken yet
    std::vector<int> closing_;   // replaced files, for a worker to let go of
    bool stopped_ = false;       // a frame failed: the rest need no encoding
    bool ending_ = false;
    long failedAt_ = 0;          // the first failed frame; 0 for none
    std::string failedName_, failedWhy_;
    std::vector<std::thread> threads_;
};
