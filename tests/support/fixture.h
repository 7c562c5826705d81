// Shared test support: a temporary file-system root and a fresh headless board for each test.
#pragma once
#include <string>
#include <gtest/gtest.h>

// The repository's top directory (where filesystem/ and tests/ live).
std::string kx_source_dir();

// A temporary directory holding filesystem/vezi7v; the working directory moves into the root
// (as FS_Mount does) for the test's duration and comes back afterwards.
class TempRoot {
public:
    TempRoot();                                     // an empty root (with the image's directories)
    ~TempRoot();
    void copy_image();                              // copies the bundled image into the root
    void write(const std::string &rel, const std::string &text);   // writes a file below the root
    std::string read(const std::string &rel) const; // returns a file's contents ("" when missing)
    bool exists(const std::string &rel) const;      // whether a file exists below the root
    const std::string &top() const { return top_; } // the directory that holds filesystem/
    const std::string &root() const { return root_; }
private:
    std::string top_, root_, old_cwd_;
};
