#pragma once
// Libraries opened at their first use instead of linked, so that they cost
// nothing at start-up: their functions are looked up by name.

#include <dlfcn.h>

#include <string>

namespace miravel {

// Never closed: the functions found stay in use until the process ends.
class SharedLibrary {
public:
    explicit SharedLibrary(const char* file) : handle_(dlopen(file, RTLD_LAZY | RTLD_LOCAL)) {
        if (!handle_) {
            const char* why = dlerror();
            error_ = why ? why : "?";
        }
    }

    bool opened() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }

    // Points `fn` at the function `name`; complete() says whether every one was found.
    template <class Fn>
    void bind(Fn*& fn, const char* name) {
        fn = handle_ ? reinterpret_cast<Fn*>(dlsym(handle_, name)) : nullptr;
        complete_ = complete_ && fn != nullptr;
    }
    bool complete() const { return handle_ && complete_; }

private:
    void* handle_;
    std::string error_;
    bool complete_ = true;
};

}  // namespace miravel
