#include "support/fixture.h"
#include <stdlib.h>
#include <unistd.h>
#include <limits.h>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

std::string kx_source_dir()
{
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
