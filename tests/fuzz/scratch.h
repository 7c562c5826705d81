// The scratch directory of a fuzz target: made once below $TMPDIR (or /tmp) and removed with all it
// holds when the target exits, so runs leave nothing behind.
#pragma once
#include <stdlib.h>
#include <filesystem>
#include <string>

inline std::string &fuzz_scratch_path()
{
    static std::string path;
    return path;
}

inline void fuzz_remove_scratch()
{
    std::error_code ec;
    std::filesystem::remove_all(fuzz_scratch_path(), ec);
}

// Returns the scratch directory, making it (named after the target) on the first call; aborts when
// it cannot be made.
inline const char *fuzz_scratch_dir(const char *target)
{
    std::string &path = fuzz_scratch_path();
    if (path.empty()) {
        const char *tmp = getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + target + ".XXXXXX";
        if (!mkdtemp(&tmpl[0]))
            abort();
        path = tmpl;
        atexit(fuzz_remove_scratch);
    }
    return path.c_str();
}
