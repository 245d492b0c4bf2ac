/*
 * Fits the engine's folder operations to the job slots: with its inputs bound, each body has the
 * form spawn_job runs on a worker, and what it returns is the message a poll later hands to the
 * frame.
 */
#include "ui/core/job_bodies.h"

namespace miravel {

FolderCompareMessage folder_compare_job(const FolderCompareInputs& in, JobControl& control,
                                        std::atomic<std::uint64_t>& /*ops_done*/) {
    return compare_folders(in.left, in.right, in.options, control);
}

FolderMergeMessage folder_merge_job(const FolderMergeInputs& in, JobControl& control,
                                    std::atomic<std::uint64_t>& /*ops_done*/) {
    return compare_folders3(in.left, in.base, in.right, in.filter, control);
}

FileOperationsMessage file_operations_job(const FileOperationsInputs& in, JobControl& control,
                                          std::atomic<std::uint64_t>& ops_done) {
    // Set before the work starts, so that the first counted operation already has a total to stand
    // against.
    control.progress.total = in.ops.size();
    return execute_plan(in.ops, in.permanent, control, ops_done);
}

FolderMergeWriteMessage folder_merge_write_job(const FolderMergeWriteInputs& in, JobControl& control,
                                               std::atomic<std::uint64_t>& ops_done) {
    control.progress.total = in.items.size();
    return write_folder_merge(in.items, in.output, in.permanent, control, ops_done);
}

// A Ready message is moved out of the channel, so a later poll cannot return it again.
JobPoll<FolderCompareMessage> poll_compare_job(FolderCompareSlot& slot, GuiContext& gui) { return poll_job(slot, gui); }

JobPoll<FileOperationsMessage> poll_file_operations_job(FileOperationsSlot& slot, GuiContext& gui) {
    return poll_job(slot, gui);
}

}  // namespace miravel
