#pragma once
// Each test gets its own World and data folder; the utility library's process-wide state is
// put back as a fresh process has it.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <locale>
#include <memory>
#include <random>
#include <sstream>

#include "engine/core/Core.h"
#include "framework/data/KSetting.h"
#include "framework/data/MyLogger.h"

namespace datatest {

class DataTest : public ::testing::Test {
protected:
    void SetUp() override {
        mDir = std::filesystem::temp_directory_path() /
               ("fwdata-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(mDir);
        engine::Application::SetPersistentDataPath((mDir / "data").string());
        VantorHelper::MyLogger::Reset();
        KSetting::Reset();
        mWorld = std::make_unique<engine::World>();
    }
    void TearDown() override {
        mWorld.reset();
        VantorHelper::MyLogger::Reset();
        KSetting::Reset();
        engine::Application::SetPersistentDataPath("");
        std::error_code ec;
        std::filesystem::remove_all(mDir, ec);
    }
    std::filesystem::path Data() const { return mDir / "data"; }
    static void WriteFile(const std::filesystem::path& p, const std::string& text) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string ReadFile(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::filesystem::path mDir;
    std::unique_ptr<engine::World> mWorld;
};

// Puts a decimal-comma locale in force while it lives: the C++ global locale always (built
// here, since the machine may have no such locale installed), the C one when installed.
class CommaLocale {
public:
    CommaLocale() : mOld(std::locale::global(std::locale(std::locale::classic(), MakeFacet()))) {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
            if (std::setlocale(LC_NUMERIC, name)) break;
    }
    ~CommaLocale() {
        std::locale::global(mOld);
        std::setlocale(LC_NUMERIC, "C");
    }

private:
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // The locale takes ownership of the facet (its reference count starts at 0).
    static Comma* MakeFacet() { return std::make_unique<Comma>().release(); }
    std::locale mOld;
};

}  // namespace datatest
