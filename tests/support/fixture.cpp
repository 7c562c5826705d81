/*
 * Builds a throwaway directory tree under /tmp, keeps it as the working directory while a TempRoot
 * lives, and runs firmware scripts against it. The script-file runner reads its text, changes
 * folder and hands over to kx_run, which captures both output streams in memory. The working
 * directory belongs to the whole process, so nested roots must be destroyed in reverse order.
 */
#include "support/fixture.h"
#include <stdio.h>
#include "emu/headless/headless.h"
#include <stdlib.h>
#include <unistd.h>
#include <limits.h>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

std::string kx_source_dir()
{
    // The variable overrides the built-in path. Either must be absolute, because copy_image
    // resolves it after the constructor has changed directory.
    const char *d = getenv("KX_SOURCE_DIR");
    return d ? d : KX_SOURCE_DIR;
}

TempRoot::TempRoot()
{
    char tmpl[] = "/tmp/kxroot.XXXXXX";
    top_ = mkdtemp(tmpl);
    root_ = top_ + "/filesystem/vezi7v";
    for (const char *d : {"", "/media", "/models", "/template", "/layout", "/modelico"})
        fs::create_directories(root_ + d);
    char cwd[PATH_MAX];
    old_cwd_ = getcwd(cwd, sizeof(cwd)) ? cwd : "/";
    if (chdir(root_.c_str()) != 0)
        ADD_FAILURE() << "cannot enter " << root_;
}

TempRoot::~TempRoot()
{
    if (chdir(old_cwd_.c_str()) != 0)
        ADD_FAILURE() << "cannot return to " << old_cwd_;
    // With an error_code, a file-system error during removal is dropped instead of thrown out of
    // the destructor.
    std::error_code ec;
    fs::remove_all(top_, ec);
}

void TempRoot::copy_image()
{
    fs::copy(kx_source_dir() + "/filesystem/vezi7v", root_,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

void TempRoot::write(const std::string &rel, const std::string &text)
{
    fs::path p = fs::path(root_) / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::string TempRoot::read(const std::string &rel) const
{
    std::ifstream f(fs::path(root_) / rel, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

bool TempRoot::exists(const std::string &rel) const
{
    return fs::exists(fs::path(root_) / rel);
}

int kx_run(const TempRoot &root, const std::string &script, std::string *out, std::string *err)
{
    char *obuf = nullptr, *ebuf = nullptr;
    size_t olen = 0, elen = 0;
    FILE *o = open_memstream(&obuf, &olen);
    FILE *e = open_memstream(&ebuf, &elen);
    int status = HEADLESS_Run(script.c_str(), root.top().c_str(), o, e);
    // The buffer pointers are final only once the streams are closed, so both closes come before
    // the copies below.
    fclose(o);
    fclose(e);
    if (out)
        *out = obuf ? obuf : "";
    if (err)
        *err = ebuf ? ebuf : "";
    else if (ebuf && *ebuf)
        fputs(ebuf, stderr);
    free(obuf);
    free(ebuf);
    return status;
}

int kx_run_script_file(const TempRoot &root, const std::string &name, std::string *out)
{
    std::string dir = kx_source_dir() + "/tests/scripts";
    std::ifstream f(dir + "/" + name, std::ios::binary);
    if (!f)
        return -1;
    std::stringstream text;
    text << f.rdbuf();
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof(cwd)) || chdir(dir.c_str()) != 0)
        return -1;
    // The root's path starts at /tmp, so it still resolves from the scripts folder.
    int status = kx_run(root, text.str(), out);
    if (chdir(cwd) != 0)
        return -1;
    return status;
}
