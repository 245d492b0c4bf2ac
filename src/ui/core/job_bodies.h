#pragma once
// The bodies of the four background jobs of the folder views: each runs one
// engine operation on the worker with the job's control and operations
// counter, and returns the job's message.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/fileops.h"
#include "engine/folder.h"
#include "engine/folder_merge.h"
#include "engine/job_control.h"
#include "engine/plan_op.h"
#include "platform/result.h"
#include "settings/records.h"
#include "ui/core/jobs.h"

namespace miravel {

struct FolderCompareInputs {
    std::string left;
    std::string right;
    Options options;
};
using FolderCompareMessage = Result<FolderComparison>;

struct FolderMergeInputs {
    std::string left;
    std::string base;
    std::string right;
    std::string filter;
};
using FolderMergeMessage = Result<std::vector<MergeItem>>;

struct FileOperationsInputs {
    std::vector<PlanOp> ops;
    bool permanent = false;
};
using FileOperationsMessage = PlanOutcome;

struct FolderMergeWriteInputs {
    std::vector<MergeItem> items;
    std::string output;
    bool permanent = false;
};
using FolderMergeWriteMessage = MergeWriteOutcome;

// The comparison jobs leave `ops_done` alone; the writing jobs count their
// operations in it and give their number of items as the progress total.
FolderCompareMessage folder_compare_job(const FolderCompareInputs& in, JobControl& control,
                                        std::atomic<std::uint64_t>& ops_done);
FolderMergeMessage folder_merge_job(const FolderMergeInputs& in, JobControl& control,
                                    std::atomic<std::uint64_t>& ops_done);
FileOperationsMessage file_operations_job(const FileOperationsInputs& in, JobControl& control,
                                          std::atomic<std::uint64_t>& ops_done);
FolderMergeWriteMessage folder_merge_write_job(const FolderMergeWriteInputs& in, JobControl& control,
                                               std::atomic<std::uint64_t>& ops_done);

using FolderCompareSlot = JobSlot<FolderCompareMessage>;
using FileOperationsSlot = JobSlot<FileOperationsMessage>;

// One look at the job, never blocking; a repaint after 120 ms while pending.
JobPoll<FolderCompareMessage> poll_compare_job(FolderCompareSlot& slot, GuiContext& gui);
JobPoll<FileOperationsMessage> poll_file_operations_job(FileOperationsSlot& slot, GuiContext& gui);

}  // namespace miravel
