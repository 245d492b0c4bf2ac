/*
 * Gives a file's bytes through a private read-only mapping and falls back to reading when mapping
 * is not possible. map_regular_file enters each mapping it keeps in a fixed table, which the
 * SIGBUS handler searches to patch pages that have lost their file. FileBytes then owns the
 * mapping, and its release takes the entry out before unmapping.
 */
#include "platform/mapped_file.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>

namespace miravel {

namespace {

// Live mappings, for the SIGBUS handler: reading a page past the end of a
// file that shrank after it was mapped raises SIGBUS. The handler puts zero
// pages over the rest of that mapping and lets the read go on. More mappings
// than slots are not made: such files are read instead.
constexpr std::size_t kSlots = 64;
// A slot is free while its start is 0. The handler can interrupt any thread and must not take a
// lock, so the table is made of atomics.
std::atomic<std::uintptr_t> g_start[kSlots];
std::atomic<std::uintptr_t> g_end[kSlots];
struct sigaction g_previous;
std::once_flag g_installed;
std::uintptr_t g_page = 4096;  // set before the handler is installed

void on_sigbus(int sig, siginfo_t* info, void* context) {
    const auto addr = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (std::size_t i = 0; i < kSlots; ++i) {
        const std::uintptr_t start = g_start[i].load(std::memory_order_acquire);
        const std::uintptr_t end = g_end[i].load(std::memory_order_acquire);
        if (start == 0 || addr < start || addr >= end) continue;
        // Rounds down to the page start, as MAP_FIXED needs an aligned address: with 4096-byte
        // pages 0x5123 becomes 0x5000. Pages before it keep their file contents, and returning
        // from the handler repeats the failed read.
        const std::uintptr_t from = addr & ~(g_page - 1);
        if (::mmap(reinterpret_cast<void*>(from), end - from, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
                   0) != MAP_FAILED)
            return;
        break;
    }
    // Not ours: whatever handled it before, or the default end.
    if (g_previous.sa_flags & SA_SIGINFO) {
        if (g_previous.sa_sigaction) return g_previous.sa_sigaction(sig, info, context);
    } else if (g_previous.sa_handler != SIG_IGN && g_previous.sa_handler != SIG_DFL && g_previous.sa_handler) {
        return g_previous.sa_handler(sig);
    }
    ::signal(SIGBUS, SIG_DFL);
}

void install_handler() {
    g_page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = on_sigbus;
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGBUS, &sa, &g_previous);
}

std::mutex g_slots_mutex;  // writers only; the handler just reads

bool register_mapping(void* map, std::size_t size) {
    // The handler is in place before the first mapping is entered, and so before map_regular_file
    // hands one out.
    std::call_once(g_installed, install_handler);
    const auto start = reinterpret_cast<std::uintptr_t>(map);
    std::lock_guard lock(g_slots_mutex);
    for (std::size_t i = 0; i < kSlots; ++i) {
        if (g_start[i].load(std::memory_order_relaxed) != 0) continue;
        // The end is stored before the start: a non-zero start is what makes the slot count, and
        // the handler must then find the matching end.
        g_end[i].store(start + size, std::memory_order_release);
        g_start[i].store(start, std::memory_order_release);
        return true;
    }
    return false;
}

void unregister_mapping(void* map) {
    const auto start = reinterpret_cast<std::uintptr_t>(map);
    std::lock_guard lock(g_slots_mutex);
    for (std::size_t i = 0; i < kSlots; ++i)
        if (g_start[i].load(std::memory_order_relaxed) == start) {
            // Clearing the start is enough to free the slot; the old end is ignored until
            // register_mapping overwrites it.
            g_start[i].store(0, std::memory_order_release);
            return;
        }
}

}  // namespace

// Members are initialised in declaration order, owned_ first, so data_ and size_ describe the
// bytes after the move.
FileBytes::FileBytes(Bytes bytes) : owned_(std::move(bytes)), data_(owned_.data()), size_(owned_.size()) {}

FileBytes::FileBytes(FileBytes&& other) noexcept { *this = std::move(other); }

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
    if (this == &other) return *this;
    release();
    map_ = std::exchange(other.map_, nullptr);
    size_ = std::exchange(other.size_, 0);
    owned_ = std::move(other.owned_);
    // Exactly one of the two stores is in use, and a non-null map_ tells which; data_ follows it.
    data_ = map_ ? static_cast<const std::uint8_t*>(map_) : owned_.data();
    other.data_ = nullptr;
    other.owned_.clear();
    return *this;
}

FileBytes::~FileBytes() { release(); }

void FileBytes::release() {
    if (map_) {
        // Must come before munmap: once unmapped, the address range may be given to something
        // else, and a stale entry would let the handler overwrite it.
        unregister_mapping(map_);
        ::munmap(map_, size_);
    }
    map_ = nullptr;
    owned_.clear();
    data_ = nullptr;
    size_ = 0;
}

FileBytes FileBytes::adopt_mapping(void* map, std::size_t size) {
    FileBytes f;
    f.map_ = map;
    f.size_ = size;
    f.data_ = static_cast<const std::uint8_t*>(map);
    return f;
}

IoResult<MappedContent> map_regular_file(const std::string& path, std::uint64_t cap) {
    auto file = InputFile::open(path);
    if (!file) return Err<IoError>{file.error()};
    MappedContent out;
    out.meta = file->meta();
    out.over_cap = out.meta.size > cap;
    // With a cap of 1000, a file of 5000 bytes is mapped for its first 1000 and marked over_cap.
    const std::uint64_t want = out.over_cap ? cap : out.meta.size;
    if (want > 0 && want <= SIZE_MAX) {
        const auto size = static_cast<std::size_t>(want);
        void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file->descriptor(), 0);
        if (map != MAP_FAILED) {
            if (register_mapping(map, size)) {
                out.bytes = FileBytes::adopt_mapping(map, size);
                // A mapping outlives the descriptor it was made from, so `file` may go out of
                // scope here.
                return out;
            }
            ::munmap(map, size);
        }
    }
    // Empty, unmappable (some file systems) or too many mappings: read it.
    auto content = read_regular_file(path, cap);
    if (!content) return Err<IoError>{content.error()};
    // The read went by path again, so metadata and cap flag are replaced by those that belong to
    // the bytes it returned.
    out.meta = content->meta;
    out.over_cap = content->over_cap;
    out.bytes = FileBytes(std::move(content->bytes));
    return out;
}

}  // namespace miravel
