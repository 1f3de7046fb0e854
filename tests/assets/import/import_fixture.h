#pragma once
// An engine without a device for the importer tests, with a folder for the files the tests write.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "world/model_slot.h"
#include "assets/slot_operations.h"
#include "tests/support/engine_fixture.h"

namespace qv::testing_support {

class ImportTest : public ::testing::Test, protected test::TestServices {
protected:
    ImportTest() : TestServices(16.667) {
        const char* tmp = std::getenv("QV_TEST_TMP");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::path(tmp ? tmp : "/tmp") / "import" /
                  (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }

    // Writes bytes to a file in the test's folder and returns its path.
    std::string write(const std::string& name, std::string_view bytes) {
        const std::string path = (folder_ / name).string();
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    ModelSlot& model(int slot = 0) {
        ModelSlot* m = modelAt(engine, slot);
        EXPECT_NE(m, nullptr);
        static ModelSlot empty;
        return m ? *m : empty;
    }

    // True when the slot holds a new empty model (what a refused file leaves).
    bool isNewEmptyModel(int slot = 0) {
        ModelSlot* m = modelAt(engine, slot);
        return m && m->positionCount == 0 && m->faceCount == 0 && m->colourCount == 0 && m->uvCount == 0 &&
               m->groupCount == 1 && m->textureCount == 1 && m->groups[0].colour[0] == 200 && m->fullCapacity;
    }

    Engine engine{platform({.device = false, .log = true, .notices = false})};
    std::filesystem::path folder_;
};

}  // namespace qv::testing_support
