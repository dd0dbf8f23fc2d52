#pragma once
// A fresh data folder per test, removed afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "store/DataStore.h"

namespace kestamo::store::testing {

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestamo-store-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        store_ = std::make_unique<DataStore>(root_);
        store_->createFolder();
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    DataStore& store() { return *store_; }
    std::filesystem::path path(const std::string& rel) const { return root_ / rel; }

    // Raw bytes, as a hand-edited or damaged file would hold them, at rest.
    void putRaw(const std::string& rel, const std::string& bytes) {
        std::filesystem::remove(path(rel));
        std::ofstream(path(rel), std::ios::binary) << bytes;
        ::chmod(path(rel).c_str(), 0444);
    }
    std::string raw(const std::string& rel) const {
        std::ifstream in(path(rel), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void put(const std::string& rel, const std::vector<std::string>& lines) {
        std::string bytes;
        for (const auto& line : lines) bytes += line + "\r\n";
        putRaw(rel, bytes);
    }
    std::vector<std::string> lines(const std::string& rel) { return store().read(rel); }

    unsigned mode(const std::string& rel) const {
        struct stat st {};
        if (::stat(path(rel).c_str(), &st) != 0) return 0;
        return st.st_mode & 07777;
    }

    // After any write: only data files in the folder, every one locked.
    void expectAtRest() const {
        for (const auto& entry : std::filesystem::directory_iterator(root_ / "Data")) {
            const std::string name = entry.path().filename().string();
            // Besides the data files, only the copies kept of damaged ones.
            const bool keptAside = name == "data001.bad" || name == "data003.bad";
            EXPECT_TRUE(name.size() == 7u || keptAside) << "left behind: " << name;
            EXPECT_EQ(mode("Data/" + name), 0444u) << name;
        }
    }

    std::filesystem::path root_;
    std::unique_ptr<DataStore> store_;
};

using Lines = std::vector<std::string>;

}  // namespace kestamo::store::testing
