#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

// The whole of a file, as text or as bytes; empty when it cannot be read.
inline std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
    const std::string text = FileText(path);
    return {text.begin(), text.end()};
}

// A fresh directory of its own under the system's temporary directory, removed with the object.
// Tests run in parallel processes, so each gets a new name.
class TTempDir {
  public:
    explicit TTempDir(const std::string& tag = "vesk-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / tag).string() + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary directory " + pattern);
        // A real path, so that it compares equal to what the host answers for it (getcwd).
        root_ = std::filesystem::canonical(pattern);
    }
    ~TTempDir() {
        std::error_code ignored;
        // What a test made read-only must be writable again to be removed.
        namespace fs = std::filesystem;
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (auto it = fs::recursive_directory_iterator(root_, ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored))
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root_, ignored);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const { return root_; }
    std::string Path(const std::string& relative) const { return (root_ / relative).string(); }

    void MakeDir(const std::string& relative) const {
        std::filesystem::create_directories(root_ / relative);
    }
    // Writes the file, and the directories it needs; answers its host path.
    std::string Write(const std::string& relative, const std::string& bytes) const {
        const std::filesystem::path path = root_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path.string();
    }
    std::string Write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
        return Write(relative, std::string(bytes.begin(), bytes.end()));
    }
    std::optional<std::string> Read(const std::string& relative) const {
        if (!std::ifstream(root_ / relative, std::ios::binary))
            return std::nullopt;
        return FileText(root_ / relative);
    }
    std::optional<std::vector<uint8_t>> ReadBytes(const std::string& relative) const {
        const auto text = Read(relative);
        if (!text)
            return std::nullopt;
        return std::vector<uint8_t>(text->begin(), text->end());
    }
    bool Exists(const std::string& relative) const {
        return std::filesystem::exists(root_ / relative);
    }
    // The names in a directory, sorted, to see that nothing is left behind.
    std::set<std::string> Names(const std::string& relative = "") const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(root_ / relative))
            names.insert(entry.path().filename().string());
        return names;
    }
    std::string Listing(const std::string& relative = "") const {
        std::string out;
        for (const auto& name : Names(relative))
            out += (out.empty() ? "" : " ") + name;
        return out;
    }

  private:
    std::filesystem::path root_;
};
