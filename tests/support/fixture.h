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

// Runs the whole firmware headless on root's image with a kestrelix-run script; returns its exit
// status, what it printed in *out and its errors in *err (either may be NULL).
int kx_run(const TempRoot &root, const std::string &script, std::string *out, std::string *err = nullptr);
// The same with the script file tests/scripts/NAME, run from that folder (its relative paths are the
// folder's); errors go to stderr. Returns -1 when the file cannot be read.
int kx_run_script_file(const TempRoot &root, const std::string &name, std::string *out);
